/*
 * Checks the main window's menu tree, toolbar, shortcuts, quick-search box, website box, and help
 * and statistics commands on windows built under the Headless fixture. Each test builds its own
 * frmMain or ProbeMain. ProbeMain swaps the handlers of other features for recorders, so a test
 * sees which handler an item, button or key reached without running it. The fixture installs a
 * RecordingLauncher in SetUp and removes it in TearDown, so every target the window asks to open
 * is recorded instead of opened. Refused targets are checked through the fixture's prompts beep
 * count.
 */
#include "support/Headless.h"

#include "catalogue/frmMain.h"
#include "catalogue/frmStats.h"
#include "platform/Launcher.h"
#include "platform/frmHelp.h"

#include "BuildInfo.h"

#include <QLabel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>

namespace {

// Launcher that appends each target it is asked to open to opened, in call order, and reports
// success every time, so tests can compare opened with exactly what the window passed.
struct RecordingLauncher : Launcher {
    QStringList opened;
    bool OpenDocument(QWidget *, const QString &target) override
    {
        opened << target;
        return true;
    }
};

// The main window with the handlers of other features replaced by probes
// that count their calls.
class ProbeMain : public frmMain {
public:
    // Names of the replaced handlers in the order they ran; tests compare whole lists, so an
    // extra, missing or reordered call fails.
    QStringList calls;
    void mnuPlayC_Click() override { calls << QStringLiteral("mnuPlayC"); }
    void mnuPlayT_Click() override { calls << QStringLiteral("mnuPlayT"); }
    void mnuTag_Click() override { calls << QStringLiteral("mnuTag"); }
    void mnuTAdd_Click() override { calls << QStringLiteral("mnuTAdd"); }
    void mnuToolsStats_Click() override { calls << QStringLiteral("mnuToolsStats"); }
    void ShowSearchWindow() override { calls << QStringLiteral("search window"); }
    void ShowBatchManager() override { calls << QStringLiteral("batch manager"); }
    // MenuCheck is recorded as well, so the search-window test can see that closing the search
    // window runs it once.
    void MenuCheck() override { calls << QStringLiteral("MenuCheck"); }
};

class MenuTreeTest : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        // Registered after the base setup and cleared before the base teardown, so the window
        // under test only ever reaches the recorder while it exists.
        launcher::setInstance(&launch);
    }
    void TearDown() override
    {
        // Cleared before the fixture and its launch member are destroyed, so no later code is left
        // holding a pointer to the destroyed recorder.
        launcher::setInstance(nullptr);
        Headless::TearDown();
    }
    RecordingLauncher launch;
};

// name, caption, shortcut, in the order of each menu.
using Items = std::vector<std::tuple<const char *, const char *, const char *>>;

// Object names of the actions in list order; separators come out under their own object names,
// which is how the table below lists the div entries.
QStringList namesIn(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out << a->objectName();
    return out;
}

} // namespace

