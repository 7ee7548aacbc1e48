#pragma once
#include "catalogue/ReportList.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <chrono>
#include <memory>

class FieldColumn;
class MainCore;
class SearchPattern;

// The search window without its widgets: the criteria, the search passes,
// the result rows, playing them and the result files. frmSearch is this
// plus its controls, which mirror Crit; tests drive it alone.
class SearchCore {
public:
    explicit SearchCore(MainCore &main);
    virtual ~SearchCore();
    SearchCore(const SearchCore &) = delete;
    SearchCore &operator=(const SearchCore &) = delete;

    MainCore &Main;

    // Result list column numbers (sub-items; column 0 is the artist name).
    int SITrack = 1, SIAID = 2, SITID = 3, SIGenre = 4, SIDate = 5, SIFilename = 6, SIAAdded = 7, SITAdded = 8;
    ReportList lvResults;
    int Results = 0;   // rows at the last search
    int Cleared = 0;   // rows removed since the list was last emptied
    QString Caption = QStringLiteral("Search Database");

    // The criteria as the controls hold them. batch and artist are combo
    // indexes (0: not searched); genre is the genre combo's index (0: none,
    // n: genre n - 1).
    struct Criteria {
        int batch = 0, artist = 0;
        QString track;
        int genre = 0;
        QString date, filename, lyrics, notes;
        bool matchCase = false;
        bool clear = true;          // "&Clear results before each search"
        bool removeRandom = true;   // "Rem&ove random tracks played"
    };
    Criteria Crit;

    // The items of cmbBatch and cmbArtist after their first, each carrying
    // the BID or AID it stands for, so a search finds what the item names
    // even after the main window's lists changed.
    struct ComboItem {
        QString id;
        QString text;
    };
    QVector<ComboItem> BatchItems, ArtistItems;

    // Load step with the main window's batch-combo index and quick-search
    // text (read only when its QS is set).
    void Form_Load(int playBatchIndex, const QString &quickSearch);
    // What the main window asks of the search: the batch at the batch-combo
    // index (when above 0) searched, then, when quick, the quick-search text
    // as the track criterion. The load step runs it; so does the main
    // window for a window that is loaded already.
    void MainAsks(int playBatchIndex, bool quick, const QString &quickSearch);
    // Fills both combos from the open database; a choice made stays on the
    // item of the same id (or goes back to item 0 when that is gone).
    void FillCombos();
    void cmdSearch_Click();
    // One field pass ("Track", "Genre", "Date", "Filename", "Lyrics",
    // "Notes"); Val comes back lower-cased when Match case is off.
    void ProcSearch(const QString &ID, QString &Val);
    bool CheckExist(const QString &S1, const QString &S2, int SA);
    // True when answered Yes.
    bool cmdReset_Click();
    // The search window's part of unloading: the search play modes end.
    void Form_Unload();

    // The cells of the result row of track (aid, tid) with the given artist
    // name and Added text: Track, Date, Track Added as stored, the Genre
    // name of a whole number 0-150 (else empty), the Filename cell by FN.
    QStringList ResultRow(const QString &aid, const QString &tid, const QString &artist,
                          const QString &artistAdded) const;
    // The row of track (aid, tid) with its artist found in the main
    // window's artist list (name and Added empty when it is not there).
    QStringList ResultRow(const QString &aid, const QString &tid) const;
    // Appends rows at the end in one insert; CheckExist knows them at once.
    void AppendRows(const QVector<QStringList> &rows);
    // "Search Database (n result(s), m removed)".
    void SetResultCaption(int rows);
    static QString FN(const QString &srcFN);

    // Playing -------------------------------------------------------------
    void lvResults_ColumnClick(int col);
    bool MoveEnabled = true;   // "Move &up", "Move &down", buttons 8, 9: off after a column sort
    void lvResults_DblClick();
    void Player(bool Randomly, bool FromTop);
    void mnuPlayTop_Click();
    void mnuPlayCurTrack_Click();
    void mnuPlayRand_Click();
    void mnuPlayStop_Click();
    QString lastPlayedAid, lastPlayedTid;

    // Editing the list by hand ---------------------------------------------
    // Move the current row one place, keeping its cells and making it the
    // current row; nothing at either end or while MoveEnabled is off.
    void mnuSearchUp_Click();
    void mnuSearchDown_Click();
    // Removes the current row and counts it in Cleared; the row taking its
    // place (else the new last row) becomes current.
    void mnuSearchRemove_Click();
    // The first rows of the open database from the statistics list, in the
    // order it shows them, appended after a question for how many.
    void mnuSearchStats_Click();
    // Appends one row for track (aid, tid) from a window that lists it, and
    // sets Results and the caption.
    void AddPickedTrack(const QString &aid, const QString &tid, const QString &artist, const QString &track,
                        const QString &artistAdded, const QString &trackAdded);

