#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include "platform/Prompts.h"

#include <functional>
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

// One result row as the copy commands take it: the row named for a user
// ("Artist - Track") and its Filename cell.
struct CopyRow {
    QString what;
    QString cell;
};

// What a copy command has done so far: the rows whose file it copied (or
// made a shortcut to), and for every other row it reached, its name and
// why not; cancelled when the user stopped it at a question.
struct CopyOutcome {
    int done = 0;
    QStringList notDone;
    bool cancelled = false;
};

// Asks what to do about target, a file of the name already in the folder
// that this command did not write, when source is to be copied there (or
// linked to).
using AskClash = std::function<ClashChoice(const QString &target, const QString &source)>;

// Copies (or makes shortcuts to) the files of the rows in folder f, in row
// order, and counts them in out. A row with no file, an embedded one, a
// file that is missing, or whose target is the file itself is not copied;
// neither is a second row of a file already copied. A file of the target's
// name that the command did not write is replaced only when ask says so
// (or its answer for all): Skip leaves it, Keep both gives the new file the
// first free name "name (2).ext", "name (3).ext"...; Cancel ends the
// command. A later row whose name this command has written already keeps
// both without asking. Every file is written beside its target and renamed
// to its name; a new name is never renamed over a file that came meanwhile.
// A shortcut is a symbolic link f/name.lnk to the path with %NAME%
// references expanded. The first failure raises, and what was done before
// it stays and is counted in out.
void CopyFiles(const QVector<CopyRow> &rows, const QString &f, bool lnk, const QString &held, const AskClash &ask,
               CopyOutcome &out);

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
