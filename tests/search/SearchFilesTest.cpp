/*
 * Checks the search window's file commands: the Filename cell, M3U export, saving and opening
 * saved searches as RVLS archives through PWAD, copying result files to a folder, making shortcuts
 * to them, and the CD staging folder. SetUp loads the form; cells() appends rows that differ in
 * track number and Filename cell; dir() and contents() make and read folders under path(). Each
 * command's dialogs are answered in advance through prompts, in the order the command asks, and
 * the records are then checked for titles, texts and icons. The held-database cases hold a file
 * open through m.HeldFile and release it at the end.
 */
#include "search/SearchFixture.h"
#include "search/SearchFiles.h"

#include "catalogue/store/PWAD.h"

#include "support/OddFiles.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

#include <sys/stat.h>
#include <QFileInfo>

namespace {

class SearchFilesTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        // The form is loaded once here, before any test adds rows.
        s.Form_Load(0, QString());
    }
    // Result rows with exactly these Filename cells.
    void cells(const QStringList &files)
    {
        QVector<QStringList> r;
        int t = 0;
        for (const QString &f : files) {
            // All rows belong to a1 and count up from track 1, named Track n, which is how the
            // copy messages name them (Alpha - Track n).
            QStringList row = s.ResultRow(a1, QString::number(++t));
            row[s.SITrack] = QStringLiteral("Track %1").arg(t);
            row[s.SIFilename] = f;
            r << row;
        }
        s.AppendRows(r);
    }
    QString dir(const char *name)
    {
        const QString d = path(QString::fromLatin1(name));
        // mkpath creates the folder and any missing parents, and leaves an existing one as it is.
        QDir().mkpath(d);
        return d;
    }
    // Every file in folder d with its bytes.
    static QMap<QString, QByteArray> contents(const QString &d)
    {
        QMap<QString, QByteArray> m;
        // Hidden and system entries are listed too, so no stray file a command leaves can hide;
        // QDir::Files keeps folders out.
        for (const QString &n : QDir(d).entryList(QDir::Files | QDir::Hidden | QDir::System))
            m.insert(n, readFile(d + u'/' + n));
        return m;
    }
    void expectMessage(const QString &text, const QString &title, MsgIcon icon)
    {
        // The ASSERT stops only this helper when no prompt was recorded; the calling test goes on.
        ASSERT_FALSE(prompts.records().isEmpty());
        EXPECT_EQ(prompts.last().text, text);
        EXPECT_EQ(prompts.last().title, title);
        EXPECT_EQ(prompts.last().icon, icon);
    }
};

TEST(SearchFiles, FilenameCell)
{
    const struct {
        const char *stored, *cell;
    } cases[] = {
        {"", ""},
        {"Lc:/x.mp3", "c:/x.mp3"},
        {"F120|4000|mp3", "(Embedded file)"},
        {"Emp3|/tmp/Track0.mp3", "(Embedded file)"},
        {"X/what", ""},
        {"l/lower", ""},
    };
    // An L prefix gives the path after it, F and E prefixes give (Embedded file), and an empty,
    // unknown or lower-case prefix gives an empty cell.
    for (const auto &c : cases)
        EXPECT_EQ(searchfiles::FN(QString::fromLatin1(c.stored)), QString::fromLatin1(c.cell)) << c.stored;
    // FileNamePart keeps the text after the last slash, or the whole name when there is no slash.
    EXPECT_EQ(searchfiles::FileNamePart(QStringLiteral("/a/b/song.mp3")), QStringLiteral("song.mp3"));
    EXPECT_EQ(searchfiles::FileNamePart(QStringLiteral("song.mp3")), QStringLiteral("song.mp3"));
}

TEST_F(SearchFilesTest, M3UBytes)
{
    const QString target = path(QStringLiteral("list.m3u"));
    // A 200-byte file is in place first, so the check shows that the export replaces it rather
    // than writing over its start.
    writeFile(target, QByteArray(200, 'o'));   // a longer file is replaced whole
    cells({QStringLiteral("/m/a.mp3"), QStringLiteral("(Embedded file)"), QString(), QStringLiteral("/m/caf\u00e9.wma")});
    prompts.answerSaveFile(target);
    s.mnuFileM3U_Click();
    // Four rows give three lines joined by CR LF, with no break after the last, and the accented
    // name is written as UTF-8.
    EXPECT_EQ(readFile(target), QByteArray("/m/a.mp3\r\n\r\n/m/caf\xc3\xa9.wma"));
    const auto &req = prompts.last().file;
    EXPECT_EQ(prompts.last().title, QStringLiteral("Export M3U Playlist"));
    EXPECT_EQ(req.filter, QStringLiteral("M3U Playlist (*.m3u)|*.m3u|All files (*.*)|*.*"));
    EXPECT_EQ(req.filterIndex, 1);
}

