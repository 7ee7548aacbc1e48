#pragma once
#include <QRect>

class QWidget;

// Where a window opens that has no place of its own: centred on the window
// that opened it, and whole on the screen.
namespace windowplace {

// The frame rectangle for a window whose frame has the given size: centred
// on the opener's frame, then moved, and cut when it is larger, so that it
// lies inside the screen's available area.
QRect centredOn(const QSize &frame, const QRect &opener, const QRect &available);

// Places window so before it shows, on the screen of opener (a window or
// any widget of it; centred on the primary screen when there is none shown).
// A window shown or placed before keeps where it is, so a window shown
// again opens where the user left it.
void placeOnOpener(QWidget *window, const QWidget *opener);

} // namespace windowplace
