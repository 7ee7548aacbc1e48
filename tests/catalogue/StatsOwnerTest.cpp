// Whose play statistics a row holds: the database file it was counted in,
// whatever the databases' descriptions, through opening, closing, saving
// elsewhere and the statistics file written by one instance or two.
#include "FileFixture.h"

#include <QDir>

class StatsOwnerTest : public FileTest {
protected:
    // The folder of the statistics file the instances share.
    QString folder() const
    {
        const QString f = scratch.filePath(QStringLiteral("stats"));
        QDir().mkpath(f);
        return f + QDir::separator();
    }

    // A saved database described title, with one artist and the given
    // tracks, held by no one.
    QString database(const QString &name, const QString &title, const QStringList &tracks)
    {
        const QString f = path(name);
        auto c = another();
        c->Stats = nullptr;
        fresh(*c);
        c->CF.SetValue(QStringLiteral("Title"), title);
        const QString aid = addArtist(*c, QStringLiteral("Someone"));
        for (const QString &t : tracks)
            addTrack(*c, aid, t);
        c->SaveFile(f);
        c->HeldFile.release();
        return f;
    }

    // One running instance: its statistics table and main window.
    struct Instance {
        StatsCore stats;
        FileCore core;
    };
    std::unique_ptr<Instance> start()
    {
        auto i = std::make_unique<Instance>();
        i->core.TF = core.TF;
        i->core.Stats = &i->stats;
        QString p = folder();
        i->stats.LoadCF(p);
        fresh(i->core);
        return i;
    }

    // Counts plays of track tid of artist 1 of the open database.
    static void play(Instance &i, const QString &tid, int times = 1)
    {
        MainCore &c = i.core;
        for (int n = 0; n < times; ++n)
            c.CountPlay({c.CF.GetValue(QStringLiteral("Title")), QStringLiteral("1"), tid, c.lvArtist.text(0),
                         c.CF.GetValue(QStringLiteral("1Track") + tid), c.lvArtist.text(0, c.SIAAdded),
                         c.CF.GetValue(QStringLiteral("1Added") + tid)});
    }

    static void end(Instance &i)
    {
        i.core.HeldFile.release();
        ASSERT_TRUE(i.stats.Form_Unload()) << i.stats.writeProblem().toStdString();
    }

    // The rows of a table as "database|file|track|count", the file by its
    // name ("-" for none, "*" stored before files were recorded), sorted.
    static QStringList rowsOf(const StatsCore &s, bool openOnly = false)
    {
        QStringList rows;
        for (int r = 0; r < s.lvStats.count(); ++r) {
            if (openOnly && s.lvStats.text(r, s.SIOpen) != QLatin1String("Y"))
                continue;
            const QString key = s.lvStats.key(r);
            const QString file = key == StatsCore::ByTitle ? QStringLiteral("*")
                                 : key.isEmpty()           ? QStringLiteral("-")
                                                           : QFileInfo(key).fileName();
            rows << QStringList{s.lvStats.text(r, 0), file, s.lvStats.text(r, s.SITrack), s.lvStats.text(r, s.SIPC)}
                        .join(u'|');
        }
        rows.sort();
        return rows;
    }
    // The statistics file's rows, as a new instance loads them.
    QStringList fileRows()
    {
        StatsCore s;
        QString p = folder();
        s.LoadCF(p);
        EXPECT_FALSE(s.loadFailed());
        return rowsOf(s);
    }
};

