#pragma once
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;
class VelloyControl;

// The splash window: shown over everything at start-up, modeless and without
// an owner, until its timer fires (3000 ms after it loads), a key is pressed,
// the window or one of its labels or its picture is clicked (except the
// version label), or the main window's Open command closes it.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    // velloy: the main window's utility control, through which the window
    // makes itself top-most (may be null or unavailable: the window then
    // shows in the normal layer).
    explicit frmSplash(VelloyControl *velloy);
    ~frmSplash() override;

    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblWebsite = nullptr;
    QLabel *imgBook = nullptr;
    QTimer *Timer = nullptr;

    // The timer's first tick unloads the window.
    void Timer_Timer();

signals:
    // The window is unloading.
    void unloaded();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void unload();
    bool m_unloading = false;
};

// The main window's handle on its splash window.
namespace splash {

// Loads and shows the splash window (made top-most through velloy's
// TopMost). Any splash window still up is closed first.
frmSplash *showSplash(VelloyControl *velloy);
// Unloads the splash window when it is up.
void closeSplash();
// True exactly while the splash window is loaded (the main window's
// `splash` flag).
bool splashUp();
// The window while it is up, else null.
frmSplash *current();
// Takes the splash window out of the top-most layer through velloy while it
// is up, so that the main window's own windows and messages are not hidden
// behind it. Errors are ignored.
void dropTopMost(VelloyControl *velloy);

} // namespace splash