TEST_F(MenuTreeTest, MenusHoldTheirItemsWithCaptionsAndShortcutsInOrder)
{
    frmMain w;
    // Each entry is a menu's object name and its items in order; the empty name stands for the
    // menu bar itself, an empty caption marks a separator and an empty shortcut means none is set.
    const std::vector<std::pair<const char *, Items>> tree = {
        {"", {{"mnuFile", "&File", ""}, {"mnuTools", "&Tools", ""}, {"mnuArtist", "&Artist", ""},
              {"mnuTrack", "T&rack", ""}, {"mnuHelp", "&Help", ""}}},
        {"mnuFile", {{"mnuNew", "&New...", "Ctrl+N"}, {"mnuOpen", "&Open...", "Ctrl+O"},
                     {"mnuSave", "&Save", "Ctrl+S"}, {"mnuSaveAs", "Save &As...", "F3"},
                     {"mnuFileDiv1", "", ""}, {"mnuFileExportHTML", "Export &HTML Report...", "Ctrl+H"},
                     {"mnuFileDivCF", "", ""}, {"mnuFileCF", "&Configuration File Contents...", ""},
                     {"div1", "", ""}, {"mnuExit", "E&xit", ""}}},
        {"mnuTools", {{"mnuDesc", "&Change description...", "F4"}, {"div2", "", ""}, {"mnuPlay", "&Play", ""},
                      {"div3", "", ""}, {"mnuOptions", "&Options...", "F5"}, {"div5", "", ""},
                      {"mnuToolsFind", "&Find Music Files...", "Ctrl+F"},
                      {"mnuRes", "&Resources in Database...", "F6"},
                      {"mnuMFR", "&Multiple Filename Replace...", "F7"},
                      {"mnuSearch", "&Search Database...", "F8"},
                      {"mnuATCount", "&Artist and Track Count...", "F9"}, {"mnuBatches", "&Batches...", "F11"},
                      {"mnuToolsDiv1", "", ""}, {"mnuToolsStats", "&Ravelune Statistics...", "Ctrl+E"}}},
        {"mnuPlay", {{"mnuPlayC", "From &current position", "Ctrl+D"}, {"mnuPlayT", "From the &top", "Ctrl+T"},
                     {"mnuPlayR", "&Randomly", "Ctrl+R"}, {"mnuPlayA", "This &Artist's Tracks only", "Ctrl+K"}}},
        {"mnuArtist", {{"mnuAAdd", "&Add...", "Shift+F1"}, {"mnuAEdit", "R&ename", "Shift+F2"},
                       {"mnuARemove", "&Remove...", "Shift+F3"}}},
        {"mnuTrack", {{"mnuTAdd", "&Add...", "Ctrl+F1"}, {"mnuTEdit", "&Edit Track Details...", "Ctrl+F4"},
                      {"mnuTRename", "R&ename", "Ctrl+F2"}, {"mnuTRemove", "&Remove...", "Ctrl+F3"},
                      {"div7", "", ""}, {"mnuTCut", "Cu&t", "Ctrl+F11"}, {"mnuTCopy", "&Copy", "Ctrl+F12"},
                      {"mnuTPaste", "&Paste", "Ctrl+F9"}, {"div4", "", ""}, {"mnuBatchT", "Add to &Batch", ""},
                      {"div6", "", ""}, {"mnuTag", "&ID3 Tag Information...", "Ctrl+I"}}},
        {"mnuBatchT", {{"mnuBatchlist", "Batch list", ""}, {"div8", "", ""}, {"mnuBatchTNew", "&New batch...", "Ctrl+B"}}},
        {"mnuHelp", {{"mnuContents", "&Contents", ""}, {"mnuAbout", "&About...", "Ctrl+A"},
                     {"mnuSF", "&Send feedback...", "F12"}}},
    };
    for (const auto &[menu, items] : tree) {
        SCOPED_TRACE(menu);
        // Testing the first character picks the menu bar's actions for the empty name; any other
        // name is looked up with menuItem and the actions of its submenu are taken.
        const QList<QAction *> actions = *menu ? w.menuItem(QString::fromLatin1(menu))->menu()->actions()
                                               : w.menuBar()->actions();
        QStringList expected;
        for (const auto &[name, caption, shortcut] : items)
            expected << QString::fromLatin1(name);
        // The whole name list is compared first, so a missing, extra or misplaced item stops this
        // menu before the per-item checks run.
        ASSERT_EQ(namesIn(actions), expected);
        for (const auto &[name, caption, shortcut] : items) {
            SCOPED_TRACE(name);
            QAction *a = w.menuItem(QString::fromLatin1(name));
            ASSERT_NE(a, nullptr);
            // A separator is exactly an item with an empty caption in the table; captions are
            // compared with their & accelerator markers included.
            EXPECT_EQ(a->isSeparator(), !*caption);
            if (*caption) {
                EXPECT_EQ(a->text(), QString::fromUtf8(caption));
            }
            // An empty shortcut string builds an empty QKeySequence, so an item listed without a
            // shortcut must have none set.
            EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(shortcut)));
        }
    }
    // The members other code uses are the items of those names.
    EXPECT_EQ(w.mnuTPaste, w.menuItem(QStringLiteral("mnuTPaste")));
    // mnuTrack is a menu member, so its menu action is compared; mnuBatchlist is a list whose
    // element 0 must be the Batch list item.
    EXPECT_EQ(w.mnuTrack->menuAction(), w.menuItem(QStringLiteral("mnuTrack")));
    EXPECT_EQ(w.mnuBatchlist.value(0), w.menuItem(QStringLiteral("mnuBatchlist")));
}