TEST_F(SearchFilesTest, M3UOfOneRowWithNoFileIsEmpty)
{
    const QString target = path(QStringLiteral("list.m3u"));
    // A single row with no file still produces the file, empty.
    cells({QString()});
    prompts.answerSaveFile(target);
    s.mnuFileM3U_Click();
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(readFile(target), QByteArray());
}

TEST_F(SearchFilesTest, M3UOfEmbeddedFilesOnlyAsksNothing)
{
    cells({QStringLiteral("(Embedded file)")});
    // Only the message is answered: with no filename, the command shows it and asks for no save
    // file.
    prompts.answerMessage(MsgAnswer::OK);
    s.mnuFileM3U_Click();
    ASSERT_EQ(prompts.records().size(), 1);
    expectMessage(QStringLiteral("There are no filenames to save to a playlist"), QStringLiteral("Export M3U Playlist"),
                  MsgIcon::Exclamation);
}

TEST_F(SearchFilesTest, WritingOverTheOpenDatabaseFailsWith70)
{
    const QString db = path(QStringLiteral("held.rld"));
    writeFile(db, "database");
    // The database file is held open through HeldFile; it and a symlink to it are each tried as
    // the target of both exports.
    m.HeldFile.hold(db);
    const QString link = path(QStringLiteral("link.m3u"));
    QFile::link(db, link);
    cells({QStringLiteral("/m/a.mp3")});
    for (const QString &target : {db, link}) {
        prompts.answerSaveFile(target);
        prompts.answerMessage(MsgAnswer::OK);
        s.mnuFileM3U_Click();
        // The error names the target as chosen, link or not, and ends with the code 70.
        expectMessage(QStringLiteral("An error occurred when exporting the file - '") + target
                          + QStringLiteral("'.  Permission denied, 70"),
                      QStringLiteral("Export Error"), MsgIcon::Critical);
        prompts.answerSaveFile(target);
        prompts.answerMessage(MsgAnswer::OK);
        s.mnuFileExport_Click();
        EXPECT_EQ(prompts.last().title, QStringLiteral("Export Error"));
    }
    // The held file keeps its bytes through all four attempts.
    EXPECT_EQ(readFile(db), QByteArray("database"));
    m.HeldFile.release();
}

TEST_F(SearchFilesTest, SavedSearchBytesAndBack)
{
    const QString target = path(QStringLiteral("s.rls"));
    s.Crit.track = QStringLiteral("love");
    s.Crit.genre = 0;
    s.Crit.filename = QStringLiteral("mp3");
    s.Crit.matchCase = true;
    prompts.answerSaveFile(target);
    s.mnuFileExport_Click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Save Ravelune Search"));
    EXPECT_EQ(prompts.last().file.filter, QStringLiteral("Ravelune Search (*.rls)|*.rls|All files (*.*)|*.*"));
    const QByteArray bytes = readFile(target);
    // The file starts with the RVLS header; from byte 12 the lump data lie back to back, so love,
    // 0, mp3 and 1 are adjacent, while the empty date, lyrics and notes take no bytes.
    EXPECT_EQ(bytes.left(4), QByteArray("RVLS"));
    EXPECT_EQ(bytes.mid(12, 9), QByteArray("love0mp31"));
    PWAD dir(QStringLiteral("RVLS"));
    dir.OpenArchive(target);
    QStringList names;
    // Lumps are numbered from 1 up to LumpCount; seven are written, in this order.
    for (int i = 1; i <= dir.LumpCount(); ++i)
        names << dir.LumpName(i);
    EXPECT_EQ(names, (QStringList{"TRACK", "GENRE", "DATE", "FILENAME", "LYRICS", "NOTES", "CASE"}));

    // Blues (0) is item 1; lyrics keep their CR LF; the batch stays.
    s.Crit.genre = 1;
    s.Crit.lyrics = QStringLiteral("caf\u00e9\r\nline");
    prompts.answerSaveFile(target);
    // The search is exported again over the same file with these two changes.
    s.mnuFileExport_Click();
    // The criteria are reset and given a batch, clear off, and old notes and filename, to show
    // which fields an import overwrites.
    s.Crit = SearchCore::Criteria();
    s.Crit.batch = 1;
    s.Crit.clear = false;
    s.Crit.notes = QStringLiteral("old");
    s.Crit.filename = QStringLiteral("old");
    prompts.answerOpenFile(target);
    s.mnuFileImport_Click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Open Ravelune Search"));
    EXPECT_EQ(s.Crit.track, QStringLiteral("love"));
    EXPECT_EQ(s.Crit.genre, 1);
    EXPECT_EQ(s.Crit.filename, QStringLiteral("mp3"));
    EXPECT_EQ(s.Crit.lyrics, QStringLiteral("caf\u00e9\r\nline"));
    // Notes and filename come from the file, the empty notes included, while batch and clear keep
    // their values and the results list stays empty.
    EXPECT_EQ(s.Crit.notes, QString());
    EXPECT_TRUE(s.Crit.matchCase);
    EXPECT_EQ(s.Crit.batch, 1);
    EXPECT_FALSE(s.Crit.clear);
    EXPECT_EQ(s.lvResults.count(), 0);
}

