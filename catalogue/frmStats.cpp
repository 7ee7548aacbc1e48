/*
 * A main window showing the statistics list lvStats through a ListView; File, Hide, Esc and the
 * title bar all only hide it. A header click sorts through modLVSort, naming the ID and count
 * columns. Double clicking a row from the open database selects its artist and then its track in
 * the owning window's lists, as clicks would. The Play menu hands over to the main window's
 * search.
 */
#include "catalogue/frmStats.h"
#include "catalogue/MainCore.h"
#include "catalogue/modLVSort.h"
#include "platform/Format.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>
#include <QShortcut>

// Main stays null when the owner is not a MainCore, leaving double click and the Play menu idle.
frmStats::frmStats(QWidget *owner) : QMainWindow(owner, Qt::Window), Main(dynamic_cast<MainCore *>(owner))
{
    setObjectName(QStringLiteral("frmStats"));
    setWindowTitle(QStringLiteral("Ravelune Statistics"));
    lvStatsView = new ListView(&lvStats, this);
    lvStatsView->setObjectName(QStringLiteral("lvStats"));
    setCentralWidget(lvStatsView);
    resize(700, 400);

    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileHide = mnuFile->addAction(QStringLiteral("&Hide"));
    mnuFileHide->setObjectName(QStringLiteral("mnuFileHide"));
    mnuPlay = menuBar()->addMenu(QStringLiteral("&Play"));
    mnuPlay->setObjectName(QStringLiteral("mnuPlay"));
    mnuPlaySearch = mnuPlay->addAction(QStringLiteral("Add to &Search window for playing..."));
    mnuPlaySearch->setObjectName(QStringLiteral("mnuPlaySearch"));

    connect(mnuFileHide, &QAction::triggered, this, &frmStats::mnuFileHide_Click);
    // Esc puts it away, as it closes the other windows.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &frmStats::mnuFileHide_Click);
    connect(mnuPlaySearch, &QAction::triggered, this, &frmStats::mnuPlaySearch_Click);
    connect(lvStatsView->header(), &QHeaderView::sectionClicked, this, &frmStats::lvStats_ColumnClick);
    connect(lvStatsView, &QAbstractItemView::doubleClicked, this, [this] { lvStats_DblClick(); });
}

frmStats::~frmStats() = default;

void frmStats::lvStats_ColumnClick(int col)
{
    cClicked = col;
    modLVSort::ColumnClick(lvStats, col, {SIAID, SITID, SIPC});
}

void frmStats::lvStats_DblClick()
{
    const int row = lvStats.currentRow();
    // Rows whose Open column is not Y belong to another database and are ignored.
    if (lvStats.count() == 0 || row < 0 || lvStats.text(row, SIOpen) != QLatin1String("Y") || !Main)
        return;
    MainCore &m = *Main;
    const qint64 a = fmt::parseCount(lvStats.text(row, SIAID));
    // IDs are compared after parseCount, not as raw text.
    for (int r = 0; r < m.lvArtist.count(); ++r)
        if (fmt::parseCount(m.lvArtist.text(r, m.SIAID)) == a) {
            m.lvArtist.setCurrentRow(r);
            // The artist is clicked first; the track search runs afterwards, and runs even if no
            // artist matched.
            m.lvArtist_ItemClick();
            break;
        }
    const qint64 t = fmt::parseCount(lvStats.text(row, SITID));
    for (int r = 0; r < m.lvTrack.count(); ++r)
        if (fmt::parseCount(m.lvTrack.text(r, m.SITID)) == t) {
            m.lvTrack.setCurrentRow(r);
            m.lvTrack_ItemClick();
            // Stops at the first match; an unmatched track leaves only the artist selected.
            return;
        }
}

void frmStats::mnuFileHide_Click() { hide(); }

void frmStats::mnuPlaySearch_Click()
{
    if (Main)
        Main->StatsToSearch();
}

void frmStats::closeEvent(QCloseEvent *event)
{
    // Ignoring the close keeps the window and its table alive; it is only hidden.
    event->ignore();
    hide();
}
