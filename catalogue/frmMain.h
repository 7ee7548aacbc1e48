#pragma once
#include "catalogue/ListView.h"
#include "catalogue/MainCore.h"

#include <QMainWindow>

// The main window: the open database (MainCore) with its lists, menus,
// players and panels.
class frmMain : public QMainWindow, public MainCore {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    ListView *lvArtistView = nullptr;
    ListView *lvTrackView = nullptr;

    // Database file, start-up and shut-down ---------------------------------

    // Artist list, track editing and the track clipboard ------------------

    // Command enabling and list sorting -----------------------------------

    // Backgrounds, picture fitting and fonts ------------------------------

    // Playback --------------------------------------------------------------

    // Splash window and About box -----------------------------------------
};
