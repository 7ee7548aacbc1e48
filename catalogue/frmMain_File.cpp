// The main window's side of the database file, start-up and shut-down: the
// caption, the progress bar, the hourglass pointer, the statistics window
// and the close of the window.
#include "catalogue/frmMain.h"
#include "platform/Format.h"
#include "catalogue/frmStats.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/WindowPlace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>
#include <QSessionManager>
#include <QThread>
#include <QTimer>

#include <cmath>

void frmMain::ShowCaption(const QString &text)
{
    MainCore::ShowCaption(text);
    setWindowTitle(fmt::shortCaption(text));
}

void frmMain::PBChanged()
{
    if (!PBView) {
        if (!PB.Visible)
            return;
        // Over the bottom strip, where the layout places it: showing it
        // moves nothing else.
        PBView = new QProgressBar(centralWidget());
        PBView->setObjectName(QStringLiteral("PB"));
        PBView->setTextVisible(false);
        PBView->setMinimumSize(0, 0);
        PBView->resize(PBView->width(), int(std::lround(LayoutTw.PB.height / layout::TwipsPerPixel)));
        Form_Resize();
    }
    PBView->setRange(0, PB.Max);
    PBView->setValue(std::clamp(PB.Value, 0, PB.Max));
    PBView->setVisible(PB.Visible);
    if (PB.Visible)
        PBView->raise();
}

namespace {
const QString kLeft = QStringLiteral("WindowLeft"), kTop = QStringLiteral("WindowTop"),
              kWidth = QStringLiteral("WindowWidth"), kHeight = QStringLiteral("WindowHeight"),
              kMaximized = QStringLiteral("WindowMaximized");
}

void frmMain::ShowMain()
{
    if (isVisible())
        return;
    if (m_placeRestored) {
        show();
        return;
    }
    m_placeRestored = true;
    ShowInKeptPlace();
}

void frmMain::ShowInKeptPlace()
{
    Settings &set = services::settings();
    int v[4];
    bool whole = true;
    const QString keys[4] = {kLeft, kTop, kWidth, kHeight};
    for (int i = 0; i < 4 && whole; ++i)
        v[i] = set.get(keys[i]).trimmed().toInt(&whole);
    // A place that cannot be a window's is no place: the first size stays.
    const bool kept = whole && v[2] > 0 && v[3] > 0;
    if (kept) {
        const QRect r = windowplace::backOnScreen(QRect(v[0], v[1], v[2], v[3]));
        resize(r.size());
        move(r.topLeft());
    }
    if (set.get(kMaximized) == QLatin1String("1")) {
        showMaximized();
        return;
    }
    show();
    // The frame is known once the window shows: it too lies inside the
    // screen's available area.
    const QRect frame = frameGeometry();
    const QRect r = windowplace::backOnScreen(frame);
    if (kept && r != frame) {
        resize(size() - (frame.size() - r.size()));
        move(r.topLeft());
    }
}

void frmMain::SaveWindowPlace()
{
    Settings &set = services::settings();
    const bool maximized = isMaximized();
    // A maximised or minimised window keeps the place it has when restored.
    QRect r = (maximized || isMinimized()) ? normalGeometry() : geometry();
    if (r.isValid()) {
        // The place is the frame's, the size the window's own.
        r.moveTopLeft(r.topLeft() - (geometry().topLeft() - frameGeometry().topLeft()));
        set.set(kLeft, QString::number(r.left()));
        set.set(kTop, QString::number(r.top()));
        set.set(kWidth, QString::number(r.width()));
        set.set(kHeight, QString::number(r.height()));
    }
    set.set(kMaximized, maximized ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmMain::ShowGridlines(bool on)
{
    if (lvArtistView)
        lvArtistView->setGridLines(on);
    if (lvTrackView)
        lvTrackView->setGridLines(on);
    if (StatsWindow)
        StatsWindow->lvStatsView->setGridLines(on);
}

void frmMain::LoadStatsWindow()
{
    if (!StatsWindow) {
        StatsWindow = new frmStats(this);
        Stats = StatsWindow;
    }
}

void frmMain::UnloadStatsWindow()
{
    MainCore::UnloadStatsWindow();
    if (StatsWindow) {
        Stats = nullptr;
        StatsWindow->hide();
        StatsWindow->deleteLater();
        StatsWindow = nullptr;
    }
}

void frmMain::SetBusy(bool busy)
{
    const QCursor *c = QApplication::overrideCursor();
    const bool shown = c && c->shape() == Qt::WaitCursor;
    if (busy && !shown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!busy && shown)
        QApplication::restoreOverrideCursor();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // A rename still being typed counts before the question about changes.
    for (ListView *v : {lvArtistView, lvTrackView})
        if (v && !Unloaded)
            v->finishEdit();
    if (Form_Unload()) {
        if (isVisible())
            SaveWindowPlace();
        event->accept();
    }
    else
        event->ignore();
}

void frmMain::EndQuietly()
{
    // Inside a dialog's own loop the command that opened it is still
    // running: the dialog is closed and the end comes once it has returned.
    // One that will not close is not waited for past a few seconds.
    constexpr int kMaxWaits = 150;
    if (QThread::currentThread()->loopLevel() > MainLoopLevel && m_endWaits < kMaxWaits) {
        ++m_endWaits;
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        else if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        QTimer::singleShot(20, this, &frmMain::EndQuietly);
        return;
    }
    Form_Unload(false);
    close();
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

bool frmMain::SessionEnding(bool mayAsk)
{
    if (mayAsk && !Unloaded && !ConfirmFileChange())
        return false;
    EndQuietly();
    return true;
}

void frmMain::commitData(QSessionManager &manager)
{
    // Interaction is asked of the session only when there is something to ask.
    const bool ask = Changed && !Unloaded && manager.allowsInteraction();
    const bool go = SessionEnding(ask);
    if (ask)
        manager.release();
    if (!go)
        manager.cancel();
}
