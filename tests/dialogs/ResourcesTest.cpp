// The resources window: which objects it lists, and exporting them.
#include "DialogFixture.h"

#include "dialogs/ResourceList.h"
#include "dialogs/frmRes.h"

#include <QCheckBox>
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QLabel>
#include <QPushButton>

namespace {

// Each test starts from two kinds of objects: Ann's, read back from the saved database, and Bob's,
// added after opening and still pending. Prompts are answered in advance through the fixture's
// prompts queue.
class ResourcesTest : public DialogTest {
protected:
    // Ann: an embedded picture; "One" an embedded MP3 with lyrics and notes,
    // "Two" a linked file with an embedded picture, "Three" nothing. Saved
    // and opened again, so all of it lives in the database ("F"). Then Bob,
    // added after opening: a picture and a file waiting to be embedded ("E").
    void SetUp() override
    {
        // The base setup runs first, before anything here touches w, path or prompts.
        DialogTest::SetUp();
        mp3 = music(QStringLiteral("in/one.mp3"));
        pic = path(QStringLiteral("in/pic.png"));
        // A solid 8x6 image saved as PNG gives a real picture file for both artists and for track
        // Two. ASSERT_TRUE ends SetUp if the save fails, since every later step depends on that
        // file.
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::blue);
        ASSERT_TRUE(img.save(pic, "PNG"));

        const QString ann = artist(QStringLiteral("Ann"));
        w->SetObjectAt(QStringLiteral("Picture") + ann, 1, pic);
        const QString one = track(ann, QStringLiteral("One"));
        w->SetObjectAt(ann + QStringLiteral("Filename") + one, 1, mp3);
        w->SetLyricsNotesAt(ann + QStringLiteral("Lyrics") + one, lyrics);
        w->SetLyricsNotesAt(ann + QStringLiteral("Notes") + one, QStringLiteral("A note"));
        // Two's file is given with an "L" prefix, which makes it a linked entry. The row test
        // expects only Two's picture and no Track row for it.
        const QString two = track(ann, QStringLiteral("Two"), QStringLiteral("L") + mp3);
        w->SetObjectAt(ann + QStringLiteral("Picture") + two, 1, pic);
        track(ann, QStringLiteral("Three"));
        db = path(QStringLiteral("music.rld"));
        // The library is saved and opened again so Ann's objects are read back from the database;
        // the assert confirms the reopened file became current.
        w->SaveFile(db);
        w->OpenFile(db);
        ASSERT_EQ(w->CurFile, db);

        const QString bob = artist(QStringLiteral("Bob"));
        w->SetObjectAt(QStringLiteral("Picture") + bob, 1, pic);
        const QString three = track(bob, QStringLiteral("Three"));
        w->SetObjectAt(bob + QStringLiteral("Filename") + three, 1, mp3);
        // Prompts recorded during setup are dropped, so each test sees only its own. The cancel
        // test's count of exactly one record depends on this.
        prompts.clear();
    }

    // The first row whose text is text.
    ResourceList::Row find(const QString &text)
    {
        // Rows are built with lyrics and notes included, so find can reach LN rows too. A missing
        // text marks the test failed and returns an empty Row.
        for (const ResourceList::Row &r : ResourceList(*w).Build(true))
            if (r.text == text)
                return r;
        ADD_FAILURE() << "no row " << text.toStdString();
        return {};
    }

    // The CRLF break and the accented letters let the export test check that text goes out as
    // UTF-8 with its line break unchanged.
    const QString lyrics = QStringLiteral("First line\r\nSecond, \u00e9t\u00e9");
    QString mp3, pic, db;
};

