/*
 * Decides what plays next in each play mode from a catalogue's artist and track counts and a
 * random draw, and hands back steps for the caller to make the lists follow. next chooses by mode:
 * it moves on through tracks and artists (through firstWithTracks), or draws through randomArtist
 * and randomTrack, which both rest on pick. nextResult does the same for the search window's rows.
 * Apart from the random function, no state is held between calls.
 */
#include "catalogue/PlayOrder.h"

#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

PlayOrder::PlayOrder(std::function<double()> random) : random(std::move(random)) {}

bool PlayOrder::follows(PlayMode mode)
{
    switch (mode) {
    case PlayMode::Artists:
    case PlayMode::Random:
    case PlayMode::ThisArtist:
    case PlayMode::Results:
    case PlayMode::RandomResults:
        return true;
    case PlayMode::None:
        break;
    }
    return false;
}

bool PlayOrder::fromResults(PlayMode mode)
{
    return mode == PlayMode::Results || mode == PlayMode::RandomResults;
}

int PlayOrder::pick(int n)
{
    const double x = random ? random() : QRandomGenerator::global()->generateDouble();
    // A source that returns 1.0 or more is held just below 1, so the floor stays under n; with n =
    // 3, a draw of 0.7 gives floor(2.1) = 2.
    const double unit = std::clamp(x, 0.0, std::nextafter(1.0, 0.0));
    return std::clamp(int(std::floor(unit * n)), 0, n - 1);
}

PlayOrder::Step PlayOrder::firstWithTracks(const Catalogue &c, int from, PlayMode mode)
{
    const int n = c.artists();
    // A negative from starts the search at the first artist.
    for (int a = std::max(from, 0); a < n; ++a)
        if (c.tracks(a) > 0)
            return {a, 0, true, mode};
    // A start past the last artist finds nothing and opens nothing.
    if (from >= n)
        return {-1, -1, false, mode};
    // No artist from `from` on has tracks: the last artist is opened and nothing plays. With 5
    // artists this gives {4, -1, true}.
    return {n - 1, -1, true, mode};
}

PlayOrder::Step PlayOrder::fromTop(const Catalogue &c) const
{
    return firstWithTracks(c, 0, PlayMode::Artists);
}

int PlayOrder::randomArtist(const Catalogue &c)
{
    // Only artists with tracks are drawn: the same outcome as drawing again
    // after an empty one, and an end when none has tracks.
    QList<int> withTracks;
    for (int a = 0; a < c.artists(); ++a)
        if (c.tracks(a) > 0)
            withTracks << a;
    if (withTracks.isEmpty())
        return -1;
    return withTracks[pick(int(withTracks.size()))];
}

int PlayOrder::randomTrack(const Catalogue &c, int artist)
{
    const int n = c.tracks(artist);
    return n > 0 ? pick(n) : -1;
}

PlayOrder::Step PlayOrder::next(const Catalogue &c, PlayMode mode, Place at)
{
    const Step stay{-1, -1, false, mode};
    switch (mode) {
    case PlayMode::Artists:
        // Nothing was playing, so there is no place to move on from.
        if (at.track < 0)
            return stay;
        // With 4 tracks, track 2 steps to 3; track 3 is the last and moves on to the next artist.
        if (at.track < c.tracks(at.artist) - 1)
            return {at.artist, at.track + 1, false, mode};
        if (at.artist < 0)
            return stay;
        // The last track of the last artist ends the pass, and the mode becomes None.
        if (at.artist >= c.artists() - 1)
            return {-1, -1, false, PlayMode::None};   // the pass is over
        return firstWithTracks(c, at.artist + 1, mode);
    case PlayMode::ThisArtist:
        // Unlike Artists, the last track goes nowhere and the mode stays as it is.
        if (at.track >= 0 && at.track < c.tracks(at.artist) - 1)
            return {at.artist, at.track + 1, false, mode};
        return stay;
    case PlayMode::Random: {
        const int a = randomArtist(c);
        if (a < 0)
            return stay;
        // opens is true, so the caller moves the artist list before the track row is used.
        return {a, randomTrack(c, a), true, mode};
    }
    case PlayMode::None:
    case PlayMode::Results:
    case PlayMode::RandomResults:
        break;
    }
    return stay;
}

PlayOrder::ResultStep PlayOrder::nextResult(PlayMode mode, bool randomly, bool fromTop, int current, int rows,
                                            bool removePlayed)
{
    if (rows <= 0)
        return {false, -1, PlayMode::None};
    if (!randomly) {
        if (fromTop)
            return {false, 0, mode};
        return {false, current < rows - 1 ? current + 1 : -1, mode};
    }
    const bool remove = mode == PlayMode::RandomResults && removePlayed;
    // The removed row is no longer in the list, so the draw is over one row fewer. With 5 rows and
    // removal on, the pick falls in 0..3.
    const int left = rows - (remove ? 1 : 0);
    return {remove, left > 0 ? pick(left) : -1, PlayMode::RandomResults};
}
