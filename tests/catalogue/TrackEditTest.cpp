// Track list editing: renaming in place, removing, and cut, copy and paste
// through the track clipboard with its batch positions.
#include "catalogue/ListsFixture.h"

#include "platform/Errors.h"

#include <QFile>

using Ans = MsgAnswer;

// Fixture with artist Source holding tracks One, Two and Three, and an empty artist Target. Source
// is selected and the prompt log emptied, so each test sees only its own questions.
class TrackEdit : public ListsTest {
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        a = artist(QStringLiteral("Source"));
        b = artist(QStringLiteral("Target"));
        t1 = track(a, QStringLiteral("One"));
        t2 = track(a, QStringLiteral("Two"));
        t3 = track(a, QStringLiteral("Three"));
        clickArtist(a);
        prompts.clear();
    }
    // Reads the artist's stored track order from the keys <aid>TID1, TID2 and so on, up to the
    // first missing one; for example "1,3" once track 2 is removed and the list has closed up.
    QString tidList(const QString &aid) const
    {
        QStringList out;
        for (int n = 1;; ++n) {
            const QString v = m.CF.GetValue(aid + QStringLiteral("TID") + QString::number(n));
            if (v == ConfigFile::NotFound)
                break;
            out << v;
        }
        return out.join(u',');
    }
    // The track-count cell of the artist's row, as shown text.
    QString count(const QString &aid) const { return m.lvArtist.text(m.lvArtist.find(m.SIAID, aid), m.SIATracks); }

    QString a, b, t1, t2, t3;
};

// A rename that differs only in case asks nothing and leaves the label and the open database's
// statistics row as they were. Renaming to another track's name asks, and No leaves everything
// unchanged. The return value says whether the edit is accepted: true unless a question was asked
// and not answered Yes.
TEST_F(TrackEdit, RenameInPlace)
{
    struct Case {
        const char *typed;
        bool asked;
        Ans answer;
        const char *stored;   // the store's name afterwards
        const char *label;    // lblTrack afterwards
        const char *stats;    // the open database's statistics row
        bool changed;         // the database counts as changed
    } cases[] = {
        {"TWO", false, Ans::OK, "TWO", "Two", "Two", true},   // case only: label and statistics keep the old case
        {"one", true, Ans::No, "Two", "Two", "Two", false},
        {"ONE", true, Ans::Yes, "ONE", "ONE", "ONE", true},
        {"Deux", false, Ans::OK, "Deux", "Deux", "Deux", true},
        {"Two", false, Ans::OK, "Two", "Two", "Two", false},   // the same name: no rename
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case renames track Two, which is selected.
        const QString key = a + QStringLiteral("Track") + t2;
        // Restores the name, since earlier cases renamed the track.
        m.CF.SetValue(key, QStringLiteral("Two"));
        clickArtist(a);
        const int row = clickTrack(t2);
        m.lblTrackCaption = QStringLiteral("Two");
        m.stats.clear();
        // One statistics row of the open database and one of another database. Only the first may
        // follow a rename, as column 3, the track, shows.
        m.addStats(QStringLiteral("New Database 1"), QStringLiteral("Y"), QStringLiteral("Source"), QStringLiteral("Two"), a, t2);
        m.addStats(QStringLiteral("Other"), QString(), QStringLiteral("Source"), QStringLiteral("Two"), a, t2);
        m.Changed = false;
        prompts.clear();
        if (c.asked)
            prompts.answerMessage(c.answer);
        EXPECT_EQ(m.lvTrack_AfterLabelEdit(row, QString::fromLatin1(c.typed)), !c.asked || c.answer == Ans::Yes);
        if (c.asked) {
            EXPECT_EQ(prompts.last().title, QStringLiteral("Rename Track"));
            EXPECT_EQ(prompts.last().text, QStringLiteral("There is already an track in the list called '%1', are you sure you "
                                                          "want to rename 'Two' to '%1'?")
                                               .arg(QString::fromLatin1(c.typed)));
        } else {
            EXPECT_TRUE(prompts.records().isEmpty());
        }
        EXPECT_EQ(m.CF.GetValue(key), QString::fromLatin1(c.stored));
        EXPECT_EQ(m.lvTrack.text(m.lvTrack.find(m.SITID, t2)), QString::fromLatin1(c.stored));
        EXPECT_EQ(m.Changed, c.changed);
        EXPECT_EQ(m.lblTrackCaption, QString::fromLatin1(c.label));
        EXPECT_EQ(m.stats.text(0, 3), QString::fromLatin1(c.stats));
        EXPECT_EQ(m.stats.text(1, 3), QStringLiteral("Two"));
    }
}