TEST_F(MenuTreeTest, InitialStates)
{
    frmMain w;
    EXPECT_FALSE(w.mnuTPaste->isEnabled());
    EXPECT_FALSE(w.mnuBatchlist[0]->isEnabled());
    EXPECT_FALSE(w.mnuFileDivCF->isVisible());
    EXPECT_FALSE(w.mnuFileCF->isVisible());
    EXPECT_EQ(w.txtQSearch->text(), QStringLiteral("Quick Search"));
    EXPECT_EQ(w.cmbPlayBatch->count(), 1);
    EXPECT_EQ(w.cmbPlayBatch->itemText(0), QStringLiteral("<Choose batch to play...>"));
    EXPECT_EQ(w.cmdBOO->toolTip(), QStringLiteral("Select Batch to Play"));
    // isVisibleTo judges visibility relative to the window, so this works although the window is
    // never shown.
    EXPECT_FALSE(w.fraInfo->isVisibleTo(&w));

    // Every command has its window.
    EXPECT_TRUE(w.tbButton(11)->isEnabled());
    // Each of these commands must be available at start; mnuFileExportHTML is also checked below
    // as an enabled menu item.
    for (const char *name : {"mnuBatches", "mnuSearch", "mnuFileExportHTML", "mnuToolsFind", "mnuTAdd", "mnuTEdit", "mnuTag",
                             "mnuOptions", "mnuFileCF", "mnuRes", "mnuMFR"})
        EXPECT_TRUE(w.commandAvailable(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(w.tbButton(10)->isEnabled());
    for (const char *name : {"mnuNew", "mnuOpen", "mnuSave", "mnuSaveAs", "mnuExit", "mnuDesc", "mnuPlayC",
                             "mnuATCount", "mnuToolsStats", "mnuAAdd", "mnuTCopy", "mnuBatchTNew", "mnuContents",
                             "mnuAbout", "mnuSF", "mnuFileExportHTML"})
        EXPECT_TRUE(w.menuItem(QString::fromLatin1(name))->isEnabled()) << name;

    // A command taken out of use stays disabled whatever enables it, and
    // comes back when it is made available again.
    w.setCommandAvailable(QStringLiteral("mnuTAdd"), false);
    // Enabling the action directly must not override an unavailable command, and toolbar button
    // 17, which runs mnuTAdd, must follow the same state.
    w.mnuTAdd->setEnabled(true);
    EXPECT_FALSE(w.mnuTAdd->isEnabled());
    EXPECT_FALSE(w.tbButton(17)->isEnabled());
    // Making the command available again re-enables the item and its button, yet a later direct
    // disable still takes effect.
    w.setCommandAvailable(QStringLiteral("mnuTAdd"), true);
    EXPECT_TRUE(w.mnuTAdd->isEnabled());
    EXPECT_TRUE(w.tbButton(17)->isEnabled());
    w.mnuTAdd->setEnabled(false);
    EXPECT_FALSE(w.mnuTAdd->isEnabled());
}

TEST_F(MenuTreeTest, StoreContentsItemsOnlyWithDevSwitch)
{
    frmMain w;
    // Form_Resize applies ShowDevItems: with it off the configuration-file item stays hidden, and
    // after setting it true another Form_Resize shows both the divider and the item.
    w.Form_Resize();
    EXPECT_FALSE(w.mnuFileCF->isVisible());
    w.ShowDevItems = true;
    w.Form_Resize();
    EXPECT_TRUE(w.mnuFileDivCF->isVisible());
    EXPECT_TRUE(w.mnuFileCF->isVisible());
}

TEST_F(MenuTreeTest, ToolbarTooltipsAndCommands)
{
    ProbeMain w;
    // Each entry is a one-based toolbar index, the button's tooltip (which repeats the item's
    // shortcut) and the menu item the button runs.
    const std::vector<std::tuple<int, const char *, const char *>> buttons = {
        {1, "New (Ctrl+N)", "mnuNew"},
        {2, "Open (Ctrl+O)", "mnuOpen"},
        {3, "Save (Ctrl+S)", "mnuSave"},
        {5, "Play from current position (Ctrl+D)", "mnuPlayC"},
        {6, "Play from the top (Ctrl+T)", "mnuPlayT"},
        {7, "Play randomly (Ctrl+R)", "mnuPlayR"},
        {8, "Play This Artist's Tracks only (Ctrl+K)", "mnuPlayA"},
        {10, "Search Database (F8)", "mnuSearch"},
        {11, "Batches (F11)", "mnuBatches"},
        {13, "Add Artist (Shift+F1)", "mnuAAdd"},
        {14, "Rename Artist (Shift+F2)", "mnuAEdit"},
        {15, "Remove Artist (Shift+F3)", "mnuARemove"},
        {17, "Add Track (Ctrl+F1)", "mnuTAdd"},
        {18, "Edit Track Details (Ctrl+F4)", "mnuTEdit"},
        {19, "Remove Track (Ctrl+F3)", "mnuTRemove"},
        {21, "Cut Track (Ctrl+F11)", "mnuTCut"},
        {22, "Copy Track (Ctrl+F12)", "mnuTCopy"},
        {23, "Paste Track (Ctrl+F9)", "mnuTPaste"},
    };
    // 23 actions are the 18 buttons in the table plus the five separators at 4, 9, 12, 16 and 20.
    EXPECT_EQ(w.tb1->actions().size(), 23);
    for (const auto &[index, tip, command] : buttons) {
        SCOPED_TRACE(index);
        ASSERT_NE(w.tbButton(index), nullptr);
        // tbButton counts from one, so button i must sit at position i - 1 in the toolbar's action
        // list.
        EXPECT_EQ(w.tb1->actions().indexOf(w.tbButton(index)), index - 1);
        EXPECT_EQ(w.tbButton(index)->toolTip(), QString::fromUtf8(tip));
        EXPECT_FALSE(w.tbButton(index)->icon().isNull());
        EXPECT_EQ(w.tbCommand(index), w.menuItem(QString::fromLatin1(command)));
    }
    for (const int sep : {4, 9, 12, 16, 20}) {
        EXPECT_TRUE(w.tbButton(sep)->isSeparator()) << sep;
        EXPECT_EQ(w.tbCommand(sep), nullptr);
        // A separator index leads to no command, so clicking it must reach no handler and calls
        // stays empty.
        w.tb1_ButtonClick(sep);   // does nothing
    }
    EXPECT_TRUE(w.calls.isEmpty());

    // Triggering the action and calling tb1_ButtonClick by index both reach the handler; button 11
    // must end in ShowBatchManager, recorded as batch manager.
    w.tbButton(5)->trigger();
    w.tbButton(6)->trigger();
    w.tb1_ButtonClick(11);
    EXPECT_EQ(w.calls, (QStringList{"mnuPlayC", "mnuPlayT", "batch manager"}));
}

TEST_F(MenuTreeTest, ShortcutsRunOnlyWhileTheirMenusAreEnabled)
{
    ProbeMain w;
    w.show();
    w.activateWindow();
    // Key clicks only reach the window's shortcuts once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    // Ctrl+D is mnuPlayC and Ctrl+E is mnuToolsStats, as the menu table lists them.
    QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(w.calls, (QStringList{"mnuPlayC", "mnuToolsStats"}));

    struct Case {
        QAction *locked;
        Qt::Key key;
    };
    // Disabling the item itself, its own submenu or a menu above it must each block the shortcut;
    // Ctrl+E checks the Tools lock on a direct item.
    const Case cases[] = {
        {w.mnuPlay->menuAction(), Qt::Key_D},    // the item's own menu
        {w.mnuTools->menuAction(), Qt::Key_D},   // a menu further up
        {w.mnuTools->menuAction(), Qt::Key_E},
        {w.mnuPlayC, Qt::Key_D},                 // the item itself
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locked->objectName().toStdString());
        w.calls.clear();
        c.locked->setEnabled(false);
        QTest::keyClick(&w, c.key, Qt::ControlModifier);
        EXPECT_TRUE(w.calls.isEmpty());
        c.locked->setEnabled(true);
        QTest::keyClick(&w, c.key, Qt::ControlModifier);
        // Exactly one call after re-enabling shows the lock was the only thing stopping the
        // shortcut, and that one key press runs the handler once.
        EXPECT_EQ(w.calls.size(), 1);
    }

    // A hidden menu (the Track menu with no artist selected) runs nothing.
    w.setCommandAvailable(QStringLiteral("mnuTag"), true);
    w.calls.clear();
    w.mnuTrack->menuAction()->setVisible(false);
    QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(w.calls.isEmpty());
    w.mnuTrack->menuAction()->setVisible(true);
    QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w.calls, QStringList{"mnuTag"});
}

