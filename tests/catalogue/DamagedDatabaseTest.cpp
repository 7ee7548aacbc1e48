// Database files that are damaged or made to harm: those that open save to
// files that open the same, the others end in a new database and are left
// as they are.
#include "FileFixture.h"

#include "catalogue/store/ObjectRef.h"
#include "catalogue/store/PWAD.h"
#include "catalogue/store/StoreCheck.h"
#include "platform/Errors.h"

namespace {

// The objects of every test file, lump after lump from byte 12.
const QByteArray kMusicA(100, 'a');
// Each object has its own length and fill byte, so a reference read at the wrong offset or with
// the wrong length gives bytes unlike every object.
const QByteArray kMusicB(150, 'b');
const QByteArray kPicture(80, 'c');
const QByteArray kWords("words");
// Their places: "F12|100|mp3", "F112|150|mp3", "F262|80|jpg", "F342|5|txt".

// One artist with one track whose music is the first object.
const char *const kBase = "Title=Damaged\n"
                          "NextAID=2\nNextBID=1\nBatches=0\n"
                          "Artists=1\nAID1=1\nArtist1=Ann\nTracks1=1\nWebsite1=\nAdded1=2024/01/01 00:00:00\n"
                          "Picture1=\nNextTID1=3\n"
                          "1TID1=1\n1Track1=One\n1Filename1=F12|100|mp3\n1Picture1=\n1Genre1=1\n1Date1=\n"
                          "1Added1=2024/01/01 00:00:00\n1Lyrics1=\n1Notes1=\n";

} // namespace

// Adds two helpers to FileTest. database() writes a damaged file from kBase and a case's key
// edits. opened() takes a snapshot of what a core shows after an open, so the snapshot before a
// save can be compared with one taken after reopening the saved file.
class DamagedDatabaseTest : public FileTest {
protected:
    // Counts only records of kind Message, so input prompts that a command answers do not add to
    // the count.
    int messages() const
    {
        return int(std::count_if(prompts.records().begin(), prompts.records().end(),
                                 [](const auto &r) { return r.kind == ScriptedPrompts::Kind::Message; }));
    }

    // A database file holding the four objects and the catalogue kBase with
    // the lines of extra put over it (a line "key=" with nothing after the
    // "=" removes the key).
    QString database(const QString &name, const QString &extra)
    {
        ConfigFile cf;
        cf.LoadText(QByteArray(kBase));
        // Edits apply in the order written, so a later line for the same key overrides an earlier
        // one; empty lines are skipped.
        for (const QString &line : extra.split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype eq = line.indexOf(u'=');
            // Only a line whose first '=' is its last character deletes, so "AID1=" removes AID1
            // while "Tracks1=0" sets it; a value that itself holds '=' is kept whole by mid(eq +
            // 1).
            if (eq == line.size() - 1)
                cf.DeleteKey(line.left(eq));
            else
                cf.SetValue(line.left(eq), line.mid(eq + 1));
        }
        PWAD w;
        int i = 0;
        // The four objects become lumps 1 to 4, in the order whose offsets the places above list;
        // every one is named MUSIC, and the references find them by offset and length.
        for (const QByteArray &data : {kMusicA, kMusicB, kPicture, kWords}) {
            w.SetLumpField(QByteArray("MUSIC"), 3, ++i);
            w.SetLumpField(data, 5, i);
        }
        // The catalogue is written last as lump 5, after the bytes its references point at.
        w.SetLumpField(QByteArray("RAVELUNE"), 3, ++i);
        w.SetLumpField(cf.GetText(), 5, i);
        // Every case of a test passes the same name, so each call writes over the file the case
        // before it wrote.
        const QString file = path(name);
        w.WriteArchive(file);
        return file;
    }

