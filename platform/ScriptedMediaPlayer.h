#pragma once
#include "platform/MediaPlayer.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

// A silent player for tests, whose clock the test drives. Setting a URL
// starts it (state Playing, position 0, duration 0 until the test sets one
// or the factory knows the file's) and reports the media open; a file the
// factory knows as unplayable reports its error and stops instead. advance()
// moves the position and, at the duration, ends the track as the real player
// does (MediaEnded, then Stopped, the position left at the duration).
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
    QString errorText() const override { return m_error; }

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
    // Files that cannot be played, with the reason (shared with the factory).
    void setUnplayable(std::shared_ptr<const QHash<QString, QString>> bad) { m_bad = std::move(bad); }

private:
    void setState(int s);

    QString m_url;
    int m_volume = 100;
    bool m_mute = false;
    double m_position = 0;
    double m_duration = 0;
    int m_state = Undefined;
    QString m_error;
    QStringList m_urls;
    QList<int> m_states;
    std::shared_ptr<const QHash<QString, double>> m_known;
    std::shared_ptr<const QHash<QString, QString>> m_bad;
};

// Makes scripted players and keeps a pointer to each, so tests reach them.
// A duration given here for a file is reported by every player the file is
// set on afterwards.
class ScriptedPlayerFactory : public MediaPlayerFactory {
public:
    std::unique_ptr<MediaPlayer> create(int index, QObject *parent) override;

    void setDuration(const QString &path, double seconds) { (*m_durations)[path] = seconds; }
    // Every player this file is set on afterwards cannot play it.
    void setUnplayable(const QString &path, const QString &error) { (*m_unplayable)[path] = error; }
    // The latest live player made with this index (nullptr when none).
    ScriptedMediaPlayer *player(int index) const;
    // How many players were made.
    int count() const { return int(m_players.size()); }

private:
    QList<QPointer<ScriptedMediaPlayer>> m_players;
    std::shared_ptr<QHash<QString, double>> m_durations = std::make_shared<QHash<QString, double>>();
    std::shared_ptr<QHash<QString, QString>> m_unplayable = std::make_shared<QHash<QString, QString>>();
};
