#pragma once
#include "platform/MediaPlayer.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

// A silent player for tests, whose clock the test drives. Setting a URL
// starts it (state Playing, position 0, duration 0 until the test sets one
// or the factory knows the file's); advance() moves the position and, at the
// duration, ends the track as the real player does (MediaEnded, then
// Stopped, the position left at the duration).
class ScriptedMediaPlayer : public MediaPlayer {
    Q_OBJECT
public:
    explicit ScriptedMediaPlayer(int index, QObject *parent = nullptr) : MediaPlayer(index, parent) {}

    QString url() const override { return m_url; }
    void setUrl(const QString &path) override;
    int volume() const override { return m_volume; }
    void setVolume(int v) override;
    bool mute() const override { return m_mute; }
    void setMute(bool m) override { m_mute = m; }
    double position() const override { return m_position; }
    void setPosition(double seconds) override;
    double duration() const override { return m_duration; }
    int playState() const override { return m_state; }
    void stop() override;
    void pause() override;
    void play() override;

    // Test controls.
    void setDuration(double seconds) { m_duration = seconds; }
    void advance(double seconds);
    // The player stops by itself (as on a device failure), keeping its URL
    // and position.
    void stopKeepingPosition();
    const QStringList &urls() const { return m_urls; }    // every URL set, in order
    const QList<int> &states() const { return m_states; } // every state reported, in order
    // Durations files report once set (shared with the factory).
    void setKnownDurations(std::shared_ptr<const QHash<QString, double>> known) { m_known = std::move(known); }

private:
    void setState(int s);

    QString m_url;
    int m_volume = 100;
    bool m_mute = false;
    double m_position = 0;
    double m_duration = 0;
    int m_state = Undefined;
    QStringList m_urls;
    QList<int> m_states;
    std::shared_ptr<const QHash<QString, double>> m_known;
};

// Makes scripted players and keeps a pointer to each, so tests reach them.
// A duration given here for a file is reported by every player the file is
// set on afterwards.
class ScriptedPlayerFactory : public MediaPlayerFactory {
public:
    std::unique_ptr<MediaPlayer> create(int index, QObject *parent) override;

    void setDuration(const QString &path, double seconds) { (*m_durations)[path] = seconds; }
    // The latest live player made with this index (nullptr when none).
    ScriptedMediaPlayer *player(int index) const;
    // How many players were made.
    int count() const { return int(m_players.size()); }

private:
    QList<QPointer<ScriptedMediaPlayer>> m_players;
    std::shared_ptr<QHash<QString, double>> m_durations = std::make_shared<QHash<QString, double>>();
};
