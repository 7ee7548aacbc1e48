// The program's end on a signal or a desktop session's end: the program (or
// a driver running it with a counted play and an unsaved change) started as
// a process with folders of its own.
#include "FileFixture.h"

#include "catalogue/frmMain.h"
#include "catalogue/frmStats.h"
#include "platform/Automation.h"
#include "support/RealDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLockFile>
#include <QProcess>
#include <QThread>

#include <functional>
#include <optional>
#include <signal.h>
#include <sys/types.h>

namespace {
constexpr int kWaitMs = 60000;   // bounds every wait; none is a timing check
}

class EndSignalTest : public FileTest {
protected:
    // A saved database with one artist and one track, held by no one.
    QString database(const QString &name, const QString &title)
    {
        const QString f = path(name);
        auto c = another();
        fresh(*c);
        c->CF.SetValue(QStringLiteral("Title"), title);
        const QString aid = addArtist(*c, QStringLiteral("Someone"));
        addTrack(*c, aid, QStringLiteral("Song"));
        c->SaveFile(f);
        // Drops the building instance's hold on the saved file, so the file is left to the started
        // process alone.
        c->HeldFile.release();
        return f;
    }

    // The folders the started programs use in place of the user's.
    QString run(const QString &sub = {}) const { return scratch.filePath(QStringLiteral("run/") + sub); }

    // display: a real X display to run on in place of the offscreen platform.
    std::unique_ptr<QProcess> start(const QString &program, const QStringList &args, const QByteArray &mode = {},
                                    const QString &display = {})
    {
        // Starts from the test's own environment and points five folder variables at subfolders of
        // the run folder. Each subfolder is created before it is named, so the child never finds a
        // missing home, config, data, cache or temp folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const std::pair<const char *, const char *> folders[] = {
            {"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
            {"XDG_CACHE_HOME", "cache"}, {"TMPDIR", "tmp"}};
        for (const auto &[var, sub] : folders) {
            QDir().mkpath(run(QLatin1String(sub)));
            env.insert(QLatin1String(var), run(QLatin1String(sub)));
        }
        // With no display given, the child runs offscreen. With one given, it uses xcb and that
        // DISPLAY, as the long-title test does.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        // The utility library registered for the program, as for an installed
        // one: copied once, since a process started before may be reading it.
        const QString reg = run(QStringLiteral("config/Tamsor Velloy/automation-classes.ini"));
        if (!QFileInfo::exists(reg)) {
            QDir().mkpath(QFileInfo(reg).absolutePath());
            EXPECT_TRUE(QFile::copy(automation::registryFile(), reg));
        }
        // Removed first, so a mode set in the test runner's environment never reaches the child.
        // It is then set only when the caller asks, for example "save" or "dialog".
        env.remove(QStringLiteral("RAVELUNE_DRIVER_MODE"));
        if (!mode.isEmpty())
            env.insert(QStringLiteral("RAVELUNE_DRIVER_MODE"), QString::fromLatin1(mode));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // Separate channels keep standard output to the lines waitForLine matches. Standard error
        // stays readable for the failure messages.
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(program, args);
        // A failed start is only an expectation, and the process object is still returned; the
        // caller's later wait is what fails.
        EXPECT_TRUE(p->waitForStarted(kWaitMs)) << p->errorString().toStdString();
        return p;
    }

    // Reads the process's output until a line equal to line comes.
    static bool waitForLine(QProcess &p, const QByteArray &line)
    {
        // Lines are compared after trimming, so "ready\r\n" matches "ready". Lines that don't
        // match are kept for the failure message.
        const QDeadlineTimer deadline(kWaitMs);
        QByteArray seen;
        while (!deadline.hasExpired()) {
            while (p.canReadLine()) {
                const QByteArray l = p.readLine().trimmed();
                if (l == line)
                    return true;
                seen += l + '\n';
            }
            // Checked only after the buffered lines are drained, so a line written just before the
            // process exits still counts.
            if (p.state() == QProcess::NotRunning)
                break;
            // Each idle step waits at most 200 ms, so the deadline is rechecked often.
            p.waitForReadyRead(200);
        }
        ADD_FAILURE() << "no line '" << line.toStdString() << "'; output: " << seen.toStdString()
                      << "; errors: " << p.readAllStandardError().toStdString();
        return false;
    }

