#include "catalogue/Playback.h"
#include "platform/Services.h"

#include <algorithm>
#include <cmath>
#include <exception>

HandlerTimer::HandlerTimer(int ms, std::function<void()> handler)
{
    setInterval(ms);
    connect(this, &QTimer::timeout, std::move(handler));
}

PlayerPair::PlayerPair(Handlers handlers) : m_on(std::move(handlers)) {}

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
    if (!made()) {
        for (int k = 0; k < 2; ++k) {
            m_players[k] = services::players().create(k, nullptr);
            MediaPlayer *p = m_players[k].get();
            p->setVolume(m_volume);
            QObject::connect(p, &MediaPlayer::playStateChange, [this](int index, int state) { stateChanged(index, state); });
            QObject::connect(p, &MediaPlayer::mediaOpened, [this](int index) { m_on.media(index, true); });
            QObject::connect(p, &MediaPlayer::mediaError, [this](int index) { m_on.media(index, false); });
        }
    }
    return *m_players[i == 0 ? 0 : 1];
}

void PlayerPair::setStartVolume(int v)
{
    m_volume = std::clamp(v, 0, 100);
}

namespace {

qint64 wholeSeconds(double s) { return qint64(std::floor(s)); }

} // namespace

void PlayerPair::swap()
{
    MediaPlayer &was = (*this)[current];
    savedVolume = was.volume();
    MediaPlayer &idle = (*this)[previous];
    idle.setVolume(savedVolume);
    idle.setMute(was.mute());
    if (current != 0) {
        current = 0;
        previous = 1;
    } else {
        current = 1;
        previous = 0;
    }
    (*this)[current].setVisible(true);
    (*this)[previous].setVisible(false);
}

bool PlayerPair::previousFades()
{
    MediaPlayer &prev = (*this)[previous];
    return !(*this)[current].mute() && !prev.url().isEmpty()
           && wholeSeconds(prev.duration()) - 6 > wholeSeconds(prev.position());
}

bool PlayerPair::nearEnd()
{
    if (!made())
        return false;
    MediaPlayer &cur = (*this)[current];
    if (cur.url().isEmpty())
        return false;
    const qint64 d = wholeSeconds(cur.duration());
    return d != 0 && wholeSeconds(cur.position()) > d - 5;
}

void PlayerPair::fadeOut()
{
    if (fadeTimer.isActive()) {
        fadeTimer.stop();
        (*this)[previous].setVolume(savedVolume);
    }
    fadeTimer.setInterval(40);
    fadeTimer.start();
}

void PlayerPair::fadeStep()
{
    MediaPlayer &p = (*this)[previous];
    p.setVolume(std::max(p.volume() - 1, 0));
    if (p.volume() == 0) {
        p.setUrl(QString());
        p.setVolume(savedVolume);
        fadeTimer.stop();
    }
}

void PlayerPair::watch(bool stepped)
{
    bool needed = false;
    if (made() && !(*this)[current].url().isEmpty()) {
        const int state = (*this)[current].playState();
        // A stopped or paused track whose end is near still moves a play
        // mode on: the watch wakes for one step, and sleeps again when that
        // step started nothing.
        needed = state == MediaPlayer::Playing || state == MediaPlayer::Transitioning
                 || (!stepped && m_on.following() && nearEnd());
    }
    if (!needed)
        watchTimer.stop();
    else if (!watchTimer.isActive())
        watchTimer.start();
}

void PlayerPair::watchStep()
{
    if (!made())
        return;
    try {
        if (nearEnd())
            m_on.nearEnd();
    } catch (const std::exception &) {
        // the next step tries again
    }
    // After every step, whatever it did: the watch sleeps once nothing plays.
    watch(true);
}

void PlayerPair::stateChanged(int index, int state)
{
    m_on.state(index, state);
    // A stop of the current track while a play mode runs (its end, or a stop
    // by other means that keeps its file) is its end: the next step moves on.
    if (index == current && state == MediaPlayer::Stopped && m_on.following()) {
        MediaPlayer &p = (*this)[current];
        if (!p.url().isEmpty())
            p.setPosition(p.duration());
    }
    watch();
}

QString StatsIndex::key(const QString &aid, const QString &tid)
{
    return aid + QChar(0x1f) + tid;
}

void StatsIndex::attach(ReportList *rows)
{
    if (m_rows == rows)
        return;
    if (m_rows)
        m_rows->disconnect(this);
    m_rows = rows;
    m_valid = false;
    if (!rows)
        return;
    auto dirty = [this] { m_valid = false; };
    connect(rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { added(first, last); });
    connect(rows, &QAbstractItemModel::rowsRemoved, this, dirty);
    connect(rows, &QAbstractItemModel::rowsMoved, this, dirty);
    connect(rows, &QAbstractItemModel::modelReset, this, dirty);
    connect(rows, &QAbstractItemModel::layoutChanged, this, dirty);
    connect(rows, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl, const QModelIndex &br) {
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
    if (last != m_rows->count() - 1) {
        // Rows in the middle move every later row down.
        m_valid = false;
        return;
    }
    for (int r = first; r <= last; ++r)
        if (m_rows->text(r, m_open) == QLatin1String("Y")) {
            const QString k = key(m_rows->text(r, m_aid), m_rows->text(r, m_tid));
            if (!m_index.contains(k))
                m_index.insert(k, r);
        }
}

void StatsIndex::rebuild()
{
    m_index.clear();
    const ReportList &rows = *m_rows;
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
