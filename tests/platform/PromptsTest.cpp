/*
 * Table-driven tests of the Qt prompt layer. Each case feeds one function and checks what comes
 * out. Program filter strings ("description|patterns|...") must become Qt name-filter entries, and
 * a 1-based filter index must pass into a QFileDialog and back out. Dialogs must start in the
 * folder given by a registered callback, and saved names must get the chosen entry's extension.
 * Message boxes take their icon, buttons and plain-text prompt from program values, and the
 * clicked button maps back to a program answer. Colours stored as blue-green-red numbers and fonts
 * survive a round trip. Most widget tests set up real dialogs without showing them; the file-clash
 * test runs a modal box and answers it from a queued timer.
 */
#include <gtest/gtest.h>

#include "platform/QtPrompts.h"
#include <algorithm>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPalette>
#include <QPushButton>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Seven description/pattern pairs joined by '|', with patterns joined by ';'. Both the translation
// test and the filter-index test use it, and the index test asserts it gives exactly seven
// entries.
const QString kPicFilter = QStringLiteral(
    "All Picture Files (*.bmp;*.dib;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.wmf;*.emf;*.ico;*.cur)|*.bmp;*.dib;*.gif;*.jpg;"
    "*.jpeg;*.jpe;*.jfif;*.wmf;*.emf;*.ico;*.cur|Bitmaps (*.bmp;*.dib)|*.bmp;*.dib|GIF Images (*.gif)|*.gif|JPEG Images "
    "(*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif|Metafiles (*.wmf;*.emf)|*.wmf;*.emf|Icons (*.ico;*.cur)|"
    "*.ico;*.cur|All Files (*.*)|*.*");

// One translation case: the filter as the program writes it, and the Qt string expected for it.
struct FilterCase {
    QString program;
    QString qt;
};

// The cases show the rules. Each pair becomes one entry, and entries are joined by ";;".
// Semicolons inside a description's parentheses become spaces, and "*.*" becomes "*". A
// description without its own parentheses gets the pattern list appended, and a lone description
// gets "(*)". A missing description is replaced by the patterns.
TEST(QtFilter, ProgramFiltersBecomeQtEntries)
{
    const FilterCase cases[] = {
        {"Ravelune Database (*.rld)|*.rld|All files (*.*)|*.*", "Ravelune Database (*.rld);;All files (*)"},
        {kPicFilter,
         "All Picture Files (*.bmp *.dib *.gif *.jpg *.jpeg *.jpe *.jfif *.wmf *.emf *.ico *.cur);;"
         "Bitmaps (*.bmp *.dib);;GIF Images (*.gif);;JPEG Images (*.jpg *.jpeg *.jpe *.jfif);;"
         "Metafiles (*.wmf *.emf);;Icons (*.ico *.cur);;All Files (*)"},
        {"MP3 File (*.mp3)|*.mp3|Windows Media Audio File (*.wma)|*.wma|All Files (*.*)|*.*",
         "MP3 File (*.mp3);;Windows Media Audio File (*.wma);;All Files (*)"},
        {"M3U Playlist (*.m3u)|*.m3u|All files (*.*)|*.*", "M3U Playlist (*.m3u);;All files (*)"},
        {"Ravelune Search (*.rls)|*.rls|All files (*.*)|*.*", "Ravelune Search (*.rls);;All files (*)"},
        {"HTML File (*.htm)|*.htm|All files (*.*)|*.*", "HTML File (*.htm);;All files (*)"},
        {"JPG File (*.jpg)|*.jpg|All files (*.*)|*.*", "JPG File (*.jpg);;All files (*)"},
        // A description without its own pattern list, spaces around patterns.
        {"Text files|*.txt; *.log", "Text files (*.txt *.log)"},
        // A description with no patterns after it, and no description.
        {"Everything", "Everything (*)"},
        {"|*.mp3", "*.mp3 (*.mp3)"},
        {"", ""},
    };
    // The program string goes into the failure message so a failing case can be identified.
    for (const auto &c : cases)
        EXPECT_EQ(qtFilter(c.program), c.qt) << c.program.toStdString();
}

