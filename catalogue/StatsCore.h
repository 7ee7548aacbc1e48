#pragma once
#include "catalogue/store/ConfigFile.h"
#include "catalogue/ReportList.h"

#include <QString>

// The play statistics of every database the user has opened: the rows of
// lvStats, read from "Stats.dat" at start-up and written back when the
// statistics window unloads at shut-down. The window (frmStats) is this plus
// its widgets; the main window reaches the table through MainCore::Stats.
// Several instances may share the file: each writes back what it changed
// since it loaded, on top of what the file holds by then.
class StatsCore {
public:
    StatsCore();
    virtual ~StatsCore();
    StatsCore(const StatsCore &) = delete;
    StatsCore &operator=(const StatsCore &) = delete;

    // Column numbers of the sub-items; column 0 (the row text) is "Database".
    int SIOpen = 1, SIArtist = 2, SITrack = 3, SIAID = 4, SITID = 5, SIPC = 6, SILP = 7, SIAAdded = 8,
        SITAdded = 9;

    ReportList lvStats;
    ConfigFile CFStats;
    // The open database's title as the rows know it; every "Y" row takes it
    // when the table is written.
    QString OrigTitle;
    // The column of the last header click.
    int cClicked = 0;

    // Loads p & "Stats.dat" into the table and remembers p (a folder ending
    // in a separator). Errors are ignored: a missing file gives an empty
    // table, a damaged one as much of it as could be read.
    void LoadCF(QString &p);
    // Writes the table back to the remembered folder, replacing "Stats.dat"
    // in one step. The file is read again first, under a lock beside it,
    // and this instance's changes since it loaded are applied to what it
    // holds: plays counted here are added to its counts (the later "Last
    // Played" kept), rows added here are added or joined to the same
    // track's row another instance added, cells changed here (names, a
    // saved title) are taken, and rows removed here go unless another
    // instance has counted a play of them since. Afterwards the table is
    // what the file holds. A file that is damaged at that point is first
    // kept as "Stats.dat.bad" and never overwritten. Errors are ignored.
    void Form_Unload();

    // The file's name in the folder given to LoadCF.
    QString statsFile() const;
    // The loaded file was damaged (unreadable, or keys missing).
    bool loadFailed() const { return m_damaged; }

private:
    struct Merge;
    // Fills the table with rows as loaded, each tagged with its place in
    // m_base (1-based), so the rows keep their loaded form wherever they move.
    void setRows(const QVector<QStringList> &rows);

    QString m_p;
    bool m_damaged = false;
    QVector<QStringList> m_base;   // the rows as loaded, "Open" empty
};