TEST_F(TrackEdit, RemoveClosesUpTheTrackList)
{
    // Batch 1 holds {1_2}, {1_3} and {2_2}, and batch 2 only {1_2}. Removing track 2 of Source
    // takes {1_2} out of both batches and leaves the other entries.
    batches({QStringLiteral("{1_2}{1_3}{2_2}"), QStringLiteral("{1_2}")});
    m.addStats(QStringLiteral("New Database 1"), QStringLiteral("Y"), QStringLiteral("Source"), QStringLiteral("Two"), a, t2);
    clickTrack(t2);
    prompts.answerMessage(Ans::Yes);
    m.mnuTRemove_Click();
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("Are you sure that you want to remove the track 'Two' from the artist 'Source'?"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Remove Track"));
    EXPECT_EQ(tidList(a), QStringLiteral("1,3"));
    EXPECT_EQ(bc(1), QStringLiteral("{1_3}{2_2}"));
    EXPECT_EQ(bc(2), QString());
    EXPECT_EQ(count(a), QStringLiteral("2"));
    EXPECT_FALSE(m.CF.Contains(QStringLiteral("Tracks") + a));
    // Every stored field of the removed track is deleted.
    for (const char *f : {"Track", "Filename", "Picture", "Genre", "Date", "Lyrics", "Notes", "Added"})
        EXPECT_FALSE(m.CF.Contains(a + QString::fromLatin1(f) + t2)) << f;
    // The open database's statistics row for the track goes with it.
    EXPECT_EQ(m.stats.count(), 0);
    // The list is built again with positions 1 and 2.
    ASSERT_EQ(m.lvTrack.count(), 2);
    EXPECT_EQ(names(m.lvTrack), (QStringList{QStringLiteral("One"), QStringLiteral("Three")}));
    // Rows are renumbered by position: track Three, TID 3, is now second, with key TI2 and tag 2.
    EXPECT_EQ(m.lvTrack.key(1), QStringLiteral("TI2"));
    EXPECT_EQ(m.lvTrack.tag(1), 2);
    EXPECT_TRUE(m.Changed);
}

TEST_F(TrackEdit, RemoveNeedsAHighlightedRowAndAYes)
{
    m.mnuTRemove_Click();   // first row current, none highlighted
    EXPECT_TRUE(prompts.records().isEmpty());
    clickTrack(t1);
    // Answering No keeps the track.
    prompts.answerMessage(Ans::No);
    m.mnuTRemove_Click();
    EXPECT_EQ(tidList(a), QStringLiteral("1,2,3"));
}

TEST_F(TrackEdit, RemoveChecksTheStoredPositionFirst)
{
    clickTrack(t3);
    // The store's list changed under the row: track Three is now at position 1.
    m.CF.SetValue(a + QStringLiteral("TID1"), t3);
    m.CF.SetValue(a + QStringLiteral("TID3"), t1);
    // DelTrack removes the position that now holds the row's TID, not the row's old position. With
    // the stored order 3,2,1, removing track Three deletes position 1, and the list closes up to
    // 2,1.
    m.DelTrack();
    EXPECT_EQ(tidList(a), QStringLiteral("2,1"));
}

TEST_F(TrackEdit, ThousandsInTheCountCell)
{
    // 999 tracks; a paste makes 1,000 and a removal 999 again.
    for (int i = 4; i <= 999; ++i)
        track(a, QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(count(a), QStringLiteral("999"));
    clickArtist(a);
    clickTrack(t1);
    m.mnuTCopy_Click();
    m.mnuTPaste_Click();
    // The count cell shows the number formatted by fmt::count, with thousands separators.
    EXPECT_EQ(count(a), fmt::count(1000));
    EXPECT_EQ(m.CF.GetValue(a + QStringLiteral("TID1000")), QStringLiteral("1000"));
    const int pasted = m.lvTrack.find(m.SITID, QStringLiteral("1000"));
    ASSERT_GE(pasted, 0);
    // The pasted track gets TID 1000 at position 1000, so its row key is TI1000 and its tag 1000.
    EXPECT_EQ(m.lvTrack.key(pasted), QStringLiteral("TI1000"));
    EXPECT_EQ(m.lvTrack.tag(pasted), 1000);
    // Removing the pasted row removes position 1000, not position 1.
    m.lvTrack.setCurrentRow(pasted);
    m.DelTrack();
    EXPECT_EQ(count(a), QStringLiteral("999"));
    EXPECT_EQ(m.CF.GetValue(a + QStringLiteral("TID1")), t1);
    EXPECT_FALSE(m.CF.Contains(a + QStringLiteral("TID1000")));
}

TEST_F(TrackEdit, CopyAndPasteCarryBatchPositions)
{
    // Five batches; Source's track 2 appears in batches 2 and 4 only.
    batches({QStringLiteral("{2_9}"), QStringLiteral("{1_2}"), QStringLiteral("{1_1}"), QStringLiteral("{1_3}{1_2}"),
             QString()});
    m.CF.SetValue(a + QStringLiteral("Date") + t2, QStringLiteral("1977"));
    m.CF.SetValue(a + QStringLiteral("Genre") + t2, QStringLiteral("17"));
    clickTrack(t2);
    EXPECT_FALSE(m.MenuEnabled.value(QStringLiteral("mnuTPaste")));
    m.mnuTCopy_Click();
    EXPECT_TRUE(m.MenuEnabled.value(QStringLiteral("mnuTPaste")));
    EXPECT_TRUE(m.MenuEnabled.value(QStringLiteral("tb23")));
    // From index 1, ClipBatch lists the batches of the copied track and ends at the first 0: here
    // batches 2 and 4.
    EXPECT_EQ(m.ClipBatch.mid(1, 3), (QVector<int>{2, 4, 0}));

    clickArtist(b);
    for (int i = 0; i < 2; ++i)   // pasting twice gives two tracks
        m.mnuTPaste_Click();
    // Each paste into Target adds its own entry, {2_1} and then {2_2}, to batches 2 and 4 only.
    EXPECT_EQ(bc(1), QStringLiteral("{2_9}"));
    EXPECT_EQ(bc(2), QStringLiteral("{1_2}{2_1}{2_2}"));
    EXPECT_EQ(bc(3), QStringLiteral("{1_1}"));
    EXPECT_EQ(bc(4), QStringLiteral("{1_3}{1_2}{2_1}{2_2}"));
    EXPECT_EQ(bc(5), QString());
    EXPECT_EQ(tidList(b), QStringLiteral("1,2"));
    EXPECT_EQ(tidList(a), QStringLiteral("1,2,3"));   // the source stays
    ASSERT_EQ(m.lvTrack.count(), 2);
    EXPECT_EQ(m.lvTrack.text(0), QStringLiteral("Two"));
    EXPECT_EQ(m.lvTrack.text(0, m.SITDate), QStringLiteral("1977"));
    // The genre is stored as the number 17 and shown with its name.
    EXPECT_EQ(m.lvTrack.text(0, m.SITGenre), QStringLiteral("Rock (17)"));
    EXPECT_EQ(m.lvTrack.text(0, m.SITFilename), QStringLiteral("(Embedded file)"));
    EXPECT_EQ(m.CF.GetValue(b + QStringLiteral("Genre1")), QStringLiteral("17"));
    EXPECT_EQ(count(b), QStringLiteral("2"));
}

// Cut asks nothing and removes the track together with its batch entry {1_3}. The paste then adds
// Target's new track, {2_1}, to the same batch 1.
TEST_F(TrackEdit, CutMovesTheBatchEntry)
{
    batches({QStringLiteral("{1_1}{1_3}")});
    clickTrack(t3);
    m.mnuTCut_Click();
    EXPECT_TRUE(prompts.records().isEmpty());   // no question
    EXPECT_EQ(bc(1), QStringLiteral("{1_1}"));
    EXPECT_EQ(tidList(a), QStringLiteral("1,2"));
    clickArtist(b);
    m.mnuTPaste_Click();
    EXPECT_EQ(bc(1), QStringLiteral("{1_1}{2_1}"));
    EXPECT_EQ(m.CF.GetValue(b + QStringLiteral("Track1")), QStringLiteral("Three"));
}

TEST_F(TrackEdit, WithoutBatchesKeyNothingIsRemembered)
{
    // With no Batches key nothing is remembered, and the removal still succeeds.
    m.CF.DeleteKey(QStringLiteral("Batches"));
    clickTrack(t1);
    m.mnuTCopy_Click();
    EXPECT_EQ(m.ClipBatch[1], 0);
    m.DelTrack();
    EXPECT_EQ(tidList(a), QStringLiteral("2,3"));
}

TEST_F(TrackEdit, ARememberedPositionWithoutABatchIsSkipped)
{
    // The copy remembers batches 1 and 2. Batch 2 then stops existing, so the paste adds only to
    // batch 1 and leaves batch 2's old text as it was.
    batches({QStringLiteral("{1_1}"), QStringLiteral("{1_1}")});
    clickTrack(t1);
    m.mnuTCopy_Click();
    m.CF.SetValue(QStringLiteral("Batches"), QStringLiteral("1"));
    m.CF.DeleteKey(QStringLiteral("BID2"));
    clickArtist(b);
    m.mnuTPaste_Click();
    EXPECT_EQ(bc(1), QStringLiteral("{1_1}{2_1}"));
    EXPECT_EQ(bc(2), QStringLiteral("{1_1}"));
}

TEST_F(TrackEdit, CopiedObjectsAreTheClipboardsOwn)
{
    // Track One: an embedded music file in the database copy, pending lyrics.
    const QByteArray mp3 = readFile(testData(QStringLiteral("cbr128-44k-3s.mp3")));
    m.CurTFile = path(QStringLiteral("copy1.rld"));
    writeFile(m.CurTFile, QByteArray(12, 'h') + mp3 + QByteArray("NOTESTEXT"));
    // Stored as offset, length and type within CurTFile: the music starts after 12 filler bytes,
    // and the 9 bytes of NOTESTEXT follow it, so Notes is F(12 + size)|9|txt.
    m.CF.SetValue(a + QStringLiteral("Filename") + t1, QStringLiteral("F12|%1|mp3").arg(mp3.size()));
    m.CF.SetValue(a + QStringLiteral("Notes") + t1, QStringLiteral("F%1|9|txt").arg(12 + mp3.size()));
    m.Aid = a;
    QString pos = t1;
    m.SetLyricsNotes(QStringLiteral("la la"), QStringLiteral("Lyrics"), pos);
    clickTrack(t1);
    m.mnuTCopy_Click();

    // The database goes away (a new database or another one opened) and the
    // source's lyrics change: the clipboard still has the copied bytes.
    QFile::remove(m.CurTFile);
    m.CurTFile = path(QStringLiteral("copy2.rld"));
    writeFile(m.CurTFile, QByteArray(4096, 'z'));
    m.SetLyricsNotes(QStringLiteral("changed"), QStringLiteral("Lyrics"), pos);

    clickArtist(b);
    m.mnuTPaste_Click();
    m.mnuTPaste_Click();
    QStringList files;
    for (const char *t : {"1", "2"}) {
        SCOPED_TRACE(t);
        const QString tid = QString::fromLatin1(t);
        // Pasted objects are "E<type>|<path>" references to files of their own, so mid(5) is the
        // path.
        const QString file = m.CF.GetValue(b + QStringLiteral("Filename") + tid);
        const QString lyrics = m.CF.GetValue(b + QStringLiteral("Lyrics") + tid);
        const QString notes = m.CF.GetValue(b + QStringLiteral("Notes") + tid);
        ASSERT_TRUE(file.startsWith(QStringLiteral("Emp3|")));
        ASSERT_TRUE(lyrics.startsWith(QStringLiteral("Etxt|")));
        ASSERT_TRUE(notes.startsWith(QStringLiteral("Etxt|")));
        EXPECT_EQ(readFile(file.mid(5)), mp3);
        EXPECT_EQ(m.GetLyricsNotes(lyrics), QStringLiteral("la la"));
        EXPECT_EQ(m.GetLyricsNotes(notes), QStringLiteral("NOTESTEXT"));
        files << file.mid(5) << lyrics.mid(5) << notes.mid(5);
        // Every copy is registered for deletion at shut-down.
        bool registered = false;
        for (int i = 1; i <= m.Files.GetValue(QStringLiteral("Files")).toInt(); ++i)
            registered = registered || m.Files.GetValue(QStringLiteral("File") + QString::number(i)) == lyrics.mid(5);
        EXPECT_TRUE(registered);
    }
    files.removeDuplicates();
    // Two tracks with three objects each give six distinct paths.
    EXPECT_EQ(files.size(), 6);   // no two tracks share a file
    // The play length is read from the copied music file.
    EXPECT_EQ(m.lvTrack.text(0, m.SITPlayLength), QStringLiteral("0:03"));
    // Editing one pasted track's lyrics leaves the other's alone.
    m.Aid = b;
    QString one = QStringLiteral("1");
    // Editing one pasted track's lyrics writes to that track's own file, so the other still reads
    // "la la".
    m.SetLyricsNotes(QStringLiteral("mine"), QStringLiteral("Lyrics"), one);
    EXPECT_EQ(m.GetLyricsNotes(m.CF.GetValue(b + QStringLiteral("Lyrics2"))), QStringLiteral("la la"));
}

TEST_F(TrackEdit, CopyOfAMissingPendingFileChangesNothing)
{
    clickTrack(t1);
    m.mnuTCopy_Click();
    // The clipboard record of the good copy of track One.
    const QStringList before = m.ClipRecord;
    m.CF.SetValue(a + QStringLiteral("Picture") + t2, QStringLiteral("Ejpg|") + path(QStringLiteral("gone.tmp")));
    clickTrack(t2);
    // Copying a track whose pending picture file is gone throws RvError before the clipboard is
    // changed.
    EXPECT_THROW(m.mnuTCopy_Click(), RvError);
    EXPECT_EQ(m.ClipRecord, before);
    // Cut does not remove a track it could not copy.
    EXPECT_THROW(m.mnuTCut_Click(), RvError);
    EXPECT_EQ(tidList(a), QStringLiteral("1,2,3"));
}

// Each case loads ClipBatch, runs one batch operation and reads the list back. Deleting a batch
// lowers the numbers above it by one and moves the last entry into the freed slot: {1,2,3} with
// batch 1 deleted becomes {removed,1,2}, then 2 fills the gap, giving {2,1}. Moving neighbours
// swaps them.
TEST_F(TrackEdit, ClipboardBatchPositionsFollowTheBatchManager)
{
    struct Case {
        QVector<int> before;
        const char *op;   // "del N" or "move A B"
        QVector<int> after;
    } cases[] = {
        {{2, 4}, "del 2", {3}},
        {{3}, "move 3 2", {2}},
        {{3, 4}, "move 3 4", {4, 3}},
        {{1, 5}, "move 1 5", {5, 5}},   // not neighbours: only the old position changes
        {{1, 2, 3}, "del 3", {1, 2}},
        {{1, 2, 3}, "del 1", {2, 1}},    // the last entry takes the removed one's place
        {{}, "del 1", {}},
        {{4}, "del 9", {4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.op);
        // Index 0 is unused and the list ends at the first 0, so zeroing clears what earlier cases
        // left.
        m.ClipBatch.fill(0);
        for (int i = 0; i < c.before.size(); ++i)
            m.ClipBatch[i + 1] = c.before[i];
        const QStringList op = QString::fromLatin1(c.op).split(u' ');
        if (op[0] == QLatin1String("del"))
            m.ClipBatchDel(op[1]);
        else
            m.ClipBatchMove(op[1].toInt(), op[2].toInt());
        QVector<int> got;
        for (int i = 1; m.ClipBatch[i] != 0; ++i)
            got << m.ClipBatch[i];
        EXPECT_EQ(got, c.after);
    }
    m.ClipBatch[1] = 3;
    // ClipBatchClear empties the list.
    m.ClipBatchClear();
    EXPECT_EQ(m.ClipBatch[1], 0);
}

// A click on empty space drops the highlight, stops playback once and clears the picture.
TEST_F(TrackEdit, EmptySpaceClickClearsTheTrackSelection)
{
    clickTrack(t1);
    m.MenuCheck();
    EXPECT_TRUE(m.MenuEnabled.value(QStringLiteral("mnuTCopy")));
    m.lvTrack_EmptyClick();
    EXPECT_FALSE(m.lvTrack.isHighlighted(m.lvTrack.currentRow()));
    EXPECT_EQ(m.stops, 1);
    EXPECT_EQ(m.pictures.last(), QString());
}

// The clipboard across a save, a new database and an open.
class PasteAfterSave : public ListsTest {
protected:
    // A fresh database with artists Source and Target and one track, Song, that has a music file
    // object and lyrics; batch 2 holds {1_1}, Source's Song.
    void SetUp() override
    {
        ListsTest::SetUp();
        m.NewFile();
        a = artist(QStringLiteral("Source"));
        b = artist(QStringLiteral("Target"));
        mp3 = readFile(testData(QStringLiteral("cbr128-44k-3s.mp3")));
        t = track(a, QStringLiteral("Song"));
        m.Aid = a;
        QString pos = t;
        m.SetObject(1, QStringLiteral("Filename"), testData(QStringLiteral("cbr128-44k-3s.mp3")), pos);
        m.SetLyricsNotes(QStringLiteral("words"), QStringLiteral("Lyrics"), pos);
        batches({QStringLiteral("{2_9}"), QStringLiteral("{1_1}")});
        file = path(QStringLiteral("saved.rld"));
    }
    // Pastes into the artist of aid and checks the new track's objects.
    void pasteAndCheck(const QString &aid, const QString &name)
    {
        clickArtist(aid);
        const QString tid = m.CF.GetValue(QStringLiteral("NextTID") + aid);
        m.mnuTPaste_Click();
        const QString ref = m.CF.GetValue(aid + QStringLiteral("Filename") + tid);
        ASSERT_TRUE(ref.startsWith(QStringLiteral("Emp3|"))) << ref.toStdString();
        EXPECT_EQ(readFile(ref.mid(5)), mp3);
        EXPECT_EQ(m.GetLyricsNotes(m.CF.GetValue(aid + QStringLiteral("Lyrics") + tid)), QStringLiteral("words"));
        EXPECT_EQ(m.CF.GetValue(aid + QStringLiteral("Track") + tid), name);
    }
    QString a, b, t, file;
    QByteArray mp3;
};

TEST_F(PasteAfterSave, SaveKeepsTheClipboardAndItsBatches)
{
    clickArtist(a);
    clickTrack(t);
    m.mnuTCopy_Click();
    m.SaveFile(file);
    // After the save the music is stored in the database file ('F'), yet the earlier copy still
    // pastes its own bytes, and batch 2 gains {2_1}.
    ASSERT_TRUE(m.CF.GetValue(a + QStringLiteral("Filename") + t).startsWith(u'F'));
    pasteAndCheck(b, QStringLiteral("Song"));
    EXPECT_EQ(bc(2), QStringLiteral("{1_1}{2_1}"));
    // Copied after the save: from the database copy itself.
    clickArtist(a);
    clickTrack(t);
    m.mnuTCopy_Click();
    m.SaveFile(file);
    pasteAndCheck(b, QStringLiteral("Song"));
}

TEST_F(PasteAfterSave, NewAndOpenForgetTheBatchPositions)
{
    m.SaveFile(file);
    clickArtist(a);
    clickTrack(t);
    m.mnuTCopy_Click();
    // Song is in batch 2, so the copy remembers that batch.
    EXPECT_EQ(m.ClipBatch[1], 2);

    m.NewFile();
    // A new database forgets the remembered batches, so the paste touches no batch.
    EXPECT_EQ(m.ClipBatch[1], 0);
    batches({QStringLiteral(""), QStringLiteral("")});
    const QString c = artist(QStringLiteral("Fresh"));
    pasteAndCheck(c, QStringLiteral("Song"));
    EXPECT_EQ(bc(1), QString());
    EXPECT_EQ(bc(2), QString());

    clickArtist(c);
    clickTrack(QStringLiteral("1"));
    m.mnuTCopy_Click();
    m.OpenFile(file);
    EXPECT_EQ(m.ClipBatch[1], 0);
    // After the open, Target's AID is looked up from the artist list.
    pasteAndCheck(m.lvArtist.text(m.lvArtist.find(m.SIAID, b), m.SIAID), QStringLiteral("Song"));
    EXPECT_EQ(bc(2), QStringLiteral("{1_1}"));
}

// After a new database or an open, the track list shows no artist's tracks. A paste then changes
// no stored key and adds no row, even though the Paste command is enabled.
TEST_F(PasteAfterSave, NoPasteIntoAnArtistOfTheDatabaseOpenBefore)
{
    clickArtist(a);
    clickTrack(t);
    m.mnuTCopy_Click();
    clickArtist(b);                      // the track list shows artist 2
    m.lvArtist_ColumnClick(m.SIAID);     // numeric: the Track menu stays with any artist row
    m.SaveFile(file);

    // A new database, and an open: the track list holds no artist's tracks,
    // though the Track menu with Paste is shown.
    struct Case {
        const char *what;
    } cases[] = {{"new"}, {"open"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (QLatin1String(c.what) == QLatin1String("new")) {
            m.NewFile();
            artist(QStringLiteral("Fresh"));
        } else {
            m.OpenFile(file);
        }
        m.MenuCheck();
        ASSERT_TRUE(m.MenuVisible.value(QStringLiteral("mnuTrack")));
        ASSERT_TRUE(m.MenuEnabled.value(QStringLiteral("mnuTPaste")));
        // A snapshot of the whole store, so any key the paste added or changed would fail the
        // check.
        const auto before = m.CF.map();
        m.mnuTPaste_Click();
        EXPECT_EQ(m.CF.map(), before);
        EXPECT_EQ(m.lvTrack.count(), 0);
    }
    // Once an artist is selected the paste goes to it.
    pasteAndCheck(a, QStringLiteral("Song"));
}

// The window: a click on no row of the track list is a click of the list.
#include "catalogue/frmMain.h"

#include <QTest>

class TrackListWindow : public Headless {};

// Uses a shown frmMain with real mouse input: a release below the last row must clear the track
// commands, the highlight, the play mode and the track caption.
TEST_F(TrackListWindow, ClickBelowTheRowsClearsTheTrackCommands)
{
    frmMain w;
    w.CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("2"));
    w.Aid = QStringLiteral("1");
    w.ArtistAdd(QStringLiteral("Band"));
    w.TrackAdd(QStringLiteral("1"), QStringLiteral("Song"), QString(), QString(), QStringLiteral("13"), QString(), QString(),
               QString(), QStringLiteral("2024/01/02 03:04:05"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.lvArtist.setCurrentRow(0);
    w.lvArtist_ItemClick();
    w.lvTrack.setCurrentRow(0);
    w.MenuCheck();
    ASSERT_TRUE(w.lvTrackView->isVisible());
    ASSERT_TRUE(w.mnuTCopy->isEnabled());
    w.PlayMode = 3;

    QWidget *area = w.lvTrackView->viewport();
    // Two pixels above the bottom of the viewport, checked to hit no row.
    const QPoint below(area->width() / 2, area->height() - 2);
    ASSERT_FALSE(w.lvTrackView->indexAt(below).isValid());
    QTest::mouseRelease(area, Qt::LeftButton, {}, below);
    // Waits up to 5000 ms for the release to be handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.mnuTCopy->isEnabled(); }, 5000));
    EXPECT_FALSE(w.lvTrack.isHighlighted(0));
    EXPECT_EQ(w.PlayMode, 0);
    // The cleared caption is ten spaces.
    EXPECT_EQ(w.lblTrackCaption, QString(10, u' '));
}
