// The statistics table and its file "Stats.dat".
#include "catalogue/StatsCore.h"
#include "platform/Format.h"

#include "support/Headless.h"
#include "support/OddFiles.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sys/resource.h>

// Fixture for reading and writing Stats.dat in the scratch folder from Headless. Every StatsCore
// in a test loads from and writes back to that one file, so several cores in one test share it.
class StatsTableTest : public Headless {
protected:
    // The trailing separator is needed because file() appends the file name directly to it, and
    // LoadCF is given this same string.
    QString folder() const { return scratch.path() + QDir::separator(); }
    QString file() const { return folder() + QStringLiteral("Stats.dat"); }

    void load(StatsCore &s)
    {
        // LoadCF reads Stats.dat from this folder; the path is passed as a local copy.
        QString p = folder();
        s.LoadCF(p);
    }

    // Builds the nine stored key lines of row i: DB, then the eight SI cells, each key ending in
    // i. AID and TID both equal i, artist and track read "Artist i" and "Track i", and pc is
    // written as given, so row(1, "Mine", "1,234") yields DB1=Mine and SIPC1=1,234.
    static QString row(int i, const QString &db, const QString &pc)
    {
        const QString n = QString::number(i);
        return QStringLiteral("DB%1=%2\nSIArtist%1=Artist %1\nSITrack%1=Track %1\nSIAID%1=%1\nSITID%1=%1\nSIPC%1=%3\n"
                              "SILP%1=2024/01/0%1 10:00:00\nSIAAdded%1=aa\nSITAdded%1=ta\n")
            .arg(n, db, pc);
    }
};