TEST_F(MenuTreeTest, SearchDatabaseLocksTheWindowUntilTheSearchWindowCloses)
{
    ProbeMain w;
    w.show();

    EXPECT_TRUE(w.tb1->isVisibleTo(&w));
    // mnuBatches is made available first, so its disabled state below comes from the search lock
    // and not from availability.
    w.setCommandAvailable(QStringLiteral("mnuBatches"), true);
    // The search command must open the search window through ShowSearchWindow, then disable these
    // menus, both lists and the picture frame, and hide and disable the toolbar, leaving Tools and
    // Help enabled.
    w.mnuSearch_Click();
    EXPECT_EQ(w.calls, QStringList{"search window"});
    for (QAction *a : {w.mnuFile->menuAction(), w.mnuPlay->menuAction(), w.mnuSearch, w.mnuBatches,
                       w.mnuArtist->menuAction(), w.mnuTrack->menuAction()})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(w.mnuTools->menuAction()->isEnabled());
    EXPECT_TRUE(w.mnuHelp->menuAction()->isEnabled());
    EXPECT_FALSE(w.lvArtistView->isEnabled());
    EXPECT_FALSE(w.lvTrackView->isEnabled());
    EXPECT_FALSE(w.fraPics->isEnabled());
    EXPECT_FALSE(w.tb1->isEnabled());
    EXPECT_FALSE(w.tb1->isVisibleTo(&w));
    // commandLive must report mnuNew as not runnable while its File menu is locked.
    EXPECT_FALSE(w.commandLive(w.mnuNew));

    // The background list's context menu stays away.
    w.lvBG_MouseUp(Qt::RightButton, w.mapToGlobal(QPoint(400, 300)));
    EXPECT_FALSE(w.mnuFile->isVisible());

    // QS is set here so the test can see SearchWindowClosed clear it.
    w.QS = true;
    // Closing the search window must undo each lock, show the toolbar again, clear QS and run
    // MenuCheck once.
    w.SearchWindowClosed();
    for (QAction *a : {w.mnuFile->menuAction(), w.mnuPlay->menuAction(), w.mnuSearch, w.mnuBatches,
                       w.mnuArtist->menuAction(), w.mnuTrack->menuAction()})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(w.lvArtistView->isEnabled());
    EXPECT_TRUE(w.lvTrackView->isEnabled());
    EXPECT_TRUE(w.fraPics->isEnabled());
    EXPECT_TRUE(w.tb1->isEnabled());
    EXPECT_TRUE(w.tb1->isVisibleTo(&w));
    EXPECT_FALSE(w.QS);
    EXPECT_EQ(w.calls, (QStringList{"search window", "MenuCheck"}));

    // The context menu is the File menu again.
    w.lvBG_MouseUp(Qt::LeftButton, w.mapToGlobal(QPoint(400, 300)));
    EXPECT_FALSE(w.mnuFile->isVisible());
    w.lvBG_MouseUp(Qt::RightButton, w.mapToGlobal(QPoint(400, 300)));
    EXPECT_TRUE(w.mnuFile->isVisible());
    // The popup is hidden so it does not stay open past the test.
    w.mnuFile->hide();
}

