// The main window as a user meets it: keys on the lists, the columns, the
// now-playing labels and the progress bar.
#include "PlayFixture.h"

#include "catalogue/frmMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

namespace {

// Fixture for a shown main window whose TF is the one the PlayTest fixture's m holds, so artists
// and tracks added through the window land in the fixture's data.
class MainWindowUse : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        w = std::make_unique<frmMain>();
        w->TF = m.TF;
        w->pwmp = 1;
        // Seeding NextAID with "1" makes the first band get id "1" and the file "1.mp3", the
        // second "2" and "2.mp3", and so on.
        w->CF.SetValue(QStringLiteral("NextAID"), QStringLiteral("1"));
    }
    void TearDown() override
    {
        // Both timers are stopped before the window is destroyed, so neither can fire while it or
        // the fixture is being torn down.
        w->timRedVol.stop();
        w->timWMP.stop();
        w.reset();
        PlayTest::TearDown();
    }
    // Adds an artist and one track for it under the next free id, and returns that id. For
    // example, with NextAID "3" the artist gets Aid "3", NextAID becomes "4", and a one-byte file
    // "3.mp3" is written and stored as the track's location with an "L" in front.
    QString band(const QString &name, const QString &track)
    {
        const QString aid = w->CF.GetValue(QStringLiteral("NextAID"));
        w->Aid = aid;
        w->ArtistAdd(name);
        w->CF.SetValue(QStringLiteral("NextAID"), QString::number(aid.toInt() + 1));
        const QString f = path(QStringLiteral("%1.mp3").arg(aid));
        writeFile(f, "x");
        w->TrackAdd(aid, track, QStringLiteral("L") + f, QString(), QStringLiteral("1"), QString(), QString(), QString(),
                    QStringLiteral("2020/01/02 03:04:05"));
        return aid;
    }
    void settle()
    {
        // Three passes, so that events posted while earlier ones are handled, such as layout after
        // a show or a resize, are handled too.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    std::unique_ptr<frmMain> w;
};

// Space must do what a mouse click does. On the artist list it loads that artist's tracks and ends
// the random mode. On the track list it starts the track on the current player and ends the
// artists mode.
TEST_F(MainWindowUse, SpaceOnARowActsAsAClick)
{
    band(QStringLiteral("Abba"), QStringLiteral("Waterloo"));
    const QString b = band(QStringLiteral("Blondie"), QStringLiteral("Atomic"));
    w->show();
    w->PlayMode = PlayMode::Random;
    const int row = w->lvArtist.find(w->SIAID, b);
    w->lvArtist.setCurrentRow(row);
    // The row is current but not highlighted, so the key alone has to act as the click.
    w->lvArtist.setHighlighted(row, false);
    w->lvArtistView->setFocus();
    QTest::keyClick(w->lvArtistView, Qt::Key_Space);
    EXPECT_EQ(w->Aid, b);
    EXPECT_EQ(w->lvTrack.text(0), QStringLiteral("Atomic"));
    EXPECT_EQ(w->PlayMode, PlayMode::None) << "as a click";

    w->PlayMode = PlayMode::Artists;
    w->lvTrackView->setFocus();
    QTest::keyClick(w->lvTrackView, Qt::Key_Space);
    ASSERT_TRUE(w->WMP.made());
    EXPECT_EQ(w->WMP[w->cwmp].url(), path(QStringLiteral("%1.mp3").arg(b)));
    EXPECT_EQ(w->PlayMode, PlayMode::None);
}