TEST(QtPromptsFileDialog, FilterIndexGoesInAndComesBack)
{
    // The index is 1-based, as the program counts it. Entries 0, 8 (past the seven entries) and -2
    // all fall back to the first entry.
    const struct {
        int in;
        int shown;
    } cases[] = {{1, 1}, {3, 3}, {7, 7}, {0, 1}, {8, 1}, {-2, 1}};
    const QStringList entries = qtprompt::filterEntries(kPicFilter);
    ASSERT_EQ(entries.size(), 7);
    for (const auto &c : cases) {
        // A fresh dialog each case, so no selection from an earlier case carries over.
        QFileDialog dlg;
        // Fields in the order these tests use them: title, filter, filter index, file name, then
        // folder (see the save request below).
        FileRequest r{QStringLiteral("Choose a Picture"), kPicFilter, c.in, {}, {}};
        qtprompt::prepareFileDialog(dlg, r, false);
        EXPECT_EQ(dlg.nameFilters(), entries);
        // shown is 1-based, so the entry it names sits at shown - 1 in the list.
        EXPECT_EQ(dlg.selectedNameFilter(), entries[c.shown - 1]) << c.in;
        EXPECT_EQ(qtprompt::chosenFilterIndex(dlg), c.shown) << c.in;
        // The user picks another entry: the index reports it.
        dlg.selectNameFilter(entries[4]);
        // entries[4] is the fifth entry, so the index read back is 5: chosenFilterIndex turns the
        // selected entry back into a 1-based position.
        EXPECT_EQ(qtprompt::chosenFilterIndex(dlg), 5);
    }
}

