// The report writer: the whole document against a committed copy, which
// options bring which lines, the picture folder, escaping and failures.
#include "tests/report/ReportFixture.h"
#include "support/OddFiles.h"

#include "catalogue/store/FileOps.h"
#include "catalogue/store/Schema.h"
#include "catalogue/modGenres.h"
#include "platform/Errors.h"

#include "BuildInfo.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The committed report with the fixture's own paths put in.
QByteArray golden(const QString &db, const QString &music)
{
    // The committed copy holds placeholders for values that change between runs or builds: the
    // database and music paths, the version, the maker's name and the maker's web address.
    QByteArray g = readFile(testData(QStringLiteral("report/full.htm")));
    g.replace("@DB@", db.toUtf8());
    g.replace("@MUSIC@", music.toUtf8());
    g.replace("@VERSION@", RAVELUNE_VERSION);
    g.replace("@MAKER@", RAVELUNE_MAKER_NAME);
    g.replace("@WEB@", RAVELUNE_MAKER_WEB);
    return g;
}

// As the cases show, the result is "#" followed by the colour's bytes lowest first, so 255 gives
// "#FF0000" and 1 gives "#010000". The argument is rewritten as hex digits highest first, so 255
// leaves "0000FF". Values above 16777215, negative values, non-numbers and empty text give an
// empty result and leave the argument unchanged.
TEST(ColNumToHex, ColourNumbersAsHtmlColours)
{
    const struct {
        const char *in;
        const char *out;
        const char *left;   // what the argument holds afterwards
    } cases[] = {
        {"255", "#FF0000", "0000FF"},       {"65280", "#00FF00", "00FF00"},
        {"16711680", "#0000FF", "FF0000"},  {"0", "#000000", "000000"},
        {"8421504", "#808080", "808080"},   {"1", "#010000", "000001"},
        {"16777215", "#FFFFFF", "FFFFFF"},  {"16777216", "", "16777216"},
        {"-2147483640", "", "-2147483640"}, {"x", "", "x"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case, because ColNumToHex changes the argument it is given.
        QString arg = QString::fromLatin1(c.in);
        EXPECT_EQ(ColNumToHex(arg), QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(arg, QString::fromLatin1(c.left)) << c.in;
    }
}

TEST_F(ReportTest, EscapesAsTheLibraryWould)
{
    // Texts the writer passes by must be those the library gives back unchanged.
    const QString texts[] = {QStringLiteral("plain text"), QStringLiteral("two  blanks"), QStringLiteral("three   blanks"),
                             QStringLiteral("a\tb"), QStringLiteral("a&b"), QStringLiteral("<b>"),
                             QStringLiteral("\"q\""), QStringLiteral("x\r\ny"), QStringLiteral("x\ny"),
                             QStringLiteral("x\ry"), QString(), QStringLiteral(" lead and trail ")};
    const ReportWriter w = writer(allTicked());
    for (const QString &t : texts) {
        // PT2HTML takes its text by non-const reference, so each call gets its own copy, and only
        // its return value is compared.
        QString a = t, b = t;
        // esc must equal PT2HTML without line breaks, and escBR must equal it with line breaks,
        // for blanks, tabs, markup characters, each form of line break, empty text and leading or
        // trailing blanks.
        EXPECT_EQ(w.esc(t), velloy->PT2HTML(a, false)) << t.toStdString();
        EXPECT_EQ(w.escBR(t), velloy->PT2HTML(b, true)) << t.toStdString();
    }
}

TEST_F(ReportTest, WholeReportMatchesTheCommittedOne)
{
    buildCatalogue();
    const QString report = path(QStringLiteral("Report.htm"));
    // If play lengths were measured by extracting music into TF, new entries would appear in this
    // listing.
    const QStringList tfBefore = filesBelow(core.TF);
    writer(allTicked()).write(report);

    const QByteArray got = readFile(report);
    // Setting RV_WRITE_GOLDEN to a path saves this run's report there with the placeholders put
    // back, so the committed copy can be renewed; the comparison below still runs.
    if (qEnvironmentVariableIsSet("RV_WRITE_GOLDEN")) {
        QByteArray g = got;
        g.replace(linkedMusic.toUtf8(), "@MUSIC@");
        g.replace(db.toUtf8(), "@DB@");
        // The version is replaced only where "Ravelune " comes before it, so other text that
        // happens to equal the version number is left alone.
        g.replace("Ravelune " RAVELUNE_VERSION, "Ravelune @VERSION@");
        g.replace(RAVELUNE_MAKER_WEB, "@WEB@");
        g.replace(RAVELUNE_MAKER_NAME, "@MAKER@");
        writeFile(qEnvironmentVariable("RV_WRITE_GOLDEN"), g);
    }
    EXPECT_EQ(got, golden(db, linkedMusic));

    // The pictures, under the names the links give, hold their sources' bytes.
    EXPECT_EQ(readFile(path(QStringLiteral("report/artist1.jpg"))), readFile(artistPicture));
    // Pictures are named "artist" plus the aid, or the aid plus "track" plus the track id, always
    // ending in .jpg, even for this PNG source.
    EXPECT_EQ(readFile(path(QStringLiteral("report/1track1.jpg"))), readFile(trackPicture));
    // Only the two pictures are in the folder: the linked music is not copied.
    EXPECT_EQ(filesBelow(path(QStringLiteral("report"))), (QStringList{"1track1.jpg", "artist1.jpg"}));
    // Play lengths were measured where the music lies: nothing extracted.
    EXPECT_EQ(filesBelow(core.TF), tfBefore);

    // A second report to the same path finds the folder taken.
    writer(allTicked()).write(report);
    // "report" is taken by the first run, so the second run uses "report1", and its links name
    // that folder.
    EXPECT_TRUE(readFile(report).contains("<img src=\"report1/artist1.jpg\""));
    EXPECT_EQ(readFile(path(QStringLiteral("report1/artist1.jpg"))), readFile(artistPicture));
}

// A report of many megabytes reaches its file in pieces as it is made: the
// file holds the document built whole, with picture titles and batch lines
// that lie across the places where a piece was handed over.
TEST_F(ReportTest, ALongReportIsWrittenAsTheWholeDocument)
{
    buildCatalogue();
    const QString bob = QStringLiteral("2");
    QString batch;
    // Forty tracks for Bob, each named with about 100,000 letters and linked to the track picture,
    // so the page passes 8 MiB and titles and batch entries cross piece boundaries.
    for (int n = 0; n < 40; ++n) {
        const QString name = QStringLiteral("%1 long & %2").arg(n).arg(QString(100000, QChar(u'a' + n % 26)));
        const QString tid = core.TrackAdd(bob, name, QString(), QStringLiteral("L") + trackPicture, QStringLiteral("1"),
                                          QString(), QString(), QString(), QStringLiteral("2021/02/02 11:00:00"));
        // TrackAdd returns the new track id, which is added to the batch text as {2_id}.
        batch += QStringLiteral("{2_") + tid + u'}';
    }
    // Batch 2, empty in the fixture, now lists all forty tracks.
    core.CF.SetValue(QStringLiteral("BC2"), batch);
    core.SaveFile(db);
    core.OpenFile(db);

    ReportOptions o = allTicked();
    o.PL = false;
    const QString report = path(QStringLiteral("Report.htm"));
    // build can leave a picture folder behind, and a taken folder would change the folder name in
    // the links, so the folder is removed before write.
    const QByteArray whole = writer(o).build(report);
    // 8 << 20 is 8 MiB.
    ASSERT_GT(whole.size(), 8 << 20);
    QDir(path(QStringLiteral("report"))).removeRecursively();
    writer(o).write(report);
    // EXPECT_TRUE with == prints no values if it fails, which keeps two documents of many
    // megabytes out of the test log.
    EXPECT_TRUE(readFile(report) == whole);
    // Bob's first track came first, so the forty added tracks are 2 to 41, and the last one's
    // picture is copied as 2track41.jpg.
    EXPECT_EQ(readFile(path(QStringLiteral("report/2track41.jpg"))), readFile(trackPicture));
}

TEST_F(ReportTest, OptionsChooseSectionsAndLines)
{
    buildCatalogue();
    StatsCore none;
    const ReportList &noRows = none.lvStats;
    const struct {
        const char *name;
        std::function<void(ReportOptions &)> set;
        bool emptyStats;
        QList<const char *> present, absent;
        bool folder;
    } cases[] = {
        {"artists off",
         [](ReportOptions &o) { o.Artist = false; },
         false,
         {"<p><a href=\"#batches\">", "<h2><a name=\"batches\">", "<h2><a name=\"rls\">"},
         {"#artists", "<h4>", "<img", "Number of tracks for this artist"},
         false},
        {"artist tracks off keeps the artist lines",
         [](ReportOptions &o) { o.ATracks = false; },
         false,
         {"<h4>1: Ann&nbsp; &amp; Co</h4>", "<img src=\"report/artist1.jpg\"", "http://www.ann.example"},
         {"Number of tracks for this artist", "<p><b>1: First", "1track1.jpg", "Play length"},
         true},
        {"statistics ticked, no rows",
         [](ReportOptions &) {},
         true,
         {"<p><a href=\"#rls\">Ravelune Statistics</a></p>"},
         {"<h2><a name=\"rls\">", "<table"},
         true},
        {"font off",
         [](ReportOptions &o) { o.Font = false; },
         false,
         {"<body text=\"#FF0000\" bgcolor=\"#0000FF\">\r\n<h1>", "</a></p>\r\n</body></html>"},
         {"<font", "</font>"},
         true},
        {"system colours give no colour attributes",
         [](ReportOptions &o) {
             // As the case name says, these values are left out of the body tag, not written as
             // hex colours.
             o.TextColour = 0x80000008u;
             o.BackColour = 0x80000005u;
         },
         false,
         {"<body>\r\n"},
         {"text=", "bgcolor="},
         true},
        {"a colour out of range is left out",
         [](ReportOptions &o) { o.TextColour = 16777216; },
         false,
         {"<body bgcolor=\"#0000FF\">\r\n"},
         {"text="},
         true},
        {"colour boxes unticked",
         [](ReportOptions &o) { o.TextCol = o.BGCol = false; },
         false,
         {"<body>\r\n"},
         {"#FF0000"},
         true},
        {"pictures off",
         [](ReportOptions &o) { o.APicture = o.TPicture = false; },
         false,
         {"<h4>"},
         {"<img"},
         false},
        {"batch options off",
         [](ReportOptions &o) { o.BTracks = o.BAdded = false; },
         false,
         {"<p><b>1: Road &amp; rail</b></p>\r\n<hr>\r\n"},
         {"Batch added", "Number of tracks in this batch"},
         true},
        {"batches and statistics off",
         [](ReportOptions &o) { o.Batches = o.RLS = false; },
         false,
         {"<h2><a name=\"artists\">"},
         {"#batches", "#rls", "<table"},
         true},
        {"track lines off",
         [](ReportOptions &o) {
             // With every per-track line option off, a track keeps only its title and its picture.
             o.TAdded = o.Filename = o.PL = o.Genre = o.Date = o.Lyrics = o.Notes = false;
         },
         false,
         {"<p><b>1: First &lt;light&gt;</b></p>\r\n<img src=\"report/1track1.jpg\""},
         {"Track added", "Filename: (", "Play length", "Genre:", "Date:", "Lyrics:", "Notes:"},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes into its own folder, named from the case with blanks turned to
        // underscores and commas removed, so "report" is free each time.
        const QString dir = path(QString::fromLatin1(c.name).replace(u' ', u'_').remove(u','));
        QDir().mkpath(dir);
        ReportOptions o = allTicked();
        c.set(o);
        // emptyStats passes a list with no rows: the contents link stays, but the statistics
        // heading and table are left out.
        writer(o, c.emptyStats ? &noRows : nullptr).write(dir + QStringLiteral("/Report.htm"));
        const QByteArray got = readFile(dir + QStringLiteral("/Report.htm"));
        for (const char *p : c.present)
            EXPECT_TRUE(got.contains(p)) << p;
        for (const char *a : c.absent)
            EXPECT_FALSE(got.contains(a)) << a;
        // The picture folder is made only when a picture was written, so it is missing with
        // artists off or pictures off.
        EXPECT_EQ(QFileInfo(dir + QStringLiteral("/report")).isDir(), c.folder);
    }
}

TEST_F(ReportTest, ArtistsOffReadsNoArtist)
{
    // A damaged picture reference would end the export if it were read.
    core.NewFile();
    core.Aid = QStringLiteral("1");
    core.ArtistAdd(QStringLiteral("Damaged"));
    // "Fjunk" is a picture reference that makes the export throw RvError when it is read. The test
    // shows that throw first, then shows that with Artist off it is never read.
    core.CF.SetValue(QStringLiteral("Picture1"), QStringLiteral("Fjunk"));
    ReportOptions o = allTicked();
    EXPECT_THROW(writer(o).build(path(QStringLiteral("a.htm"))), RvError);
    o.Artist = false;
    EXPECT_NO_THROW(writer(o).build(path(QStringLiteral("a.htm"))));
}

// The track values are read in one walk of the store: ids that begin other
// ids' keys, values the text holds escaped, and values changed, removed or
// added since the load must each read as a look-up of its own key gives it.
TEST_F(ReportTest, TrackValuesReadAsTheirOwnKeys)
{
    core.NewFile();
    // "1B" and "1Track" begin keys inside the run of "1"'s keys, and every
    // key of "1Track" is also a Track key of "1".
    const QString ids[] = {QStringLiteral("1"), QStringLiteral("1B"), QStringLiteral("1Track"), QStringLiteral("\u00e9")};
    // Each artist gets two tracks whose names hold a line break, a backslash and "&", which the
    // saved text stores escaped.
    for (const QString &aid : ids) {
        core.Aid = aid;
        core.ArtistAdd(QStringLiteral("Artist ") + aid);
        for (int n = 1; n <= 2; ++n)
            core.TrackAdd(aid, QStringLiteral("track %1\nof \\ %2 & co").arg(n).arg(aid), QStringLiteral("L/m/%1.mp3").arg(n),
                          QString(), QStringLiteral("17"), QStringLiteral("%1-%2").arg(aid).arg(n), QString(), QString(),
                          QStringLiteral("2021/01/0%1 10:00:00").arg(n));
    }
    // Track ids that do not begin at "1": one below it beside it, and no "1" left.
    const auto renumber = [&](const QString &aid, const QString &tid, bool keepOld) {
        // Copies every track field of track "1" to tid and points the first track slot at tid;
        // with keepOld the "1" keys stay as strays that no slot names.
        const QString one = QStringLiteral("1");
        for (const schema::TrackField f : schema::kTrackFields) {
            core.CF.SetValue(schema::track(aid, f, tid), core.CF.GetValue(schema::track(aid, f, one)));
            if (!keepOld)
                core.CF.DeleteKey(schema::track(aid, f, one));
        }
        core.CF.SetValue(schema::trackAt(aid, 1), tid);
    };
    // For artist 1B, the first slot becomes track 0, and the stray key 1 gets an Added value that
    // differs from track 0's.
    renumber(QStringLiteral("1B"), QStringLiteral("0"), true);
    core.CF.SetValue(schema::track(QStringLiteral("1B"), schema::TrackField::Added, QStringLiteral("1")),
                     QStringLiteral("not this one"));
    // For the non-ASCII artist, track 1 becomes track 3 and its old keys are deleted, so no track
    // 1 is left.
    renumber(QStringLiteral("\u00e9"), QStringLiteral("3"), false);
    db = path(QStringLiteral("odd.rld"));
    core.SaveFile(db);
    core.OpenFile(db);
    ReportOptions o = allTicked();
    o.PL = o.APicture = o.TPicture = false;
    const ReportWriter w = writer(o);
    // For each artist row and each slot from 1 to its track count, builds the expected title,
    // Added and Date lines from direct CF look-ups, so the single walk must agree with a look-up
    // of each key.
    const auto expectOwnLookUps = [&](const QByteArray &got) {
        for (int r = 0; r < core.lvArtist.count(); ++r) {
            const QString aid = core.lvArtist.text(r, core.SIAID);
            const qint64 count = fmt::parseCount(core.lvArtist.text(r, core.SIATracks));
            for (qint64 n = 1; n <= count; ++n) {
                const QString tid = core.CF.GetValue(aid + QStringLiteral("TID") + QString::number(n));
                const auto K = [&](const char *field) { return core.CF.GetValue(aid + QLatin1String(field) + tid); };
                const QString block = QStringLiteral("<p><b>") + w.esc(tid) + QStringLiteral(": ") + w.esc(K("Track"))
                    + QStringLiteral("</b></p>\r\n<p>Track added to database: ") + w.esc(K("Added"))
                    + QStringLiteral("</p>\r\n");
                EXPECT_TRUE(got.contains(block.toUtf8())) << block.toStdString();
                EXPECT_TRUE(got.contains((QStringLiteral("<p>Date: ") + w.esc(K("Date")) + QStringLiteral("</p>")).toUtf8()))
                    << aid.toStdString() << " " << n;
            }
        }
    };
    const QByteArray fromText = writer(o).build(path(QStringLiteral("r.htm")));
    expectOwnLookUps(fromText);
    // The title keeps its line break and backslash as stored; only "&" is escaped.
    EXPECT_TRUE(fromText.contains("<p><b>2: track 2\nof \\ 1Track &amp; co</b></p>"));

    // Edits after the load: a new title and a date with a backslash under "1Track", and a removed
    // date under "1B", which the report must show as "[NOT FOUND]".
    core.CF.SetValue(QStringLiteral("1Track1"), QStringLiteral("renamed"));
    core.CF.SetValue(QStringLiteral("1TrackDate2"), QStringLiteral("new\\date"));
    core.CF.DeleteKey(QStringLiteral("1BDate2"));
    // Values changed or removed since the load, no key added yet.
    const QByteArray edited = writer(o).build(path(QStringLiteral("r.htm")));
    expectOwnLookUps(edited);
    EXPECT_TRUE(edited.contains("<p><b>1: renamed</b></p>"));
    EXPECT_TRUE(edited.contains("<p>Date: new\\date</p>"));
    EXPECT_TRUE(edited.contains("<p>Date: [NOT FOUND]</p>"));
    // A track added after the load must be reported too, as track 3 of 1B.
    core.TrackAdd(QStringLiteral("1B"), QStringLiteral("third"), QString(), QString(), QStringLiteral("1"),
                  QStringLiteral("1B-3"), QString(), QString(), QStringLiteral("2021/01/03 10:00:00"));
    const QByteArray changed = writer(o).build(path(QStringLiteral("r.htm")));
    expectOwnLookUps(changed);
    EXPECT_TRUE(changed.contains("<p><b>1: renamed</b></p>"));
    EXPECT_TRUE(changed.contains("<p>Date: new\\date</p>"));
    EXPECT_TRUE(changed.contains("<p>Date: [NOT FOUND]</p>"));
    EXPECT_TRUE(changed.contains("<p><b>3: third</b></p>"));

    // The same catalogue read back from its text reports alike.
    core.SaveFile(db);
    core.OpenFile(db);
    // Once saved and reopened, the edits are part of the loaded text, and the report must be the
    // same byte for byte.
    EXPECT_EQ(writer(o).build(path(QStringLiteral("r.htm"))), changed);
}

TEST_F(ReportTest, PictureFolderNames)
{
    // The folder test looks at the real file system, where the folders made below take names.
    const auto dirTest = [](const QString &f) { return QFileInfo(f).isDir(); };
    QDir().mkpath(path(QStringLiteral("taken/report")));
    QDir().mkpath(path(QStringLiteral("taken/report1")));
    QDir().mkpath(path(QStringLiteral("file")));
    writeFile(path(QStringLiteral("file/report")), "x");
    QDir().mkpath(path(QStringLiteral("Mixed/Case/report")));
    const struct {
        QString report;
        const char *folder;
    } cases[] = {
        {path(QStringLiteral("Report.htm")), "report"},
        {path(QStringLiteral("taken/Report.htm")), "report2"},
        {path(QStringLiteral("a.html")), "al"},
        {path(QStringLiteral("x.htm.htm")), "x"},
        {path(QStringLiteral("plain")), "plain1"},
        {path(QStringLiteral("PLAIN")), "plain"},
        {path(QStringLiteral("file/Report.htm")), "report1"},
        // Only the file name is lower-cased; the folder test runs in the report's own folder.
        {path(QStringLiteral("Mixed/Case/REPORT.HTM")), "report1"},
        {path(QStringLiteral("Mixed/Case/Other.Htm")), "other"},
        {path(QStringLiteral(".htm")), "1"},
    };
    // From the cases: the file name is lower-cased and every ".htm" removed ("a.html" gives "al",
    // "x.htm.htm" gives "x"). If the result is taken by a folder, by a file, or equals the
    // report's own name, the first free number is added: "taken" has report and report1, so
    // report2. An empty name becomes "1".
    for (const auto &c : cases)
        EXPECT_EQ(ReportWriter::PictureFolderName(c.report, dirTest), QString::fromLatin1(c.folder)) << c.report.toStdString();
}

TEST_F(ReportTest, ReportWithoutExtensionGetsItsPictures)
{
    buildCatalogue();
    // Without an extension the folder name would equal the report's own name "plain", so the
    // pictures go to "plain1".
    const QString report = path(QStringLiteral("plain"));
    writer(allTicked()).write(report);
    EXPECT_TRUE(QFileInfo(report).isFile());
    EXPECT_EQ(readFile(path(QStringLiteral("plain1/artist1.jpg"))), readFile(artistPicture));
}

TEST_F(ReportTest, CatalogueTextNeverArrivesRaw)
{
    // The probe holds a quote and the three markup characters. It is placed in the title, artist
    // id and name, Added date, track keys, batch keys and every statistics cell, and it must never
    // appear unescaped.
    const QString probe = QStringLiteral("\"<&>");
    core.NewFile();
    core.CF.SetValue(QStringLiteral("Title"), probe);
    core.Aid = probe;
    core.ArtistAdd(probe);
    const int row = core.lvArtist.find(core.SIAID, probe);
    core.lvArtist.setText(row, core.SIAAdded, probe);
    core.lvArtist.setText(row, core.SIATracks, QStringLiteral("1"));
    // A website that closes the quote and opens a tag must stay inside href, escaped.
    core.lvArtist.setText(row, core.SIAWebsite, QStringLiteral("http://x/\"><script>"));
    core.CF.SetValue(QStringLiteral("Picture") + probe, QStringLiteral("L") + path(QStringLiteral("nowhere.jpg")));
    core.Aid = QStringLiteral("7");
    core.ArtistAdd(QStringLiteral("Seven"));
    // Seven's track count is the probe rather than a number, and it is printed escaped.
    core.lvArtist.setText(core.lvArtist.find(core.SIAID, core.Aid), core.SIATracks, probe);
    core.CF.SetValue(probe + QStringLiteral("TID1"), probe);
    core.CF.SetValue(probe + QStringLiteral("Track") + probe, probe);
    core.CF.SetValue(probe + QStringLiteral("Filename") + probe, QStringLiteral("L") + probe);
    core.CF.SetValue(probe + QStringLiteral("Date") + probe, probe);
    core.CF.SetValue(probe + QStringLiteral("Added") + probe, probe);
    core.CF.SetValue(QStringLiteral("Batches"), QStringLiteral("1"));
    core.CF.SetValue(QStringLiteral("BID1"), probe);
    core.CF.SetValue(QStringLiteral("BN") + probe, probe);
    core.CF.SetValue(QStringLiteral("BA") + probe, probe);
    // The one batch entry names the probe artist's probe track.
    core.CF.SetValue(QStringLiteral("BC") + probe, QStringLiteral("{\"<&>_\"<&>}"));
    StatsCore rows;
    QStringList cells;
    for (int c = 0; c < 10; ++c)
        cells << probe;
    rows.lvStats.addRow(cells);

    ReportOptions o = allTicked();
    // A font name with quotes must stay inside the face attribute.
    o.FontName = QStringLiteral("Sans\" onload=\"x");
    o.PL = false;
    const QString report = path(QStringLiteral("a#b%c.htm"));
    ReportWriter w = writer(o, &rows.lvStats);
    const QByteArray got = w.build(report);

    EXPECT_FALSE(got.contains("\"<&>")) << got.toStdString();
    EXPECT_FALSE(got.contains("<script>"));
    EXPECT_FALSE(got.contains("onload=\""));
    EXPECT_TRUE(got.contains("<font face=\"Sans&quot; onload=&quot;x\">"));
    EXPECT_TRUE(got.contains("<a href=\"http://x/&quot;&gt;&lt;script&gt;\">"));
    EXPECT_TRUE(got.contains("<h4>&quot;&lt;&amp;&gt;: &quot;&lt;&amp;&gt;</h4>"));
    EXPECT_TRUE(got.contains("<p>Number of tracks for this artist: &quot;&lt;&amp;&gt;</p><hr>"));
    EXPECT_TRUE(got.contains("<p><b>&quot;&lt;&amp;&gt;: &quot;&lt;&amp;&gt;</b></p>"));
    EXPECT_TRUE(got.contains("<p>Batch added to database: &quot;&lt;&amp;&gt;</p>"));
    EXPECT_TRUE(got.contains("<td><p align=\"right\">&quot;&lt;&amp;&gt;</p></td>"));
    // No picture of an artist whose AID is not a number: nothing copied, no link.
    EXPECT_FALSE(got.contains("<img"));
    // attr escapes &, <, > and the quote but keeps runs of blanks, whereas esc writes two blanks
    // as "&nbsp; ".
    EXPECT_EQ(ReportWriter::attr(QStringLiteral("a&b<c>d\"e  f")), QStringLiteral("a&amp;b&lt;c&gt;d&quot;e  f"));
}

TEST_F(ReportTest, FolderNameInLinksIsEncoded)
{
    buildCatalogue();
    const QString report = path(QStringLiteral("a#b%c?.htm"));
    writer(allTicked()).write(report);
    const QByteArray got = readFile(report);
    // In the links the folder name is percent-encoded (# as %23, % as %25, ? as %3F), while on
    // disk it keeps its own characters.
    EXPECT_TRUE(got.contains("<img src=\"a%23b%25c%3F/artist1.jpg\"")) << got.toStdString();
    EXPECT_EQ(readFile(path(QStringLiteral("a#b%c?/artist1.jpg"))), readFile(artistPicture));
}

TEST_F(ReportTest, IdentifiersThatAreNoNumbersWriteNoPicture)
{
    const QString outside = path(QStringLiteral("x.jpg"));
    const QString src = path(QStringLiteral("src.jpg"));
    writeFile(src, "picture");
    core.NewFile();
    // "../x" and the track id "../../y" are not numbers, so no picture is written for them; only
    // artist 2's picture appears, and nothing is made outside "out".
    for (const QString &aid : {QStringLiteral("../x"), QStringLiteral("2")}) {
        core.Aid = aid;
        core.ArtistAdd(QStringLiteral("A") + aid);
        core.CF.SetValue(QStringLiteral("Picture") + aid, QStringLiteral("L") + src);
        const int row = core.lvArtist.find(core.SIAID, aid);
        core.lvArtist.setText(row, core.SIATracks, QStringLiteral("1"));
        core.CF.SetValue(aid + QStringLiteral("TID1"), QStringLiteral("../../y"));
        core.CF.SetValue(aid + QStringLiteral("Picture../../y"), QStringLiteral("L") + src);
    }
    QDir().mkpath(path(QStringLiteral("out")));
    ReportOptions o = allTicked();
    o.PL = false;
    writer(o).write(path(QStringLiteral("out/r.htm")));
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))), (QStringList{"r", "r/artist2.jpg", "r.htm"}));
}

