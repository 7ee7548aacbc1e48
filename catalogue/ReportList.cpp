#include "catalogue/ReportList.h"
#include "platform/Format.h"
#include "platform/FreshMemory.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// The order of text columns: the user's locale collation with letter case
// ignored (accents then sort beside their base letters) and numbers inside
// the text by value. Made again only when the locale changes.
const QCollator &textCollator()
{
    thread_local std::optional<QLocale> made;
    thread_local std::optional<QCollator> collator;
    const QLocale now;
    if (!collator || *made != now) {
        made = now;
        // The C locale orders by code points only; the lists then take the
        // language-neutral order.
        collator.emplace(now.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : now);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        collator->setNumericMode(true);
    }
    return *collator;
}

} // namespace

ReportList::ReportList(const QStringList &headers, QObject *parent)
    : QAbstractTableModel(parent), m_headers(headers), m_selection(this)
{
}

int ReportList::addRow(const QString &text, const QString &key)
{
    return addRow(QStringList{text}, key);
}

int ReportList::addRow(const QStringList &cells, const QString &key)
{
    Row row;
    row.cells = cells;
    while (row.cells.size() < m_headers.size())
        row.cells << QString();
    row.key = key;
    if (m_kept) {
        const int at = sortedPlace(row.cells.value(m_sortKey), -1);
        if (at < count()) {
            beginInsertRows({}, at, at);
            m_rows.insert(at, std::move(row));
            endInsertRows();
            if (m_indexValid)
                indexInserted(at);
            return at;
        }
    }
    const int r = count();
    beginInsertRows({}, r, r);
    m_rows.push_back(std::move(row));
    endInsertRows();
    if (m_indexValid) {
        for (int c : std::as_const(m_indexedCols)) {
            auto &h = m_index[c];
            const QString t = m_rows.back().cells.value(c);
            if (!h.contains(t)) // an earlier row of the same text stays the answer
                h.insert(t, Place{r, int(m_inserts.size())});
        }
    }
    return r;
}

void ReportList::addRows(const QVector<QStringList> &rows)
{
    if (rows.isEmpty())
        return;
    if (m_kept) {
        for (const QStringList &r : rows)
            addRow(r);
        return;
    }
    const int first = count();
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.reserve(first + rows.size());
    for (const QStringList &cells : rows) {
        Row row;
        row.cells = cells;
        while (row.cells.size() < m_headers.size())
            row.cells << QString();
        m_rows.push_back(std::move(row));
    }
    endInsertRows();
    m_indexValid = false;
}

void ReportList::removeRow(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    if (m_rows[row].source >= 0 && --m_lazyRows == 0)
        m_sources.clear();
    m_rows.removeAt(row);
    endRemoveRows();
    m_indexValid = false;
}

void ReportList::moveRowTo(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    // Qt names the destination as the row the moved one will stand before,
    // counted before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    moveRow(from, to);
    endMoveRows();
    m_indexValid = false;
}

void ReportList::clear()
{
    beginResetModel();
    m_rows.clear();
    m_sources.clear();
    m_lazyRows = 0;
    endResetModel();
    m_selection.clear();
    m_indexValid = false;
    ++m_clears;
}

QString ReportList::text(int row, int col) const
{
    if (row < 0 || row >= count())
        return {};
    return cellOf(row, col);
}

QString ReportList::cellOf(int r, int col) const
{
    const Row &row = m_rows[r];
    if (row.source >= 0) {
        if (std::optional<QString> held = m_sources[size_t(row.source)]->heldCell(row.item, col))
            return *std::move(held);
    }
    return whole(r).cells.value(col);
}

const ReportList::Row &ReportList::whole(int r) const
{
    Row &row = m_rows[r];
    if (row.source < 0)
        return row;
    row.cells = m_sources[size_t(row.source)]->cells(row.item);
    while (row.cells.size() < m_headers.size())
        row.cells << QString();
    row.source = -1;
    if (--m_lazyRows == 0)
        m_sources.clear();
    return row;
}

void ReportList::makeWhole()
{
    for (int r = 0; r < count() && m_lazyRows > 0; ++r)
        whole(r);
}

void ReportList::addLazyRows(std::shared_ptr<const RowSource> source, int rows)
{
    addLazyRows({{std::move(source), rows}});
}

