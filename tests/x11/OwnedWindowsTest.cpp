// Windows on an X display (a virtual one, started by xvfb-run): what the
// window manager is told about them, which decides what stays on top.
#include "support/Headless.h"

#include "catalogue/frmMain.h"
#include "platform/ScriptedMediaPlayer.h"
#include "search/frmSearch.h"
#include "search/frmT2S.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The window that x's WM_TRANSIENT_FOR names, 0 when it names none: a
// window manager keeps a window above the one it is transient for.
xcb_window_t transientFor(const QWidget *x)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 0;
    xcb_connection_t *c = x11->connection();
    const xcb_get_property_cookie_t ck = xcb_get_property(c, 0, static_cast<xcb_window_t>(x->winId()),
                                                          XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t *r = xcb_get_property_reply(c, ck, nullptr);
    xcb_window_t out = 0;
    if (r && xcb_get_property_value_length(r) == sizeof(xcb_window_t))
        out = *static_cast<const xcb_window_t *>(xcb_get_property_value(r));
    std::free(r);
    return out;
}

class OwnedWindowsTest : public Headless {
protected:
    void SetUp() override
    {
        Headless::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        services::setPlayers(&factory);
        w = std::make_unique<frmMain>();
        w->TF = path(QStringLiteral("tf"));
        w->resize(800, 600);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override
    {
        w.reset();
        services::setPlayers(nullptr);
        Headless::TearDown();
    }
    ScriptedPlayerFactory factory;
    std::unique_ptr<frmMain> w;
};

// The search window, opened by F8, holds the main window's commands while
// it is open, and the track picker comes with it: both stay above the main
// window, so a click on the main window cannot bury them.
TEST_F(OwnedWindowsTest, TheSearchWindowAndItsPickerStayAboveTheMainWindow)
{
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == w.get(); }));
    QTest::keyClick(w.get(), Qt::Key_F8);
    auto *f = w->findChild<frmSearch *>();
    ASSERT_TRUE(f);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    EXPECT_FALSE(w->mnuFile->menuAction()->isEnabled());
    f->mnuSearchAdd->trigger();
    auto *picker = w->findChild<frmT2S *>();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    for (const QWidget *win : {static_cast<const QWidget *>(f), static_cast<const QWidget *>(picker)}) {
        SCOPED_TRACE(win->objectName().toStdString());
        EXPECT_EQ(transientFor(win), static_cast<xcb_window_t>(w->winId()));
    }
}

} // namespace
