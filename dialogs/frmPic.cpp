/*
 * Builds the "Artist/Track Pictures" dialog from two identical group boxes, one per side, each
 * holding a preview label, a path box, a browse button, an embed check box, a reset button and an
 * "(Embedded file)" label placed exactly where the path box sits. Form_Load always fills the
 * artist side, but fills the track side only while the main window's info frame is visible;
 * otherwise it disables the track side. A side is either kept (label shown, path box and embed box
 * hidden) or editable, and choosing a file or resetting makes it editable. OK checks each editable
 * side's path, then hands path and embed flag to PicturesEdit::store.
 */
#include "dialogs/frmPic.h"

#include "catalogue/frmMain.h"
#include "dialogs/DialogSupport.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Pixels of the parent's client area; the preview boxes draw into 100 x 100.
const ControlPlace kPlaces[] = {
    {"fraPicture", 8, 8, 220, 226},   {"fraTrack", 236, 8, 220, 226},
    {"picArtist", 10, 22, 102, 102},  {"picTrack", 10, 22, 102, 102},
    {"txtArtist", 10, 132, 164, 22},  {"txtTrack", 10, 132, 164, 22},
    {"lblAEmbedded", 10, 132, 164, 22}, {"lblTEmbedded", 10, 132, 164, 22},
    {"cmdArtist", 178, 132, 32, 22},  {"cmdTrack", 178, 132, 32, 22},
    {"chkAEmbed", 10, 162, 100, 22},  {"chkTEmbed", 10, 162, 100, 22},
    {"cmdAReset", 10, 192, 90, 26},   {"cmdTReset", 10, 192, 90, 26},
    {"cmdOK", 290, 242, 80, 26},      {"cmdCancel", 376, 242, 80, 26},
};
} // namespace

