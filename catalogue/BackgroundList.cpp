/*
 * Shows a picture as a list's repeated background by making it the viewport's Base brush, and
 * draws a picture into a label scaled to the rectangle from looks::fitPicture. setPicture and
 * clearPicture store the image and then rebuild the brush, so the viewport always shows the stored
 * picture.
 */
#include "catalogue/BackgroundList.h"
#include "catalogue/Backgrounds.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

BackgroundList::BackgroundList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
}

void BackgroundList::setPicture(const QImage &picture)
{
    m_picture = picture;
    applyBrush();
}

void BackgroundList::clearPicture()
{
    m_picture = QImage();
    applyBrush();
}

void BackgroundList::applyBrush()
{
    QPalette pal = viewport()->palette();
    // With no picture, the viewport takes the list's own Base brush back.
    if (m_picture.isNull())
        pal.setBrush(QPalette::Base, palette().brush(QPalette::Base));
    else
        pal.setBrush(QPalette::Base, QBrush(QPixmap::fromImage(m_picture)));
    viewport()->setPalette(pal);
    // The viewport fills itself with that Base brush only when auto-fill is on.
    viewport()->setAutoFillBackground(true);
    viewport()->update();
}

bool img2pic(const QImage &picture, QLabel *PB)
{
    if (!PB)
        return false;
    const QSize inner = PB->contentsRect().size();
    const std::optional<QRectF> rect = looks::fitPicture(QSizeF(picture.size()), QSizeF(inner));
    if (!rect)
        return false;
    PB->clear();
    if (inner.isEmpty())
        return true;
    const qreal dpr = PB->devicePixelRatioF();
    // Built in device pixels and marked with the ratio, so on a 2x screen a 100x50 box gets a
    // 200x100 canvas that is drawn sharp.
    QPixmap canvas(inner * dpr);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(*rect, picture);
    }
    PB->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PB->setPixmap(canvas);
    return true;
}
