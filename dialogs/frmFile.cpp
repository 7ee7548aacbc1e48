/*
 * Builds the modal edit-track-details window in code, with an ID3v1 menu, and wires its buttons to
 * a TrackDetails that does the reading and storing. Show() constructs the window, and its
 * constructor runs Form_Load(): select() picks the track, load() fills the boxes and the current
 * player's file is read once into ID3 for the menu. OK gathers every box into Fields and hands
 * them to store(), closing only when it returns true. The path box and the embedded label share
 * one place and swap visibility through showFileBox().
 */
#include "dialogs/frmFile.h"

#include "catalogue/frmMain.h"
#include "platform/Format.h"
#include "catalogue/modGenres.h"
#include "dialogs/DialogSupport.h"
#include "dialogs/frmTag.h"
#include "platform/Services.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Pixels of the parent's client area; the window's own controls lie below
// the menu bar.
const ControlPlace kPlaces[] = {
    {"lblTN", 8, 10, 90, 20},         {"txtTN", 100, 8, 310, 22},
    {"lblGenre", 8, 38, 90, 20},      {"cmbGenre", 100, 36, 200, 24},
    {"lblDate", 8, 68, 90, 20},       {"txtDate", 100, 66, 150, 22},
    {"fraFilename", 8, 96, 402, 86},  {"lblEmbed", 10, 22, 340, 22},
    {"txtFilename", 10, 22, 340, 22}, {"cmdFilename", 356, 22, 36, 22},
    {"chkEmbed", 10, 52, 120, 24},    {"cmdReset", 300, 52, 92, 26},
    {"lblLyrics", 8, 188, 100, 18},   {"txtLyrics", 8, 206, 402, 96},
    {"lblNotes", 8, 308, 100, 18},    {"txtNotes", 8, 326, 402, 76},
    {"cmdOK", 240, 410, 80, 26},      {"cmdCancel", 330, 410, 80, 26},
};
// The design size without the menu bar; the constructor adds the bar's height, so a 22-pixel bar
// gives a 418 by 466 window.
constexpr int kWidth = 418, kHeight = 444;
} // namespace

