// The multiple filename edit: its rows, Replace and OK.
#include "DialogFixture.h"

#include "dialogs/FilenameEdit.h"
#include "dialogs/frmReplace.h"
#include "search/frmSearch.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>

namespace {

// Dialog fixture with one extra lookup, used to check what OK stored for a track.
class FilenameEditTest : public DialogTest {
protected:
    // Reads the key built from the artist id, the word Filename and the track id, so a track of
    // artist 1 with id 3 is read from 1Filename3; the value keeps its leading L.
    QString filename(const QString &aid, const QString &tid) const
    {
        return value(aid + QStringLiteral("Filename") + tid);
    }
};

// Only references that start with L give a row, shown without the L. Rows follow the artist order
// of the on-screen list, which puts Ann before Bob though Bob was stored first, and within an
// artist the order the tracks were added.
TEST_F(FilenameEditTest, RowsAreTheLinkedTracksInDisplayOrder)
{
    // Bob comes first in the store, Ann first on screen.
    const QString bob = artist(QStringLiteral("Bob"));
    const QString b1 = track(bob, QStringLiteral("b1"), QStringLiteral("L/m/b1.mp3"));
    // This reference and the next two start with E, F or nothing, so none of them makes a row;
    // that is why the count below is 3 + 1234.
    track(bob, QStringLiteral("embedded"), QStringLiteral("Emp3|/tmp/x.mp3"));
    track(bob, QStringLiteral("in the file"), QStringLiteral("F10|20|mp3"));
    track(bob, QStringLiteral("none"));
    const QString b2 = track(bob, QStringLiteral("b2"), QStringLiteral("L/m/b2.mp3"));
    const QString ann = artist(QStringLiteral("Ann"));
    const QString a1 = track(ann, QStringLiteral("a1"), QStringLiteral("L/m/a1.mp3"));
    const QString zed = artist(QStringLiteral("Zed"));
    QString last;
    // Enough tracks for the artist's track count to show a digit group separator and for the last
    // row to sit far past the first ones checked.
    for (int i = 1; i <= 1234; ++i)
        last = track(zed, QStringLiteral("z"), QStringLiteral("L/z/%1.mp3").arg(i));
    const int zedRow = w->lvArtist.find(w->SIAID, zed);
    ASSERT_EQ(w->lvArtist.text(zedRow, w->SIATracks), QStringLiteral("1,234"));

    FilenameEdit e(*w);
    e.Load();
    // Each row holds three cells: the path without its L, the artist id and the track id; Zed's
    // first track id is read back from its TID1 key.
    const QStringList want[] = {
        {QStringLiteral("/m/a1.mp3"), ann, a1},
        {QStringLiteral("/m/b1.mp3"), bob, b1},
        {QStringLiteral("/m/b2.mp3"), bob, b2},
        {QStringLiteral("/z/1.mp3"), zed, value(zed + QStringLiteral("TID1"))},
    };
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(e.lstReplace.cells(r), want[r]) << r;
    ASSERT_EQ(e.lstReplace.count(), 3 + 1234);
    EXPECT_EQ(e.lstReplace.cells(e.lstReplace.count() - 1), (QStringList{QStringLiteral("/z/1234.mp3"), zed, last}));
    // Load leaves the list without a current row.
    EXPECT_EQ(e.lstReplace.currentRow(), -1);
}

// The only track is embedded, so the list is empty: Replace and OK start disabled while Cancel
// stays usable.
TEST_F(FilenameEditTest, EmptyListDisablesReplaceAndOK)
{
    const QString ann = artist(QStringLiteral("Ann"));
    track(ann, QStringLiteral("embedded"), QStringLiteral("Emp3|/tmp/x.mp3"));
    frmReplace f(*w);
    EXPECT_FALSE(f.cmdReplace->isEnabled());
    EXPECT_FALSE(f.cmdOK->isEnabled());
    EXPECT_TRUE(f.cmdCancel->isEnabled());
}

// ReplaceIgnoringCase swaps each match found left to right and resumes after it; for /aaa.mp3 the
// first aa becomes a and the scan restarts at the third a, which alone does not match, giving
// /aa.mp3. An empty search string returns the path unchanged, and case folding covers accented
// letters.
TEST_F(FilenameEditTest, ReplaceMatchesAnyCaseAndKeepsTheRest)
{
    struct Case {
        const char *path, *find, *with, *want;
    };
    const Case cases[] = {
        {"/MUSIC/A.mp3", "music", "Audio", "/Audio/A.mp3"},
        {"/m/Old/x/OLD.mp3", "old", "New", "/m/New/x/New.mp3"},   // two occurrences
        {"/Music/A.mp3", "", "X", "/Music/A.mp3"},                // empty find: unchanged
        {"/Music/A.mp3", "zzz", "X", "/Music/A.mp3"},             // no match
        {"/aaa.mp3", "aa", "a", "/aa.mp3"},                       // left to right, no overlap
        {"/Music/\u00c9t\u00e9/A.mp3", "\u00e9t\u00e9", "Summer", "/Music/Summer/A.mp3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FilenameEdit::ReplaceIgnoringCase(QString::fromUtf8(c.path), QString::fromUtf8(c.find),
                                                    QString::fromUtf8(c.with)),
                  QString::fromUtf8(c.want))
            << c.path << " / " << c.find;

    // Over the rows: only matching rows change, and nothing is stored.
    const QString ann = artist(QStringLiteral("Ann"));
    const QString t1 = track(ann, QStringLiteral("one"), QStringLiteral("L/Old/One.mp3"));
    track(ann, QStringLiteral("two"), QStringLiteral("L/Keep/Two.mp3"));
    // Cleared here so the check at the end shows Replace alone does not mark the document changed.
    w->Changed = false;
    frmReplace f(*w);
    f.txtReplace->setText(QStringLiteral("OLD"));
    f.txtWith->setText(QStringLiteral("New"));
    // Replace rewrites only the list cells; the second row has no match and keeps its text.
    f.cmdReplace_Click();
    EXPECT_EQ(f.edit.lstReplace.text(0), QStringLiteral("/New/One.mp3"));
    EXPECT_EQ(f.edit.lstReplace.text(1), QStringLiteral("/Keep/Two.mp3"));
    EXPECT_EQ(filename(ann, t1), QStringLiteral("L/Old/One.mp3"));
    EXPECT_FALSE(w->Changed);
}

// OK walks the rows in order, stores each new reference whose file exists and stops at the first
// that does not: a and b are stored, c and d keep their old references, the failing row is
// selected and highlighted, and the dialog stays open with no result.
TEST_F(FilenameEditTest, OKStopsAtTheFirstMissingFile)
{
    const QString ann = artist(QStringLiteral("Ann"));
    QStringList tids;
    for (const char *name : {"a", "b", "c", "d"}) {
        music(QStringLiteral("new/%1.mp3").arg(QLatin1String(name)));
        // Each reference is L followed by the absolute path under old, while the matching file
        // exists only under new.
        tids << track(ann, QString::fromLatin1(name), QStringLiteral("L") + path(QStringLiteral("old/%1.mp3").arg(QLatin1String(name))));
    }
    // Without this file the third row becomes the first whose target is missing.
    QFile::remove(path(QStringLiteral("new/c.mp3")));

    frmReplace f(*w);
    f.show();
    f.txtReplace->setText(QStringLiteral("/OLD/"));
    f.txtWith->setText(QStringLiteral("/new/"));
    f.cmdReplace_Click();
    // Queued answer for the message box OK raises about the missing file.
    prompts.answerMessage(MsgAnswer::OK);
    f.cmdOK_Click();

    const QString missing = path(QStringLiteral("new/c.mp3"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("File Does Not Exist"));
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("The file '") + missing + QStringLiteral("' does not exist.  Please replace it with one that does."));
    EXPECT_EQ(prompts.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(filename(ann, tids[0]), QStringLiteral("L") + path(QStringLiteral("new/a.mp3")));
    EXPECT_EQ(filename(ann, tids[1]), QStringLiteral("L") + path(QStringLiteral("new/b.mp3")));
    EXPECT_EQ(filename(ann, tids[2]), QStringLiteral("L") + path(QStringLiteral("old/c.mp3")));
    EXPECT_EQ(filename(ann, tids[3]), QStringLiteral("L") + path(QStringLiteral("old/d.mp3")));
    EXPECT_EQ(f.edit.lstReplace.currentRow(), 2);
    EXPECT_TRUE(f.edit.lstReplace.isHighlighted(2));
    EXPECT_TRUE(w->Changed);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.result(), 0);
}

// OK writes the new references to the store and refreshes the filename cells in the main track
// list and in a loaded search window, while embedded tracks keep the text (Embedded file) in both.
TEST_F(FilenameEditTest, OKUpdatesStoreTrackListAndSearchRows)
{
    const QString ann = artist(QStringLiteral("Ann"));
    const QString one = track(ann, QStringLiteral("one"), QStringLiteral("L") + path(QStringLiteral("old/one.mp3")));
    const QString emb = track(ann, QStringLiteral("emb"), QStringLiteral("Emp3|/tmp/x.mp3"));
    const QString two = track(ann, QStringLiteral("two"), QStringLiteral("L") + path(QStringLiteral("old/two.mp3")));
    for (const char *f : {"old/one.mp3", "new/one.mp3", "old/two.mp3", "new/two.mp3"})
        music(QString::fromLatin1(f));
    clickArtist(ann);

    // An unloaded search window stays unloaded.
    {
        frmReplace f(*w);
        f.cmdOK_Click();
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
    }
    EXPECT_FALSE(w->SearchLoaded());

    // A search window loaded but hidden, holding stale filename cells.
    frmSearch *s = w->SearchWindow();
    ASSERT_FALSE(s->isVisible());
    // Kept sorted on the filename cell: rows move as their cells change, the
    // first one past the others.
    s->lvResults.setKeptSorted(true, s->SIFilename);
    // Stale cells that differ from the real paths, so only a refresh by OK can make the checks
    // below pass; rows are later found by track id since sorting moves them.
    for (const auto &[tid, stale] : {std::pair{one, "!"}, std::pair{two, "#"}, std::pair{emb, "(Embedded file)"}}) {
        QStringList cells(s->lvResults.columns());
        cells[s->SIAID] = ann;
        cells[s->SITID] = tid;
        cells[s->SIFilename] = QString::fromLatin1(stale);
        s->lvResults.addRow(cells);
    }

    frmReplace f(*w);
    f.txtReplace->setText(QStringLiteral("/old/"));
    f.txtWith->setText(QStringLiteral("/new/"));
    f.cmdReplace_Click();
    f.cmdOK_Click();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));

    const QString now = path(QStringLiteral("new/one.mp3"));
    EXPECT_EQ(filename(ann, one), QStringLiteral("L") + now);
    EXPECT_EQ(w->lvTrack.text(w->lvTrack.find(w->SITID, one), w->SITFilename), now);
    EXPECT_EQ(w->lvTrack.text(w->lvTrack.find(w->SITID, emb), w->SITFilename), QStringLiteral("(Embedded file)"));
    EXPECT_EQ(s->lvResults.text(s->lvResults.find(s->SITID, one), s->SIFilename), now);
    EXPECT_EQ(s->lvResults.text(s->lvResults.find(s->SITID, emb), s->SIFilename), QStringLiteral("(Embedded file)"));
    EXPECT_EQ(s->lvResults.text(s->lvResults.find(s->SITID, two), s->SIFilename), path(QStringLiteral("new/two.mp3")));
    EXPECT_TRUE(w->Changed);
}