TEST_F(SearchFilesTest, SavedSearchInSingleBytesReadsAsLatin1)
{
    const QString target = path(QStringLiteral("old.rls"));
    PWAD w(QStringLiteral("RVLS"));
    const char *lumps[][2] = {{"TRACK", "caf\xe9"}, {"GENRE", "18"}, {"DATE", ""}, {"FILENAME", ""},
                              {"LYRICS", ""},       {"NOTES", ""},   {"CASE", "0"}};
    // Field 1 of entry 0 holds the lump count; for lump n, field 3 holds the name and field 5 the
    // data.
    w.SetLumpField(qint64(7), 1, 0);
    for (int i = 0; i < 7; ++i) {
        w.SetLumpField(QByteArray(lumps[i][0]), 3, i + 1);
        // The track's é is a single byte that is not valid UTF-8, and the import reads it as
        // Latin-1.
        w.SetLumpField(QByteArray(lumps[i][1]), 5, i + 1);
    }
    w.WriteArchive(target);
    prompts.answerOpenFile(target);
    s.mnuFileImport_Click();
    EXPECT_EQ(s.Crit.track, QStringLiteral("caf\u00e9"));
    EXPECT_EQ(s.Crit.genre, 18);
}

TEST_F(SearchFilesTest, BadSavedSearchChangesNothing)
{
    // rls writes an RVLS archive holding the given lumps in order, using the same fields as above.
    auto rls = [this](const QString &name, const QList<std::pair<const char *, const char *>> &lumps) {
        const QString f = path(name);
        PWAD w(QStringLiteral("RVLS"));
        w.SetLumpField(qint64(lumps.size()), 1, 0);
        for (int i = 0; i < lumps.size(); ++i) {
            w.SetLumpField(QByteArray(lumps[i].first), 3, i + 1);
            w.SetLumpField(QByteArray(lumps[i].second), 5, i + 1);
        }
        w.WriteArchive(f);
        return f;
    };
    const QList<std::pair<const char *, const char *>> good = {{"TRACK", "new"}, {"GENRE", "3"},  {"DATE", "new"},
                                                               {"FILENAME", "new"}, {"LYRICS", "new"}, {"NOTES", "new"},
                                                               {"CASE", "1"}};
    // with replaces one lump's value and without drops the lump; both start from the seven good
    // lumps.
    auto with = [&](const char *lump, const char *value) {
        auto l = good;
        for (auto &p : l)
            if (qstrcmp(p.first, lump) == 0)
                p.second = value;
        return l;
    };
    auto without = [&](const char *lump) {
        auto l = good;
        l.erase(std::remove_if(l.begin(), l.end(), [&](const auto &p) { return qstrcmp(p.first, lump) == 0; }), l.end());
        return l;
    };
    const QString notArchive = path(QStringLiteral("text.rls"));
    writeFile(notArchive, "just some text that is long enough");
    const QString database = path(QStringLiteral("db.rld"));
    {
        // Built without the RVLS argument, this archive carries another header, as a database file
        // does.
        PWAD d;   // a database file has its own header
        d.SetLumpField(qint64(1), 1, 0);
        d.SetLumpField(QByteArray("TRACK"), 3, 1);
        d.SetLumpField(QByteArray("x"), 5, 1);
        d.WriteArchive(database);
    }
    // Each file is refused for its own reason: not an archive, the wrong header, missing, no CASE
    // lump, a genre of 152, -1 or text, or a CASE of 2 or empty.
    const QStringList files = {
        notArchive,
        database,
        path(QStringLiteral("missing.rls")),
        rls(QStringLiteral("nocase.rls"), without("CASE")),
        rls(QStringLiteral("g152.rls"), with("GENRE", "152")),
        rls(QStringLiteral("gneg.rls"), with("GENRE", "-1")),
        rls(QStringLiteral("gtext.rls"), with("GENRE", "Rock")),
        rls(QStringLiteral("case2.rls"), with("CASE", "2")),
        rls(QStringLiteral("caseempty.rls"), with("CASE", "")),
    };
    for (const QString &f : files) {
        SCOPED_TRACE(f.toStdString());
        // The criteria are reset and marked with an old track and genre 5, so a partial read would
        // show.
        s.Crit = SearchCore::Criteria();
        s.Crit.track = QStringLiteral("old");
        s.Crit.genre = 5;
        prompts.answerOpenFile(f);
        prompts.answerMessage(MsgAnswer::OK);
        s.mnuFileImport_Click();
        EXPECT_EQ(prompts.last().title, QStringLiteral("Import Error"));
        EXPECT_EQ(prompts.last().icon, MsgIcon::Critical);
        EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("An error occurred when opening the file - '") + f
                                                   + QStringLiteral("'.  ")));
        // The message names the file and ends with a comma and a numeric code.
        EXPECT_TRUE(prompts.last().text.contains(QRegularExpression(QStringLiteral(", \\d+$"))));
        EXPECT_EQ(s.Crit.track, QStringLiteral("old"));
        EXPECT_EQ(s.Crit.genre, 5);
        EXPECT_FALSE(s.Crit.matchCase);
    }
    // The good one reads.
    prompts.answerOpenFile(rls(QStringLiteral("good.rls"), good));
    // The good file is read with no message answered.
    s.mnuFileImport_Click();
    EXPECT_EQ(s.Crit.track, QStringLiteral("new"));
    EXPECT_EQ(s.Crit.genre, 3);
}

