#pragma once
#include "catalogue/ReportList.h"
#include "platform/MediaPlayer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

// A timer whose tick runs one handler. The handler is a plain method, so
// tests call it directly instead of waiting for the tick.
class HandlerTimer : public QTimer {
public:
    HandlerTimer(int ms, std::function<void()> handler);
};

// The main window's two players, index 0 and 1, made from
// services::players() the first time either is used, with the fade of the
// previous track and the watch for the current track's end. One plays the
// current track, the other the previous one; each track change swaps them.
class PlayerPair {
public:
    // What the pair tells its owner.
    struct Handlers {
        // A player's state changed (index, new state).
        std::function<void(int, int)> state;
        // The media of a URL just set opened (true) or cannot be played.
        std::function<void(int, bool)> media;
        // The current track is in its last 5 seconds.
        std::function<void()> nearEnd;
        // A play mode waits for the current track's end.
        std::function<bool()> following;
    };
    explicit PlayerPair(Handlers handlers);
    ~PlayerPair();
    PlayerPair(const PlayerPair &) = delete;
    PlayerPair &operator=(const PlayerPair &) = delete;

    MediaPlayer &operator[](int i);
    bool made() const { return m_players[0] != nullptr; }
    // The volume (0 .. 100) both players are made with.
    void setStartVolume(int v);
    int startVolume() const { return m_volume; }

    int current = 0, previous = 0;   // the players of the current and the previous track
    int savedVolume = 100;           // the current player's volume at the last swap

    // The idle player becomes the current one, with the current one's
    // volume (kept as savedVolume) and mute; only the current one shows.
    void swap();
    // Whether the previous track fades out: the players are not muted and
    // it has more than 6 whole seconds left.
    bool previousFades();
    // Whether the current track has less than 5 whole seconds left.
    bool nearEnd();

    // The fade: the previous player's volume falls by 1 each step to 0, then
    // it stops, lets go of its file and gets savedVolume back. fadeOut starts
    // it, or restarts it, first giving the faded player savedVolume back.
    // Each step acts on whichever player is the previous one then.
    void fadeOut();
    void fadeStep();
    // The watch: runs while the current player plays, or a play mode is
    // about to move on, and reports nearEnd. After a step (stepped) only a
    // playing track keeps it running.
    void watch(bool stepped = false);
    void watchStep();

    HandlerTimer fadeTimer{40, [this] { fadeStep(); }};
    HandlerTimer watchTimer{100, [this] { watchStep(); }};

private:
    void stateChanged(int index, int state);

    int m_volume = 100;
    Handlers m_on;
    std::unique_ptr<MediaPlayer> m_players[2];
};

// The rows of the open database in a statistics table by artist and track
// ID: the first row (in list order) whose "Open" cell is "Y" for each pair.
// The table is only read when it changed in a way that can move or re-key
// rows; a play that rewrites a count or a time, or appends a row at the
// end, keeps the index as it is.
class StatsIndex : public QObject {
public:
    // The row of (aid, tid) in rows, or -1. The column numbers are the
    // statistics table's.
    int find(ReportList *rows, int openCol, int aidCol, int tidCol, const QString &aid, const QString &tid);

private:
    void attach(ReportList *rows);
    void rebuild();
    void added(int first, int last);
    static QString key(const QString &aid, const QString &tid);

    QPointer<ReportList> m_rows;
    int m_open = 1, m_aid = 4, m_tid = 5;
    QHash<QString, int> m_index;
    bool m_valid = false;
};