    // The program's working copy of the database shows it is up.
    bool programIsUp() const
    {
        // tempLeft gives entries as "private/entry", so this tests tmp/private/entry. It is true
        // once an instance has a non-empty folder there.
        for (const QString &e : tempLeft())
            if (QFileInfo(run(QStringLiteral("tmp/") + e)).isDir() && !QDir(run(QStringLiteral("tmp/") + e)).isEmpty())
                return true;
        return false;
    }

    // kill is sent straight to the child's process id. A failed ASSERT here ends only this helper,
    // not the calling test.
    static void send(QProcess &p, int sig) { ASSERT_EQ(::kill(pid_t(p.processId()), sig), 0); }

    // Polls every 20 ms and returns false on timeout instead of failing, leaving the verdict to
    // the caller's ASSERT.
    static bool waitUntil(const std::function<bool()> &done)
    {
        const QDeadlineTimer deadline(kWaitMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    QString statsFile() const
    {
        const QString f = run(QStringLiteral("data/Tamsor Velloy/Ravelune/Stats.dat"));
        // The parent folder is made on every call, so a test can write the file or put a lock
        // beside it before the program first runs.
        QDir().mkpath(QFileInfo(f).absolutePath());
        return f;
    }

    // What the instances of the started programs left in their private
    // temporary folder.
    QStringList tempLeft() const
    {
        QStringList left;
        // Walks two levels below tmp and includes hidden entries. A private folder that is empty
        // adds nothing, so an empty list means no instance left any file behind.
        for (const QString &priv : QDir(run(QStringLiteral("tmp"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString &e : QDir(run(QStringLiteral("tmp/") + priv))
                                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                left << priv + u'/' + e;
        return left;
    }

    // The rows of the statistics file as "database|artist|track|count".
    QStringList statsRows() const
    {
        ConfigFile s;
        s.LoadFromFile(statsFile());
        QStringList rows;
        // Rows are numbered from 1 to the count in "Lines". The row written by the tests below,
        // "DB1=Elsewhere … SIPC1=4", reads as "Elsewhere|Who|Old song|4".
        for (qint64 i = 1; i <= fmt::parseCount(s.GetValue(QStringLiteral("Lines"))); ++i) {
            const QString n = QString::number(i);
            rows << QStringList{s.GetValue(QStringLiteral("DB") + n), s.GetValue(QStringLiteral("SIArtist") + n),
                                s.GetValue(QStringLiteral("SITrack") + n), s.GetValue(QStringLiteral("SIPC") + n)}
                        .join(u'|');
        }
        return rows;
    }

    static QString driver() { return QStringLiteral(RAVELUNE_END_DRIVER); }
};

TEST_F(EndSignalTest, ASignalEndsThroughTheShutDownWithoutWritingTheDatabase)
{
    // Each signal gets a fresh run folder. The registry file is copied again and the statistics
    // start empty, so the driver's single counted play is the only row.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        QDir(run()).removeRecursively();
        const QString db = database(QStringLiteral("music.rld"), QStringLiteral("Stored title"));
        const QByteArray stored = readFile(db);
        auto p = start(driver(), {db});
        ASSERT_TRUE(waitForLine(*p, "ready"));
        ASSERT_FALSE(tempLeft().isEmpty()) << "the instance works in its own folder";
        send(*p, sig);
        ASSERT_TRUE(p->waitForFinished(kWaitMs));
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit) << "it ends by the signal it was sent";
        // The play is written by the shut-down even though the changed title is not. The row
        // carries the stored title "Stored title".
        EXPECT_EQ(statsRows(), QStringList{QStringLiteral("Stored title|Someone|Song|1")});
        EXPECT_EQ(readFile(db), stored) << "unsaved changes are not written";
        // Only the database itself remains beside it, with no backup or temporary sibling of the
        // same name.
        EXPECT_EQ(QDir(scratch.path()).entryList(QStringList{QStringLiteral("music.rld*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("music.rld")});
        EXPECT_EQ(tempLeft(), QStringList());
    }
}

TEST_F(EndSignalTest, TheProgramItselfEndsOnASignal)
{
    // A row from another database, present before the start. The program is sent no play, so this
    // row must come through unchanged and alone.
    writeFile(statsFile(), "DB1=Elsewhere\nLines=1\nSIAAdded1=a\nSIAID1=1\nSILP1=2024/01/01 00:00:00\nSIPC1=4\n"
                           "SITAdded1=t\nSITID1=1\nSITrack1=Old song\nSIArtist1=Who\n");
    const QString db = database(QStringLiteral("music.rld"), QStringLiteral("Plain"));
    const QByteArray stored = readFile(db);
    auto p = start(QStringLiteral(RAVELUNE_PROGRAM), {db});
    ASSERT_TRUE(waitUntil([&] { return programIsUp(); })) << p->readAllStandardError().toStdString();
    send(*p, SIGTERM);
    ASSERT_TRUE(p->waitForFinished(kWaitMs));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(statsRows(), QStringList{QStringLiteral("Elsewhere|Who|Old song|4")});
    EXPECT_EQ(readFile(db), stored);
    EXPECT_EQ(tempLeft(), QStringList());
}

// A description of many megabytes in the caption of a real window: the
// window system refused it and the program ended (or hung on it). The
// program now keeps running, so it answers a signal with its shut-down.
TEST_F(EndSignalTest, AVeryLongTitleOnARealDisplayKeepsTheProgramRunning)
{
    RealDisplay display;
    if (!display.start())
        GTEST_SKIP() << display.why().toStdString();
    // 17 MiB of 'd' followed by "end", so a cut caption would lose the tail.
    const QString title = QString(17 * 1024 * 1024, u'd') + QStringLiteral("end");
    const QString db = database(QStringLiteral("long.rld"), title);
    const QByteArray stored = readFile(db);
    auto p = start(QStringLiteral(RAVELUNE_PROGRAM), {db}, {}, display.name());
    ASSERT_TRUE(waitUntil([&] { return programIsUp(); })) << p->readAllStandardError().toStdString();
    // The caption is set once the database is open; give the window system
    // time to take it.
    QThread::msleep(3000);
    // Still running after the wait means the window system's refusal did not end the program.
    ASSERT_EQ(p->state(), QProcess::Running) << "exit code " << p->exitCode() << ": "
                                             << p->readAllStandardError().toStdString();
    send(*p, SIGTERM);
    ASSERT_TRUE(p->waitForFinished(kWaitMs)) << "the program does not answer";
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit) << p->readAllStandardError().toStdString();
    EXPECT_EQ(readFile(db), stored) << "the whole title stays in the file";
}

TEST_F(EndSignalTest, ASignalInASaveEndsAfterTheSave)
{
    const QString db = database(QStringLiteral("music.rld"), QStringLiteral("Stored title"));
    auto p = start(driver(), {db}, "save");
    ASSERT_TRUE(waitForLine(*p, "saved"));
    ASSERT_TRUE(p->waitForFinished(kWaitMs));
    // Even with its save finished, the driver ends by the signal rather than by exiting normally.
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    // The file is the whole new one.
    auto c = another();
    c->OpenFile(db);
    EXPECT_EQ(c->CurFile, db);
    EXPECT_EQ(c->CF.GetValue(QStringLiteral("Title")), QStringLiteral("Changed title"));
    ASSERT_EQ(c->lvArtist.count(), 1);
    EXPECT_EQ(c->lvArtist.text(0), QStringLiteral("Someone"));
    c->HeldFile.release();
    EXPECT_EQ(statsRows(), QStringList{QStringLiteral("Changed title|Someone|Song|1")});
    EXPECT_EQ(tempLeft(), QStringList());
}

TEST_F(EndSignalTest, AnOpenDialogIsClosedAndTheEndComesAfterItsCommand)
{
    const QString db = database(QStringLiteral("music.rld"), QStringLiteral("Stored title"));
    const QByteArray stored = readFile(db);
    auto p = start(driver(), {db}, "dialog");
    ASSERT_TRUE(waitForLine(*p, "ready"));
    send(*p, SIGTERM);
    // The driver prints "answered" only once the dialog has been closed after the signal. The end
    // must come after that line.
    ASSERT_TRUE(waitForLine(*p, "answered"));
    ASSERT_TRUE(p->waitForFinished(kWaitMs));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(statsRows(), QStringList{QStringLiteral("Stored title|Someone|Song|1")});
    EXPECT_EQ(readFile(db), stored);
    EXPECT_EQ(tempLeft(), QStringList());
}

TEST_F(EndSignalTest, ASecondSignalEndsAtOnce)
{
    const QString db = database(QStringLiteral("music.rld"), QStringLiteral("Stored title"));
    // The statistics file is held, so the shut-down waits at its end.
    QDir().mkpath(QFileInfo(statsFile()).absolutePath());
    QLockFile held(statsFile() + QStringLiteral(".lock"));
    // tryLock(0) takes the lock without waiting. The child's shut-down then blocks on this lock
    // when it reaches the statistics.
    ASSERT_TRUE(held.tryLock(0));
    auto p = start(driver(), {db});
    ASSERT_TRUE(waitForLine(*p, "ready"));
    send(*p, SIGTERM);
    // The instance's folder goes before the statistics are written.
    ASSERT_TRUE(waitUntil([&] { return tempLeft().isEmpty(); }));
    send(*p, SIGTERM);
    ASSERT_TRUE(p->waitForFinished(kWaitMs));
    // The second signal makes the child exit itself with 128 + 15 = 143, a normal exit rather than
    // death by signal.
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 128 + SIGTERM);
    // The held lock was never released, so no statistics file appears.
    EXPECT_FALSE(QFileInfo::exists(statsFile()));
}

TEST_F(EndSignalTest, TwoInstancesKeepEachOthersPlays)
{
    writeFile(statsFile(), "DB1=Elsewhere\nLines=1\nSIAAdded1=a\nSIAID1=1\nSILP1=2024/01/01 00:00:00\nSIPC1=4\n"
                           "SITAdded1=t\nSITID1=1\nSITrack1=Old song\nSIArtist1=Who\n");
    const QString one = database(QStringLiteral("one.rld"), QStringLiteral("One"));
    const QString two = database(QStringLiteral("two.rld"), QStringLiteral("Two"));
    auto p1 = start(driver(), {one});
    auto p2 = start(driver(), {two});
    ASSERT_TRUE(waitForLine(*p1, "ready"));
    ASSERT_TRUE(waitForLine(*p2, "ready"));
    // The instances are ended one after the other, each waited for in turn.
    for (QProcess *p : {p1.get(), p2.get()}) {
        send(*p, SIGTERM);
        ASSERT_TRUE(p->waitForFinished(kWaitMs));
    }
    QStringList rows = statsRows();
    // Sorted, because the order in which the two instances write their rows is not fixed.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Elsewhere|Who|Old song|4"), QStringLiteral("One|Someone|Song|1"),
                                 QStringLiteral("Two|Someone|Song|1")}));
}

// The desktop session's end, in the program's own window.
class SessionEndTest : public FileTest {
protected:
    // This fixture runs in-process and uses the real data folder, so the statistics file is
    // removed after each test.
    void TearDown() override
    {
        QFile::remove(statsFile());
        FileTest::TearDown();
    }
    static QString statsFile() { return paths::join(paths::dataFolder(), QStringLiteral("Stats.dat")); }

    QString database()
    {
        const QString f = path(QStringLiteral("s.rld"));
        auto c = another();
        fresh(*c);
        c->CF.SetValue(QStringLiteral("Title"), QStringLiteral("Session"));
        c->SaveFile(f);
        c->HeldFile.release();
        return f;
    }
};

TEST_F(SessionEndTest, TheQuestionIsAskedWhereTheSessionAllowsIt)
{
    struct Case {
        const char *name;
        bool mayAsk;
        std::optional<MsgAnswer> answer;
        bool ends;
    };
    // Cancel keeps the session from ending. No ends it without saving. Without interaction it ends
    // with no question asked, so no answer is queued.
    const std::vector<Case> cases{
        {"cancelled", true, MsgAnswer::Cancel, false},
        {"not saved", true, MsgAnswer::No, true},
        {"no interaction", false, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = database();
        const QByteArray stored = readFile(f);
        QFile::remove(statsFile());
        frmMain w;
        w.Form_Load(QStringLiteral("\"") + f + u'"');
        ASSERT_EQ(w.CurFile, f);
        // Taken before the session end, because the instance's folder is expected to be gone
        // afterwards when the session ends.
        const QString folder = w.TF;
        w.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Unsaved"));
        w.Changed = true;
        if (c.answer)
            prompts.answerMessage(*c.answer);
        EXPECT_EQ(w.SessionEnding(c.mayAsk), c.ends);
        EXPECT_EQ(w.Unloaded, c.ends);
        EXPECT_EQ(w.isVisible(), !c.ends);
        EXPECT_EQ(QFileInfo::exists(folder), !c.ends);
        // The statistics are written only when the window is unloaded.
        EXPECT_EQ(QFileInfo::exists(statsFile()), c.ends);
        EXPECT_EQ(readFile(f), stored);
        if (!c.ends) {
            // The refused end leaves the window open with unsaved changes. Answering No lets
            // close() finish before the next case.
            prompts.answerMessage(MsgAnswer::No);
            EXPECT_TRUE(w.close());
        }
        // Lets pending events run before the next case builds a new window.
        QCoreApplication::processEvents();
    }
}