// Neither list lets the user drag columns. Each artist column is at least as wide as its size
// hint, and the first one is wide enough for the longest name. A width the user sets by hand must
// survive new rows.
TEST_F(MainWindowUse, ColumnsKeepTheirOrderAndFitTheirRows)
{
    const QString longName = QStringLiteral("Miles Quartet and the Extended Rhythm Section");
    band(longName, QStringLiteral("So What"));
    w->show();
    settle();
    for (ListView *v : {w->lvArtistView, w->lvTrackView})
        EXPECT_FALSE(v->header()->sectionsMovable()) << v->objectName().toStdString();
    const QFontMetrics fm(w->lvArtistView->font());
    EXPECT_GE(w->lvArtistView->header()->sectionSize(0), fm.horizontalAdvance(longName));
    for (int c = 0; c < w->lvArtist.columns(); ++c)
        EXPECT_GE(w->lvArtistView->header()->sectionSize(c), w->lvArtistView->header()->sectionSizeHint(c)) << c;

    // A column the user sized keeps his width.
    w->lvArtistView->header()->resizeSection(0, 40);
    band(longName + QStringLiteral(" Again"), QStringLiteral("Blue"));
    settle();
    EXPECT_EQ(w->lvArtistView->header()->sectionSize(0), 40);
}

// A 200-character track name must be cut with an ellipsis and shown whole in the tooltip. At each
// window size it must stay inside fraPics and between the two pictures, and no wider than the
// label.
TEST_F(MainWindowUse, NowPlayingLabelsStayInsideTheirFrame)
{
    const QString longTrack(200, u'W');
    const QString a = band(QStringLiteral("Abba"), longTrack);
    w->show();
    w->lvArtist.setCurrentRow(w->lvArtist.find(w->SIAID, a));
    w->lvArtist_ItemClick();
    // Chosen, nothing playing: the track label is blank and draws nothing.
    EXPECT_FALSE(w->lblTrack->isVisibleTo(w.get()));
    EXPECT_TRUE(w->lblArtist->isVisibleTo(w.get()));
    EXPECT_EQ(w->lblArtist->text(), QStringLiteral("Abba"));
    EXPECT_TRUE(w->lblArtist->toolTip().isEmpty());

    w->lvTrack.setCurrentRow(0);
    w->lvTrack_ItemClick();
    for (const QSize size : {QSize(800, 600), QSize(1400, 900), QSize(640, 400)}) {
        SCOPED_TRACE(size.width());
        w->resize(size);
        settle();
        // Form_Resize is called directly after the events settle, so the label is laid out for the
        // size just set.
        w->Form_Resize();
        QLabel *l = w->lblTrack;
        EXPECT_TRUE(l->isVisibleTo(w.get()));
        EXPECT_EQ(l->toolTip(), longTrack) << "the whole name as the tooltip";
        EXPECT_TRUE(l->text().endsWith(QChar(0x2026))) << l->text().toStdString();
        EXPECT_TRUE(w->fraPics->rect().contains(l->geometry()));
        EXPECT_FALSE(l->geometry().intersects(w->picTrack->geometry()));
        EXPECT_FALSE(l->geometry().intersects(w->picArtist->geometry()));
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width());
    }
    // With the two pictures touching there is no room: nothing is drawn.
    w->resize(480, 400);
    settle();
    w->Form_Resize();
    EXPECT_FALSE(w->lblTrack->isVisibleTo(w.get()));
}

