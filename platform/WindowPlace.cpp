/*
 * Computes window rectangles that fit a screen's available area: inside clamps a rectangle into
 * one area, centredOn centres it over an opener first, backOnScreen picks the screen that overlaps
 * a rectangle most, and placeOnOpener uses these to place a window that has not been shown yet.
 */
#include "platform/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace windowplace {

QRect centredOn(const QSize &frame, const QRect &opener, const QRect &available)
{
    // Shrinking before centring keeps an oversized frame centred on the opener rather than pinned
    // to one edge by the clamp.
    const int w = std::min(frame.width(), available.width());
    const int h = std::min(frame.height(), available.height());
    return inside(QRect(opener.left() + (opener.width() - w) / 2, opener.top() + (opener.height() - h) / 2, w, h),
                  available);
}

QRect inside(const QRect &frame, const QRect &available)
{
    const int w = std::min(frame.width(), available.width());
    const int h = std::min(frame.height(), available.height());
    // The range stays valid because w never exceeds the area's width: left 900, width 300 in an
    // area from 0 to 1000 moves to 700.
    const int left = std::clamp(frame.left(), available.left(), available.left() + available.width() - w);
    const int top = std::clamp(frame.top(), available.top(), available.top() + available.height() - h);
    return {left, top, w, h};
}

QRect backOnScreen(const QRect &frame, const QList<QRect> &available)
{
    if (available.isEmpty())
        return frame;
    // When no area overlaps the frame, or areas tie, the first one in the list is used.
    const QRect *best = &available.front();
    qint64 most = 0;
    for (const QRect &a : available) {
        const QRect common = a.intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > most) {
            most = area;
            best = &a;
        }
    }
    return inside(frame, *best);
}

QRect backOnScreen(const QRect &frame)
{
    QList<QRect> available;
    // Primary screen first, so a frame off every screen moves onto it.
    if (QScreen *primary = QGuiApplication::primaryScreen())
        available << primary->availableGeometry();
    for (QScreen *s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            available << s->availableGeometry();
    return backOnScreen(frame, available);
}

void placeOnOpener(QWidget *window, const QWidget *opener)
{
    // A window moved before (by this, by its own code or by the user) keeps
    // its place.
    if (!window || window->isVisible() || window->testAttribute(Qt::WA_Moved))
        return;
    const QWidget *o = opener ? opener->window() : nullptr;
    // A hidden opener, or the window itself, is not used; the window then centres on the primary
    // screen's area.
    if (o && (!o->isVisible() || o == window))
        o = nullptr;
    QScreen *screen = o ? o->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // A window gets its frame from the desktop only when it shows: the
    // opener's frame is the best guess of it.
    QMargins frame;
    if (o) {
        // The opener's decoration widths on each side, outer minus inner, stand for the window's
        // own.
        const QRect inner = o->geometry(), outer = o->frameGeometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QSize outerSize = window->size().grownBy(frame);
    const QRect r = centredOn(outerSize, o ? o->frameGeometry() : available, available);
    // Resized only when the area forced a smaller frame; the margins come back off to give the
    // client size.
    if (r.size() != outerSize)
        window->resize(r.size().shrunkBy(frame));
    // A window's position is that of its frame.
    window->move(r.topLeft());
}

} // namespace windowplace
