// Start-up with its command line and settings defaults, and shut-down.
#include "FileFixture.h"

#include "catalogue/Program.h"
#include "catalogue/frmMain.h"
#include "catalogue/frmStats.h"

#include "catalogue/store/FileOps.h"
#include "platform/ScriptedMediaPlayer.h"

#include "BuildInfo.h"

#include <QImageReader>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include <functional>

class StartupTest : public FileTest {
protected:
    // The statistics file is in paths::dataFolder(). It is removed after each test so that one
    // test's shut-down does not give the next test statistics to load.
    void TearDown() override
    {
        QFile::remove(statsFile());
        FileTest::TearDown();
    }

    static QString statsFile() { return paths::join(paths::dataFolder(), QStringLiteral("Stats.dat")); }

    // A saved database at path, not held by anyone.
    QString saved(const QString &name, const QString &title)
    {
        const QString f = path(name);
        // Names may hold folders, as in "my music/the db.rld", so the folder is made first.
        QDir().mkpath(QFileInfo(f).absolutePath());
        auto c = another();
        fresh(*c);
        // The title, the next artist ID "2" and one artist with ID "1" make a database that opens
        // with known content.
        c->CF.SetValue(QStringLiteral("Title"), title);
        c->Aid = QStringLiteral("1");
        c->CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("2"));
        c->ArtistAdd(QStringLiteral("Someone"));
        c->SaveFile(f);
        // Releases the lock that saving took, so the core under test can hold the file.
        c->HeldFile.release();
        return f;
    }

    // The load steps up to the first database, as the log shows them.
    QStringList windowSteps() const
    {
        // Keeps only the two step names, in the order they were logged. The tests compare this
        // order.
        QStringList l;
        for (const QString &s : core.log)
            if (s == QLatin1String("ShowMain") || s == QLatin1String("NewDatabaseWindow"))
                l << s;
        return l;
    }
};

TEST_F(StartupTest, FirstStartWritesTheDefaultsAndMakesANewDatabase)
{
    // Without a statistics object, the load runs on the core alone.
    core.Stats = nullptr;
    core.Form_Load(QString());
    // A first start writes exactly these three settings, with these values.
    EXPECT_EQ(settings.values, (QMap<QString, QString>{{QStringLiteral("StopPlay"), QStringLiteral("0")},
                                                       {QStringLiteral("OpenSame"), QStringLiteral("1")},
                                                       {QStringLiteral("BatchesOnOpen"), QStringLiteral("1")}}));
    EXPECT_EQ(core.SP, 0);
    EXPECT_EQ(core.BOO, 1);
    EXPECT_EQ(core.pwmp, 1);
    EXPECT_EQ(core.cwmp, 0);
    EXPECT_FALSE(core.ShowDevItems);
    EXPECT_EQ(core.CF.GetValue(QStringLiteral("Title")), QStringLiteral("New Database 1"));
    EXPECT_EQ(core.Caption, QStringLiteral("New Database 1 - Ravelune"));
    // The temporary folder is the instance's own folder, inside the program's private temporary
    // folder, and it is made at load.
    EXPECT_EQ(core.TF, paths::instanceTemp(QStringLiteral("Ravelune")));
    EXPECT_EQ(QFileInfo(core.TF).absolutePath(), paths::privateTemp(QStringLiteral("Ravelune")));
    EXPECT_TRUE(QFileInfo(core.TF).isDir());
    EXPECT_TRUE(QFileInfo::exists(core.HelpFile)) << core.HelpFile.toStdString();
    EXPECT_TRUE(core.PicFilter.startsWith(QStringLiteral("All Picture Files (*.bmp;*.dib;*.gif;")));
    EXPECT_TRUE(core.PicFilter.contains(QStringLiteral("|Icons (*.ico;*.cur)|*.ico;*.cur|")));
    EXPECT_TRUE(core.PicFilter.endsWith(QStringLiteral("|All Files (*.*)|*.*")));
    // With OpenSame defaulting to "1", the window shows first, then the new-database window, and
    // then the window shows again.
    EXPECT_EQ(windowSteps(), (QStringList{QStringLiteral("ShowMain"), QStringLiteral("NewDatabaseWindow"),
                                          QStringLiteral("ShowMain")}));
    EXPECT_TRUE(core.log.contains(QStringLiteral("LoadBGPic 2 0")));
    EXPECT_TRUE(core.log.contains(QStringLiteral("SetFontObjs")));
    // No gridlines step is logged, because no Gridlines setting exists yet.
    EXPECT_FALSE(core.log.contains(QStringLiteral("Gridlines 1")));
}

