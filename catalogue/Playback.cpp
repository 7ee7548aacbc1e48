/*
 * Holds the playback plumbing. A timer runs one handler. A pair of players is made on first use,
 * and their events go to two callbacks. An index finds a statistics row by artist and track ID.
 * The index follows its table through model signals: appends at the end update it in place, any
 * other change marks it invalid, and find rebuilds it before it answers.
 */
#include "catalogue/Playback.h"
#include "platform/Services.h"

#include <algorithm>

HandlerTimer::HandlerTimer(int ms, std::function<void()> handler)
{
    setInterval(ms);
    connect(this, &QTimer::timeout, std::move(handler));
}

PlayerPair::PlayerPair(std::function<void(int, int)> onState, std::function<void(int, bool)> onMedia)
    : m_onState(std::move(onState)), m_onMedia(std::move(onMedia))
{
}

PlayerPair::~PlayerPair()
{
    // Nothing a player reports while it goes may reach the owner, which is
    // being taken down around it.
    for (auto &p : m_players)
        if (p)
            p->disconnect();
}

MediaPlayer &PlayerPair::operator[](int i)
{
    // made() checks only player 0, and both players are created together, so one check covers the
    // pair.
    if (!made()) {
        for (int k = 0; k < 2; ++k) {
            m_players[k] = services::players().create(k, nullptr);
            MediaPlayer *p = m_players[k].get();
            p->setVolume(m_volume);
            QObject::connect(p, &MediaPlayer::playStateChange, [this](int index, int state) { m_onState(index, state); });
            QObject::connect(p, &MediaPlayer::mediaOpened, [this](int index) { m_onMedia(index, true); });
            QObject::connect(p, &MediaPlayer::mediaError, [this](int index) { m_onMedia(index, false); });
        }
    }
    // Any index other than 0 means player 1.
    return *m_players[i == 0 ? 0 : 1];
}

void PlayerPair::setStartVolume(int v)
{
    // 150 becomes 100 and -5 becomes 0. The value is read only when the players are made.
    m_volume = std::clamp(v, 0, 100);
}

QString StatsIndex::key(const QString &aid, const QString &tid)
{
    // The separator keeps ("1", "23") apart from ("12", "3") as long as neither ID holds that
    // character.
    return aid + QChar(0x1f) + tid;
}

void StatsIndex::attach(ReportList *rows)
{
    if (m_rows == rows)
        return;
    // Only the connections made to this index are dropped; the table keeps its other listeners.
    if (m_rows)
        m_rows->disconnect(this);
    m_rows = rows;
    m_valid = false;
    if (!rows)
        return;
    // Removing, moving, resetting or relaying rows can shift row numbers, so the index is thrown
    // away. Inserts are handled one by one in added.
    auto dirty = [this] { m_valid = false; };
    connect(rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { added(first, last); });
    connect(rows, &QAbstractItemModel::rowsRemoved, this, dirty);
    connect(rows, &QAbstractItemModel::rowsMoved, this, dirty);
    connect(rows, &QAbstractItemModel::modelReset, this, dirty);
    connect(rows, &QAbstractItemModel::layoutChanged, this, dirty);
    connect(rows, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl, const QModelIndex &br) {
        // An edit is ignored unless its column range covers the Open, artist or track column;
        // rewriting a play count or a time keeps the index.
        for (int c : {m_open, m_aid, m_tid})
            if (c >= tl.column() && c <= br.column()) {
                m_valid = false;
                return;
            }
    });
}

void StatsIndex::added(int first, int last)
{
    if (!m_valid)
        return;
    // Only rows appended at the end leave the row numbers already stored correct.
    if (last != m_rows->count() - 1) {
        // Rows in the middle move every later row down.
        m_valid = false;
        return;
    }
    for (int r = first; r <= last; ++r)
        if (m_rows->text(r, m_open) == QLatin1String("Y")) {
            const QString k = key(m_rows->text(r, m_aid), m_rows->text(r, m_tid));
            // The first row in list order keeps the key, as rebuild gives it.
            if (!m_index.contains(k))
                m_index.insert(k, r);
        }
}

void StatsIndex::rebuild()
{
    m_index.clear();
    const ReportList &rows = *m_rows;
    // Walking upward lets the topmost matching row write the key last and win.
    for (int r = rows.count() - 1; r >= 0; --r)
        if (rows.text(r, m_open) == QLatin1String("Y"))
            m_index.insert(key(rows.text(r, m_aid), rows.text(r, m_tid)), r);
    m_valid = true;
}

int StatsIndex::find(ReportList *rows, int openCol, int aidCol, int tidCol, const QString &aid, const QString &tid)
{
    attach(rows);
    if (!m_rows)
        return -1;
    // Different column numbers make every stored key wrong.
    if (openCol != m_open || aidCol != m_aid || tidCol != m_tid) {
        m_open = openCol;
        m_aid = aidCol;
        m_tid = tidCol;
        m_valid = false;
    }
    if (!m_valid)
        rebuild();
    return m_index.value(key(aid, tid), -1);
}
