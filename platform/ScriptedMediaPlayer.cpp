/*
 * Runs the test player's state machine: setUrl, play, pause, stop and advance change position and
 * state, and every change goes through setState, which records it and emits playStateChange. The
 * factory hands each new player its shared tables of durations and unplayable files.
 */
#include "platform/ScriptedMediaPlayer.h"

#include <algorithm>

void ScriptedMediaPlayer::setState(int s)
{
    // A repeated state is dropped, so states() and the signal see each change once.
    if (s == m_state)
        return;
    m_state = s;
    m_states << s;
    emit playStateChange(index(), s);
}

void ScriptedMediaPlayer::setUrl(const QString &path)
{
    m_urls << path;
    m_url = path;
    m_position = 0;
    m_duration = 0;
    m_error.clear();
    // An empty URL unloads the media; a player never started stays Undefined.
    if (path.isEmpty()) {
        if (m_state != Undefined)
            setState(Stopped);
        return;
    }
    if (m_bad && m_bad->contains(path)) {
        m_error = m_bad->value(path);
        emit mediaError(index());
        setState(Stopped);
        return;
    }
    if (m_known)
        m_duration = m_known->value(path, 0.0);
    setState(Playing);
    emit mediaOpened(index());
}

void ScriptedMediaPlayer::setVolume(int v) { m_volume = std::clamp(v, 0, 100); }

void ScriptedMediaPlayer::setPosition(double seconds)
{
    if (m_url.isEmpty())
        return;
    seconds = std::max(seconds, 0.0);
    // With no known duration the position is not capped: seconds 7 gives 7 at duration 0, but 5 at
    // duration 5.
    m_position = m_duration > 0 ? std::min(seconds, m_duration) : seconds;
}

void ScriptedMediaPlayer::advance(double seconds)
{
    if (m_state != Playing)
        return;
    m_position += seconds;
    if (m_duration > 0 && m_position >= m_duration) {
        m_position = m_duration;
        setState(MediaEnded);
        setState(Stopped);
    }
}

void ScriptedMediaPlayer::stop()
{
    if (m_url.isEmpty() || m_state == Stopped)
        return;
    m_position = 0;
    setState(Stopped);
}

void ScriptedMediaPlayer::pause()
{
    if (m_url.isEmpty() || m_state == Stopped || m_state == Undefined)
        return;
    setState(Paused);
}

void ScriptedMediaPlayer::play()
{
    if (m_url.isEmpty() || m_state == Playing || !m_error.isEmpty())
        return;
    // A track that ran to its end starts again from 0 when played.
    if ((m_state == Stopped || m_state == Undefined) && m_duration > 0 && m_position >= m_duration)
        m_position = 0;
    setState(Playing);
}

void ScriptedMediaPlayer::stopKeepingPosition()
{
    if (m_url.isEmpty() || m_state == Stopped)
        return;
    setState(Stopped);
}

std::unique_ptr<MediaPlayer> ScriptedPlayerFactory::create(int index, QObject *parent)
{
    auto p = std::make_unique<ScriptedMediaPlayer>(index, parent);
    p->setKnownDurations(m_durations);
    p->setUnplayable(m_unplayable);
    m_players << QPointer<ScriptedMediaPlayer>(p.get());
    return p;
}

ScriptedMediaPlayer *ScriptedPlayerFactory::player(int index) const
{
    // Walks from the newest so the latest player with the index wins; destroyed players read as
    // null through QPointer and are skipped.
    for (auto it = m_players.crbegin(); it != m_players.crend(); ++it)
        if (*it && (*it)->index() == index)
            return it->data();
    return nullptr;
}
