// The main window's side of the splash window.
#include "catalogue/frmMain.h"
#include "catalogue/frmSplash.h"

bool frmMain::SplashUp() const { return splash::splashUp(); }

void frmMain::SplashTopMost(bool on)
{
    if (!on)
        splash::dropTopMost();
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
