#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The files the search window makes of its results and criteria: the
// Filename cell of a stored music reference, M3U play lists, copies and
// shortcuts of the result files, the CD staging folder, and saved searches.
// Failures raise RvError.
namespace searchfiles {

inline const QString Embedded = QStringLiteral("(Embedded file)");

// The Filename cell of a stored music reference: a linked file's path,
// "(Embedded file)" for one waiting to be embedded or embedded, else empty.
QString FN(const QString &srcFN);

// The part of a path after its last "/" (all of it when it has none).
QString FileNamePart(const QString &path);

// The M3U play list of the Filename cells in row order: every cell but
// "(Embedded file)" as a line of the path's bytes, lines joined by CR LF,
// nothing after the last. Nothing when no row gives a line.
std::optional<QByteArray> M3UText(const QStringList &cells);

// The folder the desktop collects files for a CD in. With USERPROFILE set,
// a profile under a "documents and settings" folder uses
// "/Local Settings/Application Data/Microsoft/CD Burning", any other
// "/AppData/Local/Microsoft/Windows/Burn/Burn" (neither created); unset,
// "CD Burning" in the program's data folder, created when missing.
QString StagingFolder();

// Raises error 70 when a write to target would land on the open database
// file held (a symbolic link to it counts as the file).
void RefuseHeldFile(const QString &target, const QString &held);

// Copies (or makes shortcuts to) the files of the Filename cells in folder
// f. A copy replaces a file of the same name through a file beside it; a
// row whose file is missing, embedded or none is skipped, and so is a row
// whose target is the file itself. A shortcut is a symbolic link
// f/name.lnk to the path with %NAME% references expanded, replacing one of
// that name. The first failure raises, and what was done before it stays.
void CopyFiles(const QStringList &cells, const QString &f, bool lnk, const QString &held);

// A saved search: the text criteria, the genre list index (0 none, n genre
// n - 1) and Match case.
struct SavedSearch {
    QString track;
    int genre = 0;
    QString date, filename, lyrics, notes;
    bool matchCase = false;
    bool operator==(const SavedSearch &) const = default;
};

// The archive header of a saved search.
inline const QString RlsHeader = QStringLiteral("RVLS");

// Writes the seven lumps TRACK, GENRE, DATE, FILENAME, LYRICS, NOTES, CASE
// to path (replaced in one step).
void WriteSavedSearch(const QString &path, const SavedSearch &s, const QString &held);
// Reads every lump by name and checks them all before answering: GENRE a
// whole number 0-151 and CASE "0" or "1"; a file that is no saved search,
// lacks a lump or holds such a value out of range raises error 321.
SavedSearch ReadSavedSearch(const QString &path);

} // namespace searchfiles