TEST(QtPromptsFileDialog, OpenAndSaveSetUp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));

    QFileDialog save;
    // The save request gives both a bare file name and a folder. The dialog should open in the
    // folder with the name preselected.
    FileRequest r{QStringLiteral("Export HTML Report"), QStringLiteral("HTML File (*.htm)|*.htm|All files (*.*)|*.*"),
                  1, QStringLiteral("report.htm"), dir.path()};
    qtprompt::prepareFileDialog(save, r, true);
    EXPECT_EQ(save.windowTitle(), QStringLiteral("Export HTML Report"));
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(save.testOption(QFileDialog::DontConfirmOverwrite)); // asks before overwriting
    // Canonical paths are compared so symbolic links in the temporary folder's path cannot fail an
    // otherwise matching check.
    EXPECT_EQ(QDir(save.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    ASSERT_FALSE(save.selectedFiles().isEmpty());
    EXPECT_TRUE(save.selectedFiles().first().endsWith(QStringLiteral("report.htm")));

    QFileDialog open;
    // This open request passes a folder in the file-name field and no folder of its own.
    FileRequest o{QStringLiteral("Open Ravelune Database"),
                  QStringLiteral("Ravelune Database (*.rld)|*.rld|All files (*.*)|*.*"), 1,
                  dir.filePath(QStringLiteral("sub")), {}};
    qtprompt::prepareFileDialog(open, o, false);
    EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
    // A file name holding a folder opens the dialog in it.
    EXPECT_EQ(QDir(open.directory()).canonicalPath(), QDir(dir.filePath(QStringLiteral("sub"))).canonicalPath());
}

// withFilterExtension adds the first pattern's extension of the chosen entry when the name has
// none. For "/m/music" with entry 1 ("*.rld") the result is "/m/music.rld". Entry 2 ("*.*") has no
// fixed extension and entry 7 does not exist, so both leave the name as it is. With
// "*.htm;*.html", the first pattern wins. A dot in the folder part does not count as an extension.
TEST(QtPromptsFileDialog, ASavedNameWithoutExtensionGetsTheFiltersOne)
{
    const QString db = QStringLiteral("Ravelune Database (*.rld)|*.rld|All files (*.*)|*.*");
    const QString html = QStringLiteral("HTML File (*.htm;*.html)|*.htm;*.html|All files (*.*)|*.*");
    const struct {
        QString path, filter;
        int index;
        QString saved;
    } cases[] = {
        {QStringLiteral("/m/music"), db, 1, QStringLiteral("/m/music.rld")},
        {QStringLiteral("/m/music.rld"), db, 1, QStringLiteral("/m/music.rld")},
        {QStringLiteral("/m/music.bak"), db, 1, QStringLiteral("/m/music.bak")},   // an extension of its own
        {QStringLiteral("/m.d/music"), db, 1, QStringLiteral("/m.d/music.rld")},    // a dot in the folder only
        {QStringLiteral("/m/music"), db, 2, QStringLiteral("/m/music")},            // any file
        {QStringLiteral("/m/report"), html, 1, QStringLiteral("/m/report.htm")},
        {QStringLiteral("/m/music"), db, 7, QStringLiteral("/m/music")},            // no such entry
        {QString(), db, 1, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withFilterExtension(c.path, c.filter, c.index), c.saved) << c.path.toStdString() << " " << c.index;

    // The dialog adds it itself, following the chosen entry.
    QFileDialog save;
    FileRequest r{QStringLiteral("Save"), db, 1, {}, {}};
    qtprompt::prepareFileDialog(save, r, true);
    // The first entry's extension becomes the dialog's default suffix, without its dot.
    EXPECT_EQ(save.defaultSuffix(), QStringLiteral("rld"));
    save.selectNameFilter(save.nameFilters().value(1));
    // The signal is emitted by hand so the dialog reacts as it would to a user's choice. The "All
    // files" entry then leaves no suffix.
    emit save.filterSelected(save.nameFilters().value(1));
    EXPECT_EQ(save.defaultSuffix(), QString());
}

// The registered callback is read each time a dialog is prepared, so changing `folder` between
// cases changes where the next dialog starts. An empty or missing folder falls back to the home
// folder.
TEST(QtPromptsFileDialog, ADialogStartsInTheOpenDatabasesFolderElseHome)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only the address of `owner` matters. It marks who registered the source, so only that caller
    // can clear it.
    int owner = 0;
    QString folder;
    setDialogFolderSource(&owner, [&] { return folder; });
    const struct {
        QString folder;
        QString start;
    } cases[] = {
        {dir.path(), dir.path()},
        {QString(), QDir::homePath()},                               // a database never saved
        {dir.filePath(QStringLiteral("gone")), QDir::homePath()},    // its folder is gone
    };
    for (const auto &c : cases) {
        folder = c.folder;
        QFileDialog open;
        FileRequest o{QStringLiteral("Open"), QStringLiteral("All files (*.*)|*.*"), 1, {}, {}};
        qtprompt::prepareFileDialog(open, o, false);
        EXPECT_EQ(QDir(open.directory()).canonicalPath(), QDir(c.start).canonicalPath()) << c.folder.toStdString();
    }
    int other = 0;
    // `other` never registered the source, so clearing with its address leaves the callback in
    // place and the folder is still read from it.
    clearDialogFolderSource(&other);   // not its own: stays
    folder = dir.path();
    EXPECT_EQ(dialogStartFolder(), dir.path());
    clearDialogFolderSource(&owner);
    EXPECT_EQ(dialogStartFolder(), QDir::homePath());
}

// ownerWindow prefers the active window but passes over a frameless one or one that is not shown,
// taking the shown main window instead. A shown modal dialog wins. With nothing shown, the result
// is null.
TEST(QtPromptsMessage, ABoxBelongsToAShownFramedWindow)
{
    QMainWindow main;
    main.show();
    // The frameless flag is what makes this window count as a splash for ownerWindow.
    QWidget splash(nullptr, Qt::Window | Qt::FramelessWindowHint);
    splash.show();
    QApplication::setActiveWindow(&splash);
    EXPECT_EQ(qtprompt::ownerWindow(), &main) << "not the splash window, which closes by itself";

    QWidget hidden;
    QApplication::setActiveWindow(&hidden);
    EXPECT_EQ(qtprompt::ownerWindow(), &main) << "not a window that is not shown";

    QDialog modal(&main);
    modal.setModal(true);
    modal.show();
    EXPECT_EQ(qtprompt::ownerWindow(), &modal);
    modal.hide();
    main.hide();
    splash.hide();
    EXPECT_EQ(qtprompt::ownerWindow(), nullptr);
}

TEST(QtPromptsMessage, BoxTakesTextTitleIconButtonsAndDefault)
{
    using B = QMessageBox::StandardButton;
    // defaultButton is a 1-based position among the set's buttons. For YesNoCancel, 3 picks
    // Cancel. Positions outside the set (3 on YesNo, or 0) fall back to the first button.
    // MsgIcon::Exclamation maps to Qt's Warning icon.
    const struct {
        MsgIcon icon;
        MsgButtons buttons;
        int defaultButton;
        QMessageBox::Icon qtIcon;
        QList<B> shown;
        B def;
    } cases[] = {
        {MsgIcon::None, MsgButtons::OK, 1, QMessageBox::NoIcon, {B::Ok}, B::Ok},
        {MsgIcon::Information, MsgButtons::OKCancel, 2, QMessageBox::Information, {B::Ok, B::Cancel}, B::Cancel},
        {MsgIcon::Question, MsgButtons::YesNo, 2, QMessageBox::Question, {B::Yes, B::No}, B::No},
        {MsgIcon::Exclamation, MsgButtons::YesNoCancel, 3, QMessageBox::Warning, {B::Yes, B::No, B::Cancel}, B::Cancel},
        {MsgIcon::Critical, MsgButtons::RetryCancel, 1, QMessageBox::Critical, {B::Retry, B::Cancel}, B::Retry},
        {MsgIcon::Critical, MsgButtons::AbortRetryIgnore, 2, QMessageBox::Critical, {B::Abort, B::Retry, B::Ignore},
         B::Retry},
        // Out of range: the first button.
        {MsgIcon::Question, MsgButtons::YesNo, 3, QMessageBox::Question, {B::Yes, B::No}, B::Yes},
        {MsgIcon::Question, MsgButtons::YesNo, 0, QMessageBox::Question, {B::Yes, B::No}, B::Yes},
    };
    for (const auto &c : cases) {
        QMessageBox box;
        // Markup and an ampersand in the text check that it is set as plain text, so the user's
        // names show literally.
        qtprompt::prepareMessageBox(box, QStringLiteral("Delete the artist '<b>A & B</b>'?"),
                                    QStringLiteral("Delete Artist"), c.icon, c.buttons, c.defaultButton);
        EXPECT_EQ(box.text(), QStringLiteral("Delete the artist '<b>A & B</b>'?"));
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Delete Artist"));
        EXPECT_EQ(box.icon(), c.qtIcon);
        QList<B> shown;
        for (auto *b : box.buttons())
            shown << box.standardButton(b);
        // Both lists are sorted because the order of box.buttons() follows the platform's button
        // layout, not the order the set lists them in.
        std::sort(shown.begin(), shown.end());
        QList<B> expected = c.shown;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        ASSERT_NE(box.defaultButton(), nullptr);
        EXPECT_EQ(box.standardButton(box.defaultButton()), c.def) << c.defaultButton;
    }

    QMessageBox untitled;
    // An empty title falls back to the application name.
    qtprompt::prepareMessageBox(untitled, QStringLiteral("x"), {}, MsgIcon::None, MsgButtons::OK, 1);
    EXPECT_EQ(untitled.windowTitle(), QApplication::applicationName());
}

// An input box's prompt holds the user's names ("Create new batch
// containing Track: artist - track:"): it shows as written.
TEST(QtPromptsInput, ThePromptShowsAsWritten)
{
    const QString prompt = QStringLiteral("Create new batch containing Track: Rock & Roll - <b>A&B</b>:");
    QInputDialog dlg;
    qtprompt::prepareInputDialog(dlg, prompt, QStringLiteral("New Batch"), QStringLiteral("Batch 3"));
    // The dialog is shown and events processed before the label is looked up, so the prompt is in
    // place when read.
    dlg.show();
    QApplication::processEvents();
    auto *label = dlg.findChild<QLabel *>();
    ASSERT_TRUE(label);
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(label);
    ASSERT_TRUE(shown);
    // The accessible name gives the text as displayed. It must match the prompt character for
    // character, including the markup.
    EXPECT_EQ(shown->text(QAccessible::Name), prompt);
    // No mnemonic means the '&' in the prompt was not taken as a shortcut marker.
    EXPECT_TRUE(QKeySequence::mnemonic(label->text()).isEmpty());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("New Batch"));
    EXPECT_EQ(dlg.textValue(), QStringLiteral("Batch 3"));
    dlg.reject();
}