TEST_F(StartupTest, SettingsAlreadyThereAreRead)
{
    settings.values = {{QStringLiteral("StopPlay"), QStringLiteral("1")},
                       {QStringLiteral("OpenSame"), QStringLiteral("0")},
                       {QStringLiteral("BatchesOnOpen"), QStringLiteral("0")},
                       {QStringLiteral("Gridlines"), QStringLiteral("1")},
                       {QStringLiteral("BGPic"), QStringLiteral("7")}};
    const auto before = settings.values;
    core.Form_Load(QString());
    // Settings already there are read and none is written over.
    EXPECT_EQ(settings.values, before);
    EXPECT_EQ(core.SP, 1);
    EXPECT_EQ(core.BOO, 0);
    EXPECT_TRUE(core.log.contains(QStringLiteral("Gridlines 1")));
    EXPECT_TRUE(core.log.contains(QStringLiteral("LoadBGPic 7 0")));
    // With "OpenSame" not "1" the new database comes before the window.
    EXPECT_EQ(windowSteps(), (QStringList{QStringLiteral("NewDatabaseWindow"), QStringLiteral("ShowMain")}));
}

TEST_F(StartupTest, CommandLines)
{
    // The saved databases are made in the scratch folder, and one has a blank in both its folder
    // name and its file name.
    const QString blanks = saved(QStringLiteral("my music/the db.rld"), QStringLiteral("Blanks"));
    const QString last = saved(QStringLiteral("last.rld"), QStringLiteral("Last"));
    const QString devel = saved(QStringLiteral("devel/music.rld"), QStringLiteral("Devel"));
    const QString relative = saved(QStringLiteral("sub/rel.rld"), QStringLiteral("Relative"));
    // Relative paths are read from the folder the program starts in.
    const QString startedIn = QDir::currentPath();
    // Relative command lines resolve against the current folder, so it is set to the scratch
    // folder for the cases and set back at the end.
    ASSERT_TRUE(QDir::setCurrent(scratch.path()));
    struct Case {
        QString command;
        QString opened;    // the database open afterwards; empty: a new one
        bool devItems;
        QStringList steps;
    };
    const QString q = QStringLiteral("\"");
    const QStringList opens{QStringLiteral("ShowMain"), QStringLiteral("ShowMain")};
    const QStringList news{QStringLiteral("ShowMain"), QStringLiteral("NewDatabaseWindow"), QStringLiteral("ShowMain")};
    // The whole command line names one file, quoted or not, so "my music/the db.rld" opens without
    // quotes. "/dev" is matched in any case and anywhere among blanks. "/dev" alone opens LastDB.
    // A "devel" folder does not count as "/dev". "./sub/../sub/rel.rld" opens the same file as
    // "sub/rel.rld". A missing file gives a new database and the three-step order.
    const std::vector<Case> cases{
        {q + blanks + q, blanks, false, opens},
        {blanks, blanks, false, opens},
        {QStringLiteral("  /dev ") + q + blanks + q + QStringLiteral("  "), blanks, true, opens},
        {QStringLiteral("/dev"), last, true, opens},
        {QStringLiteral("/Dev"), last, true, opens},
        {QStringLiteral("/DEV ") + blanks, blanks, true, opens},
        {devel, devel, false, opens},
        {devel + QStringLiteral(" /dev"), devel, true, opens},
        {QStringLiteral("sub/rel.rld"), relative, false, opens},
        {QStringLiteral("./sub/../sub/rel.rld /dev"), relative, true, opens},
        {q + path(QStringLiteral("missing.rld")) + q, QString(), false, news},
        {QString(), last, false, opens},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        // Each case starts with LastDB naming "last.rld" and nothing else in the settings.
        settings.values = {{QStringLiteral("LastDB"), last}};
        // A new core for each case, so nothing opened in one case carries into the next.
        FileCore fc;
        fc.Form_Load(c.command);
        EXPECT_EQ(fc.CurFile, c.opened);
        if (!c.opened.isEmpty()) {
            EXPECT_TRUE(fc.Caption.contains(QStringLiteral("(") + c.opened + QStringLiteral(")")))
                << fc.Caption.toStdString();
        }
        EXPECT_EQ(fc.ShowDevItems, c.devItems);
        QStringList steps;
        for (const QString &s : fc.log)
            if (s == QLatin1String("ShowMain") || s == QLatin1String("NewDatabaseWindow"))
                steps << s;
        EXPECT_EQ(steps, c.steps);
        // Releases the lock on the opened file, so a later case can open the same file.
        fc.HeldFile.release();
    }
    QDir::setCurrent(startedIn);
}

