// The main window's side of the database file, start-up and shut-down: the
// caption, the progress bar, the hourglass pointer, the statistics window
// and the close of the window.
#include "catalogue/frmMain.h"
#include "catalogue/frmStats.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>

#include <cmath>

void frmMain::ShowCaption(const QString &text)
{
    MainCore::ShowCaption(text);
    setWindowTitle(text);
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

void frmMain::ShowMain()
{
    if (!isVisible())
        show();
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
    if (Form_Unload())
        event->accept();
    else
        event->ignore();
}