// answerOf maps a clicked button to the program's answer. NoButton means the box was closed
// without a click, and the answer then depends on the set: OK for OK, No for YesNo, Cancel for
// YesNoCancel, Abort for AbortRetryIgnore.
TEST(QtPromptsMessage, AnswerOfEachButton)
{
    using B = QMessageBox::StandardButton;
    const struct {
        B button;
        MsgButtons set;
        MsgAnswer answer;
    } cases[] = {
        {B::Ok, MsgButtons::OK, MsgAnswer::OK},
        {B::Cancel, MsgButtons::OKCancel, MsgAnswer::Cancel},
        {B::Yes, MsgButtons::YesNoCancel, MsgAnswer::Yes},
        {B::No, MsgButtons::YesNoCancel, MsgAnswer::No},
        {B::Retry, MsgButtons::RetryCancel, MsgAnswer::Retry},
        {B::Abort, MsgButtons::AbortRetryIgnore, MsgAnswer::Abort},
        {B::Ignore, MsgButtons::AbortRetryIgnore, MsgAnswer::Ignore},
        // Closed without a button.
        {B::NoButton, MsgButtons::OK, MsgAnswer::OK},
        {B::NoButton, MsgButtons::YesNo, MsgAnswer::No},
        {B::NoButton, MsgButtons::YesNoCancel, MsgAnswer::Cancel},
        {B::NoButton, MsgButtons::AbortRetryIgnore, MsgAnswer::Abort},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qtprompt::answerOf(c.button, c.set), c.answer) << int(c.button);
}