TEST_F(SearchFilesTest, CopyFilesNamesWhatItDidNotCopyAndKeepsBothOfOneName)
{
    const QString one = dir("one"), two = dir("two"), to = dir("to");
    writeFile(one + QStringLiteral("/song.mp3"), "first");
    writeFile(two + QStringLiteral("/song.mp3"), "second");
    writeFile(one + QStringLiteral("/solo.wma"), "solo");
    // Seven rows: a song in one, an embedded row, a missing file, another song.mp3 in two, solo, a
    // row with no file, and the first song again.
    cells({one + QStringLiteral("/song.mp3"), QStringLiteral("(Embedded file)"), path(QStringLiteral("gone.mp3")),
           two + QStringLiteral("/song.mp3"), one + QStringLiteral("/solo.wma"), QString(), one + QStringLiteral("/song.mp3")});
    // Rows that are not copied are listed by artist and track name with the reason, after a blank
    // line.
    const QString notCopied = QStringLiteral("\r\n\r\nNot copied:\r\nAlpha - Track 2: its file is embedded in the database"
                                             "\r\nAlpha - Track 3: file not found: '")
        + path(QStringLiteral("gone.mp3")) + QStringLiteral("'\r\nAlpha - Track 6: it has no file");
    prompts.answerFolder(to);
    prompts.answerMessage(MsgAnswer::OK);
    s.mnuFileCopyfiles_Click();
    EXPECT_EQ(prompts.records().at(0).title, QStringLiteral("&Choose folder to copy files to:"));
    // Rows 1, 4 and 5 are copied, so 3 of 7.
    expectMessage(QStringLiteral("3 of 7 files copied to '") + to + QStringLiteral("'.") + notCopied
                      + QStringLiteral("\r\nAlpha - Track 7: the same file as another result"),
                  QStringLiteral("Copy Files"), MsgIcon::Exclamation);
    // Two files of one name are both kept; one file listed twice is copied once.
    EXPECT_EQ(contents(to), (QMap<QString, QByteArray>{{QStringLiteral("song.mp3"), "first"},
                                                       {QStringLiteral("song (2).mp3"), "second"},
                                                       {QStringLiteral("solo.wma"), "solo"}}));

    // Into the files' own folder: the sources stay whole, the very files,
    // and a file of another folder with the name of one there is kept beside it.
    const auto inode = [](const QString &p) {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_ino;
    };
    // solo.wma's inode is taken now; the same number afterwards shows that the command did not
    // replace the file.
    const auto soloInode = inode(one + QStringLiteral("/solo.wma"));
    prompts.answerFolder(one);
    prompts.answerMessage(MsgAnswer::OK);
    // When copying into one itself, the song and solo there are the very source files, so only
    // two's song.mp3 is copied, kept as song (2).mp3 beside the first.
    s.mnuFileCopyfiles_Click();
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("1 of 7 files copied to '") + one + QStringLiteral("'.")))
        << prompts.last().text.toStdString();
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("Alpha - Track 5: it is already in that folder")));
    EXPECT_EQ(inode(one + QStringLiteral("/solo.wma")), soloInode);
    EXPECT_EQ(contents(one), (QMap<QString, QByteArray>{{QStringLiteral("song.mp3"), "first"},
                                                        {QStringLiteral("song (2).mp3"), "second"},
                                                        {QStringLiteral("solo.wma"), "solo"}}));
    EXPECT_EQ(readFile(two + QStringLiteral("/song.mp3")), QByteArray("second"));

    // Nothing to copy is no success.
    s.lvResults.clear();
    cells({QStringLiteral("(Embedded file)"), path(QStringLiteral("gone.mp3")), QString()});
    prompts.answerFolder(to);
    prompts.answerMessage(MsgAnswer::OK);
    // With no row copied, the message starts with No files were copied instead of a count.
    s.mnuFileCopyfiles_Click();
    expectMessage(QStringLiteral("No files were copied to '") + to + QStringLiteral("'.\r\n\r\nNot copied:\r\n"
                                                                              "Alpha - Track 1: its file is embedded in the database"
                                                                              "\r\nAlpha - Track 2: file not found: '")
                      + path(QStringLiteral("gone.mp3")) + QStringLiteral("'\r\nAlpha - Track 3: it has no file"),
                  QStringLiteral("Copy Files"), MsgIcon::Exclamation);
}