// edit is built from the main window's Aid and Tid as they stand when the dialog is constructed,
// so later changes to them do not reach this dialog.
frmPic::frmPic(frmMain &main) : QDialog(&main), m(main), edit(main, main.Aid, main.Tid)
{
    setObjectName(QStringLiteral("frmPic"));
    setWindowTitle(QStringLiteral("Artist/Track Pictures"));
    // Only a title and a close button, so the fixed-size dialog offers no help, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto frame = [this](const char *name, const QString &caption) {
        auto *f = new QGroupBox(caption, this);
        f->setObjectName(QLatin1String(name));
        return f;
    };
    auto label = [](QWidget *parent, const char *name, const QString &caption) {
        auto *l = new QLabel(caption, parent);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto button = [](QWidget *parent, const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        // Without this, a button that takes focus would become the default and catch Enter; this
        // way only cmdOK, made default below, answers Enter.
        b->setAutoDefault(false);
        return b;
    };
    // names holds six object names in the order preview, path box, browse button, embed box, reset
    // button, embedded label. Every placed control needs one, because placeControls finds its spot
    // by that name.
    auto side = [&](QGroupBox *fra, QLabel *&pic, QLineEdit *&txt, QPushButton *&cmd, QCheckBox *&chk,
                    QPushButton *&reset, QLabel *&lbl, const char *names[6], const QString &embed,
                    const QString &resetCaption) {
        // The label lies under the path box and shows when the box is hidden.
        lbl = label(fra, names[5], QStringLiteral("(Embedded file)"));
        // The preview is a boxed label with no text; pictures reach it only through m.img2pic,
        // after being loaded into m.imgHid.
        pic = label(fra, names[0], {});
        pic->setFrameShape(QFrame::Box);
        pic->setLineWidth(1);
        txt = new QLineEdit(fra);
        txt->setObjectName(QLatin1String(names[1]));
        cmd = button(fra, names[2], QStringLiteral("..."));
        chk = new QCheckBox(embed, fra);
        chk->setObjectName(QLatin1String(names[3]));
        reset = button(fra, names[4], resetCaption);
    };
    fraPicture = frame("fraPicture", QStringLiteral("Artist"));
    fraTrack = frame("fraTrack", QStringLiteral("Track"));
    const char *artistNames[6] = {"picArtist", "txtArtist", "cmdArtist", "chkAEmbed", "cmdAReset", "lblAEmbedded"};
    const char *trackNames[6] = {"picTrack", "txtTrack", "cmdTrack", "chkTEmbed", "cmdTReset", "lblTEmbedded"};
    side(fraPicture, picArtist, txtArtist, cmdArtist, chkAEmbed, cmdAReset, lblAEmbedded, artistNames,
         QStringLiteral("&Embed"), QStringLiteral("&Reset..."));
    side(fraTrack, picTrack, txtTrack, cmdTrack, chkTEmbed, cmdTReset, lblTEmbedded, trackNames,
         QStringLiteral("E&mbed"), QStringLiteral("Re&set..."));
    cmdOK = button(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Cancel"));

    placeControls(this, kPlaces);
    // The size follows the layout: the track frame ends at 236 + 220 = 456 and the OK row at 242 +
    // 26 = 268, each plus an 8-pixel margin, giving 464 x 276.
    setFixedSize(464, 276);
    setTabOrder(txtArtist, cmdArtist);

    connect(cmdArtist, &QPushButton::clicked, this, [this] { cmdArtist_Click(); });
    connect(cmdTrack, &QPushButton::clicked, this, [this] { cmdTrack_Click(); });
    connect(cmdAReset, &QPushButton::clicked, this, [this] { cmdAReset_Click(); });
    connect(cmdTReset, &QPushButton::clicked, this, [this] { cmdTReset_Click(); });
    // textChanged also fires on setText and clear, so loadSide, chooseFile and reset all refresh
    // the preview through preview() without calling it themselves.
    connect(txtArtist, &QLineEdit::textChanged, this, [this] { txtArtist_Change(); });
    connect(txtTrack, &QLineEdit::textChanged, this, [this] { txtTrack_Change(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // Loading runs last, once every control exists and the textChanged connections are made, so
    // the first path written into a box already draws its preview.
    Form_Load();
}

// Any value other than Artist gets the track controls; what names the side in loadSide's "could
// not be found" message.
frmPic::SideControls frmPic::side(PicturesEdit::Side s) const
{
    if (s == PicturesEdit::Artist)
        return {picArtist, txtArtist, chkAEmbed, lblAEmbedded, "artist"};
    return {picTrack, txtTrack, chkTEmbed, lblTEmbedded, "track"};
}

// The enabled state of the track frame serves as the flag that a track side is in use; only
// Form_Load turns it off.
bool frmPic::trackSide() const { return fraTrack->isEnabled(); }

// isHidden reflects an explicit hide rather than on-screen visibility, so the answer is already
// correct before the dialog is shown. A disabled track side counts as not editable even when its
// path box is shown.
bool frmPic::editable(PicturesEdit::Side s) const
{
    if (s == PicturesEdit::Track && !trackSide())
        return false;
    return !side(s).txt->isHidden();
}

// The path box and embed box appear and disappear together, with the label taking the opposite
// state; the browse and reset buttons stay in every state.
void frmPic::setEditable(PicturesEdit::Side s, bool on)
{
    const SideControls c = side(s);
    c.txt->setVisible(on);
    c.chk->setVisible(on);
    c.lblEmbedded->setVisible(!on);
}

void frmPic::Form_Load()
{
    m.SetFont(txtArtist, false);
    m.SetFont(txtTrack, false);
    loadSide(PicturesEdit::Artist);
    // With the info frame hidden, the track side is never loaded. Its frame is disabled, so
    // editable(Track) stays false and OK stores only the artist side.
    if (!m.fraInfoVisible) {
        for (QWidget *w : std::initializer_list<QWidget *>{fraTrack, cmdTReset, chkTEmbed, txtTrack, cmdTrack})
            w->setEnabled(false);
        return;
    }
    loadSide(PicturesEdit::Track);
}

void frmPic::loadSide(PicturesEdit::Side s)
{
    const SideControls c = side(s);
    // The opening is read before the file lookup, and it is applied after the try block, so the
    // side still gets its kept or editable state when reading or finding the picture fails.
    const PicturesEdit::Opening o = edit.opening(s);
    try {
        const QString path = edit.file(s);
        if (!path.isEmpty()) {
            if (m.PWAD.FileExists(path)) {
                try {
                    // The picture is first loaded into the main window's hidden image, then copied
                    // into this side's preview label.
                    m.imgHid.LoadPicture(path);
                    m.img2pic(c.pic);
                } catch (const std::exception &) {
                    // Not a picture: the preview stays empty.
                }
            } else {
                services::prompts().message(QStringLiteral("The picture for this ") + QLatin1String(c.what)
                                                + QStringLiteral(" could not be found - '") + path + QStringLiteral("'."),
                                            QStringLiteral("Cannot Find Picture"), MsgIcon::Exclamation, MsgButtons::OK);
            }
        }
    } catch (const std::exception &e) {
        // A reference that cannot be read or extracted: said, and the side
        // still opens in its state.
        showDialogError(e, windowTitle());
    }
    // A kept side only swaps the path box for the label. An editable side starts with embed
    // unchecked and the box text from the opening, which also redraws its preview.
    setEditable(s, !o.kept);
    if (!o.kept) {
        c.chk->setChecked(false);
        c.txt->setText(o.box);
    }
}

void frmPic::chooseFile(PicturesEdit::Side s)
{
    const bool artist = s == PicturesEdit::Artist;
    const ReportList &list = artist ? m.lvArtist : m.lvTrack;
    // The title quotes the current row of the main window's artist or track list. The file dialog
    // settings live on frmMain, so the file name is cleared so that a previous choice is not
    // offered.
    m.FLE.title = (artist ? QStringLiteral("Choose a Picture for the Artist '")
                          : QStringLiteral("Choose a Picture for the Track '"))
        + list.text(list.currentRow()) + u'\'';
    m.FLE.filter = m.PicFilter;
    m.FLE.fileName.clear();
    const QString path = services::prompts().openFile(m.FLE);
    // An empty path means the chooser was cancelled, and the side keeps its state. The embed box
    // is not touched here, so it keeps whatever it showed.
    if (path.isEmpty())
        return;
    setEditable(s, true);
    side(s).txt->setText(path);
}

void frmPic::cmdArtist_Click() { chooseFile(PicturesEdit::Artist); }
void frmPic::cmdTrack_Click() { chooseFile(PicturesEdit::Track); }

void frmPic::reset(PicturesEdit::Side s)
{
    const bool artist = s == PicturesEdit::Artist;
    // Any answer other than Yes leaves the side as it was.
    if (services::prompts().message(artist ? QStringLiteral("Are you sure you want to reset the artist picture?")
                                           : QStringLiteral("Are you sure you want to reset the track picture?"),
                                    artist ? QStringLiteral("Reset Artist Picture") : QStringLiteral("Reset Track Picture"),
                                    MsgIcon::Question, MsgButtons::YesNo)
        != MsgAnswer::Yes)
        return;
    const SideControls c = side(s);
    // A reset side becomes editable, with no preview, embed unchecked and an empty path, which is
    // what OK then stores for it.
    c.pic->clear();
    setEditable(s, true);
    c.chk->setChecked(false);
    c.txt->clear();
}

void frmPic::cmdAReset_Click() { reset(PicturesEdit::Artist); }
void frmPic::cmdTReset_Click() { reset(PicturesEdit::Track); }

// preview runs on every keystroke. A load that fails leaves the last preview in place, so a
// half-typed path keeps showing the previous picture.
void frmPic::preview(PicturesEdit::Side s)
{
    const SideControls c = side(s);
    const QString path = c.txt->text();
    if (path.isEmpty()) {
        c.pic->clear();
        return;
    }
    try {
        m.imgHid.LoadPicture(path);
        m.img2pic(c.pic);
    } catch (const std::exception &) {
        // Not (yet) a picture: the preview stays as it was.
    }
}

void frmPic::txtArtist_Change() { preview(PicturesEdit::Artist); }
void frmPic::txtTrack_Change() { preview(PicturesEdit::Track); }

void frmPic::cmdOK_Click()
{
    // Both paths are checked before anything is stored, so a missing file on either side stores
    // nothing. An empty path passes the check.
    const bool artist = editable(PicturesEdit::Artist);
    const bool track = editable(PicturesEdit::Track);
    if (artist && !txtArtist->text().isEmpty() && !m.PWAD.FileExists(txtArtist->text())) {
        services::prompts().message(QStringLiteral("The filename you have specified for the artist picture does not exist.  "
                                                   "Please enter a valid filename and try again."),
                                    QStringLiteral("Artist Picture File Does not Exist"), MsgIcon::Exclamation,
                                    MsgButtons::OK);
        return;
    }
    if (track && !txtTrack->text().isEmpty() && !m.PWAD.FileExists(txtTrack->text())) {
        services::prompts().message(QStringLiteral("The filename you have specified for the track picture does not exist.  "
                                                   "Please enter a valid filename and try again."),
                                    QStringLiteral("Track Picture File Does not Exist"), MsgIcon::Exclamation,
                                    MsgButtons::OK);
        return;
    }
    // The busy state is cleared on both the failure and the success path; when a store throws, the
    // dialog stays open after the error is shown.
    m.SetBusy(true);
    try {
        if (artist)
            edit.store(PicturesEdit::Artist, txtArtist->text(), chkAEmbed->isChecked());
        if (track)
            edit.store(PicturesEdit::Track, txtTrack->text(), chkTEmbed->isChecked());
    } catch (const std::exception &e) {
        m.SetBusy(false);
        showDialogError(e, windowTitle());
        return;
    }
    m.SetBusy(false);
    accept();
}

void frmPic::cmdCancel_Click() { reject(); }