TEST_F(MenuTreeTest, RightButtonReleaseOverTheBackgroundListPopsUpTheFileMenu)
{
    frmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // With the track list hidden, Form_Resize lets the background list take its area, so its
    // viewport can receive the releases below.
    w.lvTrackView->hide();   // the background list fills the right half
    w.Form_Resize();
    ASSERT_TRUE(w.lvBG->isVisible());
    QWidget *area = w.lvBG->viewport();
    const QPoint at = area->rect().center();

    QTest::mouseRelease(area, Qt::LeftButton, {}, at);
    EXPECT_FALSE(w.mnuFile->isVisible());

    // A disabled File menu keeps the popup away even on a right-button release.
    w.mnuFile->menuAction()->setEnabled(false);
    QTest::mouseRelease(area, Qt::RightButton, {}, at);
    EXPECT_FALSE(w.mnuFile->isVisible());

    w.mnuFile->menuAction()->setEnabled(true);
    QTest::mouseRelease(area, Qt::RightButton, {}, at);
    EXPECT_TRUE(w.mnuFile->isVisible());
    w.mnuFile->hide();
}

TEST_F(MenuTreeTest, QuickSearchBox)
{
    ProbeMain w;
    QLineEdit *box = w.txtQSearch;
    // Focus events are sent straight to the box, so its placeholder handling runs without real
    // focus changes.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);

    // Gaining focus clears the Quick Search placeholder; losing it with empty text puts the
    // placeholder back.
    QApplication::sendEvent(box, &in);
    EXPECT_EQ(box->text(), QString());
    QApplication::sendEvent(box, &out);
    EXPECT_EQ(box->text(), QStringLiteral("Quick Search"));

    // Text the user typed survives a focus round trip unchanged.
    box->setText(QStringLiteral("love"));
    QApplication::sendEvent(box, &in);
    QApplication::sendEvent(box, &out);
    EXPECT_EQ(box->text(), QStringLiteral("love"));

    // Enter runs Search Database (only while the command is available).
    w.setCommandAvailable(QStringLiteral("mnuSearch"), false);
    // With mnuSearch unavailable, Return neither sets QS nor opens the search window.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(w.QS);
    EXPECT_TRUE(w.calls.isEmpty());
    w.setCommandAvailable(QStringLiteral("mnuSearch"), true);
    // Once available, Return sets QS and opens the search window through ShowSearchWindow.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(w.QS);
    EXPECT_EQ(w.calls, QStringList{"search window"});
}