    // What a file opened into: the artist rows, every key that is not a
    // reference with its value, and every reference key with the bytes of
    // its object (or its text when it names no object of the file).
    struct Opened {
        QList<QStringList> artists;
        QMap<QString, QString> keys;
        QMap<QString, QByteArray> objects;
    };
    // Reads each reference's object in the way its kind needs: an embedded one from c.CurTFile
    // through the core's PWAD at its offset and length, a pending one from the file at its path,
    // anything else as its own text. A reference that is pending before a save and embedded after
    // it therefore compares by its bytes, not by its text.
    static Opened opened(FileCore &c)
    {
        Opened o;
        // Every column of every row is kept, so a save that drops, adds or reorders any artist
        // field makes the rows differ.
        for (int r = 0; r < c.lvArtist.count(); ++r) {
            QStringList cells;
            for (int col = 0; col < c.lvArtist.columns(); ++col)
                cells << c.lvArtist.text(r, col);
            o.artists << cells;
        }
        for (auto it = c.CF.map().constBegin(); it != c.CF.map().constEnd(); ++it) {
            // Keys that are not references must come back with the same values; references are
            // compared through the bytes they lead to.
            if (!storecheck::isReferenceKey(it.key())) {
                o.keys.insert(it.key(), it.value());
                continue;
            }
            const ObjectRef r = ObjectRef::parse(it.value());
            if (r.kind == ObjectRef::Embedded)
                o.objects.insert(it.key(), c.PWAD.ReadBytes(c.CurTFile, r.offset, r.length));
            else if (r.kind == ObjectRef::Pending)
                o.objects.insert(it.key(), readFile(r.path));
            else
                o.objects.insert(it.key(), it.value().toUtf8());
        }
        return o;
    }
};