// Column 0 holds the database name, and the SI constants index columns 1 to 9 in header order; the
// other tests reach cells through these constants.
TEST_F(StatsTableTest, TheTableHasItsTenColumns)
{
    StatsCore s;
    ASSERT_EQ(s.lvStats.columns(), 10);
    const QStringList h{QStringLiteral("Database"), QStringLiteral("Open"), QStringLiteral("Artist"),
                        QStringLiteral("Track"), QStringLiteral("Artist ID"), QStringLiteral("Track ID"),
                        QStringLiteral("Play Count"), QStringLiteral("Last Played"), QStringLiteral("Artist Added"),
                        QStringLiteral("Track Added")};
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(s.lvStats.header(c), h[c]);
    EXPECT_EQ((std::vector<int>{s.SIOpen, s.SIArtist, s.SITrack, s.SIAID, s.SITID, s.SIPC, s.SILP, s.SIAAdded, s.SITAdded}),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// A stored count keeps its thousands separator as text. After loading, CFStats holds no keys, so
// the rows exist only in lvStats until Form_Unload writes them.
TEST_F(StatsTableTest, LoadAndWriteBack)
{
    writeFile(file(), (QStringLiteral("Lines=2\n") + row(1, QStringLiteral("Mine"), QStringLiteral("1,234")) +
                       row(2, QStringLiteral("Other"), QStringLiteral("2")))
                          .toUtf8());
    StatsCore s;
    load(s);
    EXPECT_FALSE(s.loadFailed());
    ASSERT_EQ(s.lvStats.count(), 2);
    // The Open cell comes back empty because it is never stored.
    EXPECT_EQ(s.lvStats.cells(0),
              (QStringList{QStringLiteral("Mine"), QString(), QStringLiteral("Artist 1"), QStringLiteral("Track 1"),
                           QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1,234"),
                           QStringLiteral("2024/01/01 10:00:00"), QStringLiteral("aa"), QStringLiteral("ta")}));
    EXPECT_EQ(s.CFStats.Count(), 0);

    // An open row takes the title the rows know, whatever its text says now.
    s.lvStats.setText(0, s.SIOpen, QStringLiteral("Y"));
    s.lvStats.setText(0, 0, QStringLiteral("Unsaved description"));
    // For an open row the DB value written is OrigTitle, so DB1 stays "Mine" although the cell now
    // reads "Unsaved description".
    s.OrigTitle = QStringLiteral("Mine");
    // The second row's new count is stored under SIPC2, since stored keys number rows from 1.
    s.lvStats.setText(1, s.SIPC, QStringLiteral("1,235"));
    s.Form_Unload();

    ConfigFile out;
    out.LoadFromFile(file());
    EXPECT_EQ(out.GetValue(QStringLiteral("Lines")), QStringLiteral("2"));
    EXPECT_EQ(out.GetValue(QStringLiteral("DB1")), QStringLiteral("Mine"));
    EXPECT_EQ(out.GetValue(QStringLiteral("SIPC2")), QStringLiteral("1,235"));
    // 20 keys are expected: Lines, nine cell keys for each of the two rows, and one key for the
    // open row's database file.
    EXPECT_EQ(out.Count(), 1 + 2 * 9 + 1) << "the Open column is not stored; the open row's file is";
    // Any lock or temporary file used while writing must be gone once Form_Unload returns.
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Stats.dat")}) << "no file is left beside it";
}

// A missing Stats.dat is not a failure: the table is empty, and closing writes a file holding only
// "Lines=0". Reading that file back gives an empty table again, also without failure.
TEST_F(StatsTableTest, EmptyAndMissingFiles)
{
    {
        StatsCore s;
        load(s);
        EXPECT_EQ(s.lvStats.count(), 0);
        EXPECT_FALSE(s.loadFailed());
        s.Form_Unload();
    }
    EXPECT_EQ(readFile(file()), QByteArray("Lines=0\n"));
    StatsCore again;
    load(again);
    EXPECT_EQ(again.lvStats.count(), 0);
    EXPECT_FALSE(again.loadFailed());
}

// Whatever part of a damaged file could be read is shown, and loadFailed reports the damage. On
// close the damaged bytes are moved aside rather than written over, and the table is written as a
// fresh file.
TEST_F(StatsTableTest, ADamagedFileIsKeptAndNeverOverwritten)
{
    struct Case {
        const char *name;
        QByteArray content;
        // How many rows the load recovers before it meets the damage.
        int rows;
    };
    // Unreadable text and a missing Lines key recover nothing. Lines above the rows present, Lines
    // at the 64-bit maximum, and a row missing its SIPC key each still recover their one row.
    const std::vector<Case> cases{
        {"not the store's text", QByteArray("\x01\x02 garbage without equals"), 0},
        {"no Lines", row(1, QStringLiteral("A"), QStringLiteral("1")).toUtf8(), 0},
        {"fewer rows than Lines", (QStringLiteral("Lines=3\n") + row(1, QStringLiteral("A"), QStringLiteral("1"))).toUtf8(), 1},
        {"Lines at the top of the range",
         (QStringLiteral("Lines=9223372036854775807\n") + row(1, QStringLiteral("A"), QStringLiteral("1"))).toUtf8(), 1},
        {"a row lacking one of its cell keys",
         QString(QStringLiteral("Lines=1\n") + row(1, QStringLiteral("A"), QStringLiteral("1")))
             .remove(QStringLiteral("SIPC1=1\n"))
             .toUtf8(),
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so the .bad files left by the previous case do
        // not change the names used here.
        for (const QString &f : QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(scratch.filePath(f));
        writeFile(file(), c.content);
        // An earlier backup already holds ".bad", so this damaged file must go to ".bad2" and the
        // older backup must stay untouched.
        writeFile(file() + QStringLiteral(".bad"), "an older damaged file");
        StatsCore s;
        load(s);
        EXPECT_TRUE(s.loadFailed());
        EXPECT_EQ(s.lvStats.count(), c.rows);
        // A row added after the failed load is written too, so Lines becomes rows plus one: 1 for
        // the cases that recovered nothing, 2 for the others.
        s.lvStats.addRow(QStringList{QStringLiteral("New"), QString(), QStringLiteral("a"), QStringLiteral("t"),
                                     QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")});
        s.Form_Unload();
        EXPECT_EQ(readFile(file() + QStringLiteral(".bad2")), c.content);
        EXPECT_EQ(readFile(file() + QStringLiteral(".bad")), QByteArray("an older damaged file"));
        ConfigFile out;
        out.LoadFromFile(file());
        EXPECT_EQ(out.GetValue(QStringLiteral("Lines")), QString::number(c.rows + 1));
    }
}

// Two instances sharing the file: each writes back its own changes on top of
// what the file holds when it closes.
class SharedStatsTest : public StatsTableTest {
protected:
    // Ten cells for one row: an empty Open cell, the track named "Track <tid>", and fixed added
    // cells; lp defaults to one fixed last-played time.
    static QStringList cells(const QString &db, const QString &artist, const QString &aid, const QString &tid,
                             const QString &pc, const QString &lp = QStringLiteral("2024/01/01 10:00:00"))
    {
        return {db, QString(), artist, QStringLiteral("Track ") + tid, aid, tid, pc, lp,
                QStringLiteral("aa"), QStringLiteral("ta")};
    }
    // Makes the file hold exactly these rows. The table is replaced and the file deleted before
    // Form_Unload, so the write finds nothing on disk to merge with.
    void writeRows(const QVector<QStringList> &rows)
    {
        StatsCore s;
        QString p = folder();
        s.LoadCF(p);
        s.lvStats.clear();
        for (const QStringList &r : rows)
            s.lvStats.addRow(r);
        QFile::remove(file());
        s.Form_Unload();
    }
    // The file's rows as "database|artist|track|AID|TID|count|last played", sorted.
    QStringList fileRows() const
    {
        // Reads the file through a fresh StatsCore. The Open cell is dropped first, so mid(0, 7)
        // keeps the seven cells up to last played, and the sort makes the check independent of row
        // order.
        StatsCore s;
        QString p = folder();
        s.LoadCF(p);
        QStringList rows;
        for (int r = 0; r < s.lvStats.count(); ++r) {
            QStringList c = s.lvStats.cells(r);
            c.removeAt(s.SIOpen);
            rows << c.mid(0, 7).join(u'|');
        }
        rows.sort();
        return rows;
    }
    // Counts a play of row r as the playing code does.
    static void play(StatsCore &s, int r, const QString &when)
    {
        // The count cell is text with thousands separators: "1,234" parses to 1234, becomes 1235
        // and is written back as "1,235". The last-played cell is simply replaced.
        s.lvStats.setText(r, s.SIPC, fmt::count(fmt::parseCount(s.lvStats.text(r, s.SIPC)) + 1));
        s.lvStats.setText(r, s.SILP, when);
    }
};

// Both instances start from the same two rows and count plays on top; the file must end with the
// sum whichever closes first. Mine's track 1 becomes 1,234 + 2 from a + 1 from b = 1,237, with the
// later of the two last-played times. Track 9, new in both, merges into one row: 1 + 1 = 2. Other
// becomes 2 + 1 = 3, and b's Third row is added.
TEST_F(SharedStatsTest, PlaysOfBothInstancesAddUpWhicheverClosesFirst)
{
    for (bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "a closes first" : "b closes first");
        // Each pass rewrites the starting file, so the second pass does not see the first pass's
        // result.
        writeRows({cells(QStringLiteral("Mine"), QStringLiteral("Who"), QStringLiteral("1"), QStringLiteral("1"),
                         QStringLiteral("1,234")),
                   cells(QStringLiteral("Other"), QStringLiteral("Who"), QStringLiteral("1"), QStringLiteral("2"),
                         QStringLiteral("2"))});
        StatsCore a, b;
        load(a);
        load(b);
        play(a, 0, QStringLiteral("2024/03/01 10:00:00"));
        play(a, 0, QStringLiteral("2024/03/01 10:05:00"));
        a.lvStats.addRow(cells(QStringLiteral("Mine"), QStringLiteral("Who"), QStringLiteral("9"), QStringLiteral("9"),
                               QStringLiteral("1"), QStringLiteral("2024/03/01 11:00:00")));
        play(b, 0, QStringLiteral("2024/02/01 10:00:00"));
        play(b, 1, QStringLiteral("2024/02/01 10:00:00"));
        // The same track played for the first time in both.
        b.lvStats.addRow(cells(QStringLiteral("Mine"), QStringLiteral("Who"), QStringLiteral("9"), QStringLiteral("9"),
                               QStringLiteral("1"), QStringLiteral("2024/04/01 11:00:00")));
        b.lvStats.addRow(cells(QStringLiteral("Third"), QStringLiteral("Else"), QStringLiteral("3"),
                               QStringLiteral("3"), QStringLiteral("1")));
        (aFirst ? a : b).Form_Unload();
        (aFirst ? b : a).Form_Unload();
        EXPECT_EQ(fileRows(), (QStringList{QStringLiteral("Mine|Who|Track 1|1|1|1,237|2024/03/01 10:05:00"),
                                           QStringLiteral("Mine|Who|Track 9|9|9|2|2024/04/01 11:00:00"),
                                           QStringLiteral("Other|Who|Track 2|1|2|3|2024/02/01 10:00:00"),
                                           QStringLiteral("Third|Else|Track 3|3|3|1|2024/01/01 10:00:00")}));
    }
}

// a, with the Mine rows open, renames the database and the artist of row 0 and removes rows 1 and
// 2, while b counts plays. b's play of row 0 follows the rename: 5 + 1 = 6 under Renamed and New
// name. Row 1, untouched by b, stays removed. The Gone row, which b played, survives with 1 + 1 =
// 2 under its old database name.
TEST_F(SharedStatsTest, RenamesAndRemovalsMeetThePlaysOfTheOtherInstance)
{
    writeRows({cells(QStringLiteral("Mine"), QStringLiteral("Who"), QStringLiteral("1"), QStringLiteral("1"),
                     QStringLiteral("5")),
               cells(QStringLiteral("Mine"), QStringLiteral("Who"), QStringLiteral("1"), QStringLiteral("2"),
                     QStringLiteral("1")),
               cells(QStringLiteral("Mine"), QStringLiteral("Gone"), QStringLiteral("2"), QStringLiteral("3"),
                     QStringLiteral("1")),
               cells(QStringLiteral("Other"), QStringLiteral("Who"), QStringLiteral("1"), QStringLiteral("1"),
                     QStringLiteral("7"))});
    StatsCore a, b;
    load(a);
    load(b);
    // a has "Mine" open: a saved new title, an artist renamed, a track and
    // an artist removed.
    for (int r = 0; r < 3; ++r)
        a.lvStats.setText(r, a.SIOpen, QStringLiteral("Y"));
    a.OrigTitle = QStringLiteral("Renamed");
    a.lvStats.setText(0, a.SIArtist, QStringLiteral("New name"));
    // Row 2 is removed before row 1 so that the second index still points at track 2.
    a.lvStats.removeRow(2);
    a.lvStats.removeRow(1);
    // b plays the first track and the removed artist's track.
    play(b, 0, QStringLiteral("2024/05/01 10:00:00"));
    play(b, 2, QStringLiteral("2024/05/01 10:00:00"));
    // b closes first, so a's write has to meet b's plays already in the file.
    b.Form_Unload();
    a.Form_Unload();
    EXPECT_EQ(fileRows(), (QStringList{QStringLiteral("Mine|Gone|Track 3|2|3|2|2024/05/01 10:00:00"),
                                       QStringLiteral("Other|Who|Track 1|1|1|7|2024/01/01 10:00:00"),
                                       QStringLiteral("Renamed|New name|Track 1|1|1|6|2024/05/01 10:00:00")}));
}

// Each write merges only the plays made since the previous write. One play on 5 gives 6. The
// second Form_Unload, with no new plays, leaves 6 and does not add the track-2 row again. One more
// play gives 7.
TEST_F(SharedStatsTest, AnotherWriteAddsOnlyWhatChangedSinceTheLast)
{
    writeRows({cells(QStringLiteral("Mine"), QStringLiteral("Who"), QStringLiteral("1"), QStringLiteral("1"),
                     QStringLiteral("5"))});
    StatsCore a;
    load(a);
    play(a, 0, QStringLiteral("2024/03/01 10:00:00"));
    a.lvStats.addRow(cells(QStringLiteral("Mine"), QStringLiteral("Who"), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("1")));
    a.Form_Unload();
    a.Form_Unload();
    play(a, 0, QStringLiteral("2024/03/01 11:00:00"));
    a.Form_Unload();
    EXPECT_EQ(fileRows(), (QStringList{QStringLiteral("Mine|Who|Track 1|1|1|7|2024/03/01 11:00:00"),
                                       QStringLiteral("Mine|Who|Track 2|1|2|1|2024/01/01 10:00:00")}));
}

// If the file is gone or unreadable at close, this instance's table is written as it stands: 5 + 1
// = 6. A damaged file is first kept as ".bad".
TEST_F(SharedStatsTest, AFileGoneOrDamagedSinceTheLoadTakesThisInstancesTable)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> now;   // nullopt: removed
    };
    for (const Case &c : {Case{"removed", std::nullopt}, Case{"damaged", QByteArray("no store text\x01")}}) {
        SCOPED_TRACE(c.name);
        // Clears the folder so that the ".bad" check sees only this case's file.
        for (const QString &f : QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(scratch.filePath(f));
        writeRows({cells(QStringLiteral("Mine"), QStringLiteral("Who"), QStringLiteral("1"), QStringLiteral("1"),
                         QStringLiteral("5"))});
        StatsCore a;
        load(a);
        play(a, 0, QStringLiteral("2024/03/01 10:00:00"));
        // The file is removed before it is optionally rewritten, so the "removed" case leaves no
        // file at all.
        QFile::remove(file());
        if (c.now)
            writeFile(file(), *c.now);
        a.Form_Unload();
        EXPECT_EQ(fileRows(), QStringList{QStringLiteral("Mine|Who|Track 1|1|1|6|2024/03/01 10:00:00")});
        if (c.now) {
            EXPECT_EQ(readFile(file() + QStringLiteral(".bad")), *c.now);
        }
    }
}

// Another instance writes the file while this one merges (it could not wait
// for the lock, or took it for stale).
class WrittenMeanwhile : public StatsCore {
public:
    QString file;
    QByteArray theirs;
    int calls = 0;

protected:
    // Runs between the merge and the replacement of the file. On its first call it writes theirs
    // into the file, as if another instance wrote during the merge. calls counts every call, so
    // the test can see that the merge ran twice.
    void beforeReplace() override
    {
        // Only the first call writes, so the second merge finds the file unchanged and can finish.
        if (calls++ == 0)
            writeFile(file, theirs);
    }
};

// The base count is 5, while the other instance has already stored 8 and a row of its own. a's one
// play must land on top of theirs: 8 + 1 = 9, and the Theirs row is kept as written.
TEST_F(SharedStatsTest, AWriteNeverReplacesAFileNewerThanItsMerge)
{
    writeRows({cells(QStringLiteral("Mine"), QStringLiteral("Who"), QStringLiteral("1"), QStringLiteral("1"),
                     QStringLiteral("5"))});
    WrittenMeanwhile a;
    a.file = file();
    load(a);
    // The other instance counted three plays and a track of its own.
    QString theirs = QStringLiteral("Lines=2\n") + row(1, QStringLiteral("Mine"), QStringLiteral("8")) +
                     row(2, QStringLiteral("Theirs"), QStringLiteral("1")) + QStringLiteral("DBFile1=\nDBFile2=\n");
    // "Artist 1" becomes "Who" so that their row 1 matches a's row (database Mine, artist Who, ids
    // 1 and 1) and merges with it instead of appearing as a second row.
    a.theirs = theirs.replace(QStringLiteral("Artist 1"), QStringLiteral("Who")).toUtf8();
    play(a, 0, QStringLiteral("2024/03/01 10:00:00"));
    ASSERT_TRUE(a.Form_Unload()) << a.writeProblem().toStdString();
    EXPECT_EQ(a.calls, 2) << "the file was read again and merged once more";
    EXPECT_EQ(fileRows(), (QStringList{QStringLiteral("Mine|Who|Track 1|1|1|9|2024/03/01 10:00:00"),
                                       QStringLiteral("Theirs|Artist 2|Track 2|2|2|1|2024/01/02 10:00:00")}));
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Stats.dat")});
}

// A close that cannot write the file says what and why, keeps the file as
// it was and the plays in the table, so that a later try writes them.
TEST_F(SharedStatsTest, ACloseThatCannotWriteSaysSo)
{
    // A long name, so that the file is larger than the size limit below
    // while the lock beside it is not.
    const QString name(400, u'n');
    // The current file-size limits, restored when the disk-full fault ends.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct Fault {
        const char *name;
        std::function<std::shared_ptr<void>(const QString &folder)> on;   // null: cannot be made here
    };
    const std::vector<Fault> faults{
        {"the disk is full",
         [&](const QString &) {
             // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending
             // the test process.
             const auto handler = ::signal(SIGXFSZ, SIG_IGN);
             struct rlimit small = old;
             // Only the soft limit is lowered, so it can be raised back to the saved value.
             small.rlim_cur = 300;
             EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
             // The deleter restores the limit and the signal handler, so the fault lasts exactly
             // as long as the returned pointer; the int only gives the pointer something to own.
             return std::shared_ptr<void>(new int(0), [&old, handler](void *p) {
                 ::setrlimit(RLIMIT_FSIZE, &old);
                 ::signal(SIGXFSZ, handler);
                 delete static_cast<int *>(p);
             });
         }},
        {"the folder is read-only",
         [](const QString &folder) {
             // The pointer keeps ReadOnlyPath alive. If it could not make the folder read-only, an
             // empty pointer marks this fault as impossible here.
             auto ro = std::make_shared<ReadOnlyPath>(folder);
             return ro->ok() ? std::shared_ptr<void>(ro) : std::shared_ptr<void>();
         }},
    };
    for (const Fault &f : faults) {
        // With mayAsk true the report goes through message boxes; with false it is written to
        // standard error.
        for (bool mayAsk : {true, false}) {
            SCOPED_TRACE(std::string(f.name) + (mayAsk ? ", asking" : ", at a signal"));
            writeRows({cells(QStringLiteral("Mine"), name, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5"))});
            const QByteArray before = readFile(file());
            StatsCore s;
            load(s);
            play(s, 0, QStringLiteral("2024/03/01 10:00:00"));
            {
                // The fault lives only inside this block, so the final try after it runs under
                // normal conditions.
                const std::shared_ptr<void> fault = f.on(scratch.path());
                if (!fault) {
                    std::cerr << f.name << ": cannot be made here\n";
                    // Skips this case entirely, including the final successful write.
                    continue;
                }
                const int asked = int(prompts.records().size());
                testing::internal::CaptureStderr();
                if (mayAsk) {
                    // Retry tries again (and fails again); Cancel gives up.
                    prompts.answerMessage(MsgAnswer::Retry);
                    prompts.answerMessage(MsgAnswer::Cancel);
                }
                s.UnloadAndReport(mayAsk);
                const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
                // Asking shows two prompts, one answered Retry and one Cancel; without asking
                // there are none.
                ASSERT_EQ(int(prompts.records().size()) - asked, mayAsk ? 2 : 0);
                const QString said = mayAsk ? prompts.last().text : err;
                if (mayAsk) {
                    EXPECT_EQ(prompts.last().title, QStringLiteral("Ravelune Statistics"));
                    EXPECT_EQ(prompts.last().icon, MsgIcon::Exclamation);
                    EXPECT_EQ(prompts.last().buttons, MsgButtons::RetryCancel);
                }
                // Whether shown or printed, the report starts with the fixed sentence naming the
                // file, then two spaces, then writeProblem().
                EXPECT_TRUE(said.startsWith(QStringLiteral("The play statistics could not be saved to the file '") +
                                            file() + QStringLiteral("'.  ") + s.writeProblem()))
                    << said.toStdString();
                EXPECT_FALSE(s.writeProblem().isEmpty());
                // A failed write leaves the old bytes in place and no stray files.
                EXPECT_EQ(readFile(file()), before);
                EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden),
                          QStringList{QStringLiteral("Stats.dat")});
            }
            // With the fault gone, the play still kept in the table is written: 5 + 1 = 6.
            s.UnloadAndReport(true);
            EXPECT_EQ(fileRows(), QStringList{QStringLiteral("Mine|") + name +
                                              QStringLiteral("|Track 1|1|1|6|2024/03/01 10:00:00")});
        }
    }
}
