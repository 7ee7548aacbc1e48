#pragma once
#include "catalogue/store/ConfigFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QVarLengthArray>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ReportList;
class SearchPattern;

// Stored values of tracks, read by keys aid & field & id made as UTF-8 in
// one buffer.
class TrackValues {
public:
    explicit TrackValues(const ConfigFile &cf) : m_cf(cf) {}

    std::optional<QByteArrayView> bytes(QByteArrayView aid, QLatin1StringView field, QByteArrayView id);
    std::optional<QByteArrayView> bytes(QByteArrayView aid, QLatin1StringView field, qint64 number);
    // The text of the bytes just read; a value set since the load whose
    // UTF-8 form turned an unpaired surrogate into "?" is read as text.
    QString exact(QByteArrayView b) const;

private:
    const ConfigFile &m_cf;
    QVarLengthArray<char, 128> m_key;
    QByteArray m_scratch;
};

// One field's values of every track of the artist list, as a pass over the
// field reads them: artist by artist in the list's order, each artist's
// tracks by position (aid & "TID" & j), the value of key aid & field & tid.
// A missing tid or value reads as "[NOT FOUND]". The values stand one after
// another in one buffer, so a pass looks for a word in them all at once.
// A copy: it holds until the store or the artist list changes, and whoever
// keeps it drops it then.
class FieldColumn {
public:
    struct Artist {
        int row;   // in the artist list
        QString aid;
        QByteArray aidUtf8;
    };
    // The texts of a track whose bytes do not give them (an id or value set
    // since the load whose UTF-8 form lost an unpaired surrogate).
    struct Exact {
        QString tid, value;
    };

    // filename: each value is read as the text after its leading "L" (a
    // linked file's path), and as empty without one.
    FieldColumn(const ConfigFile &cf, const ReportList &artists, int aidCol, int tracksCol, const QString &field,
                bool filename);
    // The same column made in steps (makeUntil), so that a window can make
    // it while it waits for the user; it is read only once made(). The
    // store and the list must not change before then.
    struct InSteps {};
    FieldColumn(const ConfigFile &cf, const ReportList &artists, int aidCol, int tracksCol, const QString &field,
                bool filename, InSteps);
    ~FieldColumn();
    // Reads artists until the column is whole (true) or until is past.
    bool makeUntil(std::chrono::steady_clock::time_point until);
    bool made() const { return !m_making; }

    int tracks() const { return int(m_tracks.size()); }
    // Every value, one after another (an exact track's is empty here).
    QByteArrayView text() const { return m_values; }
    qsizetype valueEnd(int t) const { return m_tracks[size_t(t)].valueEnd; }
    // The first track from from on whose value ends after offset at (the
    // one holding it), in steps that grow with the distance.
    int trackEndingAfter(qsizetype at, int from) const;
    QByteArrayView value(int t) const;
    QByteArrayView tid(int t) const;
    const Artist &artistOf(int t) const { return m_artists[size_t(m_tracks[size_t(t)].artist)]; }
    int artistIndex(int t) const { return m_tracks[size_t(t)].artist; }
    // Its texts when its bytes do not give them, else null.
    const Exact *exact(int t) const
    {
        const int e = m_tracks[size_t(t)].exact;
        return e < 0 ? nullptr : &m_exact[size_t(e)];
    }
    // The exact tracks, in order.
    const std::vector<int> &exactTracks() const { return m_exactTracks; }

    // The text is read in blocks of kBlock bytes. Each block's triples of
    // bytes (ASCII letters lower-cased) that start in it or within kReach
    // bytes after it are kept, hashed into 2^kGramBits sets of blocks: a
    // run can start in a block only when every triple of its first
    // kReach + 3 bytes names the block. Blocks holding a character that
    // lower-cases into ASCII, which the triples cannot tell, are kept apart.
    static constexpr qsizetype kBlock = 16384;
    static constexpr qsizetype kReach = 32;
    static constexpr int kGramBits = 14;
    // The blocks where a run can start, one bit each; all, for a run too
    // short to tell.
    struct RunBlocks {
        std::vector<quint64> may;
        bool all = false;
    };
    // folded: the run is matched against text with ASCII letters in either
    // case and characters that lower-case into ASCII.
    RunBlocks blocksFor(QByteArrayView run, bool folded) const;
    // The next stretch of text, from from on, where a run can start, as
    // [from, until); false when there is none.
    bool nextStretch(const RunBlocks &run, qsizetype &from, qsizetype &until) const;

private:
    struct Track {
        qsizetype valueEnd, tidEnd;
        int artist;
        int exact = -1;
    };
    struct Making;
    void addArtistRow(int a);
    void add(int artist, QByteArrayView tid, QByteArrayView tested);
    void makeBlockSets();

    std::unique_ptr<Making> m_making;   // while it is being made

    std::string m_values, m_tids;
    std::vector<Track> m_tracks;
    std::vector<Artist> m_artists;
    std::vector<Exact> m_exact;
    std::vector<int> m_exactTracks;
    size_t m_blocks = 0, m_blockWords = 0;   // blocks, and words of a set of blocks
    std::vector<quint64> m_gramBlocks;        // by triple's hash, a set of blocks each
    std::vector<quint64> m_foldBlocks;        // blocks holding a character lower-casing into ASCII
};

// The tracks of the artist list whose value of one field matches pattern,
// found by one look for the pattern's run through the store's loaded text
// and its changes since: only the values holding it are read, not every
// value as a column reads them. In the order a pass reads tracks: artist
// by artist in the list's order, each artist's tracks by position.
struct TextMatch {
    int row;           // in the artist list
    QByteArray tid;    // its bytes
    QString exactTid;  // its text when the bytes do not give it, else null
};
// None where the look cannot tell: the pattern has no run to look for (or
// one holding an escaped character), it matches a missing value, or more
// than limit lines hold the run.
std::optional<std::vector<TextMatch>> matchesInText(const ConfigFile &cf, const ReportList &artists, int aidCol,
                                                    int tracksCol, const QString &field, bool filename,
                                                    const SearchPattern &pattern, bool fold, qsizetype limit);
// A value of a Filename pass: the path after a linked file's "L", else
// empty.
QByteArrayView linkedPath(QByteArrayView value);
// Whether a field's value matches pattern (lower-cased first when fold):
// its bytes, or its text where exact is not null.
bool valueMatches(const SearchPattern &pattern, QByteArrayView bytes, const QString *exact, bool fold, QString &scratch);
