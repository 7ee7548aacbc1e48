#pragma once
#include "catalogue/ListView.h"
#include "catalogue/StatsCore.h"

#include <QMainWindow>

class MainCore;
class QAction;
class QMenu;

// The statistics window: the play statistics table (StatsCore) in a list
// view. Created hidden at start-up and kept for the whole run; closing it
// only hides it.
class frmStats : public QMainWindow, public StatsCore {
    Q_OBJECT
public:
    // owner: the main window, which owns it.
    explicit frmStats(QWidget *owner = nullptr);
    ~frmStats() override;

    ListView *lvStatsView = nullptr;
    // The main window whose lists a double click plays through (the owner
    // when it is one); nothing plays while it is null.
    MainCore *Main = nullptr;

    QMenu *mnuFile = nullptr, *mnuPlay = nullptr;
    QAction *mnuFileHide = nullptr, *mnuPlaySearch = nullptr;

    // A click on the header of column col: text columns sorted by the list
    // (which then keeps itself sorted), the ID and count columns as numbers.
    void lvStats_ColumnClick(int col);
    // A double click: the current row's track played through the main
    // window when the row belongs to the open database.
    void lvStats_DblClick();
    void mnuFileHide_Click();
    // Adds the open database's top rows to the search window and opens it.
    void mnuPlaySearch_Click();

protected:
    // Closing from the title bar only hides the window: the table lives for
    // the whole run and is written at shut-down.
    void closeEvent(QCloseEvent *event) override;
};