// Two fresh databases share their description; the second has a track the
// first lacks.
TEST_F(StatsOwnerTest, EachFileKeepsItsOwnCountsUnderOneDescription)
{
    enum class Way { InTurn, AtOnceFirstClosesFirst, AtOnceSecondClosesFirst };
    for (Way way : {Way::InTurn, Way::AtOnceFirstClosesFirst, Way::AtOnceSecondClosesFirst}) {
        SCOPED_TRACE(int(way));
        QFile::remove(folder() + QStringLiteral("Stats.dat"));
        const QString a = database(QStringLiteral("a.rld"), QStringLiteral("New Database 1"), {QStringLiteral("A1")});
        const QString b = database(QStringLiteral("b.rld"), QStringLiteral("New Database 1"),
                                   {QStringLiteral("B1"), QStringLiteral("B2")});
        if (way == Way::InTurn) {
            auto i = start();
            i->core.OpenFile(a);
            play(*i, QStringLiteral("1"));
            i->core.OpenFile(b);
            EXPECT_EQ(rowsOf(i->stats, true), QStringList()) << "the first file's row is not the second's";
            play(*i, QStringLiteral("1"), 2);
            play(*i, QStringLiteral("2"));
            end(*i);
        } else {
            auto i = start(), j = start();
            i->core.OpenFile(a);
            j->core.OpenFile(b);
            play(*i, QStringLiteral("1"));
            play(*j, QStringLiteral("1"), 2);
            play(*j, QStringLiteral("2"));
            end(way == Way::AtOnceFirstClosesFirst ? *i : *j);
            end(way == Way::AtOnceFirstClosesFirst ? *j : *i);
        }
        EXPECT_EQ(fileRows(), (QStringList{QStringLiteral("New Database 1|a.rld|A1|1"),
                                           QStringLiteral("New Database 1|b.rld|B1|2"),
                                           QStringLiteral("New Database 1|b.rld|B2|1")}));

        // Opening the first again neither takes the second's rows nor
        // removes the one of a track it lacks; a new description saved in
        // it goes to its rows alone.
        {
            auto i = start();
            i->core.OpenFile(a);
            EXPECT_EQ(rowsOf(i->stats, true), QStringList{QStringLiteral("New Database 1|a.rld|A1|1")});
            prompts.answerInput(QStringLiteral("Renamed"));
            i->core.mnuDesc_Click();
            i->core.SaveFile(a);
            play(*i, QStringLiteral("1"));
            end(*i);
        }
        auto i = start();
        i->core.OpenFile(b);
        EXPECT_EQ(rowsOf(i->stats), (QStringList{QStringLiteral("New Database 1|b.rld|B1|2"),
                                           QStringLiteral("New Database 1|b.rld|B2|1"),
                                           QStringLiteral("Renamed|a.rld|A1|2")}));
        EXPECT_EQ(rowsOf(i->stats, true), (QStringList{QStringLiteral("New Database 1|b.rld|B1|2"),
                                                 QStringLiteral("New Database 1|b.rld|B2|1")}));
        i->core.HeldFile.release();
    }
}

// Rows stored before files were recorded are matched by description, as
// they always were; the first file with their track takes them over, and a
// file without it leaves them for another file of that description.
TEST_F(StatsOwnerTest, RowsStoredWithoutTheirFileGoToTheFirstFileThatHasTheirTrack)
{
    writeFile(folder() + QStringLiteral("Stats.dat"),
              "Lines=3\n"
              "DB1=Shared\nSIArtist1=Who\nSITrack1=Old 1\nSIAID1=1\nSITID1=1\nSIPC1=5\nSILP1=2024/01/01 10:00:00\n"
              "SIAAdded1=x\nSITAdded1=y\n"
              "DB2=Shared\nSIArtist2=Who\nSITrack2=Old 2\nSIAID2=1\nSITID2=2\nSIPC2=7\nSILP2=2024/01/01 10:00:00\n"
              "SIAAdded2=x\nSITAdded2=y\n"
              "DB3=Elsewhere\nSIArtist3=Who\nSITrack3=Old 3\nSIAID3=1\nSITID3=1\nSIPC3=9\nSILP3=2024/01/01 10:00:00\n"
              "SIAAdded3=x\nSITAdded3=y\n");
    const QString a = database(QStringLiteral("a.rld"), QStringLiteral("Shared"), {QStringLiteral("A1")});
    const QString b = database(QStringLiteral("b.rld"), QStringLiteral("Shared"),
                               {QStringLiteral("B1"), QStringLiteral("B2")});
    {
        auto i = start();
        i->core.OpenFile(a);
        EXPECT_EQ(rowsOf(i->stats, true), QStringList{QStringLiteral("Shared|a.rld|A1|5")});
        play(*i, QStringLiteral("1"));
        end(*i);
    }
    EXPECT_EQ(fileRows(), (QStringList{QStringLiteral("Elsewhere|*|Old 3|9"), QStringLiteral("Shared|*|Old 2|7"),
                                       QStringLiteral("Shared|a.rld|A1|6")}));
    auto i = start();
    i->core.OpenFile(b);
    EXPECT_EQ(rowsOf(i->stats, true), QStringList{QStringLiteral("Shared|b.rld|B2|7")});
    i->core.HeldFile.release();
}

