#include "catalogue/frmStats.h"

frmStats::frmStats(QWidget *owner) : QMainWindow(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmStats"));
    setWindowTitle(QStringLiteral("Ravelune Statistics"));
    lvStatsView = new ListView(&lvStats, this);
    lvStatsView->setObjectName(QStringLiteral("lvStats"));
    setCentralWidget(lvStatsView);
    resize(700, 400);
}

frmStats::~frmStats() = default;