// A name that fits the room between the two pictures shows whole, in any
// type size (the text's width in pixels is rarely a whole number).
TEST_F(MainWindowUse, NowPlayingLabelsCutOnlyWhatDoesNotFit)
{
    // Short names must never be cut, at whole and fractional point sizes alike.
    w->show();
    w->resize(900, 600);
    settle();
    const qreal sizes[] = {7.5, 8, 9, 10, 10.5, 11, 12.5, 13, 14.5, 16};
    const char *names[] = {"Pink", "Abba", "Sia", "Muse", "Bj\u00f6rk", "Lorde", "Tiny Tim", "ill", "WWW"};
    for (const qreal size : sizes)
        for (const char *n : names) {
            const QString name = QString::fromUtf8(n);
            SCOPED_TRACE(QStringLiteral("%1 at %2 pt").arg(name).arg(size).toStdString());
            for (QLabel *l : {w->lblArtist, w->lblTrack}) {
                QFont f = l->font();
                f.setPointSizeF(size);
                l->setFont(f);
            }
            w->lblArtistCaption = name;
            w->lblTrackCaption = name;
            w->Form_Resize();
            for (QLabel *l : {w->lblArtist, w->lblTrack}) {
                EXPECT_EQ(l->text(), name) << l->objectName().toStdString();
                EXPECT_TRUE(l->toolTip().isEmpty());
                // QFontMetricsF keeps the fractional width, so text measuring, say, 27.4 pixels
                // counts as too wide for a 27-pixel label instead of being rounded down to fit.
                EXPECT_LE(QFontMetricsF(l->font()).horizontalAdvance(name), l->contentsRect().width());
            }
        }
    // Cut once the window is too narrow, whole again once it is wide again.
    w->lblArtistCaption = QStringLiteral("Pink Floyd and the Orchestra of the Night");
    w->resize(640, 600);
    settle();
    w->Form_Resize();
    EXPECT_TRUE(w->lblArtist->text().endsWith(QChar(0x2026))) << w->lblArtist->text().toStdString();
    EXPECT_EQ(w->lblArtist->toolTip(), w->lblArtistCaption);
    // Form_Resize is not called here: the resize itself has to lay the labels out again.
    w->resize(1800, 600);
    settle();
    EXPECT_EQ(w->lblArtist->text(), w->lblArtistCaption) << "laid out again on the resize";
    EXPECT_TRUE(w->lblArtist->toolTip().isEmpty());
}

// The progress bar sits over the bottom of the current player's view, across the full width of the
// central widget. Showing or hiding it must leave the central widget and the artist list exactly
// where they were.
TEST_F(MainWindowUse, TheProgressBarLiesOverTheBottomStripAndMovesNothing)
{
    w->show();
    w->resize(800, 600);
    settle();
    const QRect client = w->centralWidget()->geometry();
    const QRect artists = w->lvArtistView->geometry();
    w->PB.Visible = true;
    w->PB.Max = 10;
    w->PB.Value = 3;
    w->PBChanged();
    settle();
    ASSERT_NE(w->PBView, nullptr);
    EXPECT_TRUE(w->PBView->isVisible());
    EXPECT_EQ(w->centralWidget()->geometry(), client) << "the window keeps its layout";
    EXPECT_EQ(w->lvArtistView->geometry(), artists);
    const QRect pb = w->PBView->geometry();
    EXPECT_EQ(pb.bottom(), w->centralWidget()->rect().bottom());
    EXPECT_EQ(pb.width(), w->centralWidget()->width());
    EXPECT_TRUE(w->WMPView[w->cwmp]->geometry().contains(pb)) << "over the players";
    EXPECT_EQ(w->PBView->value(), 3);
    w->PB.Visible = false;
    w->PBChanged();
    EXPECT_FALSE(w->PBView->isVisible());
    EXPECT_EQ(w->centralWidget()->geometry(), client);
}

// The track's file is deleted, so a click on the track brings up the "cannot find" message. The
// hint about the Edit Track Details button is added only while mnuTEdit is available.
TEST_F(MainWindowUse, AMessageNamesOnlyACommandTheUserHas)
{
    const QString a = band(QStringLiteral("Abba"), QStringLiteral("Waterloo"));
    const QString gone = path(QStringLiteral("%1.mp3").arg(a));
    QFile::remove(gone);
    for (bool available : {false, true}) {
        SCOPED_TRACE(available);
        w->setCommandAvailable(QStringLiteral("mnuTEdit"), available);
        w->lvArtist.setCurrentRow(0);
        w->lvArtist_ItemClick();
        w->lvTrack.setCurrentRow(0);
        // The answer is queued before the click, so the message box that the click raises is
        // answered at once.
        prompts.answerMessage(MsgAnswer::OK);
        w->lvTrack_ItemClick();
        EXPECT_EQ(prompts.last().text,
                  QStringLiteral("Cannot find the track file '") + gone
                      + (available ? QStringLiteral("'.  To change the file location, click on the Edit Track Details toolbar button.")
                                   : QStringLiteral("'.")));
    }
}

} // namespace