// A file of the name already in the folder is replaced, left or kept
// beside the copy only as the user answers, one file or all at once.
TEST_F(SearchFilesTest, AFileAlreadyInTheFolderIsReplacedOnlyWhenTheUserSaysSo)
{
    const QString from = dir("from");
    writeFile(from + QStringLiteral("/song.mp3"), "new song");
    writeFile(from + QStringLiteral("/solo.wma"), "new solo");
    cells({from + QStringLiteral("/song.mp3"), from + QStringLiteral("/solo.wma")});
    using Files = QMap<QString, QByteArray>;
    const Files mine{{QStringLiteral("song.mp3"), "my song"}, {QStringLiteral("solo.wma"), "my solo"}};
    const struct {
        const char *name;
        // Each answer is a clash choice plus whether it applies to all later clashes; the answers
        // are used in order.
        std::vector<std::pair<ClashAnswer, bool>> answers;
        Files others;   // in the folder as well, before and after
        Files after;
        const char *message;   // its start, %1 the folder
        MsgIcon icon;
    } cases[] = {
        {"skip", {{ClashAnswer::Skip, false}, {ClashAnswer::Skip, false}}, {}, mine,
         "No files were copied to '%1'.\r\n\r\nNot copied:\r\nAlpha - Track 1: a file of that name is already in the "
         "folder (skipped)\r\nAlpha - Track 2: a file",
         MsgIcon::Exclamation},
        {"replace one, skip one",
         {{ClashAnswer::Replace, false}, {ClashAnswer::Skip, false}},
         {},
         {{QStringLiteral("song.mp3"), "new song"}, {QStringLiteral("solo.wma"), "my solo"}},
         "1 of 2 files copied to '%1'.\r\n\r\nNot copied:\r\nAlpha - Track 2: a file of that name",
         MsgIcon::Exclamation},
        {"replace all",
         {{ClashAnswer::Replace, true}},
         {},
         {{QStringLiteral("song.mp3"), "new song"}, {QStringLiteral("solo.wma"), "new solo"}},
         "File list successfully copied to '%1'\r\n\r\n2 of 2 files copied to '%1'.",
         MsgIcon::Information},
        {"keep both, all",
         {{ClashAnswer::KeepBoth, true}},
         {{QStringLiteral("song (2).mp3"), "taken"}},   // the first free number is the next
         {{QStringLiteral("song.mp3"), "my song"}, {QStringLiteral("solo.wma"), "my solo"},
          {QStringLiteral("song (3).mp3"), "new song"}, {QStringLiteral("solo (2).wma"), "new solo"}},
         "File list successfully copied to '%1'",
         MsgIcon::Information},
        {"cancel", {{ClashAnswer::Cancel, false}}, {}, mine, "Copying was cancelled.  0 of 2 files copied to '%1'.",
         MsgIcon::Exclamation},
    };
    // In keep both, all, song (2).mp3 is taken, so the new song becomes song (3).mp3, while solo,
    // with no (2) yet, gets solo (2).wma.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case copies into its own new folder, named after the case.
        const QString to = dir(c.name);
        Files before = mine;
        before.insert(c.others);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            writeFile(to + u'/' + it.key(), it.value());
        prompts.clear();
        prompts.answerFolder(to);
        // One answer is queued per clash asked; replace all and keep both, all queue a single
        // answer for the two clashes.
        for (const auto &[a, all] : c.answers)
            prompts.answerFileClash(a, all);
        prompts.answerMessage(MsgAnswer::OK);
        s.mnuFileCopyfiles_Click();
        ASSERT_GE(prompts.records().size(), 2);
        // Record 0 is the folder prompt and record 1 the first clash, for song.mp3.
        EXPECT_EQ(prompts.records().at(1).kind, ScriptedPrompts::Kind::FileClash);
        EXPECT_TRUE(prompts.records().at(1).text.contains(QStringLiteral("'song.mp3'")));
        EXPECT_TRUE(prompts.last().text.startsWith(QString::fromUtf8(c.message).arg(to))) << prompts.last().text.toStdString();
        EXPECT_EQ(prompts.last().icon, c.icon);
        Files after = c.after;
        after.insert(c.others);
        EXPECT_EQ(contents(to), after);
        EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(u'\n').toStdString();
        // No answer may be left over and no unscripted prompt shown, so a clash asked after an all
        // answer, or a clash not asked at all, fails the case.
        EXPECT_EQ(prompts.pending(), 0);
    }
}