TEST_F(MenuTreeTest, GoOpensWebAddressesAsTyped)
{
    frmMain w;
    struct Case {
        const char *text;
        bool opened;
    };
    // Only a scheme-less address, https and mailto targets reach the launcher, each exactly as
    // typed; the rest are refused with a beep. Scheme matching ignores case, so HTTPS opens and
    // FILE does not.
    const Case cases[] = {
        {"www.example.org/band", true},          // no scheme: passed unchanged
        {"https://example.org/a b?x=1", true},
        {"mailto:band@example.org", true},
        {"", false},
        {"/usr/bin/xterm", false},               // a database never starts a program
        {"file:///etc/passwd", false},
        {"C:\\Windows\\notepad.exe", false},
        {"javascript:alert(1)", false},
        {"file:///home/me/run me.sh", false},    // read tolerantly, still a local file
        {"FILE:///tmp/a b", false},
        {"smb://host/share x", false},
        {"HTTPS://example.org/a b", true},
    };
    // Counts the refused cases so far; each refusal must raise the prompts beep count by exactly
    // one.
    int beeps = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so an open left by an earlier case cannot satisfy a later one.
        launch.opened.clear();
        w.txtWebsite->setText(QString::fromUtf8(c.text));
        w.cmdGo_Click();
        if (c.opened) {
            EXPECT_EQ(launch.opened, QStringList{QString::fromUtf8(c.text)});
        } else {
            EXPECT_TRUE(launch.opened.isEmpty());
            EXPECT_EQ(prompts.beeps(), ++beeps);
        }
    }
}