    // Result files --------------------------------------------------------
    void mnuFileImport_Click();
    void mnuFileExport_Click();
    void mnuFileCopyfiles_Click();
    void mnuFileCD_Click();
    void mnuFileCreateshortcuts_Click();
    void mnuFileM3U_Click();
    void CopyFiles(const QString &f, bool lnk);

    // Batches from the results: the "Batc&h" menu. The chosen batch is the
    // BID kept with the selected cmbBatch item.
    void mnuBatchNew_Click();
    void mnuBatchSel_Click();
    void mnuBatchSet_Click();
    void mnuBatch1New_Click();
    void mnuBatch1Sel_Click();
    void mnuBatchRem_Click();
    void mnuBatchClear_Click();
    // "{" AID "_" TID "}" of result row r.
    QString RowToken(int row) const;
    QString AllTokens() const;   // every row's token, in the rows' order
    // contents with every token not yet in it appended once, in order.
    static QString AddTokens(QString contents, const QStringList &tokens);

    // Window hooks (no-ops here): the caption, the controls taking Crit, the
    // controls read into Crit, the combos refilled from the items, the Move
    // commands' state, fonts.
    virtual void ShowCaption(const QString &text);
    virtual void ShowCriteria();
    virtual void ReadCriteria();
    virtual void ShowCombos();
    virtual void ShowMoveState();
    virtual void SetSearchFonts();

    // The length of a step of making a column while idle, and whether one is
    // being made.
    static std::chrono::milliseconds ColumnStep;
    bool makingColumn() const { return bool(m_making); }
    // About how many tracks each thread of a first search takes at a time.
    static int PassPartTracks;

private:
    void storeBatch(const QString &bid, const QString &contents);
    QStringList filenameCells() const;
    QString heldFile() const;
    void keysChanged() { m_keysDirty = true; }
    static QString pairKey(const QString &aid, const QString &tid) { return aid + QChar(0x1f) + tid; }
    int activeCriteria() const;
    // The values a Track, Date or Filename pass reads, kept from one search
    // to the next until the store or the artist list changes.
    const FieldColumn &column(const QString &ID, bool filename);
    void dropColumns();
    static int columnIndex(const QString &ID);
    // After a search the store's text answered, the column of its field is
    // made in short steps while the window waits for the user, so the next
    // search of that field reads it.
    void makeColumnWhileIdle(const QString &ID, bool filename);
    // Whether a found track (aid, tid) makes a row: not when a row has it
    // already (unless SA says none can); a row admitted is known from here.
    bool admit(const QString &aid, const QString &tid, int SA);
    // The rows of a Track, Date or Filename pass over its column.
    void passOverColumn(const FieldColumn &col, const SearchPattern &pattern, bool fold, int SA);
    // The rows of a Track, Date or Filename pass found by a look through the
    // store's text, where no column is kept; false where that look cannot
    // tell (the pass then reads a column).
    bool passOverText(const QString &ID, bool filename, const SearchPattern &pattern, bool fold, int SA);
    // The same by one read of each artist's keys as the store's text holds
    // them, which also finds where each found row's cells stand; false
    // where the text cannot answer for the store (the pass then reads a
    // column), or another criterion is at work.
    bool passOverStore(const QString &ID, bool filename, const SearchPattern &pattern, bool fold, int SA);
    // Appends the rows of a pass, their cells read when first wanted; known:
    // the pass put them in the pair set already (else it is rebuilt when asked).
    void appendLazy(const std::shared_ptr<const ReportList::RowSource> &rows, int count, bool known);
    void appendLazy(const std::vector<ReportList::LazyPart> &parts, bool known);
    QString lyricsText(const QString &ref, class QFile &db) const;
    void playRow(int row);

    QHash<QString, int> m_keys;   // (AID, TID) of the rows, with their counts
    bool m_keysDirty = false;
    bool m_ownInsert = false;
    std::unique_ptr<FieldColumn> m_columns[3];   // Track, Date, Filename
    std::unique_ptr<FieldColumn> m_making;       // a column being made while idle
    int m_makingIndex = -1;
    std::unique_ptr<class QTimer> m_idle;
};