TEST_F(SearchFilesTest, CopyFailures)
{
    // No rows.
    prompts.answerFolder(path(QStringLiteral("x")));
    prompts.answerMessage(MsgAnswer::OK);
    // With no rows, this message is shown instead of copying.
    s.mnuFileCopyfiles_Click();
    expectMessage(QStringLiteral("Please search for some tracks before using this function"),
                  QStringLiteral("No Search Results"), MsgIcon::Exclamation);

    // A folder that does not exist.
    const QString one = dir("one");
    // one/held.rld and the row's own held.rld share a name but are different files with different
    // bytes.
    writeFile(one + QStringLiteral("/held.rld"), "db");
    writeFile(path(QStringLiteral("held.rld")), "other");
    cells({path(QStringLiteral("held.rld"))});
    prompts.answerFolder(path(QStringLiteral("nowhere")));
    prompts.answerMessage(MsgAnswer::OK);
    s.mnuFileCopyfiles_Click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("File Copying Error"));
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("An error has occurred: ")));

    // Onto the open database.
    m.HeldFile.hold(one + QStringLiteral("/held.rld"));
    // With one/held.rld held, copying the row's file of that name into one is refused with code
    // 70, and the count copied before it is 0 of 1.
    prompts.answerFolder(one);
    prompts.answerMessage(MsgAnswer::OK);
    s.mnuFileCopyfiles_Click();
    expectMessage(QStringLiteral("An error has occurred: Permission denied, 70\r\n\r\nFiles copied before it: 0 of 1."),
                  QStringLiteral("File Copying Error"), MsgIcon::Critical);
    // The held file keeps its bytes.
    EXPECT_EQ(readFile(one + QStringLiteral("/held.rld")), QByteArray("db"));
    m.HeldFile.release();

    // Cancelled: nothing at all.
    prompts.answerFolder(QString());
    // An empty folder answer cancels, and no message is queued for the command to show.
    s.mnuFileCopyfiles_Click();
}

