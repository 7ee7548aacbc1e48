#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class MainCore;

// The music scan without its window: collecting the files of a folder,
// naming artist and track from the tag or the path, and adding each file as
// a linked track.
namespace scan {

// The entries of the naming list, recognised by their length.
enum class Naming { None, Tag, ArtistDashTrack, FolderTrack };
extern const QStringList kNamingEntries;   // in their initial order
Naming namingOf(const QString &entry);

// Every regular file of folder whose name matches one of the ";"-separated
// wildcard patterns (letter case ignored), in a fixed order: names sorted,
// a folder's files before its subfolders. Names starting with "." are
// hidden and skipped, hidden folders are not entered, links to folders are
// not followed, and an unreadable folder gives nothing. The folder is made
// absolute first. A file whose path is not valid UTF-8 cannot be kept as a
// link: it is left out and counted in *skipped.
QStringList collect(const QString &folder, const QString &pattern, bool subfolders, int *skipped = nullptr);

// "Aaa" casing: the first letter of every word upper case, every other
// letter lower case; words are split by blanks, tabs, line breaks, vertical
// tabs, form feeds and NULs.
QString properCase(const QString &text);

struct Names {
    QString artist, track, genre, date, notes;
};

struct NamingOptions {
    QVector<Naming> order{Naming::Tag, Naming::ArtistDashTrack, Naming::FolderTrack};
    bool properCase = true;
    int defaultGenre = 13;
    QString defaultDate;
};

// Runs the naming methods in order, each filling only fields still empty,
// then casing, the default genre (for an empty genre or one above 147) and
// the default date.
Names nameFile(const QString &path, const NamingOptions &options);

} // namespace scan

// Adds files as tracks of the open database: artists matched by name
// ignoring case (of equal names the last row in the artist list's order
// wins), new artists made as needed, one linked track per file, and
// optionally a new batch of them all.
class MusicScan {
public:
    explicit MusicScan(MainCore &core);

    // Adds every path in order; progress(n) after each file. Raises on a
    // failure of the store or of the temporary folder, with added() files
    // added, and (Overflow) when an artist, a track or the batch would need
    // an id past the end of the range: nothing of that record is stored, and
    // with makeBatch no file is added when the batch could not be made. The
    // comments are held texts (MainCore::HoldText), no file each.
    void addFiles(const QStringList &paths, const scan::NamingOptions &options, bool makeBatch,
                  const std::function<void(int)> &progress = {});
    // The files added by the last addFiles, also when it raised.
    int added() const { return m_added; }
    // Stores the batch of the files added as every new batch is made
    // (MainCore::NewBatch): "Batches" and "NextBID" advanced, name, contents
    // and time under the new BID.
    void storeBatch(const QString &name);
    // "Batch " and the number of batches plus 1.
    static QString nextBatchName(const MainCore &core);

private:
    // The AID of the artist of that name, made when there is none.
    QString artistFor(const QString &name);
    QString artistOf(const QString &name);

    MainCore &m;
    QHash<QString, QString> m_artists;   // lower-cased name -> AID
    QString m_lastName, m_lastAid;       // the last artistFor
    QString m_batch;
    int m_added = 0;
};
