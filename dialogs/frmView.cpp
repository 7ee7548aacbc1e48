/*
 * Shows one picture file in a resizable window whose scroll area fills the client area and holds a
 * label sized to the picture. Navigate decodes the file and sets the label, while the constructor
 * and resizeEvent keep the scroll area matching the window.
 */
#include "dialogs/frmView.h"
#include "platform/Format.h"

#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

frmView::frmView(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmView"));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    web1 = new QScrollArea(this);
    web1->setObjectName(QStringLiteral("web1"));
    web1->setFrameShape(QFrame::NoFrame);
    web1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    web1->setBackgroundRole(QPalette::Base);
    imgPicture = new QLabel;
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    web1->setWidget(imgPicture);
    resize(400, 300);
    // No resize event arrives before the window is shown, so the first layout is done here.
    Form_Resize();
}

void frmView::Navigate(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        imgPicture->clear();
    else
        imgPicture->setPixmap(QPixmap::fromImage(image));
    // The label takes the picture's size, which is what makes the scroll bars appear; an emptied
    // label shrinks back.
    imgPicture->adjustSize();
}

void frmView::showPicture(const QString &caption, const QString &path)
{
    setWindowTitle(fmt::shortCaption(caption));
    Navigate(path);
}

void frmView::ShowModal(QWidget *owner, const QString &caption, const QString &path)
{
    frmView v(owner);
    v.showPicture(caption, path);
    v.exec();
}

void frmView::Form_Resize()
{
    if (web1)
        web1->setGeometry(contentsRect());
}

void frmView::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}
