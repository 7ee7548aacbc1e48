#include "support/Headless.h"

#include "catalogue/frmMain.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTest>

namespace {

struct Placed {
    QString name;
    QRect rect;
};

// The visible child controls of parent with their rectangles.
QVector<Placed> visibleChildren(QWidget *parent)
{
    QVector<Placed> out;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && !w->isWindow() && w->isVisibleTo(parent))
            out.push_back({w->objectName(), w->geometry()});
    }
    return out;
}

// Every visible control lies inside its parent and overlaps none of its
// visible siblings.
void expectTidy(QWidget *parent)
{
    SCOPED_TRACE(parent->objectName().toStdString());
    const QVector<Placed> kids = visibleChildren(parent);
    ASSERT_FALSE(kids.isEmpty());
    const QRect inside = parent->rect();
    for (int i = 0; i < kids.size(); ++i) {
        EXPECT_FALSE(kids[i].rect.isEmpty()) << kids[i].name.toStdString();
        EXPECT_TRUE(inside.contains(kids[i].rect))
            << kids[i].name.toStdString() << " at " << kids[i].rect.x() << "," << kids[i].rect.y() << " "
            << kids[i].rect.width() << "x" << kids[i].rect.height() << " outside " << inside.width() << "x"
            << inside.height();
        // A caption shows whole.
        if (auto *l = parent->findChild<QLabel *>(kids[i].name, Qt::FindDirectChildrenOnly); l && !l->text().isEmpty()) {
            QString shown = l->text();
            shown.remove(u'&');
            EXPECT_LE(QFontMetricsF(l->font()).horizontalAdvance(shown), l->contentsRect().width() + 0.5)
                << kids[i].name.toStdString() << " cuts its caption";
        }
        for (int j = i + 1; j < kids.size(); ++j)
            EXPECT_FALSE(kids[i].rect.intersects(kids[j].rect))
                << kids[i].name.toStdString() << " overlaps " << kids[j].name.toStdString();
    }
}

class ScreenshotTest : public Headless {
protected:
    // A small database: two artists, the first with two tracks, selected.
    void open(frmMain &w)
    {
        w.Aid = QStringLiteral("1");
        w.ArtistAdd(QStringLiteral("Abba"));
        w.Aid = QStringLiteral("2");
        w.ArtistAdd(QStringLiteral("Blondie"));
        for (const char *name : {"Waterloo", "Fernando"})
            w.TrackAdd(QStringLiteral("1"), QString::fromLatin1(name), QString(), QString(), QStringLiteral("13"),
                       QStringLiteral("1974"), QString(), QString(), QStringLiteral("2024/01/01 10:00:00"));
        w.lvArtist.setCurrentRow(w.lvArtist.find(0, QStringLiteral("Abba")));
        w.lvArtist_ItemClick();
        w.BLCheck();
    }

    void check(frmMain &w, const QSize &size, const QString &shot)
    {
        SCOPED_TRACE(shot.toStdString());
        w.resize(size);
        QApplication::processEvents();
        ASSERT_TRUE(w.centralWidget());
        // What the layout read and gave is what the window shows.
        EXPECT_EQ(w.centralWidget()->width() * 15.0f, w.LayoutTw.WMP0.width);
        for (QWidget *parent : {w.centralWidget(), static_cast<QWidget *>(w.fraPics), static_cast<QWidget *>(w.fraInfo)})
            if (parent->isVisibleTo(&w))
                expectTidy(parent);
        const QImage image = w.grab().toImage();
        EXPECT_EQ(image.size(), w.size());
        EXPECT_TRUE(image.save(path(shot)));
        // RAVELUNE_SHOTS names a folder that keeps the pictures for a look.
        if (const QString keep = qEnvironmentVariable("RAVELUNE_SHOTS"); !keep.isEmpty())
            image.save(keep + u'/' + shot);
    }
};

} // namespace

TEST_F(ScreenshotTest, EveryControlInsideTheWindowAndNoneOverlapping)
{
    frmMain w;
    open(w);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.lvTrackView->isVisibleTo(&w));

    // A track list without the information frame: the background list
    // takes the frame's place.
    check(w, QSize(800, 600), QStringLiteral("default.png"));
    EXPECT_TRUE(w.lvBG->isVisibleTo(&w));
    check(w, QSize(640, 420), QStringLiteral("small.png"));

    // A track playing: the information frame, no background list.
    w.fraInfo->show();
    w.Form_Resize();
    check(w, QSize(800, 600), QStringLiteral("playing.png"));
    EXPECT_FALSE(w.lvBG->isVisibleTo(&w));
    check(w, QSize(640, 420), QStringLiteral("playing-small.png"));

    // No artist selected: the background list fills the right half.
    w.fraInfo->hide();
    w.lvTrackView->hide();
    w.Form_Resize();
    check(w, QSize(800, 600), QStringLiteral("no-artist.png"));
    EXPECT_TRUE(w.lvBG->isVisibleTo(&w));
}
