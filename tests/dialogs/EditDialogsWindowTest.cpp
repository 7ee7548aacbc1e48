/*
 * Checks how the catalogue's editing dialogs are laid out and how they are opened, using real
 * shown windows. Each test builds an artist and a track through the fixture and selects and
 * highlights them as a click would. It then constructs a dialog on the main window and waits until
 * the dialog is exposed, so its geometry is final. checkGeometry walks a widget's named children,
 * recursing into group boxes, and asserts that each lies inside its parent and that no two
 * siblings overlap. The last two tests drive the main window itself: its pictures and edit command
 * open the modal dialogs, and the filename editor's OK gives the track frame's space back to the
 * background list.
 */
#include "EditDialogsFixture.h"

#include "dialogs/frmFile.h"
#include "dialogs/frmPic.h"
#include "dialogs/frmReplace.h"
#include "dialogs/frmRes.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Every control lies inside its parent, and no two controls of one parent
// overlap, but for the "(Embedded file)" labels that lie under their path
// boxes by design.
void checkGeometry(QWidget *parent, const QSet<QString> &under)
{
    // Only named children that are not windows count; unnamed helpers and Qt's own "qt_"-prefixed
    // internals are skipped, so they take no part in the checks.
    QList<QWidget *> kids;
    for (QObject *o : parent->children())
        if (auto *c = qobject_cast<QWidget *>(o); c && !c->isWindow() && !c->objectName().isEmpty()
                                                  && !c->objectName().startsWith(QLatin1String("qt_")))
            kids << c;
    for (QWidget *c : kids) {
        SCOPED_TRACE(c->objectName().toStdString());
        // Both rects are in the parent's coordinates, with rect() starting at 0,0, so this holds
        // only when the child lies wholly inside the parent.
        EXPECT_TRUE(parent->rect().contains(c->geometry())) << c->objectName().toStdString();
        EXPECT_FALSE(c->geometry().isEmpty());
        // A group box is checked as a parent of its own, with the same exemption set, so its
        // controls are compared against the box and not against the outer dialog.
        if (auto *g = qobject_cast<QGroupBox *>(c))
            checkGeometry(g, under);
    }
    for (int i = 0; i < kids.size(); ++i)
        for (int j = i + 1; j < kids.size(); ++j) {
            // A name in the set is exempt from every overlap pair, not only from the pair with its
            // path box.
            if (under.contains(kids[i]->objectName()) || under.contains(kids[j]->objectName()))
                continue;
            EXPECT_FALSE(kids[i]->geometry().intersects(kids[j]->geometry()))
                << kids[i]->objectName().toStdString() << " overlaps " << kids[j]->objectName().toStdString();
        }
}

} // namespace

class EditDialogsWindow : public EditDialogsTest {};

TEST_F(EditDialogsWindow, PicturesDialogControlsFitTheirFramesAndThePreviewIsFitted)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"));
    select(aid);
    highlight(tid);
    // A 200x100 picture is stored as a linked artist picture. Fitted into the 100x100 preview it
    // scales to 100x50 and is centred, so rows 25 to 74 are blue and the bands above and below
    // stay transparent.
    w->CF.SetValue(QStringLiteral("Picture") + aid, QStringLiteral("L") + picture(QStringLiteral("wide.png"), 200, 100, Qt::blue));
    frmPic p(*w);
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    checkGeometry(&p, {QStringLiteral("lblAEmbedded"), QStringLiteral("lblTEmbedded")});

    ASSERT_EQ(p.picArtist->contentsRect().size(), QSize(100, 100));
    const QImage drawn = p.picArtist->pixmap().toImage();
    ASSERT_EQ(drawn.size(), QSize(100, 100));
    // Pixels 24/25 and 74/75 test both edges of the blue band; columns 0 and 99 test that the full
    // width is used.
    EXPECT_EQ(drawn.pixelColor(50, 24).alpha(), 0);
    EXPECT_EQ(drawn.pixelColor(50, 25), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(0, 50), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(99, 74), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(50, 75).alpha(), 0);
}

