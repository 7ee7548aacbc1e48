/*
 * Sets up the report tests' shared state: SetUp registers the automation server, creates the
 * control whose escaping and folder test the writer borrows, and points the core's TF folder at a
 * private temp folder. buildCatalogue fills the core and a statistics list with the sample
 * catalogue, then saves and reopens it. writer() joins core, rows, options, the control's two
 * helpers and a fixed clock into a ReportWriter. Tests that report on sample data must call
 * buildCatalogue before writer(); filesBelow lists the output so it can be compared.
 */
#pragma once
// A small saved database for the report tests: two artists, an embedded and
// a linked track, an embedded artist picture and a linked track picture,
// lyrics broken with CR LF and with a lone LF, two batches (one naming an
// artist that is gone, one empty) and statistics rows of two databases.
#include "catalogue/MainCore.h"
#include "catalogue/StatsCore.h"
#include "platform/Automation.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "report/ReportWriter.h"

#include "support/Headless.h"

#include "VelloyOcxPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

class ReportCore : public MainCore {};

// Each test gets a new instance, so the core, statistics and paths below start empty every time.
class ReportTest : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        // Registration comes before the control is created; if the control still reports itself
        // unavailable, the ASSERT ends the test with the control's error text.
        automation::registerServer(QStringLiteral(VELLOYOCX_LIBRARY_PATH));
        velloy = std::make_unique<VelloyControl>();
        ASSERT_TRUE(velloy->available()) << velloy->error().toStdString();
        // TF is the core's temp folder; WholeReportMatchesTheCommittedOne compares its listing
        // before and after a report to show that nothing was extracted there.
        core.TF = paths::privateTemp(QStringLiteral("Ravelune"));
    }

    // The fixture database, saved to db and opened again, so that its
    // embedded objects are byte ranges of the file.
    void buildCatalogue()
    {
        artistPicture = path(QStringLiteral("artist-source.jpg"));
        trackPicture = path(QStringLiteral("track-source.png"));
        // The explicit length of 23 (20 letters plus three bytes) keeps the NUL and the following
        // bytes, which a C-string constructor would cut off at the NUL.
        writeFile(artistPicture, QByteArray("artist picture bytes\x00\x01\x02", 23));
        writeFile(trackPicture, QByteArray("track picture bytes"));
        linkedMusic = testData(QStringLiteral("cbr128-44k-3s.mp3"));

        core.NewFile();
        core.CF.SetValue(QStringLiteral("Title"), QStringLiteral("Songs & Sounds"));
        // Takes the artist id from NextAID, adds the artist, and raises NextAID by one; it then
        // sets a fixed Added date and the website in the artist list, so the report text is
        // stable.
        const auto artist = [&](const QString &name, const QString &website) {
            core.Aid = core.CF.GetValue(QStringLiteral("NextAID"));
            core.ArtistAdd(name);
            core.CF.SetValue(QStringLiteral("NextAID"), fmt::parseCount(core.Aid) + 1);
            const int row = core.lvArtist.find(core.SIAID, core.Aid);
            core.lvArtist.setText(row, core.SIAAdded, QStringLiteral("2020/05/06 07:08:09"));
            core.lvArtist.setText(row, core.SIAWebsite, website);
            return core.Aid;
        };
        // The double blank checks how runs of spaces are escaped: the report shows "Ann&nbsp;
        // &amp; Co".
        const QString ann = artist(QStringLiteral("Ann  & Co"), QStringLiteral("www.ann.example"));
        {
            // The artist picture is embedded: a registered temp copy is referenced with an "E"
            // reference, so saving puts its bytes into the database.
            const QString t = core.PWAD.TempFileName();
            QFile::copy(artistPicture, t);
            core.RegisterTemp(t);
            core.CF.SetValue(QStringLiteral("Picture") + ann, QStringLiteral("Ejpg|") + t);
        }
        core.TrackAdd(ann, QStringLiteral("First <light>"), QString(), QString(), QStringLiteral("17"),
                      QStringLiteral("1999"), QString(), QString(), QStringLiteral("2021/01/01 10:00:00"));
        core.Aid = ann;
        QString pos = QStringLiteral("1");
        // pos names track "1", the track just added, for its music, its picture and the lyrics
        // below.
        core.SetObject(1, QStringLiteral("Filename"), testData(QStringLiteral("id3v1-tagged-2s.mp3")), pos);
        core.SetObject(0, QStringLiteral("Picture"), trackPicture, pos);
        // CR LF, a lone LF and a tab in one text let the report show how each is written.
        core.SetLyricsNotes(QStringLiteral("line one\r\nline two\nline\tthree"), QStringLiteral("Lyrics"), pos);

        const QString bob = artist(QStringLiteral("Bob"), QStringLiteral("HTTP://bob.example"));
        // Bob's music is an "L" reference to a test file, so its path appears in the report, and
        // golden() replaces it with @MUSIC@.
        core.TrackAdd(bob, QStringLiteral("Second"), QStringLiteral("L") + linkedMusic, QString(), QStringLiteral("x"),
                      QString(), QString(), QString(), QStringLiteral("2021/02/02 11:00:00"));
        core.Aid = bob;
        pos = QStringLiteral("1");
        core.SetLyricsNotes(QStringLiteral("a \"plain\" note"), QStringLiteral("Notes"), pos);

        // Batch 1 lists {1_1}, {9_4} and {2_1}, where artist 9 does not exist; batch 2 is empty.
        core.CF.SetValue(QStringLiteral("Batches"), 2);
        core.CF.SetValue(QStringLiteral("NextBID"), 3);
        core.CF.SetValue(QStringLiteral("BID1"), QStringLiteral("1"));
        core.CF.SetValue(QStringLiteral("BN1"), QStringLiteral("Road & rail"));
        core.CF.SetValue(QStringLiteral("BA1"), QStringLiteral("2022/03/03 12:00:00"));
        core.CF.SetValue(QStringLiteral("BC1"), QStringLiteral("{1_1}{9_4}{2_1}"));
        core.CF.SetValue(QStringLiteral("BID2"), QStringLiteral("2"));
        core.CF.SetValue(QStringLiteral("BN2"), QStringLiteral("Empty"));
        core.CF.SetValue(QStringLiteral("BA2"), QStringLiteral("2022/04/04 12:00:00"));
        core.CF.SetValue(QStringLiteral("BC2"), QString());

        // db is kept so that golden() can put this run's path in place of @DB@.
        db = path(QStringLiteral("fixture.rld"));
        core.SaveFile(db);
        core.OpenFile(db);

        // The first row matches this database and ann's id; the second row belongs to another
        // database and has a long track name and a count with a comma.
        stats.lvStats.addRow(QStringList{QStringLiteral("Songs & Sounds"), QStringLiteral("Y"), QStringLiteral("Ann  & Co"),
                                         QStringLiteral("First <light>"), ann, QStringLiteral("1"), QStringLiteral("12"),
                                         QStringLiteral("2023/01/01 01:01:01"), QStringLiteral("2020/05/06 07:08:09"),
                                         QStringLiteral("2021/01/01 10:00:00")});
        stats.lvStats.addRow(QStringList{QStringLiteral("Another database"), QString(), QStringLiteral("Cleo"),
                                         QStringLiteral("A track name that is longer than thirty-one characters"),
                                         QStringLiteral("4"), QStringLiteral("7"), QStringLiteral("1,024"),
                                         QStringLiteral("2023/02/02 02:02:02"), QString(), QString()});
    }

    // Every option keeps its default, and the tests count that as all ticked; with these colours
    // the body tag reads text="#FF0000" bgcolor="#0000FF".
    static ReportOptions allTicked()
    {
        ReportOptions o;
        o.FontName = QStringLiteral("Verdana");
        o.TextColour = 255;
        o.BackColour = 16711680;
        return o;
    }

    // Uses the fixture's statistics list when rows is null; with the clock fixed, two runs on the
    // same data give the same bytes.
    ReportWriter writer(const ReportOptions &o, const ReportList *rows = nullptr)
    {
        VelloyControl *v = velloy.get();
        return ReportWriter(
            core, rows ? rows : &stats.lvStats, o, [v](QString &t, bool brs) { return v->PT2HTML(t, brs); },
            [v](const QString &f) { return v->DirExists(f); }, [] { return fixedTime(); });
    }

    // The generated-time line in every report comes from here, so it is the same on each run.
    static QDateTime fixedTime() { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); }

    // The files below folder, as paths relative to it.
    static QStringList filesBelow(const QString &folder)
    {
        QStringList out;
        const QDir d(folder);
        // Sorted by name, with each folder listed before its contents; a folder holding "r" (which
        // holds "artist2.jpg") and "r.htm" gives "r", "r/artist2.jpg", "r.htm".
        for (const QFileInfo &fi : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            out << fi.fileName();
            if (fi.isDir())
                for (const QString &f : filesBelow(fi.filePath()))
                    out << fi.fileName() + u'/' + f;
        }
        return out;
    }

    std::unique_ptr<VelloyControl> velloy;
    ReportCore core;
    StatsCore stats;
    QString db, artistPicture, trackPicture, linkedMusic;
};