TEST_F(ResourcesTest, RowsFollowTheArtistListAndSkipLinkedObjects)
{
    // at is where the object hangs (Artist, Track or LN); kind is the first character of src: 'F'
    // for the database, 'E' for pending.
    struct Expect {
        const char *text;
        const char *at;
        char kind;
    };
    // Ann's rows come before Bob's. Track Three has no row because it holds nothing, and Two has
    // no Track row because its file is linked.
    const QVector<Expect> without = {
        {"Picture for Ann", "Artist", 'F'},
        {"Track for Ann - One", "Track", 'F'},
        {"Picture for Ann - Two", "Track", 'F'},
        {"Picture for Bob", "Artist", 'E'},
        {"Track for Bob - Three", "Track", 'E'},
    };
    QVector<Expect> with = without;
    // The lyrics and notes rows land at indexes 2 and 3, right after the track they belong to.
    with.insert(2, {"Lyrics for Ann - One", "LN", 'F'});
    with.insert(3, {"Notes for Ann - One", "LN", 'F'});

    for (bool ln : {false, true}) {
        SCOPED_TRACE(ln ? "with lyrics and notes" : "without");
        const QVector<Expect> &want = ln ? with : without;
        const QVector<ResourceList::Row> rows = ResourceList(*w).Build(ln);
        ASSERT_EQ(rows.size(), want.size());
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].text, QString::fromUtf8(want[i].text));
            EXPECT_EQ(rows[i].at, QString::fromLatin1(want[i].at));
            // Only the first character of src is compared; the whole value is printed on failure.
            EXPECT_EQ(rows[i].src.at(0), QChar::fromLatin1(want[i].kind)) << rows[i].src.toStdString();
        }
    }

    // The window shows the same rows, and the box rebuilds them with no row selected.
    frmRes f(*w);
    // The default list leaves out lyrics and notes, and export stays disabled until a row is
    // selected.
    EXPECT_EQ(f.rows.count(), without.size());
    EXPECT_FALSE(f.cmdExport->isEnabled());
    f.chkLN->setChecked(true);
    // The handler is called directly after each setChecked, so the test drives the rebuild itself.
    f.chkLN_Click();
    ASSERT_EQ(f.rows.count(), with.size());
    EXPECT_EQ(f.rows.text(3), QStringLiteral("Notes for Ann - One"));
    EXPECT_EQ(f.rows.currentRow(), -1);
    f.chkLN->setChecked(false);
    f.chkLN_Click();
    EXPECT_EQ(f.rows.count(), without.size());
}

TEST_F(ResourcesTest, OpeningStopsBothPlayers)
{
    // Both players are given a URL; constructing the window must clear each one.
    w->WMP[0].setUrl(mp3);
    w->WMP[1].setUrl(mp3);
    frmRes f(*w);
    EXPECT_TRUE(w->WMP[0].url().isEmpty());
    EXPECT_TRUE(w->WMP[1].url().isEmpty());
}

TEST_F(ResourcesTest, ExportWritesTheObjectsBytes)
{
    const QByteArray music = readFile(mp3);
    const QByteArray picture = readFile(pic);
    struct Case {
        const char *row;
        const char *filter;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"Track for Ann - One", "MP3 File (*.mp3)|*.mp3|All files (*.*)|*.*", music},    // from the database
        {"Track for Bob - Three", "MP3 File (*.mp3)|*.mp3|All files (*.*)|*.*", music},  // waiting to be embedded
        {"Picture for Ann", "PNG File (*.png)|*.png|All files (*.*)|*.*", picture},
        // Lyrics and notes go out as stored: no byte-order mark, no line break added.
        {"Lyrics for Ann - One", "TXT File (*.txt)|*.txt|All files (*.*)|*.*", lyrics.toUtf8()},
        {"Notes for Ann - One", "TXT File (*.txt)|*.txt|All files (*.*)|*.*", QByteArray("A note")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // Each case writes to its own target, pre-filled with other bytes. The final comparison
        // then shows that export replaces an existing file completely.
        const QString target = path(QStringLiteral("out%1.bin").arg(++n));
        writeFile(target, "an older file of that name");
        prompts.answerSaveFile(target);
        EXPECT_TRUE(ResourceList(*w).Export(find(QString::fromLatin1(c.row))));
        EXPECT_EQ(prompts.last().title, QStringLiteral("Export Resource"));
        // The filter is in "description|pattern" pairs, chosen from the object's type, with an
        // all-files entry last.
        EXPECT_EQ(prompts.last().file.filter, QString::fromLatin1(c.filter));
        EXPECT_EQ(readFile(target), c.bytes);
    }
}

TEST_F(ResourcesTest, PendingTextGoesOutUnconverted)
{
    // Lyrics kept by an older version in a single-byte code page.
    const QString stored = path(QStringLiteral("latin1.txt"));
    writeFile(stored, QByteArray("caf\xe9\n"));
    // A pending lyrics row built by hand in the same "Etxt|path" src form that the failure test
    // writes into CF.
    const ResourceList::Row row{QStringLiteral("Lyrics for X - Y"), QStringLiteral("Etxt|") + stored, QStringLiteral("LN")};
    const QString target = path(QStringLiteral("lyrics.txt"));
    prompts.answerSaveFile(target);
    ASSERT_TRUE(ResourceList(*w).Export(row));
    // The single stored byte comes out as is, with no re-encoding.
    EXPECT_EQ(readFile(target), QByteArray("caf\xe9\n"));
}