TEST_F(ReportTest, BadStoreValues)
{
    core.NewFile();
    core.Aid = QStringLiteral("1");
    core.ArtistAdd(QStringLiteral("A"));
    // The list says two tracks, and both are set below.
    core.lvArtist.setText(0, core.SIATracks, QStringLiteral("2"));
    core.CF.SetValue(QStringLiteral("1TID1"), QStringLiteral("1"));
    core.CF.SetValue(QStringLiteral("1Track1"), QStringLiteral("T"));
    core.CF.SetValue(QStringLiteral("1Genre1"), QStringLiteral("rock"));
    // "[NOT FOUND]" and "?what" as picture references give no img at all.
    core.CF.SetValue(QStringLiteral("1Picture1"), QStringLiteral("[NOT FOUND]"));
    core.CF.SetValue(QStringLiteral("1TID2"), QStringLiteral("2"));
    core.CF.SetValue(QStringLiteral("1Track2"), QStringLiteral("U"));
    // A genre of "rock" is not a number and is shown empty; "0" is shown as GenreName(0).
    core.CF.SetValue(QStringLiteral("1Genre2"), QStringLiteral("0"));
    core.CF.SetValue(QStringLiteral("1Picture2"), QStringLiteral("?what"));
    core.CF.SetValue(QStringLiteral("Batches"), QStringLiteral("1"));
    core.CF.SetValue(QStringLiteral("BID1"), QStringLiteral("5"));
    core.CF.SetValue(QStringLiteral("BN5"), QStringLiteral("B"));
    // {junk} has no "_" and is skipped; {1_2} is written as the artist name, " - " and the track
    // name.
    core.CF.SetValue(QStringLiteral("BC5"), QStringLiteral("{junk}{1_2}"));
    ReportOptions o = allTicked();
    const QByteArray got = writer(o).build(path(QStringLiteral("r.htm")));
    EXPECT_TRUE(got.contains("<p><b>1: T</b></p>"));
    EXPECT_TRUE(got.contains("<p>Genre: </p>\r\n"));
    EXPECT_TRUE(got.contains(("<p>Genre: " + GenreName(0) + "</p>").toUtf8()));
    EXPECT_FALSE(got.contains("<img"));
    // A track with no music shows "?" as its play length.
    EXPECT_TRUE(got.contains("<p>Play length: ?</p>"));
    // The piece without "_" is skipped, the entry after it written.
    EXPECT_TRUE(got.contains("<p>Number of tracks in this batch: 2</p>\r\n<p>A - U</p>\r\n"));
    // No picture was written, so no folder "r" was made.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("r"))));
}

