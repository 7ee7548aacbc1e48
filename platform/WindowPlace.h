#pragma once
#include <QList>
#include <QRect>

class QWidget;

// Where a window opens that has no place of its own: centred on the window
// that opened it, and whole on the screen.
namespace windowplace {

// The frame rectangle for a window whose frame has the given size: centred
// on the opener's frame, then moved, and cut when it is larger, so that it
// lies inside the screen's available area.
QRect centredOn(const QSize &frame, const QRect &opener, const QRect &available);

// The frame rectangle moved, and cut where it is larger, so that it lies
// inside available.
QRect inside(const QRect &frame, const QRect &available);

// Where a window comes back to the place it had: inside the available area
// (of those given, the primary screen's first) that holds most of it, the
// first when none holds any of it. A place wholly inside one stays as it is.
QRect backOnScreen(const QRect &frame, const QList<QRect> &available);
// The same on the screens there are now.
QRect backOnScreen(const QRect &frame);

// Places window so before it shows, on the screen of opener (a window or
// any widget of it; centred on the primary screen when there is none shown).
// A window shown or placed before keeps where it is, so a window shown
// again opens where the user left it.
void placeOnOpener(QWidget *window, const QWidget *opener);

} // namespace windowplace