// The question about a file of that name: each button gives its answer,
// "Apply to all" goes with it, and closing the box cancels.
TEST(QtPromptsFileClash, EachButtonAnswersAndApplyToAllGoesWithIt)
{
    // Buttons are found by their text, including the '&' mnemonic marker. A null button closes the
    // box by rejecting it instead.
    const struct {
        const char *button;   // nullptr: the box is closed with Escape
        bool all;
        ClashAnswer answer;
    } cases[] = {
        {"&Replace", false, ClashAnswer::Replace}, {"&Skip", true, ClashAnswer::Skip},
        {"&Keep Both", true, ClashAnswer::KeepBoth}, {"&Skip", false, ClashAnswer::Skip},
        {nullptr, false, ClashAnswer::Cancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button ? c.button : "Escape");
        QString text, title;
        // fileClash runs a modal box and returns only when it closes. The zero-delay timer fires
        // inside that box's event loop, records its text and title, sets the "apply to all" box,
        // and then clicks the chosen button or rejects.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // With no modal box found, nothing is recorded, so the text and title checks below
            // fail.
            if (!box)
                return;
            text = box->text();
            title = box->windowTitle();
            box->checkBox()->setChecked(c.all);
            if (!c.button) {
                box->reject();
                return;
            }
            for (QAbstractButton *b : box->buttons())
                if (b->text() == QLatin1String(c.button))
                    b->click();
        });
        const ClashChoice got = QtPrompts().fileClash(QStringLiteral("A file named 'a.mp3' is there."),
                                                      QStringLiteral("Copy Files"));
        EXPECT_EQ(text, QStringLiteral("A file named 'a.mp3' is there."));
        EXPECT_EQ(title, QStringLiteral("Copy Files"));
        EXPECT_EQ(got.answer, c.answer);
        // forAll must follow the check box for every answer, including a Skip with it cleared.
        EXPECT_EQ(got.forAll, c.all);
    }
}

TEST(QtPromptsColour, NumbersAreBlueGreenRed)
{
    // A colour number keeps red in its low byte, green in the next and blue in the third. Tracing
    // 0x123456 gives red 0x56, green 0x34, blue 0x12. 5000268 is 0x4C4C4C, an even grey.
    const struct {
        int number;
        QColor colour;
    } cases[] = {
        {0x000000, QColor(0, 0, 0)},        {0x0000FF, QColor(255, 0, 0)},   {0x00FF00, QColor(0, 255, 0)},
        {0xFF0000, QColor(0, 0, 255)},      {0xFFFFFF, QColor(255, 255, 255)}, {5000268, QColor(0x4C, 0x4C, 0x4C)},
        {0x123456, QColor(0x56, 0x34, 0x12)},
    };
    for (const auto &c : cases) {
        // Each case is checked both ways, so the conversion must round-trip exactly.
        EXPECT_EQ(qtprompt::colourFromNumber(c.number), c.colour) << c.number;
        EXPECT_EQ(qtprompt::colourNumber(c.colour), c.number) << c.number;
    }
    // An invalid QColor converts to 0.
    EXPECT_EQ(qtprompt::colourNumber(QColor()), 0);

    // System colours (stored as negative numbers) come from the palette.
    const QPalette pal = QApplication::palette();
    // Numbers with the top bit set are system colours, looked up in the palette by their low bits.
    // The unsigned constant is cast so it arrives as the negative int the program stores.
    EXPECT_EQ(qtprompt::colourFromNumber(int(0x80000005u)), pal.color(QPalette::Base));
    EXPECT_EQ(qtprompt::colourFromNumber(-2147483640), pal.color(QPalette::Text)); // &H80000008
}

TEST(QtPromptsFont, ChoiceSurvivesTheRoundTrip)
{
    // Fractional sizes such as 8.25 and 10.5 check that the size travels through pointSizeF and is
    // not rounded to whole points. The four flags are set in differing mixes across the cases.
    const FontChoice cases[] = {
        {QStringLiteral("Arial"), 12, false, false, false, false},
        {QStringLiteral("Courier New"), 8.25, true, true, true, true},
        {QStringLiteral("Tahoma"), 10.5, true, false, false, true},
    };
    for (const auto &c : cases) {
        const QFont f = qtprompt::fontFromChoice(c);
        EXPECT_EQ(f.family(), c.name);
        EXPECT_DOUBLE_EQ(f.pointSizeF(), c.size);
        // Whole-struct equality checks every field of the choice at once.
        EXPECT_EQ(qtprompt::choiceFromFont(f), c) << c.name.toStdString();
    }
}

} // namespace