// "--help" and "--version", each an argument of its own, are asked of the
// terminal; nothing else is, so "./--help" names a file.
TEST_F(StartupTest, HelpAndVersionAreAskedOfTheTerminal)
{
    const struct {
        QStringList args;
        TerminalAsk ask;
    } cases[] = {
        {{"--help"}, TerminalAsk::Help},
        {{"--version"}, TerminalAsk::Version},
        {{"/dev", "--help"}, TerminalAsk::Help},
        {{"music.rld", "--version"}, TerminalAsk::Version},
        {{"./--help"}, TerminalAsk::None},
        {{"my --help.rld"}, TerminalAsk::None},
        {{"--helpful.rld"}, TerminalAsk::None},
        {{"-h"}, TerminalAsk::None},
        {{"/dev"}, TerminalAsk::None},
        {{}, TerminalAsk::None},
    };
    for (const auto &c : cases) {
        // The arguments are joined with '|' so the trace shows where each argument ends.
        SCOPED_TRACE(c.args.join(u'|').toStdString());
        EXPECT_EQ(terminalAsk(c.args), c.ask);
    }
    EXPECT_TRUE(terminalText(TerminalAsk::Help).startsWith(QStringLiteral("Usage: Ravelune [DATABASE] [/dev]\n")));
    EXPECT_EQ(terminalText(TerminalAsk::Version), QStringLiteral("Ravelune " RAVELUNE_VERSION "\n"));
    EXPECT_EQ(terminalText(TerminalAsk::None), QString());

    // A file of that name opens given with its folder.
    const QString dashed = saved(QStringLiteral("--help"), QStringLiteral("Dashed"));
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(scratch.path()));
    FileCore fc;
    fc.Form_Load(QStringLiteral("./--help"));
    // Compared by canonical path, because the core keeps the path as it was given, with its "./".
    EXPECT_EQ(QFileInfo(fc.CurFile).canonicalFilePath(), QFileInfo(dashed).canonicalFilePath());
    fc.HeldFile.release();
    QDir::setCurrent(startedIn);
}

// The program answers them on the terminal and ends, without a display:
// with none to be had, making a window would end it with an error.
TEST_F(StartupTest, TheProgramPrintsHelpAndVersionWithoutADisplay)
{
    for (const TerminalAsk ask : {TerminalAsk::Help, TerminalAsk::Version}) {
        const QString arg = ask == TerminalAsk::Help ? QStringLiteral("--help") : QStringLiteral("--version");
        SCOPED_TRACE(arg.toStdString());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With no display variables set and xcb forced, making a window would fail, so a zero exit
        // code shows that the answer came before any window.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // HOME and the configuration folder point into the scratch folder. That lets the test
        // check that no settings folder gets made.
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(RAVELUNE_PROGRAM), {arg});
        // Waits up to 60 seconds, and reports the process error if it never finishes.
        ASSERT_TRUE(p.waitForFinished(60000)) << p.errorString().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardOutput()), terminalText(ask));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("config"))));
    }
}

TEST_F(StartupTest, StatisticsLoadFromTheDataFolder)
{
    // A statistics file with one line, its play count "1,234" written with a group separator.
    writeFile(statsFile(), "DB1=Mine\nLines=1\nSIAAdded1=a\nSIAID1=1\nSILP1=2024/01/01 00:00:00\nSIPC1=1,234\n"
                           "SITAdded1=t\nSITID1=1\nSITrack1=Song\nSIArtist1=Who\n");
    // "/dev" alone as the command line: the statistics still load, from the data folder.
    core.Form_Load(QStringLiteral("/dev"));
    ASSERT_EQ(stats.lvStats.count(), 1);
    // The play count comes back as the text that was stored.
    EXPECT_EQ(stats.lvStats.text(0, stats.SIPC), QStringLiteral("1,234"));
    EXPECT_EQ(stats.statsFile(), statsFile());
}

