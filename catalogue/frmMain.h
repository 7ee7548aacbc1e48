#pragma once
#include "catalogue/BackgroundList.h"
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
    // The background list; it exists from the start, the layout places it.
    BackgroundList *lvBG = makeBackgroundList(this);
    void LoadBGPic(const QString &DataName, bool optpic) override;
    // Draws imgHid's picture into PB fitted and centred.
    void img2pic(QLabel *PB);
    // The user's colours and font for ob; its font size only with ChangeSize.
    void SetFont(QWidget *ob, bool ChangeSize);
    void SetFontObjs() override;
    static BackgroundList *makeBackgroundList(frmMain *owner);

    // Playback --------------------------------------------------------------

    // Splash window and About box -----------------------------------------
};
