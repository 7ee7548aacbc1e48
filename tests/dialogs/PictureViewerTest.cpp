/*
 * Tests the picture viewer frmView in its two uses: the main window's one non-modal viewer, and a
 * separate modal viewer opened by frmView::ShowModal. Right clicks on the artist and track
 * pictures fill and reuse the non-modal viewer, which is reached through the main window's View
 * member and stays its child. The user can close it, but that only hides it, and it goes away with
 * UnloadView or a successful Form_Unload. Standalone viewers check that a path is taken only as a
 * file name, that the picture is read when shown, and how the scroll area fills the window.
 */
#include "EditDialogsFixture.h"

#include "dialogs/frmView.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

class PictureViewer : public EditDialogsTest {
protected:
    // The viewer the main window shows for the right clicks, or nullptr.
    frmView *viewer() const { return w->View.data(); }
};

TEST_F(PictureViewer, RightClicksShowTheirCaptionsInOneReusedViewer)
{
    const QString aid = artist(QStringLiteral("Band"));
    const QString tid = track(aid, QStringLiteral("Song"));
    select(aid);
    highlight(tid);
    // The artist picture is keyed "Picture"+aid and the track picture aid+"Picture"+tid, each
    // stored as "L" plus a file path; their sizes tell them apart.
    w->CF.SetValue(QStringLiteral("Picture") + aid, QStringLiteral("L") + picture(QStringLiteral("a.png"), 64, 48));
    w->CF.SetValue(aid + QStringLiteral("Picture") + tid, QStringLiteral("L") + picture(QStringLiteral("t.png"), 32, 16));
    w->show();

    QTest::mousePress(w->picArtist, Qt::RightButton);
    frmView *v = viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("View Picture for Band"));
    EXPECT_EQ(v->imgPicture->pixmap().size(), QSize(64, 48));
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(v->isModal());
    EXPECT_EQ(v->parentWidget(), w.get());

    QTest::mousePress(w->picTrack, Qt::RightButton);
    EXPECT_EQ(viewer(), v);
    // A track click adds the track name after the artist's, as in "Band - Song".
    EXPECT_EQ(v->windowTitle(), QStringLiteral("View Picture for Band - Song"));
    EXPECT_EQ(v->imgPicture->pixmap().size(), QSize(32, 16));

    // Closed by the user, then shown again by the next click.
    v->close();
    // The click after a close shows the same object again, so closing hid the viewer rather than
    // deleting it.
    QTest::mousePress(w->picArtist, Qt::RightButton);
    EXPECT_EQ(viewer(), v);
    EXPECT_TRUE(v->isVisible());

    w->UnloadView();
    EXPECT_EQ(viewer(), nullptr);
}

// The path is a file name and nothing else: quotes, angle brackets and
// ampersands in it change nothing.
TEST_F(PictureViewer, AnyFileNameShowsItsPictureAndANonPictureShowsNothing)
{
    const QString odd = path(QStringLiteral("a \"quoted\" <b>bold<b> & more.png"));
    QImage img(12, 7, QImage::Format_RGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(img.save(odd, "PNG"));
    frmView v;
    v.showPicture(QStringLiteral("View Picture"), odd);
    EXPECT_EQ(v.imgPicture->pixmap().size(), QSize(12, 7));
    EXPECT_EQ(v.imgPicture->text(), QString());

    writeFile(path(QStringLiteral("text.png")), "<img src=\"x\">");
    // A file of markup rather than image bytes leaves both the picture and the text empty, so its
    // contents are never rendered.
    v.Navigate(path(QStringLiteral("text.png")));
    EXPECT_TRUE(v.imgPicture->pixmap().isNull());
    EXPECT_EQ(v.imgPicture->text(), QString());

    // The picture is read when shown: replacing the file later changes nothing.
    v.Navigate(odd);
    QImage other(5, 5, QImage::Format_RGB32);
    other.fill(Qt::black);
    ASSERT_TRUE(other.save(odd, "PNG"));
    EXPECT_EQ(v.imgPicture->pixmap().size(), QSize(12, 7));
}

TEST_F(PictureViewer, TheModalViewerStandsApartFromTheMainWindowsOne)
{
    const QString aid = artist(QStringLiteral("Band"));
    select(aid);
    w->CF.SetValue(QStringLiteral("Picture") + aid, QStringLiteral("L") + picture(QStringLiteral("a.png")));
    w->show();
    QTest::mousePress(w->picArtist, Qt::RightButton);
    frmView *shared = viewer();
    ASSERT_NE(shared, nullptr);

    frmView *seen = nullptr;
    bool modal = false;
    QString caption;
    // The timer fires inside ShowModal's own loop, which is how it can find and close the modal
    // viewer.
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<frmView *>(QApplication::activeModalWidget());
        if (seen) {
            modal = seen->isModal();
            caption = seen->windowTitle();
            seen->close();
        }
    });
    frmView::ShowModal(w.get(), QStringLiteral("View Picture1"), picture(QStringLiteral("r.png")));
    ASSERT_NE(seen, nullptr);
    EXPECT_NE(seen, shared);
    EXPECT_TRUE(modal);
    EXPECT_EQ(caption, QStringLiteral("View Picture1"));
    EXPECT_EQ(viewer(), shared);
    EXPECT_EQ(shared->windowTitle(), QStringLiteral("View Picture for Band"));
}

TEST_F(PictureViewer, ShutDownUnloadsTheViewer)
{
    const QString aid = artist(QStringLiteral("Band"));
    select(aid);
    w->CF.SetValue(QStringLiteral("Picture") + aid, QStringLiteral("L") + picture(QStringLiteral("a.png")));
    w->ShowPictureViewer(QStringLiteral("View"), picture(QStringLiteral("a.png")));
    ASSERT_NE(viewer(), nullptr);
    // With no unsaved changes Form_Unload is expected to succeed, so the check after it shows
    // shut-down removed the viewer.
    w->Changed = false;
    ASSERT_TRUE(w->Form_Unload());
    EXPECT_EQ(viewer(), nullptr);
}

// Real window: a picture bigger than the viewer shows at its own size from
// the top left with scroll bars, and the view follows the window's size.
TEST_F(PictureViewer, APictureShowsAtItsOwnSizeAndTheViewFillsTheWindow)
{
    const QString big = picture(QStringLiteral("big.png"), 640, 480);
    frmView v;
    v.showPicture(QStringLiteral("View"), big);
    v.resize(300, 200);
    v.show();
    // Sizes and scroll bars settle only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    EXPECT_EQ(v.imgPicture->size(), QSize(640, 480));
    EXPECT_EQ(v.imgPicture->pos(), QPoint(0, 0));
    EXPECT_EQ(v.web1->geometry(), v.contentsRect());
    EXPECT_TRUE(v.web1->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(v.web1->verticalScrollBar()->isVisible());
    v.resize(500, 400);
    // The short wait lets the resize reach the scroll area before its geometry is compared.
    QTest::qWait(20);
    EXPECT_EQ(v.web1->geometry(), v.contentsRect());
    EXPECT_EQ(v.web1->size(), QSize(500, 400));
}