TEST_F(ReportTest, UnsavedDatabase)
{
    core.NewFile();
    ReportOptions o = allTicked();
    const QByteArray got = writer(o).build(path(QStringLiteral("r.htm")));
    // A catalogue that was never saved has no file to name, and the heading says so.
    EXPECT_TRUE(got.contains("</h1>\r\n<h2>Unsaved Database</h2>\r\n<h3>Report generated: 2026/01/02 03:04:05</h3>"));
}

TEST_F(ReportTest, FailuresLeaveTheOldReport)
{
    buildCatalogue();
    const QString report = path(QStringLiteral("Report.htm"));
    writeFile(report, "old report");

    // The open database, also through a link to it.
    const QByteArray dbBytes = readFile(db);
    // Writing over the open database, directly or through a symlink, throws, leaves the database
    // bytes unchanged and makes no picture folder "fixture.rld1".
    EXPECT_THROW(writer(allTicked()).write(db), RvError);
    const QString link = path(QStringLiteral("link.htm"));
    ASSERT_EQ(::symlink(QFile::encodeName(db).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_THROW(writer(allTicked()).write(link), RvError);
    EXPECT_EQ(readFile(db), dbBytes);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("fixture.rld1"))));

    // A write that fails part way (the file size limit of the process).
    {
        ReportOptions o = allTicked();
        o.APicture = o.TPicture = false;
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
        // ending the process; the limit and the handler are restored before the checks.
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // 1000 bytes is far less than the page, and with pictures off it is the page that fails
        // part way.
        small.rlim_cur = 1000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        EXPECT_THROW(writer(o).write(report), RvError);
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(readFile(report), QByteArray("old report"));
    }

    // A folder that may not be written.
    if (::geteuid() != 0) {
        const QString ro = path(QStringLiteral("ro"));
        QDir().mkpath(ro);
        writeFile(ro + QStringLiteral("/Report.htm"), "old");
        ::chmod(QFile::encodeName(ro).constData(), 0555);
        EXPECT_THROW(writer(allTicked()).write(ro + QStringLiteral("/Report.htm")), RvError);
        ::chmod(QFile::encodeName(ro).constData(), 0755);
        EXPECT_EQ(readFile(ro + QStringLiteral("/Report.htm")), QByteArray("old"));
    }
}

