#pragma once
#include <functional>

// How the next track is chosen when the current one nears its end.
enum class PlayMode {
    None,            // a track plays alone
    Artists,         // on through the artist list
    Random,          // a random track of a random artist
    ThisArtist,      // on through the shown artist's tracks, no wrap
    Results,         // the search window's results in list order
    RandomResults,   // the search window's results at random
};

// The answer to "what plays next?" in every play mode, from the catalogue
// and the random state alone: it owns no player and no list, and whoever
// asks makes the lists follow.
class PlayOrder {
public:
    // The catalogue as the order reads it: the artists in the artist list's
    // order and how many tracks each has.
    class Catalogue {
    public:
        virtual ~Catalogue() = default;
        virtual int artists() const = 0;
        virtual int tracks(int artist) const = 0;
    };

    // A track: its artist's row and its row among that artist's tracks.
    struct Place {
        int artist = -1;
        int track = -1;
    };

    // What follows: the artist row (-1 none) and the track row to play there
    // (-1 nothing plays), whether the artist list moves to that artist, and
    // the mode afterwards. A step that opens an artist but plays nothing
    // leaves the lists on that artist.
    struct Step {
        int artist = -1;
        int track = -1;
        bool opens = false;
        PlayMode mode = PlayMode::None;
        bool operator==(const Step &) const = default;
    };

    // The next search result: whether the row played last is removed first,
    // the row to play in the list as it is then (-1 nothing), and the mode
    // afterwards.
    struct ResultStep {
        bool removePlayed = false;
        int row = -1;
        PlayMode mode = PlayMode::None;
        bool operator==(const ResultStep &) const = default;
    };

    // random draws a number in [0, 1); none draws from the system's generator.
    explicit PlayOrder(std::function<double()> random = {});

    // Whether the mode moves on at a track's end.
    static bool follows(PlayMode mode);
    // Whether the search window chooses the next track.
    static bool fromResults(PlayMode mode);

    // The track after at in one of the main window's modes: the next track
    // of the artist, then (on through the artists) the first track of the
    // next artist that has tracks. The last track of the last artist ends the
    // pass. A random step draws an artist that has tracks, then one of them.
    Step next(const Catalogue &c, PlayMode mode, Place at);
    // The first track of the first artist with tracks (on through the
    // artists from the top).
    Step fromTop(const Catalogue &c) const;
    // A random artist with tracks (-1 when none has any), and a random track
    // of an artist (-1 when it has none).
    int randomArtist(const Catalogue &c);
    int randomTrack(const Catalogue &c, int artist);

    // The search window's next row of rows: the first row (fromTop), the row
    // after current, or a random row. A random pick while the results
    // already play at random removes the row played last first when
    // removePlayed says so. An empty list ends the mode.
    ResultStep nextResult(PlayMode mode, bool randomly, bool fromTop, int current, int rows, bool removePlayed);

    // A whole number in [0, n), every one equally likely; n > 0.
    int pick(int n);

    std::function<double()> random;

private:
    // From artist row from on: a step to the first track of the first
    // artist with tracks, or to the last artist with nothing played.
    static Step firstWithTracks(const Catalogue &c, int from, PlayMode mode);
};