TEST_F(StartupTest, ShutDownAnsweringCancelKeepsEverything)
{
    const QString f = saved(QStringLiteral("x.rld"), QStringLiteral("X"));
    settings.values = {{QStringLiteral("LastDB"), QStringLiteral("/earlier.rld")}};
    core.Form_Load(QStringLiteral("\"") + f + u'"');
    ASSERT_EQ(core.CurFile, f);
    // Marked changed so that the unload asks whether to save, and the recorder answers Cancel.
    core.Changed = true;
    const QString copy = core.CurTFile;
    prompts.answerMessage(MsgAnswer::Cancel);
    // Cancel stops the unload: the temporary copy stays, the file stays held, LastDB keeps its old
    // value, no statistics file is written and Unloaded stays false.
    EXPECT_FALSE(core.Form_Unload());
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(core.HeldFile.held());
    EXPECT_EQ(settings.get(QStringLiteral("LastDB")), QStringLiteral("/earlier.rld"));
    EXPECT_FALSE(QFileInfo::exists(statsFile()));
    EXPECT_FALSE(core.Unloaded);
}

TEST_F(StartupTest, ShutDownAnsweringNoCleansUpAndRemembersTheFile)
{
    const QString f = saved(QStringLiteral("y.rld"), QStringLiteral("Y db"));
    const QByteArray stored = readFile(f);
    core.Form_Load(f);
    ASSERT_EQ(core.CurFile, f);
    // A statistics row whose database title matches the saved one.
    stats.lvStats.addRow(QStringList{QStringLiteral("Y db"), QStringLiteral("Y"), QStringLiteral("Someone"),
                                     QStringLiteral("t"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("3")});
    core.Aid = QStringLiteral("1");
    QString pos = QStringLiteral("1");
    // Unsaved lyrics notes for artist 1. They create a temporary file that is registered in
    // core.Files.
    core.SetLyricsNotes(QStringLiteral("unsaved"), QStringLiteral("Lyrics"), pos);
    core.Changed = true;
    // The description menu asks for text, and this answer renames the database without saving it.
    prompts.answerInput(QStringLiteral("Renamed but not saved"));
    core.mnuDesc_Click();
    QStringList registered;
    // core.Files keeps a count under "Files" and each path under "File1", "File2" and so on. These
    // are the files that shut-down must remove.
    for (qint64 i = 1; i <= fmt::parseCount(core.Files.GetValue(QStringLiteral("Files"))); ++i)
        registered << core.Files.GetValue(QStringLiteral("File%1").arg(i));
    ASSERT_GE(registered.size(), 1);   // the unsaved lyrics' file
    // Two files are written straight into the temporary folder, one of them not registered. Both
    // go because the whole folder is removed.
    writeFile(paths::join(core.TF, QStringLiteral("bgpic.gif")), "GIF");
    writeFile(paths::join(core.TF, QStringLiteral("left.tmp")), "not registered");

    // Answering No ends the shut-down without saving: registered files and the temporary folder
    // are removed, the lock is released, the statistics are unloaded and LastDB is set to the
    // file.
    prompts.answerMessage(MsgAnswer::No);
    EXPECT_TRUE(core.Form_Unload());
    EXPECT_EQ(settings.get(QStringLiteral("LastDB")), f);
    for (const QString &r : registered)
        EXPECT_FALSE(QFileInfo::exists(r)) << r.toStdString();
    EXPECT_FALSE(QFileInfo::exists(paths::join(core.TF, QStringLiteral("bgpic.gif"))));
    EXPECT_FALSE(QFileInfo::exists(core.TF));   // the instance's folder, with what was left in it
    EXPECT_FALSE(core.HeldFile.held());
    EXPECT_TRUE(core.log.contains(QStringLiteral("UnloadStats")));
    // The statistics file keeps the stored title for the open rows.
    ConfigFile s;
    s.LoadFromFile(statsFile());
    EXPECT_EQ(s.GetValue(QStringLiteral("Lines")), QStringLiteral("1"));
    // The title written with the statistics is the stored "Y db", not the unsaved rename.
    EXPECT_EQ(s.GetValue(QStringLiteral("DB1")), QStringLiteral("Y db"));
    EXPECT_EQ(readFile(f), stored) << "answering No leaves the database file as it was";
    // A second close does nothing more.
    EXPECT_TRUE(core.Form_Unload());
}

TEST_F(StartupTest, ShutDownForgetsTheLastDatabaseUnlessAsked)
{
    // Columns: OpenSame's value, whether the instance opened the file, whether a new database came
    // after it, and the LastDB expected after shut-down.
    const QString f = saved(QStringLiteral("z.rld"), QStringLiteral("Z"));
    struct Case {
        QString openSame;
        bool withFile;
        bool newAfter;   // a new database made after the file
        QString lastDB;  // empty: removed
    };
    // An instance that never had a file leaves the last one as it found it.
    for (const Case &c : {Case{QStringLiteral("0"), true, false, {}}, Case{QStringLiteral("1"), false, false, QStringLiteral("/x")},
                          Case{QStringLiteral("1"), true, false, f}, Case{QStringLiteral("1"), true, true, {}},
                          Case{QStringLiteral("0"), false, false, {}}}) {
        SCOPED_TRACE(c.openSame.toStdString() + (c.withFile ? " with file" : " new") + (c.newAfter ? " then new" : ""));
        // Each case starts with LastDB "/x", so "/x" afterwards shows that it was left alone.
        settings.values = {{QStringLiteral("OpenSame"), c.openSame}, {QStringLiteral("LastDB"), QStringLiteral("/x")}};
        FileCore fc;
        fc.Form_Load(c.withFile ? f : QString());
        if (c.newAfter)
            fc.mnuNew_Click();
        EXPECT_TRUE(fc.Form_Unload());
        EXPECT_EQ(settings.contains(QStringLiteral("LastDB")), !c.lastDB.isEmpty());
        EXPECT_EQ(settings.get(QStringLiteral("LastDB")), c.lastDB);
    }
}

// Statistics that cannot be written are reported by a message where the
// shut-down may ask, else (a signal, the session's end) on the error output.
TEST_F(StartupTest, AShutDownThatCannotWriteTheStatisticsSaysSo)
{
    for (bool ask : {true, false}) {
        SCOPED_TRACE(ask ? "asking" : "quiet");
        FileCore fc;
        fc.Stats = &stats;
        fc.Form_Load(QString());
        // A folder under the scratch folder that nothing in this test makes, so the statistics
        // file cannot be written there.
        QString gone = path(QStringLiteral("gone/"));
        stats.LoadCF(gone);
        stats.lvStats.addRow(QStringList{QStringLiteral("Mine"), QString(), QStringLiteral("Someone"),
                                         QStringLiteral("Song"), QStringLiteral("1"), QStringLiteral("1"),
                                         QStringLiteral("1")});
        // The prompt count before the shut-down, so only the prompts it adds are counted.
        const int asked = int(prompts.records().size());
        if (ask)
            prompts.answerMessage(MsgAnswer::Cancel);
        // Captures the error output, so the quiet case can read what shut-down wrote there.
        testing::internal::CaptureStderr();
        // The argument says whether shut-down may ask. Either way it ends, and Unloaded is set
        // even after a Cancel.
        EXPECT_TRUE(fc.Form_Unload(ask));
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        ASSERT_EQ(int(prompts.records().size()) - asked, ask ? 1 : 0);
        // The asking case must add one message, and the quiet case none. The text is taken from
        // wherever it was reported.
        const QString said = ask ? prompts.last().text : err;
        EXPECT_TRUE(said.startsWith(QStringLiteral("The play statistics could not be saved to the file '") + gone +
                                    QStringLiteral("Stats.dat'.  ")))
            << said.toStdString();
        EXPECT_TRUE(fc.Unloaded);
    }
}

TEST_F(StartupTest, TheMainWindowClosesThroughItsUnload)
{
    const QString f = saved(QStringLiteral("w.rld"), QStringLiteral("Windowed"));
    settings.values = {{QStringLiteral("Gridlines"), QStringLiteral("1")}};
    frmMain w;
    w.Form_Load(QStringLiteral("\"") + f + u'"');
    // The main window makes a statistics window, hidden at first. It is the same object as Stats,
    // and it takes gridlines from the Gridlines setting.
    ASSERT_NE(w.StatsWindow, nullptr);
    EXPECT_EQ(w.Stats, static_cast<StatsCore *>(w.StatsWindow));
    EXPECT_FALSE(w.StatsWindow->isVisible());
    EXPECT_EQ(w.StatsWindow->windowTitle(), QStringLiteral("Ravelune Statistics"));
    EXPECT_TRUE(w.StatsWindow->lvStatsView->gridLines());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Windowed (") + f + QStringLiteral(") - Ravelune"));
    EXPECT_EQ(w.Stats->OrigTitle, QStringLiteral("Windowed"));

    w.Changed = true;
    prompts.answerMessage(MsgAnswer::Cancel);
    // close goes through the unload, so Cancel refuses it and the window stays shown.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    prompts.answerMessage(MsgAnswer::No);
    // No lets the window close. The statistics window and the Stats pointer are cleared, the
    // statistics file is written, and LastDB is set to the file.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(w.StatsWindow, nullptr);
    EXPECT_EQ(w.Stats, nullptr);
    EXPECT_TRUE(QFileInfo::exists(statsFile()));
    EXPECT_EQ(settings.get(QStringLiteral("LastDB")), f);
    // Lets the events queued during the close run before the window is destroyed.
    QCoreApplication::processEvents();
}

TEST_F(StartupTest, APrivateFolderThatCannotBeMadeIsReportedOnce)
{
    // The private folder's name taken by a link to a folder of someone else.
    const QString tmp = path(QStringLiteral("tmp"));
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // TMPDIR points into the scratch folder, so the private temporary folder is looked for under
    // it.
    qputenv("TMPDIR", QFile::encodeName(tmp));
    const QString link = paths::join(tmp, QFileInfo(paths::privateTemp(QStringLiteral("Ravelune"))).fileName());
    // A folder of that name must already be there and be empty for rmdir to succeed. It is
    // replaced by a link to another folder.
    ASSERT_TRUE(QDir().rmdir(link));
    ASSERT_TRUE(QFile::link(elsewhere, link));

    core.Stats = nullptr;
    prompts.answerMessage(MsgAnswer::OK);
    // The load reports the link once, with an exclamation message that names it. It then uses a
    // temporary folder that is not inside the link and not directly under tmp.
    core.Form_Load(QString());
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Ravelune"));
    EXPECT_EQ(prompts.last().icon, MsgIcon::Exclamation);
    EXPECT_TRUE(prompts.last().text.contains(link)) << prompts.last().text.toStdString();
    EXPECT_TRUE(QFileInfo(core.TF).isDir());
    EXPECT_FALSE(core.TF.startsWith(link + u'/'));
    EXPECT_NE(QFileInfo(core.TF).absolutePath(), tmp);
    // The player's temporary folder is the same folder.
    EXPECT_EQ(core.PWAD.TempFolder(), core.TF);

    // A new database and its window come as usual; nothing more is said.
    core.NewFile();
    EXPECT_EQ(prompts.records().size(), 1);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    core.Form_Unload();
    // TMPDIR is set back to its old value, which may be empty if it was not set before.
    qputenv("TMPDIR", oldTmp);
}

// A second instance started on the database another one holds: behind the
// "in use" message it shows the new database it falls back to, never what
// it read of the busy file, and its end leaves "LastDB" for the next start.
TEST_F(StartupTest, AFileInUseElsewhereIsNeitherShownNorForgotten)
{
    const QString f = saved(QStringLiteral("busy.rld"), QStringLiteral("Busy"));
    // Holds the saved file as another instance would, so opening it finds it in use.
    FileLock other;   // the instance that has the file open
    other.hold(f);
    settings.values = {{QStringLiteral("OpenSame"), QStringLiteral("1")}, {QStringLiteral("LastDB"), f}};

    // A recorder whose duringBox callback runs while a message is up. It records what the window
    // shows at that moment.
    TickingPrompts watching;
    struct Window : frmMain {
        int newWindows = 0;
        // Counts the new-database windows instead of showing them.
        void ShowNewDatabaseWindow() override { ++newWindows; }
    };
    // Message boxes go to this recorder until the fixture's recorder is put back below.
    services::setPrompts(&watching);
    {
        Window w;
        QString caption;
        int artists = -1, newWindows = -1;
        // What the window shows while the message is up.
        watching.duringBox = [&] {
            caption = w.windowTitle();
            artists = w.lvArtistView->model()->rowCount();
            newWindows = w.newWindows;
        };
        watching.answerMessage(MsgAnswer::OK);
        w.Form_Load(QString());
        ASSERT_EQ(watching.records().size(), 1);
        EXPECT_EQ(watching.last().title, QStringLiteral("Error Opening File"));
        EXPECT_TRUE(watching.last().text.contains(QStringLiteral("in use"))) << watching.last().text.toStdString();
        // While the message is up, the window already shows the new database, titled with no file
        // and with no artists, and the new-database window has not come yet.
        EXPECT_EQ(caption, QStringLiteral("New Database 1 - Ravelune"));
        EXPECT_EQ(artists, 0);
        EXPECT_EQ(newWindows, 0) << "the new-database window comes after the message";
        EXPECT_EQ(w.newWindows, 1);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.CurFile.isEmpty());
        EXPECT_TRUE(w.close());
        QCoreApplication::processEvents();
    }
    // The recorder lists any prompts it did not expect, and there must be none.
    EXPECT_TRUE(watching.unexpected().isEmpty()) << watching.unexpected().join(u'\n').toStdString();
    services::setPrompts(&prompts);
    // The busy file stays LastDB, so the next start tries it again.
    EXPECT_EQ(settings.get(QStringLiteral("LastDB")), f);
}

