/*
 * Builds the "Find Music Files" dialog on fixed coordinates and runs the scan that adds music
 * files from a folder to the catalogue of the frmMain it was given. The user picks a folder, ticks
 * file types, orders the naming methods in lstNaming and may ask for a batch. FindButton keeps
 * cmdFind enabled only while the folder exists and at least one type is ticked. cmdFind_Click
 * turns those controls into a file pattern and a scan::NamingOptions, collects the paths into
 * lsthid, hands them to MusicScan with a progress callback and reports the outcome. Every way of
 * closing goes through cmdCancel_Click, so the main window is refreshed first.
 */
#include "dialogs/frmFindMP3s.h"

#include "catalogue/frmMain.h"
#include "catalogue/modGenres.h"
#include "dialogs/DialogSupport.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("Find Music Files");

// Creates a child widget and gives it the object name that the kPlaces layout table lists it
// under.
template <typename W> W *make(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A label whose mnemonic (the & in its caption) moves focus to buddy.
QLabel *label(QWidget *parent, const char *name, const QString &caption, QWidget *buddy)
{
    auto *l = make<QLabel>(parent, name);
    l->setText(caption);
    l->setBuddy(buddy);
    return l;
}

} // namespace

frmFindMP3s::frmFindMP3s(frmMain &main, QWidget *parent) : QDialog(parent), m(main)
{
    setObjectName(QStringLiteral("frmFindMP3s"));
    setWindowTitle(kTitle);
    setModal(true);

    fraFolder = make<QGroupBox>(this, "fraFolder");
    fraFolder->setTitle(QStringLiteral("1: Folder"));
    txtFolder = make<QLineEdit>(fraFolder, "txtFolder");
    lblFolder = label(fraFolder, "lblFolder", QStringLiteral("F&older:"), txtFolder);
    cmdFolder = make<QPushButton>(fraFolder, "cmdFolder");
    cmdFolder->setText(QStringLiteral("..."));
    // Buttons other than cmdFind give up the default role, so Enter anywhere in the dialog runs
    // Find and Add.
    cmdFolder->setAutoDefault(false);
    chkSubfolders = make<QCheckBox>(fraFolder, "chkSubfolders");
    chkSubfolders->setText(QStringLiteral("Include &subfolders"));
    chkSubfolders->setChecked(true);

    fraTypes = make<QGroupBox>(this, "fraTypes");
    fraTypes->setTitle(QStringLiteral("2: File Types"));
    chkMP3 = make<QCheckBox>(fraTypes, "chkMP3");
    chkMP3->setText(QStringLiteral("&MP3 File (*.mp3)"));
    chkWMA = make<QCheckBox>(fraTypes, "chkWMA");
    chkWMA->setText(QStringLiteral("&Windows Media Audio File (*.wma)"));

    fraNaming = make<QGroupBox>(this, "fraNaming");
    fraNaming->setTitle(QStringLiteral("3: Naming Options"));
    lstNaming = make<QListWidget>(fraNaming, "lstNaming");
    lblNaming = label(fraNaming, "lblNaming", QStringLiteral("&Artist/Track naming priority:"), lstNaming);
    cmdNUp = make<QPushButton>(fraNaming, "cmdNUp");
    cmdNUp->setText(QStringLiteral("\u2191"));
    cmdNUp->setToolTip(QStringLiteral("Move up"));
    cmdNUp->setAutoDefault(false);
    cmdNDown = make<QPushButton>(fraNaming, "cmdNDown");
    cmdNDown->setText(QStringLiteral("\u2193"));
    cmdNDown->setToolTip(QStringLiteral("Move down"));
    cmdNDown->setAutoDefault(false);
    chkCase = make<QCheckBox>(fraNaming, "chkCase");
    chkCase->setText(QStringLiteral("Convert &casing to 'Aaa' format"));
    chkCase->setChecked(true);
    cmbGenre = make<QComboBox>(fraNaming, "cmbGenre");
    lblDefGenre = label(fraNaming, "lblDefGenre", QStringLiteral("Default &Genre:"), cmbGenre);
    txtDate = make<QLineEdit>(fraNaming, "txtDate");
    lblDate = label(fraNaming, "lblDate", QStringLiteral("Default &Date (optional):"), txtDate);

    fraBatch = make<QGroupBox>(this, "fraBatch");
    fraBatch->setTitle(QStringLiteral("4: Create Batch"));
    chkBatch = make<QCheckBox>(fraBatch, "chkBatch");
    chkBatch->setText(QStringLiteral("Create &batch:"));
    txtBatch = make<QLineEdit>(fraBatch, "txtBatch");
    // The batch name box stays disabled until chkBatch is ticked; chkBatch_Click switches it.
    txtBatch->setEnabled(false);

    lblInfo = make<QLabel>(this, "lblInfo");
    lblInfo->setText(
        QStringLiteral("Use this dialog box to search for music (MP3 or WMA) files to add to the database."));
    lblInfo->setWordWrap(true);
    pbFind = make<QProgressBar>(this, "pbFind");
    // A range of 0 to 1 at value 0 shows an empty bar before any scan; cmdFind_Click resets the
    // range to the file count.
    pbFind->setRange(0, 1);
    pbFind->setValue(0);
    pbFind->setTextVisible(false);
    cmdFind = make<QPushButton>(this, "cmdFind");
    cmdFind->setText(QStringLiteral("Find and Add"));
    cmdFind->setDefault(true);
    // Off until FindButton sees an existing folder and a ticked type.
    cmdFind->setEnabled(false);
    cmdCancel = make<QPushButton>(this, "cmdCancel");
    cmdCancel->setText(QStringLiteral("Close"));
    cmdCancel->setAutoDefault(false);

    static const ControlPlace kPlaces[] = {
        {"lblInfo", 8, 6, 424, 34},
        {"fraFolder", 8, 44, 424, 78},
        {"lblFolder", 10, 24, 54, 22},
        {"txtFolder", 66, 24, 310, 22},
        {"cmdFolder", 382, 24, 32, 22},
        {"chkSubfolders", 66, 50, 240, 22},
        {"fraTypes", 8, 128, 424, 54},
        {"chkMP3", 10, 24, 160, 22},
        {"chkWMA", 174, 24, 240, 22},
        {"fraNaming", 8, 188, 424, 200},
        {"lblNaming", 10, 22, 300, 20},
        {"lstNaming", 10, 44, 300, 62},
        {"cmdNUp", 318, 44, 32, 28},
        {"cmdNDown", 318, 76, 32, 28},
        {"chkCase", 10, 112, 300, 22},
        {"lblDefGenre", 10, 140, 150, 22},
        {"cmbGenre", 164, 140, 180, 22},
        {"lblDate", 10, 168, 150, 22},
        {"txtDate", 164, 168, 180, 22},
        {"fraBatch", 8, 394, 424, 54},
        {"chkBatch", 10, 24, 130, 22},
        {"txtBatch", 144, 24, 270, 22},
        {"pbFind", 8, 456, 424, 16},
        {"cmdFind", 224, 480, 100, 28},
        {"cmdCancel", 332, 480, 100, 28},
    };
    placeControls(this, kPlaces);
    // The size matches the table: the lowest controls end at 508 (480 + 28) and the widest at 432
    // (8 + 424), leaving a margin inside 440 by 516.
    setFixedSize(440, 516);

    // The folder text and both type boxes re-run FindButton, so cmdFind follows every edit.
    connect(txtFolder, &QLineEdit::textChanged, this, [this] { FindButton(); });
    connect(chkMP3, &QCheckBox::clicked, this, [this] { FindButton(); });
    connect(chkWMA, &QCheckBox::clicked, this, [this] { FindButton(); });
    connect(chkBatch, &QCheckBox::clicked, this, [this] { chkBatch_Click(); });
    // Both signals are needed: itemClicked covers clicks on the row that is already current, and
    // currentRowChanged covers arrow keys and setCurrentRow.
    connect(lstNaming, &QListWidget::itemClicked, this, [this] { lstNaming_Click(); });
    connect(lstNaming, &QListWidget::currentRowChanged, this, [this] { lstNaming_Click(); });
    connect(cmdFolder, &QPushButton::clicked, this, [this] { cmdFolder_Click(); });
    connect(cmdNUp, &QPushButton::clicked, this, [this] { cmdNUp_Click(); });
    connect(cmdNDown, &QPushButton::clicked, this, [this] { cmdNDown_Click(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // Runs after the connections, so the setCurrentRow in Form_Load also reaches lstNaming_Click
    // through currentRowChanged.
    Form_Load();
}

void frmFindMP3s::Form_Load()
{
    // Applies the user's font to the five input controls.
    for (QWidget *w : {static_cast<QWidget *>(txtFolder), static_cast<QWidget *>(lstNaming),
                       static_cast<QWidget *>(cmbGenre), static_cast<QWidget *>(txtDate),
                       static_cast<QWidget *>(txtBatch)})
        m.SetFont(w, false);
    cmbGenre->addItems(GenreList());
    // Starts the default genre at list index 13, which namingOptions passes on as defaultGenre
    // unless the user changes it.
    cmbGenre->setCurrentIndex(13);
    lstNaming->addItems(scan::kNamingEntries);
    // Row 0 is current, so lstNaming_Click leaves Up disabled and Down enabled.
    lstNaming->setCurrentRow(0);
    lstNaming_Click();
}

void frmFindMP3s::cmdFolder_Click()
{
    const QString folder = services::prompts().folder(QStringLiteral("Choose a &folder to search in:"));
    // An empty answer leaves the folder text unchanged.
    if (!folder.isEmpty())
        txtFolder->setText(folder);
}

void frmFindMP3s::FindButton()
{
    // The button is enabled first and disabled below if any check fails, so it ends up on only
    // when the folder exists and MP3 or WMA is ticked.
    cmdFind->setEnabled(true);
    bool exists = false;
    // With no Velloy, exists stays false without a message. An unavailable one reports itself on
    // each call and also counts as a missing folder, as does a DirExists that throws.
    if (m.Velloy && m.Velloy->available()) {
        try {
            exists = m.Velloy->DirExists(txtFolder->text());
        } catch (const std::exception &) {
            exists = false;
        }
    } else if (m.Velloy) {
        m.Velloy->reportUnavailable();
    }
    if (!exists || (!chkMP3->isChecked() && !chkWMA->isChecked()))
        cmdFind->setEnabled(false);
}

void frmFindMP3s::BatchText()
{
    // Replaces any typed batch name with the one MusicScan::nextBatchName gives for m.
    txtBatch->setText(MusicScan::nextBatchName(m));
}

void frmFindMP3s::chkBatch_Click()
{
    if (chkBatch->isChecked()) {
        txtBatch->setEnabled(true);
        // On enabling, the user's font goes back on the box and a fresh batch name is proposed.
        m.SetFont(txtBatch, false);
        BatchText();
    } else {
        txtBatch->setEnabled(false);
        // When disabled, the box's text area takes the dialog's button colour.
        QPalette p = txtBatch->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        txtBatch->setPalette(p);
    }
}

void frmFindMP3s::lstNaming_Click()
{
    // Three positions are handled: row 0 can only move down, row 2 only up, and row 1 both ways.
    // Any other row, including -1 for no selection, leaves the buttons as they are.
    switch (lstNaming->currentRow()) {
    case 0: cmdNUp->setEnabled(false); cmdNDown->setEnabled(true); break;
    case 1: cmdNUp->setEnabled(true); cmdNDown->setEnabled(true); break;
    case 2: cmdNUp->setEnabled(true); cmdNDown->setEnabled(false); break;
    default: break;
    }
}

void frmFindMP3s::cmdNUp_Click()
{
    // Focus returns to the list, so keys act on it after the button press.
    lstNaming->setFocus();
    const int i = lstNaming->currentRow();
    if (i <= 0)
        return;
    // The current row is taken out and reinserted one place higher: rows A,B,C with B current (row
    // 1) become B,A,C with row 0 current.
    lstNaming->insertItem(i - 1, lstNaming->takeItem(i));
    lstNaming->setCurrentRow(i - 1);
    lstNaming_Click();
}

void frmFindMP3s::cmdNDown_Click()
{
    lstNaming->setFocus();
    const int i = lstNaming->currentRow();
    // Nothing to do with no selection or on the last row.
    if (i < 0 || i + 1 >= lstNaming->count())
        return;
    // The row below is lifted and put at i, which moves the current item down: A,B,C with A
    // current become B,A,C and row 1 is made current.
    lstNaming->insertItem(i, lstNaming->takeItem(i + 1));
    lstNaming->setCurrentRow(i + 1);
    lstNaming_Click();
}

QString frmFindMP3s::pattern() const
{
    // Both types are joined with ';' into one pattern for scan::collect.
    if (chkMP3->isChecked() && chkWMA->isChecked())
        return QStringLiteral("*.mp3;*.wma");
    if (chkMP3->isChecked())
        return QStringLiteral("*.mp3");
    if (chkWMA->isChecked())
        return QStringLiteral("*.wma");
    return {};
}

scan::NamingOptions frmFindMP3s::namingOptions() const
{
    scan::NamingOptions o;
    // Cleared so that order holds exactly the list rows, top row first, each mapped back from its
    // text by scan::namingOf.
    o.order.clear();
    for (int i = 0; i < lstNaming->count(); ++i)
        o.order << scan::namingOf(lstNaming->item(i)->text());
    o.properCase = chkCase->isChecked();
    // The genre goes as a combo index, in the order GenreList filled it.
    o.defaultGenre = cmbGenre->currentIndex();
    o.defaultDate = txtDate->text();
    return o;
}

void frmFindMP3s::cmdFind_Click()
{
    // Busy is cleared again on both the failure path and the success path below.
    m.SetBusy(true);
    cmdFind->setEnabled(false);
    const QString pat = pattern();
    // A ticked batch with an empty name gets a proposed one before the scan, so storeBatch
    // receives a name.
    if (chkBatch->isChecked() && txtBatch->text().isEmpty())
        BatchText();
    int skipped = 0;
    // skipped receives the number of files collect leaves out, and the paths it keeps replace
    // lsthid.
    lsthid = scan::collect(txtFolder->text(), pat, chkSubfolders->isChecked(), &skipped);
    // Files whose names cannot be kept as links are named in the end message.
    const QString left = skipped == 0 ? QString()
                                      : QStringLiteral("\n\n%1 files were skipped: their names are not valid UTF-8 "
                                                       "text, so no link to them can be kept.")
                                            .arg(fmt::count(skipped));
    // The floor of 1 keeps a valid range when nothing was found: 0 files gives 0..1 and 40 files
    // gives 0..40. The callback then sets the bar to each n it reports.
    pbFind->setRange(0, std::max<int>(1, int(lsthid.size())));
    pbFind->setValue(0);

    // scan keeps the running count of added tracks that the failure message reads through added().
    MusicScan scan(m);
    try {
        scan.addFiles(lsthid, namingOptions(), chkBatch->isChecked(), [this](int n) { pbFind->setValue(n); });
        if (chkBatch->isChecked())
            scan.storeBatch(txtBatch->text());
    } catch (const std::exception &e) {
        // What was added stays; the batch of an interrupted scan is not made.
        lsthid.clear();
        pbFind->setValue(0);
        // Changed is set even on failure, because tracks added before the exception stay.
        m.Changed = true;
        // Busy is cleared before the message box is shown.
        m.SetBusy(false);
        // The folder text is kept, so FindButton can enable Find again for another try.
        FindButton();
        services::prompts().message(
            QStringLiteral("The search stopped after %1 tracks were added:\n\n%2")
                    .arg(fmt::count(scan.added()), errorInfo(e).text())
                + left,
            kTitle, MsgIcon::Critical);
        return;
    }
    // The total is read from lsthid before the list is cleared below.
    const qsizetype found = lsthid.size();
    // Clearing the folder also fires FindButton through textChanged; the call after it sets the
    // button for the now-empty folder.
    txtFolder->clear();
    FindButton();
    m.SetBusy(false);
    services::prompts().message(fmt::count(found) + QStringLiteral(" tracks added successfully") + left, kTitle,
                                MsgIcon::Information);
    lsthid.clear();
    pbFind->setValue(0);
    // A new batch name is proposed, so a following scan does not reuse the one just stored.
    if (chkBatch->isChecked())
        BatchText();
    m.Changed = true;
    txtFolder->setFocus();
}

void frmFindMP3s::cmdCancel_Click()
{
    const int row = m.lvArtist.currentRow();
    // Guards against an empty artist list or no current row.
    if (m.lvArtist.count() > 0 && row >= 0) {
        m.lvArtist.setCurrentRow(row);
        m.lvArtist_ItemClick();
    }
    m.BLCheck();
    // Uses done rather than reject, because reject() calls back into this method and calling it
    // here would loop.
    done(QDialog::Rejected);
}

void frmFindMP3s::reject()
{
    // Overridden so that no way of closing skips the main-window refresh.
    cmdCancel_Click();
}