void ReportList::addLazyRows(const std::vector<LazyPart> &parts)
{
    int rows = 0;
    for (const LazyPart &p : parts)
        if (p.source && p.rows > 0)
            rows += p.rows;
    if (rows == 0)
        return;
    if (m_kept) {
        for (const LazyPart &p : parts)
            for (int i = 0; p.source && i < p.rows; ++i)
                addRow(p.source->cells(i));
        return;
    }
    const int first = count();
    beginInsertRows({}, first, first + rows - 1);
    m_rows.reserve(first + rows);
    freshmemory::populateRoom(m_rows);
    m_rows.resize(first + rows);
    Row *row = m_rows.data() + first;
    for (const LazyPart &p : parts) {
        if (!p.source || p.rows <= 0)
            continue;
        const int s = int(m_sources.size());
        m_sources.push_back(p.source);
        for (int i = 0; i < p.rows; ++i, ++row) {
            row->source = s;
            row->item = i;
        }
    }
    m_lazyRows += rows;
    endInsertRows();
    m_indexValid = false;
}

void ReportList::setText(int row, int col, const QString &text)
{
    if (row < 0 || row >= count() || col < 0 || col >= columns())
        return;
    Row &r = const_cast<Row &>(whole(row));
    if (r.cells[col] == text)
        return;
    r.cells[col] = text;
    if (m_indexedCols.contains(col))
        m_indexValid = false;
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i);
    if (m_kept && col == m_sortKey) {
        // Keep the order: the row moves to its place among the others.
        const int p = sortedPlace(text, row);         // place among the other rows
        const int dest = p < row ? p : p + 1;          // the same, counted with the row in
        if (dest != row && dest != row + 1) {
            beginMoveRows({}, row, row, {}, dest);
            moveRow(row, p);
            endMoveRows();
            m_indexValid = false;
        }
    }
}

void ReportList::moveRow(int from, int to)
{
    // A row is implicitly shared Qt containers and a number, which Qt itself
    // relocates as raw bytes: one memmove instead of a rotation of moves, so
    // a renamed row crosses a long list quickly.
    static_assert(QTypeInfo<QStringList>::isRelocatable && QTypeInfo<QString>::isRelocatable);
    Row *b = m_rows.data();
    alignas(Row) unsigned char held[sizeof(Row)];
    std::memcpy(static_cast<void *>(held), static_cast<const void *>(b + from), sizeof(Row));
    if (to > from)
        std::memmove(static_cast<void *>(b + from), static_cast<const void *>(b + from + 1), sizeof(Row) * (to - from));
    else
        std::memmove(static_cast<void *>(b + to + 1), static_cast<const void *>(b + to), sizeof(Row) * (from - to));
    std::memcpy(static_cast<void *>(b + to), static_cast<const void *>(held), sizeof(Row));
}

int ReportList::sortedPlace(const QString &keyText, int skipRow) const
{
    // After every row of an equal key (a stable insert), by the comparison
    // sortText uses. Binary search over the rows without skipRow.
    const QCollator &order = textCollator();
    int lo = 0, hi = count() - (skipRow >= 0 ? 1 : 0);
    auto at = [&](int i) -> const QString & {
        return whole(skipRow >= 0 && i >= skipRow ? i + 1 : i).cells[m_sortKey];
    };
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int c = order.compare(keyText, at(mid));
        const bool before = m_sortDescending ? c > 0 : c < 0;
        if (before)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void ReportList::setKeptSorted(bool on, int col, bool descending)
{
    m_kept = on;
    if (!on)
        return;
    m_sortKey = col < 0 || col >= columns() ? 0 : col;
    m_sortDescending = descending;
    sortText(m_sortKey, m_sortDescending);
}

void ReportList::setRightAligned(int col, bool on)
{
    if (on && !m_rightAligned.contains(col))
        m_rightAligned << col;
    else if (!on)
        m_rightAligned.removeAll(col);
}

Qt::ItemFlags ReportList::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == m_editableCol)
        f |= Qt::ItemIsEditable;
    return f;
}

void ReportList::indexColumn(int col)
{
    if (!m_indexedCols.contains(col))
        m_indexedCols << col;
    m_indexValid = false;
}

void ReportList::indexDirty() const
{
    if (m_indexValid)
        return;
    m_index.clear();
    m_inserts.clear();
    for (int c : m_indexedCols) {
        auto &h = m_index[c];
        h.reserve(m_rows.size());
        for (int r = int(m_rows.size()) - 1; r >= 0; --r)
            h.insert(cellOf(r, c), Place{r, 0});
    }
    m_indexValid = true;
}

int ReportList::place(Place p) const
{
    // Each later insert at or above the row moved it down one place.
    for (qsizetype i = p.inserts; i < m_inserts.size(); ++i)
        if (p.row >= m_inserts[i])
            ++p.row;
    return p.row;
}