// Each case damages kBase in a way the open accepts. Open, save and reopen must each run without
// any prompt, and the reopened core must match the first open in artist rows, other keys and the
// bytes behind every reference.
TEST_F(DamagedDatabaseTest, FilesThatOpenSaveToFilesThatOpenTheSame)
{
    // The pending file sits in the core's own temporary folder; only the last case refers to it,
    // through %1.
    const QString pending = paths::join(core.PWAD.TempFolder(), QStringLiteral("left.tmp"));
    writeFile(pending, "pending words");
    const struct {
        const char *name, *extra;
    } cases[] = {
        {"a track past its artist's count",
         "1TID2=2\n1Track2=Two\n1Filename2=F112|150|mp3\n1Picture2=F262|80|jpg\n1Lyrics2=F342|5|txt\n"},
        {"an artist's count of 0 with its track still there", "Tracks1=0\n"},
        {"objects of an artist not in the list", "7Filename1=F112|150|wma\nPicture7=F262|80|jpg\n7Notes4=F342|5|txt\n"},
        {"a gap in the track list", "Tracks1=3\n1TID3=2\n1Filename2=F112|150|mp3\n"},
        {"a track listed twice", "Picture1=F262|80|jpg\nTracks1=2\n1TID2=1\n"},
        {"an artist listed twice", "Artists=2\nAID2=1\n"},
        {"a gap in the artist list", "Artists=2\nAID1=\nAID2=1\n"},
        {"an object under a track id that is no number", "Tracks1=2\n1TID2=x\n1Filenamex=F999999|5|mp3\n"},
        {"a pending copy left in the program's own folder", "1TID2=2\n1Lyrics2=Etxt|%1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // QString::replace turns %1 into the pending file's path; the other cases contain no %1
        // and pass as they are.
        const QString file =
            database(QStringLiteral("damaged.rld"), QString::fromUtf8(c.extra).replace(QStringLiteral("%1"), pending));
        core.OpenFile(file);
        // The streamed message is built only when the assertion fails, that is when a record
        // exists for prompts.last() to return.
        ASSERT_EQ(prompts.records().size(), 0) << prompts.last().text.toStdString();
        // Taken before the save, so any change the save makes to rows, keys or object bytes shows
        // in the comparison after the reopen.
        const Opened before = opened(core);

        const QString saved = path(QStringLiteral("saved.rld"));
        core.SaveFile(saved);
        ASSERT_EQ(prompts.records().size(), 0) << prompts.last().text.toStdString();
        // Every reference of the store now names bytes of the new file.
        for (auto it = core.CF.map().constBegin(); it != core.CF.map().constEnd(); ++it)
            if (storecheck::isReferenceKey(it.key())) {
                // A value starting with 'E' is a pending reference such as "Etxt|path"; after the
                // save none may remain, so each object must now lie inside the saved file.
                EXPECT_FALSE(it.value().startsWith(u'E')) << it.key().toStdString();
            }

        // The file stays held by core after its save; it is released so the second core can open
        // it, as a held file is refused to another core.
        core.HeldFile.release();
        auto again = another();
        again->OpenFile(saved);
        ASSERT_EQ(prompts.records().size(), 0) << prompts.last().text.toStdString();
        const Opened after = opened(*again);
        EXPECT_EQ(after.artists, before.artists);
        EXPECT_EQ(after.keys, before.keys);
        EXPECT_EQ(after.objects, before.objects);
        again->HeldFile.release();
    }
}

// Each case puts a count, a counter or a pending path out of bounds. The open must show exactly
// one message ending in 321, end in a new database of four keys and no artists, and leave the
// file's bytes as written.
TEST_F(DamagedDatabaseTest, CountsReferencesAndIdsOutOfBoundsEndInANewDatabase)
{
    const QString secret = path(QStringLiteral("secret.txt"));
    writeFile(secret, "not for the database");
    const QString temp = core.PWAD.TempFolder();
    const QString link = paths::join(temp, QStringLiteral("link.tmp"));
    // A link inside the temporary folder pointing at the outside file; QFile::link does not
    // overwrite an existing entry, so the assertion also needs the name to be free.
    ASSERT_TRUE(QFile::link(secret, link));
    // Two ".." steps from the temporary folder lead to a file named as the outside one; writing at
    // the cleaned path makes it exist, so only a refusal of the path, not a missing file, can stop
    // the open.
    const QString climbing = paths::join(temp, QStringLiteral("../../") + QFileInfo(secret).fileName());
    writeFile(QDir::cleanPath(climbing), "not for the database either");

    // The counts include one written with commas at the top of the signed 64-bit range and one
    // past it; the pending cases name a file outside the temporary folder, a path climbing out of
    // it, a link inside it, a file that is gone, and a reference with no path at all.
    const struct {
        const char *name;
        QString extra;
    } cases[] = {
        {"batches above the keys", QStringLiteral("Batches=100000\n")},
        {"batches below zero", QStringLiteral("Batches=-1\n")},
        {"a track count above the keys", QStringLiteral("Tracks1=1000000\n")},
        {"a track count below zero", QStringLiteral("Tracks1=-2\n")},
        {"a track count at the top of the range", QStringLiteral("Tracks1=9,223,372,036,854,775,807\n")},
        {"track counts above the keys together", QStringLiteral("Artists=3\nAID2=1\nAID3=1\nTracks1=20\n")},
        {"an artist count below zero", QStringLiteral("Artists=-1\n")},
        {"NextAID past 64 bits", QStringLiteral("NextAID=9223372036854775808\n")},
        {"NextBID below zero", QStringLiteral("NextBID=-1\n")},
        {"NextTID no number", QStringLiteral("NextTID1=x1\n")},
        {"a pending copy of a file elsewhere", QStringLiteral("1Lyrics1=Etxt|") + secret + u'\n'},
        {"a pending copy climbing out of the temporary folder", QStringLiteral("1Filename1=Emp3|") + climbing + u'\n'},
        {"a pending copy that is a link in the temporary folder", QStringLiteral("Picture1=Ejpg|") + link + u'\n'},
        {"a pending copy that is gone", QStringLiteral("1Notes1=Etxt|") + paths::join(temp, QStringLiteral("gone.tmp")) + u'\n'},
        {"a pending reference without its file", QStringLiteral("1Filename1=Emp3\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = database(QStringLiteral("hostile.rld"), c.extra);
        const QByteArray bytes = readFile(file);
        // Each case starts from a new database with no queued answers; the single OK answers the
        // error message.
        fresh(core);
        prompts.clear();
        prompts.answerMessage(MsgAnswer::OK);
        core.OpenFile(file);
        ASSERT_EQ(prompts.records().size(), 1);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Error Opening File"));
        EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral(", 321"))) << prompts.last().text.toStdString();
        EXPECT_TRUE(core.CurFile.isEmpty());
        // Title, NextAID, NextBID and Batches are the four keys a new database holds.
        EXPECT_EQ(core.CF.Count(), 4);
        EXPECT_EQ(core.lvArtist.count(), 0);
        // The refused open must not write to the file.
        EXPECT_EQ(readFile(file), bytes);
    }
    // No case may have written to the outside file through the link or the climbing path.
    EXPECT_EQ(readFile(secret), QByteArray("not for the database"));
}

// For each of three counters, a value one below the largest qint64 must let one record be made,
// and the largest itself must refuse the next record and change nothing.
TEST_F(DamagedDatabaseTest, NewRecordsAtTheTopOfTheIdRangeAreRefused)
{
    const QString last = QStringLiteral("9223372036854775807");
    const QString before = QStringLiteral("9223372036854775806");
    // A case names the counter key, a command that adds one record of that kind, and the title of
    // the message shown when it is refused.
    struct Case {
        const char *name;
        QString key;
        std::function<void(FileCore &, bool atTop)> add;
        const char *title; // of the message; empty when the command itself fails
    };
    const Case cases[] = {
        {"artist", QStringLiteral("NextAID"),
         [&](FileCore &c, bool atTop) {
             // A name is queued only for the step below the top; at the top no input is answered.
             if (!atTop)
                 prompts.answerInput(QStringLiteral("Cleo"));
             c.mnuAAdd_Click();
         },
         "Add Artist"},
        {"batch", QStringLiteral("NextBID"),
         [&](FileCore &c, bool atTop) {
             if (!atTop)
                 prompts.answerInput(QStringLiteral("Mix"));
             c.mnuBatchTNew_Click();
         },
         "New Batch"},
        {"track", QStringLiteral("NextTID1"),
         [](FileCore &c, bool) {
             // Adds a track to artist 1 directly, with no prompt, so a refusal can only come back
             // as a thrown RvError.
             c.TrackAdd(QStringLiteral("1"), QStringLiteral("Two"), QString(), QString(), QStringLiteral("0"), QString(),
                        QString(), QString(), QStringLiteral("2024/01/01 00:00:00"));
         },
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One below the top: the record is made and the counter reaches it.
        core.OpenFile(database(QStringLiteral("ids.rld"), c.key + u'=' + before));
        // Row 0, artist 1 and track 1 are the only artist and track kBase holds.
        core.lvArtist.setCurrentRow(0);
        core.Aid = QStringLiteral("1");
        core.Tid = QStringLiteral("1");
        // The batch commands take the highlighted track of the shown artist.
        core.SelectArtist(0);
        core.lvTrack.setCurrentRow(0);
        core.lvTrack.setHighlighted(0, true);
        prompts.clear();
        c.add(core, false);
        EXPECT_EQ(messages(), 0);
        // The record takes 9223372036854775806 as its id, and the counter moves on by one to the
        // largest qint64.
        EXPECT_EQ(core.CF.GetValue(c.key), last);
        core.HeldFile.release();

        // At the top: nothing is made and nothing changes.
        core.OpenFile(database(QStringLiteral("ids.rld"), c.key + u'=' + last));
        core.lvArtist.setCurrentRow(0);
        core.Aid = QStringLiteral("1");
        core.Tid = QStringLiteral("1");
        // The batch commands take the highlighted track of the shown artist.
        core.SelectArtist(0);
        core.lvTrack.setCurrentRow(0);
        core.lvTrack.setHighlighted(0, true);
        // The whole store and the artist's track cell are kept to show the refused command changed
        // neither.
        const auto keys = core.CF.map();
        const QString tracks = core.lvArtist.text(0, core.SIATracks);
        prompts.clear();
        // Tests the first character, so the track case, whose title is empty, takes the throwing
        // branch.
        if (*c.title) {
            prompts.answerMessage(MsgAnswer::OK);
            c.add(core, true);
            ASSERT_EQ(messages(), 1);
            EXPECT_EQ(prompts.last().title, QString::fromLatin1(c.title));
            EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral(", 6"))) << prompts.last().text.toStdString();
        } else {
            try {
                c.add(core, true);
                // Reached only if the command returned without throwing.
                ADD_FAILURE() << "no error";
            } catch (const RvError &e) {
                EXPECT_EQ(e.number(), RvError::Overflow);
            }
        }
        EXPECT_EQ(core.CF.map(), keys);
        EXPECT_EQ(core.lvArtist.count(), 1);
        EXPECT_EQ(core.lvArtist.text(0, core.SIATracks), tracks);
        // A refused command must also leave the database unmarked as changed.
        EXPECT_FALSE(core.Changed);
        core.HeldFile.release();
        prompts.clear();
    }
}
