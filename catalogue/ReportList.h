#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QItemSelectionModel>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>
#include <vector>

// The rows of a report-style list view: each row has its Text (column 0)
// and sub-items (columns 1 ..), a key text and a number kept with it. The
// list is a plain model, so the program's logic and the tests use it with no
// window; a ListView shows it.
//
// Row numbers here are 0-based display positions.
class ReportList : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportList(const QStringList &headers, QObject *parent = nullptr);

    // Where rows added by addLazyRows take their cells from. A lazy row is
    // made whole (its cells read from the source and kept) the first time a
    // cell is wanted that the source does not hold as it is.
    class RowSource {
    public:
        virtual ~RowSource() = default;
        virtual QStringList cells(int item) const = 0;
        // Cell col of item when the source gives it without the row being
        // made whole (it holds it, or reads it where the row would).
        virtual std::optional<QString> heldCell(int item, int col) const = 0;
    };

    int count() const { return int(m_rows.size()); }
    int columns() const { return int(m_headers.size()); }
    QString header(int col) const { return m_headers.value(col); }

    // Appends a row with the given Text; the other cells are empty.
    int addRow(const QString &text, const QString &key = {});
    int addRow(const QStringList &cells, const QString &key = {});
    // Appends rows in one insert (each as addRow would, outside kept-sorted
    // mode; in it, each goes to its place).
    void addRows(const QVector<QStringList> &rows);
    // Appends items 0 .. rows - 1 of source as rows in one insert (in
    // kept-sorted mode each is made whole and goes to its place). Every
    // other call treats them as rows of their cells.
    void addLazyRows(std::shared_ptr<const RowSource> source, int rows);
    // The same for the rows of several sources in turn, in one insert.
    struct LazyPart {
        std::shared_ptr<const RowSource> source;
        int rows;
    };
    void addLazyRows(const std::vector<LazyPart> &parts);
    // Makes every lazy row whole: from here on the rows hold their cells
    // whatever happens to what the sources read.
    void makeWhole();
    bool hasLazyRows() const { return m_lazyRows > 0; }
    void removeRow(int row);
    // Moves the row at from to position to, the rows between shifting by
    // one; its cells, key and tag go with it, and so does the current row.
    void moveRowTo(int from, int to);
    void clear();
    // How many times clear() has run: a caller that filled the list can tell
    // whether someone else has emptied it since.
    quint64 clears() const { return m_clears; }

    QString text(int row, int col = 0) const;
    void setText(int row, int col, const QString &text);
    QStringList cells(int row) const { return row >= 0 && row < count() ? whole(row).cells : QStringList(); }
    QString key(int row) const { return m_rows.value(row).key; }
    void setKey(int row, const QString &key) { if (row >= 0 && row < count()) m_rows[row].key = key; }
    qint64 tag(int row) const { return m_rows.value(row).tag; }
    void setTag(int row, qint64 tag) { if (row >= 0 && row < count()) m_rows[row].tag = tag; }

    // The first row whose cell in col equals text exactly, or -1. Columns
    // named with indexColumn answer from a hash in O(1).
    int find(int col, const QString &text) const;
    void indexColumn(int col);

    // The selection: "current" is the selected item (with the focus);
    // "highlighted" rows are those marked selected. -1 when none.
    QItemSelectionModel *selection() { return &m_selection; }
    int currentRow() const;
    void setCurrentRow(int row);           // makes it current and the one highlighted row
    bool isHighlighted(int row) const;
    void setHighlighted(int row, bool on);
    void clearSelection();

    // Reorders the rows themselves by a column: as text, or as numbers
    // ("1,234" read as 1234). Stable. The text order is the collation of the
    // user's locale (the default QLocale), letter case ignored, accented
    // letters beside their base letters and numbers inside the text by value
    // ("Track 9" before "Track 10").
    void sortText(int col, bool descending);
    void sortNumeric(int col, bool ascending);

    // Kept-sorted mode: while on, the rows stay in the text order of the
    // sort key column (the order of sortText); a row added later goes to its
    // place, and a row whose key cell changes moves to its new place. Turning
    // it on sorts at once; off leaves the rows where they are, and later rows
    // go to the end. Off at start.
    void setKeptSorted(bool on, int col = 0, bool descending = false);
    bool keptSorted() const { return m_kept; }
    int sortKey() const { return m_sortKey; }
    bool sortDescending() const { return m_sortDescending; }

    // The one column the view may edit in place (-1, the default: none).
    // The model never takes an edit itself: the view's editor hands the text
    // to the program, which decides and calls setText.
    void setEditableColumn(int col) { m_editableCol = col; }
    int editableColumn() const { return m_editableCol; }
    // Columns shown right-aligned (counts and identifiers).
    void setRightAligned(int col, bool on = true);

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row {
        QStringList cells;
        QString key;
        qint64 tag = 0;
        int source = -1;   // lazy: item of m_sources[source]
        int item = 0;
    };
    // Row r with its cells read when it is lazy.
    const Row &whole(int r) const;
    // Cell col of row r (in range), as text() gives it.
    QString cellOf(int r, int col) const;
    template <typename Less> void reorder(Less less);
    // An index entry: the row as it stood once `inserts` of m_inserts had
    // been made; place() brings it up to now.
    struct Place {
        int row;
        int inserts;
    };
    void indexDirty() const;
    void indexInserted(int at);
    int place(Place p) const;
    void settleIndex();

    QStringList m_headers;
    // Lazy rows fill their cells in when read, so a const reader may change them.
    mutable QVector<Row> m_rows;
    mutable std::vector<std::shared_ptr<const RowSource>> m_sources;
    mutable int m_lazyRows = 0;
    QItemSelectionModel m_selection;
    QVector<int> m_indexedCols;
    mutable QHash<int, QHash<QString, Place>> m_index;
    // Where rows went in mid-list since the index entries were last made
    // current: a sorted insert then costs no pass over every entry.
    mutable QVector<int> m_inserts;
    mutable bool m_indexValid = false;
    bool m_kept = false;
    int m_sortKey = 0;
    bool m_sortDescending = false;
    int m_editableCol = -1;
    quint64 m_clears = 0;
    QVector<int> m_rightAligned;
    int sortedPlace(const QString &keyText, int skipRow) const;
    // The row at from goes to position to, the rows between shifting by one.
    void moveRow(int from, int to);
};