// A linked picture whose file is gone, or is no regular file, is left out
// as for a track without one, and counted; with no picture left no folder
// is made.
TEST_F(ReportTest, AMissingPictureIsLeftOutAndCounted)
{
    buildCatalogue();
    const QString report = path(QStringLiteral("Report.htm"));
    const QString fifo = path(QStringLiteral("pipe.jpg"));
    // A FIFO is no regular file, and opening it to read would block while it has no writer.
    ASSERT_TRUE(makeFifo(fifo));
    HangGuard guard;
    // Sets both picture references, writes, and reads missingPictures; it then removes the picture
    // folder so the next write uses "report" again.
    const auto exportWith = [&](const QString &artistRef, const QString &trackRef, int &missing) {
        core.CF.SetValue(QStringLiteral("Picture1"), artistRef);
        core.CF.SetValue(QStringLiteral("1Picture1"), trackRef);
        ReportWriter w = writer(allTicked());
        w.write(report);
        missing = w.missingPictures();
        const QByteArray got = readFile(report);
        QDir(path(QStringLiteral("report"))).removeRecursively();
        return got;
    };
    const QString artistRef = core.CF.GetValue(QStringLiteral("Picture1"));
    int missing = -1;
    const QByteArray without = exportWith(artistRef, QString(), missing);
    EXPECT_EQ(missing, 0);
    ASSERT_TRUE(without.contains("report/artist1.jpg"));
    for (const QString &gone : {path(QStringLiteral("gone.jpg")), fifo}) {
        SCOPED_TRACE(gone.toStdString());
        // A track picture that is gone, or is a FIFO, gives the same report as no picture, and it
        // counts once.
        EXPECT_EQ(exportWith(artistRef, QStringLiteral("L") + gone, missing), without);
        EXPECT_EQ(missing, 1);
    }
    // Both gone: no picture, no folder.
    const QByteArray none = exportWith(QStringLiteral("L") + fifo, QStringLiteral("L") + path(QStringLiteral("gone.jpg")), missing);
    EXPECT_EQ(missing, 2);
    EXPECT_FALSE(none.contains("<img"));
    writer(allTicked()).write(report);
    // With both pictures missing, the write makes no picture folder.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("report"))));
}

