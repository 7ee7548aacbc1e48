/*
 * Provides the modal dialog that adds tracks to the artist m_aid: choosing or typing a file fills
 * in a suggested name, and Add or Add and close stores the track. txtFile_Change takes the name
 * from the file's tag title or, failing that, from the path. txtTrack_Change enables both add
 * buttons only when the name and the file are both non-empty. AddTrack checks for a duplicate name
 * and a missing file, stores the file, the track and its notes through the main window, then
 * appends a matching row to its track list; after a plain Add the boxes are cleared for the next
 * track.
 */
#include "dialogs/frmTrack.h"

#include "catalogue/Duration.h"
#include "catalogue/frmMain.h"
#include "catalogue/modGenres.h"
#include "catalogue/store/Schema.h"
#include "dialogs/DialogSupport.h"
#include "dialogs/clsID3.h"
#include "platform/Format.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmTrack::frmTrack(frmMain &main, const QString &aid, QWidget *parent) : QDialog(parent), m(main), m_aid(aid)
{
    setObjectName(QStringLiteral("frmTrack"));
    setWindowTitle(QStringLiteral("Track"));
    setModal(true);

    txtTrack = new QLineEdit(this);
    txtTrack->setObjectName(QStringLiteral("txtTrack"));
    txtTrack->setMaxLength(255);
    txtTrack->setToolTip(QStringLiteral("The name of the track"));
    lblTrack = new QLabel(QStringLiteral("&Track name:"), this);
    lblTrack->setObjectName(QStringLiteral("lblTrack"));
    lblTrack->setBuddy(txtTrack);
    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setMaxLength(255);
    txtFile->setToolTip(QStringLiteral("The filename associated with the track"));
    lblFile = new QLabel(QStringLiteral("&Filename:"), this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setBuddy(txtFile);
    cmdFile = new QPushButton(QStringLiteral("..."), this);
    cmdFile->setObjectName(QStringLiteral("cmdFile"));
    cmdFile->setAutoDefault(false);
    chkEmbedT = new QCheckBox(QStringLiteral("&Embed track"), this);
    chkEmbedT->setObjectName(QStringLiteral("chkEmbedT"));
    chkEmbedT->setToolTip(QStringLiteral("Check this to store (embed) the file into the database.  Note: this will "
                                         "dramatically increase the size of the file."));
    cmdAdd = new QPushButton(QStringLiteral("&Add"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setToolTip(QStringLiteral("Add the track to the selected artist"));
    cmdAdd->setAutoDefault(false);
    cmdAdd->setEnabled(false);
    cmdAddClose = new QPushButton(QStringLiteral("Add and close"), this);
    cmdAddClose->setObjectName(QStringLiteral("cmdAddClose"));
    cmdAddClose->setToolTip(QStringLiteral("Add the track to the selected artist and closes this dialog box"));
    // With autoDefault off on the other buttons, Enter in a text box triggers Add and close, which
    // starts disabled like Add until txtTrack_Change enables it.
    cmdAddClose->setDefault(true);
    cmdAddClose->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setToolTip(QStringLiteral("Closes this dialog box"));
    cmdClose->setAutoDefault(false);

    static const ControlPlace kPlaces[] = {
        {"lblTrack", 8, 12, 90, 22},
        {"txtTrack", 100, 12, 330, 22},
        {"lblFile", 8, 42, 90, 22},
        {"txtFile", 100, 42, 294, 22},
        {"cmdFile", 398, 42, 32, 22},
        {"chkEmbedT", 100, 72, 200, 22},
        {"cmdAdd", 122, 108, 96, 28},
        {"cmdAddClose", 226, 108, 100, 28},
        {"cmdClose", 334, 108, 96, 28},
    };
    placeControls(this, kPlaces);
    setFixedSize(440, 146);

    connect(txtFile, &QLineEdit::textChanged, this, [this] { txtFile_Change(); });
    connect(txtTrack, &QLineEdit::textChanged, this, [this] { txtTrack_Change(); });
    connect(cmdFile, &QPushButton::clicked, this, [this] { cmdFile_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdAddClose, &QPushButton::clicked, this, [this] { cmdAddClose_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    Form_Load();
}

void frmTrack::Form_Load()
{
    m.SetFont(txtTrack, false);
    m.SetFont(txtFile, false);
}

void frmTrack::cmdFile_Click()
{
    FileRequest req;
    req.title = QStringLiteral("Choose a MP3 or WMA File");
    req.filter = QStringLiteral("MP3 File (*.mp3)|*.mp3|Windows Media Audio File (*.wma)|*.wma|All Files (*.*)|*.*");
    // An empty answer, as from a cancelled prompt, leaves the current file text in place.
    const QString chosen = services::prompts().openFile(req);
    if (!chosen.isEmpty())
        txtFile->setText(chosen);
}

QString frmTrack::NameFromPath(const QString &path)
{
    // Only / counts as a separator. For "/music/a.b/song.mp3" slash is 10 and dot 15, giving
    // mid(11, 4) = "song"; "song.mp3" has slash -1 and also gives "song"; in "/music/a.b/song" the
    // last dot (8) lies before the slash (10), so the result is empty.
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || dot < slash)
        return {};
    return path.mid(slash + 1, dot - slash - 1);
}

void frmTrack::txtFile_Change()
{
    const QString file = txtFile->text();
    QString name;
    if (m.PWAD.FileExists(file)) {
        clsID3 id3;
        id3.setFilename(file);
        name = id3.Title();
    }
    if (name.isEmpty())
        name = NameFromPath(file);
    // Every change of the file box replaces whatever name was typed.
    txtTrack->setText(name);
    // setText emits textChanged only when the name actually changes, so the buttons are rechecked
    // here, because the file box is itself part of the condition.
    txtTrack_Change();
}

void frmTrack::txtTrack_Change()
{
    const bool ready = !txtTrack->text().isEmpty() && !txtFile->text().isEmpty();
    cmdAdd->setEnabled(ready);
    cmdAddClose->setEnabled(ready);
}

void frmTrack::AddTrack(bool Terminate)
{
    // Every early return below restores the cursor before leaving.
    setCursor(Qt::WaitCursor);
    const QString name = txtTrack->text();
    const QString file = typedPath(txtFile->text());
    const int artistRow = m.lvArtist.find(m.SIAID, m_aid);
    // Any existing entry of the same name in the track list prompts first; any answer but Yes
    // abandons the add with nothing stored.
    if (frmMain::GetDupNum(m.lvTrack, name) > 0) {
        const MsgAnswer a = services::prompts().message(
            QStringLiteral("The track '") + name + QStringLiteral("' is already on the list for the artist '")
                + m.lvArtist.text(artistRow) + QStringLiteral("'.  Do you want to add it anyway?"),
            QStringLiteral("Duplicate Track"), MsgIcon::Question, MsgButtons::YesNo, 2);
        if (a != MsgAnswer::Yes) {
            unsetCursor();
            return;
        }
    }
    if (!m.PWAD.FileExists(file)) {
        unsetCursor();
        services::prompts().message(QStringLiteral("The track filename you have specified does not exist.  "
                                                   "Please enter a valid filename and try again."),
                                    QStringLiteral("Track File Does not Exist"), MsgIcon::Exclamation);
        return;
    }
    const bool embed = chkEmbedT->isChecked();
    try {
        // The main window's current artist is set before any store call.
        m.Aid = m_aid;
        const QString tid = m.CF.GetValue(schema::nextTid(m_aid));
        // The track's file goes in before the track: a TID at the end of the
        // range is refused (Overflow) first, so nothing is stored.
        fmt::nextId(fmt::parseCount(tid));
        m.SetObjectAt(schema::track(m_aid, schema::TrackField::Filename, tid), embed ? 1 : 0, file);
        clsID3 id3;
        id3.setFilename(file);
        int genre = id3.genre();
        // Genre numbers above 147 are stored and shown as 13.
        if (genre > 147)
            genre = 13;
        const QString added = fmt::now();
        m.TrackAdd(m_aid, name, QString(), QString(), QString::number(genre), id3.Year(), QString(), QString(), added);
        // An empty comment stores empty notes.
        m.SetLyricsNotesAt(schema::track(m_aid, schema::TrackField::Notes, tid), id3.Comment());

        // A list sized to the track list's column count with every entry empty, so columns not set
        // below stay blank.
        QStringList cells(m.lvTrack.columns());
        cells[0] = name;
        cells[m.SITFilename] = embed ? QStringLiteral("(Embedded file)") : file;
        cells[m.SITPlayLength] = num2time(file);
        cells[m.SITGenre] = GenreName(genre);
        cells[m.SITDate] = id3.Year();
        cells[m.SITID] = tid;
        cells[m.SITAdded] = added;
        // The row's key and tag are its position, as the track list's fill makes them.
        const qint64 position = fmt::parseCount(m.lvArtist.text(m.lvArtist.find(m.SIAID, m_aid), m.SIATracks));
        const int r = m.lvTrack.addRow(cells, schema::trackRow(position));
        m.lvTrack.setTag(r, position);
    } catch (const std::exception &e) {
        unsetCursor();
        showDialogError(e, windowTitle());
        return;
    }
    m.MenuCheck();
    unsetCursor();
    if (Terminate) {
        done(QDialog::Accepted);
        return;
    }
    txtTrack->clear();
    // Clearing the file box runs txtFile_Change, which empties the name again and disables both
    // add buttons.
    txtFile->clear();
    chkEmbedT->setChecked(false);
    txtTrack->setFocus();
}

void frmTrack::cmdClose_Click()
{
    done(QDialog::Rejected);
}