// The main window's size, place and maximised state and the players' volume
// come back at the next start as the user left them; a place the screens
// there are now cannot show comes back inside the screen's available area.
TEST_F(StartupTest, TheWindowAndTheVolumeComeBackAsTheyWereLeft)
{
    // Scripted players stand in for the media players until they are set back to none at the end.
    ScriptedPlayerFactory players;
    services::setPlayers(&players);
    const QString f = path(QStringLiteral("played.rld"));
    {
        auto c = another();
        fresh(*c);
        // One artist with one track, so playing always has a first row to click.
        addTrack(*c, addArtist(*c, QStringLiteral("Someone")), QStringLiteral("Song"), QByteArray("music"));
        c->SaveFile(f);
    }
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The cases below place windows in fractions of this area, so it must be large enough.
    ASSERT_GE(area.width(), 400);
    ASSERT_GE(area.height(), 300);

    // The first track played by clicking its artist and then it.
    auto play = [](frmMain &w) {
        for (ListView *v : {w.lvArtistView, w.lvTrackView}) {
            // Waits up to 3 seconds for each list to fill, then clicks the centre of its first
            // row: the artist first, then the track.
            ASSERT_TRUE(QTest::qWaitFor([&] { return v->list()->count() > 0; }, 3000));
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(0, 0)).center());
        }
        ASSERT_TRUE(w.WMP.made());
        ASSERT_FALSE(w.WMP[w.cwmp].url().isEmpty());
    };
    auto slider = [](frmMain &w) { return w.WMPView[w.cwmp]->sldVolume; };
    auto keys = [&](frmMain &w, Qt::Key key, int times) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(slider(w), key);
    };

    struct Case {
        const char *name;
        std::function<void(frmMain &)> firstRun;   // what the user does before closing the window
        QMap<QString, QString> written;           // or the settings as a run on other screens left them
        // An empty rectangle means the window must come back at its first size, 800 by 600.
        QRect place;        // the normal place at the next start (frame place, window size); none: the first size
        bool cutToWidth;    // the window's frame cut to the screen's width
        bool maximized;
        // The volume starts at 100 when no valid setting exists, as the last case shows. Three
        // PageDown presses give 70, so each lowers it by 10; four Left presses give 80, so each
        // lowers it by 5.
        int volume;
    };
    const QPoint corner = area.topLeft() + QPoint(30, 20);
    const std::vector<Case> cases{
        {"sized and moved, volume set before anything played",
         [&](frmMain &w) {
             // Three quarters of the area, placed 30 and 20 pixels in from its top left corner.
             w.resize(area.width() * 3 / 4, area.height() * 3 / 4);
             w.move(corner);
             keys(w, Qt::Key_PageDown, 3);
         },
         {}, QRect(corner, QSize(area.width() * 3 / 4, area.height() * 3 / 4)), false, false, 70},
        {"maximised, volume set while a track played",
         [&](frmMain &w) {
             w.resize(area.width() / 2, area.height() / 2);
             w.move(corner);
             play(w);
             keys(w, Qt::Key_Left, 4);
             // Maximised after being sized, so the normal size to come back is the half-area size,
             // not the full screen.
             w.showMaximized();
         },
         {}, QRect(corner, QSize(area.width() / 2, area.height() / 2)), false, true, 80},
        {"on a screen no longer there, wider than the one there is",
         nullptr,
         {{QStringLiteral("WindowLeft"), QString::number(area.right() + 300)},
          {QStringLiteral("WindowTop"), QString::number(area.top() + 10)},
          {QStringLiteral("WindowWidth"), QString::number(area.width() + 200)},
          {QStringLiteral("WindowHeight"), QString::number(area.height() / 2)},
          {QStringLiteral("Volume"), QStringLiteral("35")}},
         QRect(area.left(), area.top() + 10, area.width(), area.height() / 2), true, false, 35},
        {"no place a window can have",
         nullptr,
         {{QStringLiteral("WindowLeft"), QStringLiteral("10")},
          {QStringLiteral("WindowTop"), QStringLiteral("10")},
          {QStringLiteral("WindowWidth"), QStringLiteral("0")},
          {QStringLiteral("WindowHeight"), QStringLiteral("tall")},
          {QStringLiteral("Volume"), QStringLiteral("loud")}},
         QRect(), false, false, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty settings store, so only its first run or its written
        // values count.
        settings.values.clear();
        if (c.firstRun) {
            frmMain w;
            w.Form_Load(QStringLiteral("\"") + f + u'"');
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            c.firstRun(w);
            EXPECT_TRUE(w.close());
            w.timWMP.stop();
            w.timRedVol.stop();
        } else {
            for (auto it = c.written.cbegin(); it != c.written.cend(); ++it)
                settings.set(it.key(), it.value());
        }
        QCoreApplication::processEvents();

        frmMain w;
        w.Form_Load(QStringLiteral("\"") + f + u'"');
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(w.isMaximized(), c.maximized);
        if (c.place.isNull()) {
            EXPECT_EQ(w.size(), QSize(800, 600));
        } else if (c.maximized) {
            EXPECT_EQ(w.normalGeometry().size(), c.place.size());
        } else {
            QRect want = c.place;
            // The frame counts toward the area's width. If the frame adds 8 pixels in all, an area
            // 1920 pixels wide leaves 1912 for the window.
            if (c.cutToWidth)
                want.setWidth(want.width() - (w.frameGeometry().width() - w.width()));
            EXPECT_EQ(QRect(w.pos(), w.size()), want);
            // The whole frame, not just the window, must fit inside the available area.
            EXPECT_TRUE(area.contains(w.frameGeometry())) << "inside the screen's available area";
        }
        // The slider shows the restored volume before anything plays. Playing must then give the
        // player that same volume.
        EXPECT_EQ(slider(w)->value(), c.volume) << "the volume the players will have shows";
        play(w);
        EXPECT_EQ(w.WMP[w.cwmp].volume(), c.volume);
        EXPECT_EQ(slider(w)->value(), c.volume);
        EXPECT_TRUE(w.close());
        w.timWMP.stop();
        w.timRedVol.stop();
        // Stops the scripted players before the next case makes a new window.
        w.StopPlayers();
        QCoreApplication::processEvents();
    }
    services::setPlayers(nullptr);
}

