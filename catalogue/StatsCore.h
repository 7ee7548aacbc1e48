#pragma once
#include "catalogue/store/ConfigFile.h"
#include "catalogue/ReportList.h"

#include <QString>

#include <functional>
#include <optional>

// The play statistics of every database the user has opened: the rows of
// lvStats, read from "Stats.dat" at start-up and written back when the
// statistics window unloads at shut-down. The window (frmStats) is this plus
// its widgets; the main window reaches the table through MainCore::Stats.
// Several instances may share the file: each writes back what it changed
// since it loaded, on top of what the file holds by then.
//
// A row belongs to the database file it was counted in: each row's key
// (lvStats.key) is that file's path, empty for a database never saved, or
// ByTitle for a row stored before files were recorded, which the first file
// of its title to match it takes over.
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
    // The open database's file as the rows know it (empty when it was never
    // saved); every "Y" row takes it with OrigTitle.
    QString OrigFile;
    // The key of a row stored before files were recorded.
    static const QString ByTitle;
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
    // False when the file could not be written; writeProblem() says why.
    bool Form_Unload();
    QString writeProblem() const { return m_problem; }
    // Form_Unload at the program's end. A table that cannot be written is
    // reported: in a message that offers to try again when mayAsk, else on
    // the error output (nobody is there to answer a message).
    void UnloadAndReport(bool mayAsk);

    // The artist and track of the open database a row stands for.
    struct Match {
        QString artist, track, artistAdded, trackAdded;
    };
    using Lookup = std::function<std::optional<Match>(const QString &aid, const QString &tid)>;
    // The rows of the database open until now (marked "Y") take back the
    // title and file they are stored under; no row stays marked.
    void CloseRows(const QString &title, const QString &file);
    // Marks "Y" the rows of the database file just opened, and refreshes
    // them from it through lookup: its own rows (a track it no longer has
    // loses its row), and rows stored before files were recorded under its
    // title, which it takes over when it has their track and leaves alone
    // otherwise (another file of that title may own them).
    void OpenRows(const QString &title, const QString &file, const Lookup &lookup);

    // The file's name in the folder given to LoadCF.
    QString statsFile() const;
    // The loaded file was damaged (unreadable, or keys missing).
    bool loadFailed() const { return m_damaged; }

protected:
    // Between writing the new file beside "Stats.dat" and checking that
    // nobody wrote "Stats.dat" since it was read (tests stand in another
    // instance here).
    virtual void beforeReplace() {}

private:
    struct Merge;
    // The "Y" rows take title and file. Other rows kept under that file
    // were counted in a database the open one was saved over: they belong
    // to no file now.
    void giveOpenRows(const QString &title, const QString &file);
    // Fills the table with rows as loaded (the cells, then the file), each
    // tagged with its place in m_base (1-based), so the rows keep their
    // loaded form wherever they move.
    void setRows(const QVector<QStringList> &rows);

    QString m_p;
    QString m_problem;
    bool m_damaged = false;
    QVector<QStringList> m_base;   // the rows as loaded (cells and file), "Open" empty
};