// Clicking a row copies its path into the Replace box; F2 opens an editor inside the row whose
// text the list takes as is, even empty. OK then treats the empty path as a missing file, leaves
// the store alone and keeps the dialog open.
TEST_F(FilenameEditTest, F2EditsThePathInPlaceAndAnEmptyPathIsMissing)
{
    const QString ann = artist(QStringLiteral("Ann"));
    const QString one = track(ann, QStringLiteral("one"), QStringLiteral("L/old/one.mp3"));
    frmReplace f(*w);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.edit.lstReplace.setCurrentRow(0);
    f.lstReplace_ItemClick();
    EXPECT_EQ(f.txtReplace->text(), QStringLiteral("/old/one.mp3"));

    // The first pass types a path by hand, the second leaves the row empty, which is the value OK
    // sees.
    for (const QString &typed : {QStringLiteral("/typed/by hand.mp3"), QString()}) {
        f.lstReplace->setFocus();
        QTest::keyClick(f.lstReplace, Qt::Key_F2);
        QLineEdit *editor = nullptr;
        // The editor is a line edit in the list's viewport; only a visible one counts, and the
        // last one found is kept.
        for (QLineEdit *e : f.lstReplace->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();   // the view commits the edit queued
        EXPECT_EQ(f.edit.lstReplace.text(0), typed);   // taken unchecked until OK
    }
    prompts.answerMessage(MsgAnswer::OK);
    f.cmdOK_Click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("File Does Not Exist"));
    EXPECT_EQ(filename(ann, one), QStringLiteral("L/old/one.mp3"));
    EXPECT_EQ(f.result(), 0);
}

} // namespace
