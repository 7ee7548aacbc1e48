// The splash window and the About box.
#include "support/Headless.h"

#include "catalogue/frmAbout.h"
#include "catalogue/frmMain.h"
#include "catalogue/frmSplash.h"
#include "platform/Automation.h"

#include "BuildInfo.h"
#include "VelloyOcxPath.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

class Splash : public Headless {
protected:
    // Registers the server at the library path before making the control, and stops the test at
    // once with the control's error text if the control is not available.
    void SetUp() override
    {
        Headless::SetUp();
        automation::registerServer(QStringLiteral(VELLOYOCX_LIBRARY_PATH));
        velloy = std::make_unique<VelloyControl>();
        ASSERT_TRUE(velloy->available()) << velloy->error().toStdString();
    }
    void TearDown() override
    {
        // Closes any splash a test left up, and deletes it before the next test. The splash is
        // reached through the splash namespace, not through this fixture.
        splash::closeSplash();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Headless::TearDown();
    }

    // Top-most means the WindowStaysOnTopHint flag is set on the widget.
    static bool topMost(QWidget *w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

    std::unique_ptr<VelloyControl> velloy;
};

TEST_F(Splash, ShowsTopMostWithItsTexts)
{
    EXPECT_FALSE(splash::splashUp());
    frmSplash *s = splash::showSplash(velloy.get());
    ASSERT_TRUE(s);
    EXPECT_TRUE(splash::splashUp());
    EXPECT_EQ(splash::current(), s);
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(topMost(s));
    // No parent and not modal: the splash is a window of its own and does not block others.
    EXPECT_EQ(s->parentWidget(), nullptr);
    EXPECT_FALSE(s->isModal());

    EXPECT_EQ(s->lblTitle->text(), QStringLiteral("Ravelune"));
    EXPECT_EQ(s->lblVersion->text(), QStringLiteral(RAVELUNE_VERSION));
    EXPECT_EQ(s->lblName->text(), QStringLiteral(RAVELUNE_MAKER_NAME "\n" RAVELUNE_MAKER_MAIL));
    EXPECT_EQ(s->lblWebsite->text(), QStringLiteral(RAVELUNE_MAKER_WEB));
    EXPECT_EQ(s->lblTitle->font().family(), QStringLiteral("Verdana"));
    EXPECT_FALSE(s->imgBook->pixmap().isNull());

    // A single-shot timer of 3000 ms is what ends the splash on its own.
    EXPECT_EQ(s->Timer->interval(), 3000);
    EXPECT_TRUE(s->Timer->isActive());
    EXPECT_TRUE(s->Timer->isSingleShot());
}

TEST_F(Splash, ClosesWhenItsTimerFires)
{
    frmSplash *s = splash::showSplash(velloy.get());
    // Restarts the splash's own timer with 1 ms. QTRY_VERIFY_WITH_TIMEOUT then processes events
    // for up to 2000 ms, until the splash is down.
    s->Timer->start(1);   // the same timer, sooner
    QTRY_VERIFY_WITH_TIMEOUT(!splash::splashUp(), 2000);
    EXPECT_EQ(splash::current(), nullptr);
}

TEST_F(Splash, ClosesOnAKeyAClickOrOpenButNotOnTheVersion)
{
    const struct {
        const char *what;
        // act is what the user does to the splash, and closes says whether that must take it down.
        std::function<void(frmSplash *)> act;
        bool closes;
    } cases[] = {
        {"key", [](frmSplash *s) { QTest::keyClick(s, Qt::Key_A); }, true},
        {"Escape", [](frmSplash *s) { QTest::keyClick(s, Qt::Key_Escape); }, true},
        {"window", [](frmSplash *s) { QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(3, 3)); }, true},
        {"title", [](frmSplash *s) { QTest::mouseClick(s->lblTitle, Qt::LeftButton); }, true},
        {"name", [](frmSplash *s) { QTest::mouseClick(s->lblName, Qt::LeftButton); }, true},
        {"web page", [](frmSplash *s) { QTest::mouseClick(s->lblWebsite, Qt::LeftButton); }, true},
        {"picture", [](frmSplash *s) { QTest::mouseClick(s->imgBook, Qt::LeftButton); }, true},
        {"Open command", [](frmSplash *) { splash::closeSplash(); }, true},
        {"version", [](frmSplash *s) { QTest::mouseClick(s->lblVersion, Qt::LeftButton); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        frmSplash *s = splash::showSplash(velloy.get());
        bool unloaded = false;
        // The unloaded signal must fire exactly when the splash goes down.
        QObject::connect(s, &frmSplash::unloaded, [&] { unloaded = true; });
        c.act(s);
        EXPECT_EQ(splash::splashUp(), !c.closes);
        EXPECT_EQ(unloaded, c.closes);
        // Takes down a splash left up, as in the version case, and deletes it, so each case shows
        // a new one.
        splash::closeSplash();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Splash, DropTopMostKeepsItUp)
{
    frmSplash *s = splash::showSplash(velloy.get());
    const QPoint place = s->pos();
    // Only the top-most flag changes: the splash stays up, visible and in the same place.
    splash::dropTopMost(velloy.get());
    EXPECT_TRUE(splash::splashUp());
    EXPECT_FALSE(topMost(s));
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->pos(), place);

    splash::closeSplash();
    // Called with no splash up, it must do nothing, and the test passes only if it returns.
    splash::dropTopMost(velloy.get());   // nothing up: nothing happens
}

TEST_F(Splash, AMainWindowDropsItEvenWhenAnotherShowedIt)
{
    {
        // This window goes out of scope at the end of the block, but the splash it showed stays
        // up.
        frmMain first;
        first.ShowSplash();
        EXPECT_TRUE(first.SplashUp());
    }
    ASSERT_TRUE(splash::splashUp());
    ASSERT_TRUE(topMost(splash::current()));
    frmMain second;
    // A window that did not show the splash still controls its top-most flag, in both directions.
    second.SplashTopMost(false);
    EXPECT_TRUE(second.SplashUp());
    EXPECT_FALSE(topMost(splash::current()));
    second.SplashTopMost(true);
    EXPECT_TRUE(topMost(splash::current()));
}

TEST_F(Splash, WithoutTheLibraryItStillShowsAndCloses)
{
    // Without the registered server the control is not available. The splash still shows, but
    // never top-most, and dropTopMost on it does nothing harmful.
    automation::unregisterServer(QStringLiteral(VELLOYOCX_LIBRARY_PATH));
    VelloyControl none;
    ASSERT_FALSE(none.available());
    frmSplash *s = splash::showSplash(&none);
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(topMost(s));
    splash::dropTopMost(&none);
    QTest::keyClick(s, Qt::Key_Space);
    EXPECT_FALSE(splash::splashUp());
}

TEST_F(Splash, AboutBoxText)
{
    // The prompt recorder answers the next message with OK, so the About box returns at once, and
    // its title, icon, buttons and text are checked from the record.
    prompts.answerMessage(MsgAnswer::OK);
    frmAbout::show();
    ASSERT_EQ(prompts.records().size(), 1);
    const auto &r = prompts.last();
    EXPECT_EQ(r.title, QStringLiteral("About Ravelune"));
    EXPECT_EQ(r.icon, MsgIcon::Information);
    EXPECT_EQ(r.buttons, MsgButtons::OK);
    EXPECT_EQ(r.text, QStringLiteral("Ravelune version: " RAVELUNE_VERSION ".  A catalogue of your music files.\n\n"
                                     RAVELUNE_MAKER_NAME "\n\n" RAVELUNE_MAKER_WEB));
    EXPECT_EQ(frmAbout::version(), QStringLiteral(RAVELUNE_VERSION));
    EXPECT_FALSE(splash::splashUp()) << "the About box shows no splash";
}

} // namespace