frmFile::frmFile(frmMain &main) : QDialog(&main), m(main), details(main)
{
    setObjectName(QStringLiteral("frmFile"));
    setWindowTitle(QStringLiteral("TF"));
    // Only a title bar and a close button are asked for.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuID3 = menuBar->addMenu(QStringLiteral("&MP3 ID3v1 Tag"));
    mnuID3->setObjectName(QStringLiteral("mnuID3"));
    // Each item gets an object name, a shortcut and a handler; the action is returned so the
    // caller can keep it in a member.
    auto item = [this](const char *name, const QString &caption, const QString &keys, void (frmFile::*handler)()) {
        QAction *a = mnuID3->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(QKeySequence(keys));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    mnuID3Track = item("mnuID3Track", QStringLiteral("Get &track name"), QStringLiteral("Ctrl+T"), &frmFile::mnuID3Track_Click);
    mnuID3Genre = item("mnuID3Genre", QStringLiteral("Get &genre"), QStringLiteral("Ctrl+G"), &frmFile::mnuID3Genre_Click);
    mnuID3Date = item("mnuID3Date", QStringLiteral("Get &date"), QStringLiteral("Ctrl+D"), &frmFile::mnuID3Date_Click);
    mnuID3Comments =
        item("mnuID3Comments", QStringLiteral("Get &notes"), QStringLiteral("Ctrl+N"), &frmFile::mnuID3Comments_Click);
    mnuID3Div1 = mnuID3->addSeparator();
    mnuID3Div1->setObjectName(QStringLiteral("mnuID3Div1"));
    mnuID3Tag = item("mnuID3Tag", QStringLiteral("&ID3 Tag Information..."), QStringLiteral("Ctrl+I"),
                     &frmFile::mnuID3Tag_Click);

    auto label = [](QWidget *parent, const char *name, const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption, parent);
        l->setObjectName(QLatin1String(name));
        if (buddy)
            l->setBuddy(buddy);
        return l;
    };
    auto line = [](QWidget *parent, const char *name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto button = [](QWidget *parent, const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        // No button turns into the dialog's default when it takes focus.
        b->setAutoDefault(false);
        return b;
    };
    auto text = [](const char *name, QWidget *parent) {
        auto *t = new QPlainTextEdit(parent);
        t->setObjectName(QLatin1String(name));
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves focus on instead of typing a tab into lyrics or notes.
        t->setTabChangesFocus(true);
        return t;
    };
    txtTN = line(this, "txtTN");
    lblTN = label(this, "lblTN", QStringLiteral("&Track name:"), txtTN);
    cmbGenre = new QComboBox(this);
    cmbGenre->setObjectName(QStringLiteral("cmbGenre"));
    cmbGenre->setEditable(false);
    lblGenre = label(this, "lblGenre", QStringLiteral("&Genre:"), cmbGenre);
    txtDate = line(this, "txtDate");
    lblDate = label(this, "lblDate", QStringLiteral("&Date:"), txtDate);
    fraFilename = new QGroupBox(QStringLiteral("&Filename"), this);
    fraFilename->setObjectName(QStringLiteral("fraFilename"));
    // The label lies under the path box and shows when the box is hidden.
    lblEmbed = label(fraFilename, "lblEmbed", QStringLiteral("(Embedded file)"), nullptr);
    txtFilename = line(fraFilename, "txtFilename");
    cmdFilename = button(fraFilename, "cmdFilename", QStringLiteral("..."));
    chkEmbed = new QCheckBox(QStringLiteral("&Embed"), fraFilename);
    chkEmbed->setObjectName(QStringLiteral("chkEmbed"));
    cmdReset = button(fraFilename, "cmdReset", QStringLiteral("&Reset..."));
    txtLyrics = text("txtLyrics", this);
    lblLyrics = label(this, "lblLyrics", QStringLiteral("&Lyrics:"), txtLyrics);
    txtNotes = text("txtNotes", this);
    lblNotes = label(this, "lblNotes", QStringLiteral("&Notes:"), txtNotes);
    cmdOK = button(this, "cmdOK", QStringLiteral("&OK"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Cancel"));

    // Every table position is shifted down by the menu bar's hinted height.
    const int top = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, kWidth, top);
    placeControls(this, kPlaces, top);
    setFixedSize(kWidth, kHeight + top);
    // The tab order follows the boxes top to bottom; the embedded label takes no focus and is left
    // out.
    const QList<QWidget *> order{txtTN, cmbGenre, txtDate, txtFilename, cmdFilename, chkEmbed, cmdReset, txtLyrics,
                                 txtNotes, cmdOK, cmdCancel};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(cmdFilename, &QPushButton::clicked, this, [this] { cmdFilename_Click(); });
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();
}

// The window is built and loaded before the test, so with no shown artist or highlighted track it
// is destroyed without appearing.
void frmFile::Show(frmMain &main)
{
    frmFile f(main);
    if (f.hasTrack())
        f.exec();
}

void frmFile::showFileBox(bool on)
{
    txtFilename->setVisible(on);
    chkEmbed->setVisible(on);
    lblEmbed->setVisible(!on);
}

void frmFile::Form_Load()
{
    // The genre list and fonts are set even when no track was found; only then does loading stop.
    m_hasTrack = details.select();
    cmbGenre->addItems(GenreList());
    for (QWidget *w : std::initializer_list<QWidget *>{txtTN, cmbGenre, txtDate, txtFilename, txtLyrics, txtNotes})
        m.SetFont(w, false);
    if (!m_hasTrack)
        return;
    setWindowTitle(fmt::shortCaption(details.caption()));

    TrackDetails::Fields f;
    try {
        f = details.load();
    } catch (const std::exception &e) {
        // Lyrics or notes that cannot be read: said; the boxes show what
        // could be read, and unchanged boxes store nothing at OK.
        f = details.loaded;
        showDialogError(e, windowTitle());
    }
    txtTN->setText(f.name);
    // A genre of -1 leaves the combo with no entry selected.
    cmbGenre->setCurrentIndex(f.genre);
    txtDate->setText(f.date);
    // The path box shows only for a linked reference; for any other, including none, the embedded
    // label shows instead.
    showFileBox(f.fileShown);
    txtFilename->setText(f.file);
    // Embed always starts unchecked, so OK on a linked track keeps it linked unless the user
    // checks it.
    chkEmbed->setChecked(false);

    // One reading of the current player's file serves the menu; a file that
    // cannot be read counts as one without a tag.
    const QString playing = m.WMP.made() ? m.WMP[m.cwmp].url() : QString();
    try {
        ID3.setFilename(playing);
    } catch (const std::exception &) {
        ID3.setFilename(QString());
    }

    txtLyrics->setPlainText(f.lyrics);
    txtNotes->setPlainText(f.notes);
}

void frmFile::cmdFilename_Click()
{
    // Title, filter and name are all set before each use, since other commands leave their own
    // values in the shared file dialog.
    m.FLE.title = QStringLiteral("Choose a MP3 or WMA File");
    m.FLE.filter = QStringLiteral("MP3 File (*.mp3)|*.mp3|Windows Media Audio File (*.wma)|*.wma|All Files (*.*)|*.*");
    m.FLE.fileName.clear();
    const QString path = services::prompts().openFile(m.FLE);
    // A cancelled prompt changes nothing; a picked file shows the path box even on an embedded
    // track, so OK stores the new file.
    if (path.isEmpty())
        return;
    showFileBox(true);
    txtFilename->setText(path);
}

void frmFile::cmdReset_Click()
{
    // Only Yes resets; the track name is looked up in the list by TID at the moment of asking.
    if (services::prompts().message(QStringLiteral("Are you sure you want to reset the file for the track '")
                                        + m.lvTrack.text(m.lvTrack.find(m.SITID, details.tid))
                                        + QStringLiteral("'?  This will delete an embedded track."),
                                    QStringLiteral("Reset Track File"), MsgIcon::Question, MsgButtons::YesNo)
        != MsgAnswer::Yes)
        return;
    // The shown, emptied box is what OK then checks and stores.
    showFileBox(true);
    chkEmbed->setChecked(false);
    txtFilename->clear();
}

void frmFile::cmdOK_Click()
{
    TrackDetails::Fields f;
    f.name = txtTN->text();
    f.genre = cmbGenre->currentIndex();
    f.date = txtDate->text();
    // isHidden reflects an explicit hide, so the result is right even while the window itself is
    // not on screen.
    f.fileShown = !txtFilename->isHidden();
    f.file = txtFilename->text();
    f.embed = chkEmbed->isChecked();
    f.lyrics = txtLyrics->toPlainText();
    f.notes = txtNotes->toPlainText();
    try {
        // False means store() has already told the user about the missing file and stored nothing,
        // so the window stays open for another try.
        if (!details.store(f))
            return;
    } catch (const std::exception &e) {
        showDialogError(e, windowTitle());
        return;
    }
    accept();
}

void frmFile::cmdCancel_Click() { reject(); }

// Each menu item reads the tag held since the window opened, with the getter testing again that
// its file exists; the value replaces the box even when empty.
void frmFile::mnuID3Track_Click() { txtTN->setText(ID3.Title()); }

void frmFile::mnuID3Genre_Click()
{
    // A number outside 0 to GenreCount - 1 leaves the combo as it was.
    const int g = ID3.genre();
    if (g >= 0 && g < modGenres::GenreCount)
        cmbGenre->setCurrentIndex(g);
}

void frmFile::mnuID3Date_Click() { txtDate->setText(ID3.Year()); }

// The tag's comment replaces the notes box rather than adding to it.
void frmFile::mnuID3Comments_Click() { txtNotes->setPlainText(ID3.Comment()); }

void frmFile::mnuID3Tag_Click() { frmTag::showModal(m, this); }