// The picture dialogs offer the kinds the picture reader reads, in the
// filter's own shape, and no kind it cannot read.
TEST(PictureFilterTest, OffersWhatTheReaderReads)
{
    const struct {
        const char *name;
        QList<QByteArray> formats;
        QString filter;
    } cases[] = {
        {"the usual kinds and two others",
         {"bmp", "cur", "gif", "ico", "jpeg", "jpg", "png", "xpm", "pbm"},
         QStringLiteral("All Picture Files (*.bmp;*.dib;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.ico;*.cur;*.png;*.pbm;*.xpm)|"
                        "*.bmp;*.dib;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.ico;*.cur;*.png;*.pbm;*.xpm|"
                        "Bitmaps (*.bmp;*.dib)|*.bmp;*.dib|GIF Images (*.gif)|*.gif|"
                        "JPEG Images (*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif|Icons (*.ico;*.cur)|*.ico;*.cur|"
                        "PNG Images (*.png)|*.png|Other Pictures (*.pbm;*.xpm)|*.pbm;*.xpm|All Files (*.*)|*.*")},
        {"a reader of metafiles",
         {"wmf", "emf", "gif"},
         QStringLiteral("All Picture Files (*.gif;*.wmf;*.emf)|*.gif;*.wmf;*.emf|GIF Images (*.gif)|*.gif|"
                        "Metafiles (*.wmf;*.emf)|*.wmf;*.emf|All Files (*.*)|*.*")},
        {"upper-case names, and JPEG known by one name only",
         {"JPEG", "SVG"},
         QStringLiteral("All Picture Files (*.jpeg;*.jpe;*.jfif;*.svg)|*.jpeg;*.jpe;*.jfif;*.svg|"
                        "JPEG Images (*.jpeg;*.jpe;*.jfif)|*.jpeg;*.jpe;*.jfif|SVG Drawings (*.svg)|*.svg|"
                        "All Files (*.*)|*.*")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureFilter(c.formats), c.filter);
    }
    // This machine's reader: every ending offered is one it reads.
    const QString here = PictureFilter(QImageReader::supportedImageFormats());
    // Section 1 between the '|' separators is the pattern list of "All Picture Files".
    const QString every = here.section(u'|', 1, 1);
    for (const QString &pattern : every.split(u';')) {
        // Drops the leading "*." of each pattern.
        const QString ending = pattern.mid(2);
        // dib, jpe and jfif are endings the filter adds. The reader knows them as bmp and jpeg.
        const QByteArray format = ending == QLatin1String("dib") ? "bmp"
            : (ending == QLatin1String("jpe") || ending == QLatin1String("jfif")) ? "jpeg" : ending.toLatin1();
        EXPECT_TRUE(QImageReader::supportedImageFormats().contains(format)) << pattern.toStdString();
    }
}