// A picture cut short (a full disk, the file size limit) or a folder that
// cannot be written ends the export with the cause: the old report stays,
// and no picture or half-written file of the export is left.
TEST_F(ReportTest, AWriteFailureLeavesNothingOfTheExport)
{
    buildCatalogue();
    const QString report = path(QStringLiteral("Report.htm"));
    writeFile(report, "old report");
    // Hidden files too: a copy beside its target is one.
    const auto everything = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    // The whole scratch folder is listed now, and after each failure the listing must be the same,
    // with no picture folder or temporary file left.
    const QStringList before = everything(scratch.path());
    const QString embedded = core.CF.GetValue(QStringLiteral("Picture1"));
    const QString linked = core.CF.GetValue(QStringLiteral("1Picture1"));
    const struct {
        const char *what;
        QString artist, track;
    } cases[] = {
        {"embedded picture cut short", embedded, linked},
        {"linked picture cut short", QString(), linked},
        {"page cut short after both pictures", embedded, linked},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        core.CF.SetValue(QStringLiteral("Picture1"), c.artist);
        core.CF.SetValue(QStringLiteral("1Picture1"), c.track);
        // The page case allows 1000 bytes, so both pictures (23 and 19 bytes) fit and the page
        // overflows; the picture cases allow 10, less than either picture.
        const bool page = QByteArray(c.what).startsWith("page");
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = page ? 1000 : 10;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        try {
            writer(allTicked()).write(report);
            ADD_FAILURE() << "no error";
        } catch (const RvError &e) {
            // The error carries the system's text for the cause, here EFBIG's "File too large".
            EXPECT_TRUE(e.description().contains(QStringLiteral("File too large"))) << e.description().toStdString();
        }
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(readFile(report), QByteArray("old report"));
        EXPECT_EQ(everything(scratch.path()), before);
    }

    // A folder that cannot be written, for root too.
    const QString folder = path(QStringLiteral("ro"));
    QDir().mkdir(folder);
    writeFile(folder + QStringLiteral("/Report.htm"), "old");
    // If the folder cannot be made read-only, the rest is skipped with the reason ro.why gives.
    ReadOnlyPath ro(folder);
    if (!ro.ok())
        GTEST_SKIP() << ro.why.toStdString();
    for (bool pictures : {true, false}) {
        ReportOptions o = allTicked();
        o.APicture = o.TPicture = pictures;
        try {
            writer(o).write(folder + QStringLiteral("/Report.htm"));
            ADD_FAILURE() << "no error";
        } catch (const RvError &e) {
            // Either message is accepted, since the refusal can come as a read-only file system or
            // as denied permission.
            EXPECT_TRUE(e.description().contains(QStringLiteral("Read-only file system"))
                        || e.description().contains(QStringLiteral("Permission denied")))
                << e.description().toStdString();
        }
        EXPECT_EQ(readFile(folder + QStringLiteral("/Report.htm")), QByteArray("old"));
        // With pictures or without, the failed export leaves only the old report in the folder.
        EXPECT_EQ(everything(folder), QStringList{QStringLiteral("Report.htm")});
    }
}

// The pictures come out readable as the page does, and the page says it
// is UTF-8, so that a server naming no character set shows it right.
TEST_F(ReportTest, PicturesAreReadableLikeThePageWhichSaysItsEncoding)
{
    buildCatalogue();
    core.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Café"));
    const QString report = path(QStringLiteral("Report.htm"));
    writer(allTicked()).write(report);
    const auto mode = [](const QString &p) {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_mode & 0777;
    };
    // The umask can only be read by setting it, so it is set to 0 and then straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The report has 0666 less the umask, and each picture has the same mode.
    EXPECT_EQ(mode(report), 0666u & ~mask);
    for (const char *picture : {"report/artist1.jpg", "report/1track1.jpg"})
        EXPECT_EQ(mode(path(QLatin1String(picture))), mode(report)) << picture;
    const QByteArray got = readFile(report);
    const qsizetype meta = got.indexOf("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    // The charset meta must lie between <head> and </head>.
    EXPECT_GT(meta, got.indexOf("<head>"));
    EXPECT_LT(meta, got.indexOf("</head>"));
    // The title's é is written as the UTF-8 bytes C3 A9.
    EXPECT_TRUE(got.contains("<title>Caf\xc3\xa9 - Ravelune HTML Report</title>"));
}

} // namespace