void ReportList::indexInserted(int at)
{
    // Rows from at on moved down one place: noted once here, applied by
    // place() on lookup, and folded into the entries every so many inserts.
    m_inserts << at;
    const int now = int(m_inserts.size());
    for (int c : std::as_const(m_indexedCols)) {
        auto &h = m_index[c];
        const QString t = cellOf(at, c);
        auto it = h.find(t);
        // The new row answers for its text when no earlier row holds it.
        if (it == h.end() || place(*it) > at)
            h.insert(t, Place{at, now});
    }
    if (now >= 64)
        settleIndex();
}

void ReportList::settleIndex()
{
    // The rows indexed before the first pending insert keep their order and
    // fill the places the inserted rows left free: one pass maps them all.
    const int rows = count();
    std::vector<char> taken(size_t(rows), 0);
    for (qsizetype i = 0; i < m_inserts.size(); ++i)
        taken[size_t(place(Place{m_inserts[i], int(i) + 1}))] = 1;
    std::vector<int> moved;
    moved.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        if (!taken[size_t(r)])
            moved.push_back(r);
    for (auto &h : m_index) {
        for (auto it = h.begin(); it != h.end(); ++it) {
            Place &p = it.value();
            p = Place{p.inserts == 0 ? moved[size_t(p.row)] : place(p), 0};
        }
    }
    m_inserts.clear();
}

int ReportList::find(int col, const QString &text) const
{
    if (m_indexedCols.contains(col)) {
        indexDirty();
        const auto &h = m_index[col];
        const auto it = h.constFind(text);
        return it == h.constEnd() ? -1 : place(*it);
    }
    for (int r = 0; r < count(); ++r)
        if (cellOf(r, col) == text)
            return r;
    return -1;
}

int ReportList::currentRow() const
{
    const QModelIndex i = m_selection.currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ReportList::setCurrentRow(int row)
{
    if (row < 0 || row >= count()) {
        m_selection.clear();
        return;
    }
    m_selection.setCurrentIndex(index(row, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool ReportList::isHighlighted(int row) const
{
    return row >= 0 && row < count() && m_selection.isRowSelected(row, {});
}

void ReportList::setHighlighted(int row, bool on)
{
    if (row < 0 || row >= count())
        return;
    m_selection.select(index(row, 0), (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                          | QItemSelectionModel::Rows);
}

void ReportList::clearSelection() { m_selection.clear(); }

template <typename Less> void ReportList::reorder(Less less)
{
    const int current = currentRow();
    QVector<bool> highlighted(count());
    for (int r = 0; r < count(); ++r)
        highlighted[r] = isHighlighted(r);

    QVector<int> order(count());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);

    emit layoutAboutToBeChanged();
    QVector<Row> rows;
    rows.reserve(count());
    QVector<int> newPos(count());
    for (int i = 0; i < order.size(); ++i) {
        rows.push_back(std::move(m_rows[order[i]]));
        newPos[order[i]] = i;
    }
    m_rows = std::move(rows);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    for (const QModelIndex &i : from)
        to << index(newPos.value(i.row()), i.column());
    changePersistentIndexList(from, to);
    emit layoutChanged();
    m_indexValid = false;

    // The selection model follows the rows through the layout change by
    // itself; set right only what it lost, so the current item never passes
    // through "none" (a view would take that for a new selection).
    for (int r = 0; r < count(); ++r) {
        const bool want = highlighted[order[r]];
        if (isHighlighted(r) != want)
            setHighlighted(r, want);
    }
    if (current >= 0 && currentRow() != newPos[current])
        m_selection.setCurrentIndex(index(newPos[current], 0), QItemSelectionModel::NoUpdate);
}

void ReportList::sortText(int col, bool descending)
{
    // Each row's collation key is made once; comparing two keys is a
    // comparison of bytes.
    const QCollator &order = textCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(count()));
    for (int r = 0; r < count(); ++r)
        keys.push_back(order.sortKey(cellOf(r, col)));
    reorder([&](int a, int b) {
        const int c = keys[size_t(a)].compare(keys[size_t(b)]);
        return descending ? c > 0 : c < 0;
    });
}

void ReportList::sortNumeric(int col, bool ascending)
{
    QVector<qint64> keys(count());
    for (int r = 0; r < count(); ++r)
        keys[r] = fmt::parseCount(cellOf(r, col));
    reorder([&](int a, int b) { return ascending ? keys[a] < keys[b] : keys[a] > keys[b]; });
}

int ReportList::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }
int ReportList::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columns(); }

QVariant ReportList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cellOf(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && m_rightAligned.contains(index.column()))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ReportList::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    if (o == Qt::Horizontal && role == Qt::TextAlignmentRole && m_rightAligned.contains(section))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}
