#pragma once
#include "catalogue/ListView.h"
#include "catalogue/StatsCore.h"

#include <QMainWindow>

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
};
