#pragma once
#include "catalogue/ReportList.h"

#include <QString>

class MainCore;
class SearchCore;

// What the multiple filename edit does, with no window: one row per track
// whose music file is linked (its path, AID and TID), a find-and-replace
// over every row, and OK, which checks each file and writes the paths back.
class FilenameEdit {
public:
    explicit FilenameEdit(MainCore &m);

    // Text: the path; sub-item 1 the AID, 2 the TID. The window shows it.
    ReportList lstReplace;

    // Fills the rows, artist by artist in the artist list's order, in one
    // insert; no row is selected.
    void Load();

    // path with every occurrence of find (ignoring letter case) replaced by
    // with, left to right; the rest of path as it was. An empty find
    // changes nothing.
    static QString ReplaceIgnoringCase(const QString &path, const QString &find, const QString &with);
    void Replace(const QString &find, const QString &with);

    // Writes every row in order. At the first path that names no file it
    // shows "File Does Not Exist", selects that row and returns false; the
    // rows before it stay written. When all are written: the shown track
    // list's file cells and, when search is given (a loaded search window),
    // its result rows' filename cells are read again from the store, and
    // the main window's state is reset.
    bool OK(SearchCore *search);

private:
    MainCore &m;
};