TEST_F(ResourcesTest, CancelledExportWritesNothingAndSaysNothing)
{
    frmRes f(*w);
    // Selecting the first row and firing its click handler is what enables export.
    f.rows.setCurrentRow(0);
    f.lstRes_ItemClick();
    ASSERT_TRUE(f.cmdExport->isEnabled());
    // An empty answer stands for cancelling the save dialog.
    prompts.answerSaveFile(QString());
    f.cmdExport_Click();
    // Only the save dialog is recorded, so no message follows a cancel. The first row is Ann's
    // picture, so no PNG may appear in the scratch folder.
    EXPECT_EQ(prompts.records().size(), 1);
    EXPECT_TRUE(QDir(path(QString())).entryList({QStringLiteral("*.png")}).isEmpty());
}

TEST_F(ResourcesTest, FailedExportKeepsTheTargetAndSaysWhy)
{
    // Lyrics waiting to be embedded whose temporary file has gone.
    const QString stored = path(QStringLiteral("gone.txt"));
    writeFile(stored, "words");
    // The first artist's first track id is read from CF. Its lyrics entry is then pointed at a
    // pending file that is deleted before export.
    const QString aid = w->lvArtist.text(0, w->SIAID);
    const QString tid = w->CF.GetValue(aid + QStringLiteral("TID1"));
    w->CF.SetValue(aid + QStringLiteral("Lyrics") + tid, QStringLiteral("Etxt|") + stored);
    QFile::remove(stored);

    frmRes f(*w);
    f.chkLN->setChecked(true);
    f.chkLN_Click();
    f.rows.setCurrentRow(f.rows.find(0, QStringLiteral("Lyrics for Ann - One")));
    const QString target = path(QStringLiteral("keep.txt"));
    writeFile(target, "the user's own file");
    prompts.answerSaveFile(target);
    prompts.answerMessage(MsgAnswer::OK);
    f.cmdExport_Click();
    // The user's file must be untouched, so a failed read of the source never truncates the
    // target.
    EXPECT_EQ(readFile(target), QByteArray("the user's own file"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Export Resource"));
    EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
    // The message must end with ", 53".
    EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral(", 53"))) << prompts.last().text.toStdString();
    // No hidden file named after the target with a suffix is left in the scratch folder.
    EXPECT_EQ(QDir(path(QString())).entryList({QStringLiteral(".keep.txt.*")}, QDir::Hidden | QDir::Files),
              QStringList());
}

TEST_F(ResourcesTest, TheOpenDatabaseIsNeverATarget)
{
    const QByteArray before = readFile(db);
    frmRes f(*w);
    f.rows.setCurrentRow(f.rows.find(0, QStringLiteral("Picture for Ann")));
    // Choosing the database that is open as the target must leave its bytes as they were and show
    // a message ending with ", 70".
    prompts.answerSaveFile(db);
    prompts.answerMessage(MsgAnswer::OK);
    f.cmdExport_Click();
    EXPECT_EQ(readFile(db), before);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Export Resource"));
    EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral(", 70"))) << prompts.last().text.toStdString();
}

TEST_F(ResourcesTest, PreviewOnlyForPictureRows)
{
    frmRes f(*w);
    f.rows.setCurrentRow(f.rows.find(0, QStringLiteral("Picture for Ann")));
    f.lstRes_ItemClick();
    // Picture rows load a preview into picRes; a track row clears it but keeps export enabled.
    EXPECT_FALSE(f.picRes->pixmap().isNull());
    f.rows.setCurrentRow(f.rows.find(0, QStringLiteral("Track for Ann - One")));
    f.lstRes_ItemClick();
    EXPECT_TRUE(f.picRes->pixmap().isNull());
    EXPECT_TRUE(f.cmdExport->isEnabled());
    f.picRes_Click();   // a track row: no viewer

    // A picture row: its own modal viewer, captioned with the row.
    f.rows.setCurrentRow(f.rows.find(0, QStringLiteral("Picture for Ann - Two")));
    QString caption;
    bool picture = false;
    // picRes_Click runs a modal viewer that spins its own event loop. This timer, queued first,
    // fires inside that loop, reads the title and whether any label holds a pixmap, then closes
    // the viewer so picRes_Click returns.
    QTimer::singleShot(50, [&] {
        if (QWidget *v = QApplication::activeModalWidget()) {
            caption = v->windowTitle();
            for (QLabel *l : v->findChildren<QLabel *>())
                picture = picture || !l->pixmap().isNull();
            v->close();
        }
    });
    f.picRes_Click();
    EXPECT_EQ(caption, QStringLiteral("View Picture for Ann - Two"));
    EXPECT_TRUE(picture);
}

} // namespace
