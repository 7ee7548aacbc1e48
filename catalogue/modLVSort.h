#pragma once
#include "catalogue/ReportList.h"

#include <QList>
#include <QString>

// Column sorting shared by the four sortable lists (artists, tracks, search
// results, statistics): one direction flag for all of them, the text sort
// the list keeps itself, the numeric sort, and the one-cell reader.
namespace modLVSort {

// The one direction state of every sortable list; each header click in any
// of them negates it before sorting. False at start.
inline bool SortFlag = false;
// The column the last numeric sort read.
inline int SortCol = 0;

// Text sort on col: descending when SortFlag is true; the list goes into
// kept-sorted mode (sorted at once, and later rows go to their place).
void TextSort(ReportList &list, int col);

// Numeric sort on col ("1,234" reads 1234, an empty cell 0): ascending when
// SortFlag is true. The list leaves kept-sorted mode and its rows are put in
// the new order, so every later reader sees the order shown.
void NumericSort(ReportList &list, int col);

// The comparison of two cell numbers for the direction in SortFlag: 0 when
// x belongs before y, 1 when they are equal, 2 when x belongs after y.
int CompareNumbers(qint64 x, qint64 y);

// A header click: negates SortFlag, then sorts col as a number when it is
// one of numericCols, else as text.
void ColumnClick(ReportList &list, int col, const QList<int> &numericCols);

// The cell of the row at displayed position row (from 0) and column col as
// the shared cell reader gives it: at most its first 31 characters.
QString ItemInfo(const ReportList &list, int row, int col);

} // namespace modLVSort
