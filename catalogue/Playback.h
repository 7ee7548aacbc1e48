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
// services::players() the first time either is used. Each player's
// state-change event goes to onState(index, newState), and whether the media
// of a URL just set opened (true) or cannot be played (false) to
// onMedia(index, opened).
class PlayerPair {
public:
    PlayerPair(std::function<void(int, int)> onState, std::function<void(int, bool)> onMedia);
    ~PlayerPair();
    PlayerPair(const PlayerPair &) = delete;
    PlayerPair &operator=(const PlayerPair &) = delete;

    MediaPlayer &operator[](int i);
    bool made() const { return m_players[0] != nullptr; }
    // The volume (0 .. 100) both players are made with.
    void setStartVolume(int v);
    int startVolume() const { return m_volume; }

private:
    int m_volume = 100;
    std::function<void(int, int)> m_onState;
    std::function<void(int, bool)> m_onMedia;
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