TEST_F(MenuTreeTest, SendFeedbackIsAnEncodedMailLink)
{
    frmMain w;
    // One mailto target must be opened, with the space in the subject encoded as %20.
    w.mnuSF_Click();
    ASSERT_EQ(launch.opened.size(), 1);
    EXPECT_EQ(launch.opened[0],
              QStringLiteral("mailto:") + QStringLiteral(RAVELUNE_MAKER_MAIL) + QStringLiteral("?subject=Ravelune%20Feedback"));
}

TEST_F(MenuTreeTest, WebsiteBoxWritesTheSelectedArtistsCell)
{
    frmMain w;
    // Aid is set before ArtistAdd adds row 0, and Changed is reset so the checks below see only
    // the box's effect.
    w.Aid = QStringLiteral("1");
    w.ArtistAdd(QStringLiteral("Abba"));
    w.Changed = false;

    // No artist selected: nothing changes.
    w.lvArtist.clearSelection();
    // With no row selected, editing the box must leave the cell empty and Changed false.
    w.txtWebsite->setText(QStringLiteral("abba.example"));
    EXPECT_EQ(w.lvArtist.text(0, w.SIAWebsite), QString());
    EXPECT_FALSE(w.Changed);

    // The program filling the box changes nothing either.
    w.lvArtist.setCurrentRow(0);
    // While WebGet is true the text counts as set by the program, and the change is not written to
    // the cell.
    w.WebGet = true;
    w.txtWebsite->setText(QStringLiteral("filled.example"));
    w.WebGet = false;
    EXPECT_EQ(w.lvArtist.text(0, w.SIAWebsite), QString());
    EXPECT_FALSE(w.Changed);

    // With a row selected and WebGet false, the change is written to column SIAWebsite of that row
    // and sets Changed.
    w.txtWebsite->setText(QStringLiteral("typed.example"));
    EXPECT_EQ(w.lvArtist.text(0, w.SIAWebsite), QStringLiteral("typed.example"));
    EXPECT_TRUE(w.Changed);
}

TEST_F(MenuTreeTest, HelpContentsOpensTheHelpWindowWithNoBrowser)
{
    frmMain w;
    // Help contents must show the built-in help window on frmMain.html with a non-empty page, and
    // must hand nothing to the launcher.
    w.mnuContents->trigger();
    frmHelp *h = frmHelp::current();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->currentPage(), QStringLiteral("frmMain.html"));
    EXPECT_FALSE(h->txtPage->toPlainText().isEmpty());
    EXPECT_TRUE(launch.opened.isEmpty());
    // The help window is deleted by the test itself.
    delete h;
}

TEST_F(MenuTreeTest, StatisticsCommandShowsTheStatisticsWindow)
{
    frmMain w;
    // The command must create StatsWindow and show it; it is hidden again at the end.
    w.mnuToolsStats->trigger();
    ASSERT_NE(w.StatsWindow, nullptr);
    EXPECT_TRUE(w.StatsWindow->isVisible());
    w.StatsWindow->hide();
}

TEST_F(MenuTreeTest, NameLabelsShowMarkupAsTyped)
{
    // Artist and track names come from the database file: a name that looks
    // like markup (or a picture tag) is shown as the text it is.
    frmMain w;
    for (QLabel *l : {w.lblArtist, w.lblTrack}) {
        // Plain text format makes the label show the tags as characters and load no picture.
        l->setText(QStringLiteral("<img src=\"/etc/x.png\"><b>Best</b> Of"));
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
    }
}
