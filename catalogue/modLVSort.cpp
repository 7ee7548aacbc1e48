/*
 * Each header click flips the one shared SortFlag and then sorts either as text, which the list
 * keeps sorted, or as numbers, which reorders the rows.
 */
#include "catalogue/modLVSort.h"

namespace modLVSort {

void TextSort(ReportList &list, int col)
{
    list.setKeptSorted(true, col, SortFlag);
}

void NumericSort(ReportList &list, int col)
{
    SortCol = col;
    list.setKeptSorted(false);
    // Each cell is read once; the rows themselves take the new order.
    list.sortNumeric(col, SortFlag);
}

int CompareNumbers(qint64 x, qint64 y)
{
    // Equal numbers give 1 in either direction. With SortFlag true, (3, 5) gives 0.
    if (x == y)
        return 1;
    const bool before = SortFlag ? x < y : x > y;
    return before ? 0 : 2;
}

void ColumnClick(ReportList &list, int col, const QList<int> &numericCols)
{
    SortFlag = !SortFlag;
    if (numericCols.contains(col))
        NumericSort(list, col);
    else
        TextSort(list, col);
}

QString ItemInfo(const ReportList &list, int row, int col)
{
    return list.text(row, col).left(31);
}

} // namespace modLVSort
