// The main window's side of the splash window.
#include "catalogue/frmMain.h"
#include "catalogue/frmSplash.h"

bool frmMain::SplashUp() const { return splash::splashUp(); }

void frmMain::SplashTopMost(bool on)
{
    // Through this window's own control: the splash may outlive the window
    // that showed it.
    if (!on)
        splash::dropTopMost(Velloy.get());
    else if (frmSplash *s = splash::current())
        Velloy->TopMost(s, true);
}

void frmMain::CloseSplash() { splash::closeSplash(); }

void frmMain::ShowSplash()
{
    splash::showSplash(Velloy.get());
    // Without the utility library the program runs on without its services;
    // the user hears of it once.
    Velloy->reportUnavailable();
}