// A named pipe chosen as a saved search, or listed among the files to
// copy, is refused at once with the command's own error message.
TEST_F(SearchFilesTest, APipeIsRefusedAtOnce)
{
    const QString fifo = path(QStringLiteral("pipe.rls"));
    ASSERT_TRUE(makeFifo(fifo));
    // The same access error, with code 75, is expected from both commands.
    const QString notRegular = QStringLiteral("Path/File access error: '") + fifo + QStringLiteral("' is not a regular file, 75");
    // Opening a FIFO for reading blocks until a writer opens it, so the guard stays in scope for
    // both commands.
    HangGuard guard;
    s.Crit.track = QStringLiteral("old");
    prompts.answerOpenFile(fifo);
    prompts.answerMessage(MsgAnswer::OK);
    s.mnuFileImport_Click();
    expectMessage(QStringLiteral("An error occurred when opening the file - '") + fifo + QStringLiteral("'.  ") + notRegular,
                  QStringLiteral("Import Error"), MsgIcon::Critical);
    EXPECT_EQ(s.Crit.track, QStringLiteral("old"));

    const QString to = dir("to");
    cells({fifo});
    prompts.answerFolder(to);
    prompts.answerMessage(MsgAnswer::OK);
    s.mnuFileCopyfiles_Click();
    expectMessage(QStringLiteral("An error has occurred: ") + notRegular
                      + QStringLiteral("\r\n\r\nFiles copied before it: 0 of 1."),
                  QStringLiteral("File Copying Error"), MsgIcon::Critical);
    // Nothing is left in the target folder.
    EXPECT_TRUE(QDir(to).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

TEST_F(SearchFilesTest, Shortcuts)
{
    const QString to = dir("links");
    // RV_SONGS is set so that the cell %RV_SONGS%/a.mp3 can be expanded; the link must point at
    // the expanded path.
    qputenv("RV_SONGS", path(QStringLiteral("songs")).toLocal8Bit());
    dir("songs");
    writeFile(path(QStringLiteral("songs/a.mp3")), "a");
    writeFile(path(QStringLiteral("b.wma")), "b");
    // A file already named a.mp3.lnk in the folder raises the one clash, which is answered
    // Replace.
    writeFile(to + QStringLiteral("/a.mp3.lnk"), "an older file of that name");
    cells({QStringLiteral("%RV_SONGS%/a.mp3"), QStringLiteral("(Embedded file)"), QString(), path(QStringLiteral("b.wma")),
           path(QStringLiteral("gone.mp3")), path(QStringLiteral("b.wma"))});
    const QString notMade = QStringLiteral("\r\n\r\nNo shortcut made for:\r\nAlpha - Track 2: its file is embedded in "
                                           "the database\r\nAlpha - Track 3: it has no file\r\nAlpha - Track 5: file not "
                                           "found: '")
        + path(QStringLiteral("gone.mp3")) + QStringLiteral("'\r\nAlpha - Track 6: the same file as another result");
    prompts.answerFolder(to);
    prompts.answerFileClash(ClashAnswer::Replace);
    prompts.answerMessage(MsgAnswer::OK);
    s.mnuFileCreateshortcuts_Click();
    EXPECT_EQ(prompts.records().at(0).title, QStringLiteral("Choose folder to create shortcuts in:"));
    EXPECT_TRUE(prompts.records().at(1).text.contains(QStringLiteral("'a.mp3.lnk'")));
    expectMessage(QStringLiteral("2 of 6 shortcuts created in '") + to + QStringLiteral("'.") + notMade,
                  QStringLiteral("Copy Files"), MsgIcon::Exclamation);
    // Each shortcut is a symlink named after the file plus .lnk, pointing at the source.
    EXPECT_EQ(QFileInfo(to + QStringLiteral("/a.mp3.lnk")).symLinkTarget(), path(QStringLiteral("songs/a.mp3")));
    EXPECT_EQ(QFileInfo(to + QStringLiteral("/b.wma.lnk")).symLinkTarget(), path(QStringLiteral("b.wma")));
    // Only the two shortcuts are in the folder: the older file was replaced, and b.wma, listed
    // twice, was linked once.
    EXPECT_EQ(QDir(to).entryList(QDir::Files | QDir::System),
              (QStringList{QStringLiteral("a.mp3.lnk"), QStringLiteral("b.wma.lnk")}));

    // Shortcuts that are there already are not asked about again.
    prompts.answerFolder(to);
    prompts.answerMessage(MsgAnswer::OK);
    // The counts and the not-made list are the same as in the first run.
    s.mnuFileCreateshortcuts_Click();
    expectMessage(QStringLiteral("2 of 6 shortcuts created in '") + to + QStringLiteral("'.") + notMade,
                  QStringLiteral("Copy Files"), MsgIcon::Exclamation);

    // Every row linked: the success message, and the count.
    s.lvResults.clear();
    cells({path(QStringLiteral("b.wma"))});
    const QString fresh = dir("fresh");
    prompts.answerFolder(fresh);
    prompts.answerMessage(MsgAnswer::OK);
    // With every row linked, the success line comes before the count, and the icon is Information.
    s.mnuFileCreateshortcuts_Click();
    expectMessage(QStringLiteral("Shortcuts successfully created in '") + fresh + QStringLiteral("'\r\n\r\n1 of 1 shortcuts created in '")
                      + fresh + QStringLiteral("'."),
                  QStringLiteral("Copy Files"), MsgIcon::Information);
    // The variable is removed so that other tests do not see it.
    qunsetenv("RV_SONGS");
}

TEST_F(SearchFilesTest, StagingFolder)
{
    // USERPROFILE is saved first and restored at the end, if it was set.
    const QByteArray saved = qgetenv("USERPROFILE");
    const struct {
        const char *profile, *folder;
    } cases[] = {
        {"/home/x/Documents and Settings/me", "/home/x/Documents and Settings/me/Local Settings/Application Data/Microsoft/CD Burning"},
        {"C:\\DOCUMENTS AND SETTINGS\\me", "C:\\DOCUMENTS AND SETTINGS\\me/Local Settings/Application Data/Microsoft/CD Burning"},
        {"/home/me", "/home/me/AppData/Local/Microsoft/Windows/Burn/Burn"},
        {"/home/documents and settings", "/home/documents and settings/AppData/Local/Microsoft/Windows/Burn/Burn"},
    };
    // The first two profiles give the older CD Burning layout and the last two the newer Burn one;
    // in these cases the folder is only computed, not created.
    for (const auto &c : cases) {
        qputenv("USERPROFILE", c.profile);
        EXPECT_EQ(searchfiles::StagingFolder(), QString::fromLatin1(c.folder));
        EXPECT_FALSE(QFileInfo::exists(searchfiles::StagingFolder()));
    }
    qunsetenv("USERPROFILE");
    // With USERPROFILE unset, the folder ends in CD Burning and is made as a directory.
    const QString own = searchfiles::StagingFolder();
    EXPECT_TRUE(own.endsWith(QStringLiteral("/CD Burning")));
    EXPECT_TRUE(QFileInfo(own).isDir());
    // The command copies there without asking for a folder.
    writeFile(path(QStringLiteral("burn.mp3")), "b");
    cells({path(QStringLiteral("burn.mp3"))});
    prompts.answerMessage(MsgAnswer::OK);
    // mnuFileCD copies there without a folder prompt; only the closing message is answered.
    s.mnuFileCD_Click();
    expectMessage(QStringLiteral("File list successfully copied to '") + own + QStringLiteral("'\r\n\r\n1 of 1 files copied to '")
                      + own + QStringLiteral("'."),
                  QStringLiteral("Copy Files"), MsgIcon::Information);
    EXPECT_EQ(readFile(own + QStringLiteral("/burn.mp3")), QByteArray("b"));
    QFile::remove(own + QStringLiteral("/burn.mp3"));
    if (!saved.isNull())
        qputenv("USERPROFILE", saved);
}

} // namespace