// The rows of the open database go with it wherever it is saved; a file
// that never held them does not get them.
TEST_F(StatsOwnerTest, SavingElsewhereCopyingAndNeverSaving)
{
    struct Case {
        const char *name;
        // Done with a.rld open and its track played twice; answers the
        // file opened afterwards and the rows expected open in it.
        std::function<QString(FileCore &, const QString &a, const QString &b)> act;
        QStringList rows;      // every row of the file at the end
        QStringList openRows;  // the rows marked open in the file opened
    };
    const std::vector<Case> cases{
        {"saved as a new file",
         [this](FileCore &c, const QString &, const QString &) {
             c.SaveFile(path(QStringLiteral("new.rld")));
             return path(QStringLiteral("new.rld"));
         },
         {QStringLiteral("One|b.rld|B1|4"), QStringLiteral("One|new.rld|A1|2")},
         {QStringLiteral("One|new.rld|A1|2")}},
        {"saved as a new file, the old one opened",
         [this](FileCore &c, const QString &a, const QString &) {
             c.SaveFile(path(QStringLiteral("new.rld")));
             return a;
         },
         {QStringLiteral("One|b.rld|B1|4"), QStringLiteral("One|new.rld|A1|2")},
         {}},
        {"saved over the other file, which is opened",
         [](FileCore &c, const QString &, const QString &b) {
             c.SaveFile(b);
             return b;
         },
         {QStringLiteral("One|-|B1|4"), QStringLiteral("One|b.rld|A1|2")},
         {QStringLiteral("One|b.rld|A1|2")}},
        {"a save that fails",
         [this](FileCore &c, const QString &a, const QString &) {
             prompts.answerMessage(MsgAnswer::OK);
             c.SaveFile(path(QStringLiteral("no/such/folder/x.rld")));
             return a;
         },
         {QStringLiteral("One|a.rld|A1|2"), QStringLiteral("One|b.rld|B1|4")},
         {QStringLiteral("One|a.rld|A1|2")}},
        {"a copy of the file",
         [this](FileCore &, const QString &a, const QString &) {
             QFile::copy(a, path(QStringLiteral("copy.rld")));
             return path(QStringLiteral("copy.rld"));
         },
         {QStringLiteral("One|a.rld|A1|2"), QStringLiteral("One|b.rld|B1|4")},
         {}},
        {"closed unsaved after a new description",
         [this](FileCore &c, const QString &a, const QString &) {
             prompts.answerInput(QStringLiteral("Unsaved"));
             c.mnuDesc_Click();
             return a;
         },
         {QStringLiteral("One|a.rld|A1|2"), QStringLiteral("One|b.rld|B1|4")},
         {QStringLiteral("One|a.rld|A1|2")}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        for (const QString &f : QDir(scratch.path()).entryList(QDir::Files))
            QFile::remove(scratch.filePath(f));
        QFile::remove(folder() + QStringLiteral("Stats.dat"));
        const QString a = database(QStringLiteral("a.rld"), QStringLiteral("One"), {QStringLiteral("A1")});
        const QString b = database(QStringLiteral("b.rld"), QStringLiteral("One"), {QStringLiteral("B1")});
        {
            auto i = start();
            i->core.OpenFile(b);
            play(*i, QStringLiteral("1"), 4);
            end(*i);
        }
        QString next;
        {
            auto i = start();
            i->core.OpenFile(a);
            play(*i, QStringLiteral("1"), 2);
            next = k.act(i->core, a, b);
            end(*i);
        }
        EXPECT_EQ(fileRows(), k.rows);
        auto i = start();
        i->core.OpenFile(next);
        ASSERT_EQ(i->core.CurFile, next);
        EXPECT_EQ(rowsOf(i->stats, true), k.openRows);
        i->core.HeldFile.release();
    }
}

// The plays of a database never saved belong to no file, not to the one
// open before it: a file of the same description does not take them.
TEST_F(StatsOwnerTest, PlaysOfADatabaseNeverSavedStayItsOwn)
{
    const QString a = database(QStringLiteral("a.rld"), QStringLiteral("New Database 2"), {QStringLiteral("A1")});
    {
        auto i = start();
        i->core.OpenFile(a);
        i->core.NewFile();
        ASSERT_EQ(i->core.CF.GetValue(QStringLiteral("Title")), QStringLiteral("New Database 2"));
        const QString aid = addArtist(i->core, QStringLiteral("Someone"));
        addTrack(i->core, aid, QStringLiteral("Unsaved track"));
        play(*i, QStringLiteral("1"), 3);
        end(*i);
    }
    EXPECT_EQ(fileRows(), QStringList{QStringLiteral("New Database 2|-|Unsaved track|3")});
    auto i = start();
    i->core.OpenFile(a);
    EXPECT_EQ(rowsOf(i->stats, true), QStringList());
    EXPECT_EQ(rowsOf(i->stats), QStringList{QStringLiteral("New Database 2|-|Unsaved track|3")});
    i->core.HeldFile.release();
}