TEST_F(EditDialogsWindow, EditTrackControlsFitUnderTheMenuBar)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"));
    select(aid);
    highlight(tid);
    frmFile d(*w);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    checkGeometry(&d, {QStringLiteral("lblEmbed")});
    // Only direct children are checked, each against the menu bar's bottom edge; controls inside
    // group boxes move with their box.
    for (QWidget *c : d.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (c != d.menuBar && !c->isWindow() && !c->objectName().isEmpty()) {
            EXPECT_GE(c->y(), d.menuBar->geometry().bottom()) << c->objectName().toStdString();
        }
}

// The left button on either picture of the main window opens the pictures
// dialog, modal; the edit command opens the edit-track-details dialog.
TEST_F(EditDialogsWindow, TheMainWindowOpensTheDialogs)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"));
    select(aid);
    const int row = highlight(tid);
    // The row is highlighted and MenuCheck is run so the edit command is enabled before the window
    // is shown.
    w->lvTrack.setHighlighted(row, true);
    w->MenuCheck();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));

    for (QLabel *pic : {w->picArtist, w->picTrack}) {
        SCOPED_TRACE(pic->objectName().toStdString());
        QString seen;
        // Armed before each click, so the modal dialog that the click opens reports its object
        // name into seen.
        closeNextModal(seen);
        QTest::mouseClick(pic, Qt::LeftButton);
        // The click's dialog is waited on for up to three seconds, while the menu command below is
        // checked straight after trigger.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 3000));
        EXPECT_EQ(seen, QStringLiteral("frmPic"));
    }

    EXPECT_TRUE(w->commandAvailable(QStringLiteral("mnuTEdit")));
    ASSERT_TRUE(w->mnuTEdit->isEnabled());
    QString seen;
    closeNextModal(seen);
    w->mnuTEdit->trigger();
    EXPECT_EQ(seen, QStringLiteral("frmFile"));
}

TEST_F(EditDialogsWindow, ResourcesAndFilenameEditControlsFitTheirWindows)
{
    const QString aid = artist(QStringLiteral("Band"));
    track(aid, QStringLiteral("Song"), QStringLiteral("L/music/song.mp3"));
    {
        frmRes r(*w);
        r.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&r));
        checkGeometry(&r, {});
        EXPECT_EQ(r.objectName(), QStringLiteral("frmRes"));
    }
    frmReplace f(*w);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    checkGeometry(&f, {});
    EXPECT_EQ(f.objectName(), QStringLiteral("frmReplace"));
    EXPECT_TRUE(f.cmdOK->isEnabled());
}

// After the filename editor's OK the track frame is gone and, with no other
// click, the background list fills its place again.
TEST_F(EditDialogsWindow, FilenameEditOKShowsTheBackgroundListAgain)
{
    const QString song = path(QStringLiteral("song.mp3"));
    writeFile(song, "x");
    // The scripted player factory is told that this file lasts 60 seconds.
    factory.setDuration(song, 60);
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"), QStringLiteral("L") + song);
    w->resize(800, 600);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    select(aid);
    const int row = highlight(tid);
    w->lvTrack.setHighlighted(row, true);
    // The item click shows the info frame in place of the background list, which the two
    // assertions confirm first.
    w->lvTrack_ItemClick();
    ASSERT_TRUE(w->fraInfo->isVisibleTo(w.get()));
    ASSERT_FALSE(w->lvBG->isVisibleTo(w.get()));
    // The frame's rect is kept so the list can be shown to take exactly the same place after OK.
    const QRect frame = w->fraInfo->geometry();

    frmReplace f(*w);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.cmdOK->click();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    EXPECT_FALSE(w->fraInfo->isVisibleTo(w.get()));
    EXPECT_TRUE(w->lvBG->isVisibleTo(w.get()));
    EXPECT_EQ(w->lvBG->geometry(), frame);
}
