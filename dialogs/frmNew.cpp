/*
 * Builds the "New Database" window on fixed coordinates: a white header band with a picture and
 * instructions, a sunken divider, three bold setup buttons, and Open and Close. Each button runs a
 * member handler. Most handlers forward to frmMain's menu commands, and Find Music Files runs a
 * frmFindMP3s dialog modally. showNew creates the window for callers that must not wait on it.
 * cmdOpen_Click hides the window while the open runs and afterwards closes it only if it still
 * exists.
 */
#include "dialogs/frmNew.h"

#include "catalogue/Backgrounds.h"
#include "catalogue/frmMain.h"
#include "dialogs/DialogSupport.h"
#include "dialogs/frmFindMP3s.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

frmNew::frmNew(frmMain &main, QWidget *parent) : QDialog(parent), m(main)
{
    setObjectName(QStringLiteral("frmNew"));
    setWindowTitle(QStringLiteral("New Database"));

    fraDiv1 = new QFrame(this);
    fraDiv1->setObjectName(QStringLiteral("fraDiv1"));
    // autoFillBackground is what makes the white Window colour paint behind the picture and text.
    fraDiv1->setAutoFillBackground(true);
    QPalette white = fraDiv1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    fraDiv1->setPalette(white);
    Image1 = new QLabel(fraDiv1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(looks::builtInResource(128)));
    lblInfo = new QLabel(fraDiv1);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo->setWordWrap(true);
    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::HLine);
    Frame2->setFrameShadow(QFrame::Sunken);

    const struct {
        // A reference to the member pointer, so the loop below stores each new button in its
        // field.
        QPushButton *&b;
        const char *name, *caption;
        bool bold;
        void (frmNew::*handler)();
    } buttons[] = {
        {cmdOpen, "cmdOpen", "&Open...", false, &frmNew::cmdOpen_Click},
        {cmdAAdd, "cmdAAdd", "Add an &Artist...", true, &frmNew::cmdAAdd_Click},
        {cmdFindMusic, "cmdFindMusic", "&Find Music Files...", true, &frmNew::cmdFindMusic_Click},
        {cmdDescription, "cmdDescription", "Change &Description...", true, &frmNew::cmdDescription_Click},
        {cmdClose, "cmdClose", "Close", false, &frmNew::cmdClose_Click},
    };
    for (const auto &b : buttons) {
        b.b = new QPushButton(QString::fromUtf8(b.caption), this);
        b.b->setObjectName(QLatin1String(b.name));
        b.b->setAutoDefault(false);
        if (b.bold) {
            QFont f = b.b->font();
            f.setBold(true);
            b.b->setFont(f);
        }
        // Each button calls its own handler through the member pointer, captured by value.
        connect(b.b, &QPushButton::clicked, this, [this, h = b.handler] { (this->*h)(); });
    }
    // Enter and Esc both close.
    cmdClose->setDefault(true);

    static const ControlPlace kPlaces[] = {
        {"fraDiv1", 0, 0, 420, 96},
        {"Image1", 8, 16, 64, 64},
        {"lblInfo", 80, 8, 332, 80},
        {"Frame2", 0, 98, 420, 4},
        {"cmdAAdd", 110, 116, 200, 28},
        {"cmdFindMusic", 110, 150, 200, 28},
        {"cmdDescription", 110, 184, 200, 28},
        {"cmdOpen", 8, 232, 100, 28},
        {"cmdClose", 312, 232, 100, 28},
    };
    placeControls(this, kPlaces);
    // A second pass places Image1 and lblInfo, whose table coordinates lie inside fraDiv1.
    placeControls(fraDiv1, kPlaces);
    setFixedSize(420, 268);
    Form_Load();
}

frmNew *frmNew::showNew(frmMain &main)
{
    // Owned by the main window only so it goes when the main window goes.
    auto *w = new frmNew(main, &main);
    // Qt::Window makes it a top-level window even though it has a parent.
    w->setWindowFlag(Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    return w;
}

void frmNew::Form_Load()
{
    // The line breaks and leading spaces indent the text inside the label's top-left-aligned area.
    lblInfo->setText(QStringLiteral("\r\n     Use this dialog box to set up the new database.\r\n\r\n"
                                    "     You can set the description and search for MP3 files to add."));
}

void frmNew::cmdOpen_Click()
{
    hide();
    // self turns null if the window is deleted while mnuOpen_Click runs, so close is only called
    // on a live window.
    QPointer<frmNew> self(this);
    m.mnuOpen_Click();
    // Whatever happened; the open may have shown another window meanwhile.
    if (self)
        self->close();
}

void frmNew::cmdAAdd_Click() { m.mnuAAdd_Click(); }

void frmNew::cmdFindMusic_Click()
{
    // A dialog on the stack: exec blocks until it closes, and the dialog is destroyed when the
    // handler returns.
    frmFindMP3s dlg(m);
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.exec();
}

void frmNew::cmdDescription_Click() { m.mnuDesc_Click(); }

void frmNew::cmdClose_Click() { close(); }
