#pragma once
#include "platform/MediaPlayer.h"

#include <QMediaPlayer>

class QAudioOutput;

// A player on Qt Multimedia: a QMediaPlayer with its own QAudioOutput.
//
// The wrapper keeps what the program reads in the form it expects: the
// volume as a whole number 0..100 (sent to the output through the
// logarithmic-to-linear volume curve, so equal steps sound equal), the play
// state as Playing/Stopped/..., position and duration in seconds. It also
// hides two habits of QMediaPlayer: a change of source reports a stop, which
// here is no stop at all (the program would take it for the track's end), and
// a stopped QMediaPlayer forgets its position, while here a stopped player
// keeps the position it stopped at (the duration after the track's end) and
// takes a new one without starting.
class QtMediaPlayer : public MediaPlayer {
    Q_OBJECT
public:
    explicit QtMediaPlayer(int index, QObject *parent = nullptr);
    ~QtMediaPlayer() override;

    QString url() const override { return m_url; }
    void setUrl(const QString &path) override;
    int volume() const override { return m_volume; }
    void setVolume(int v) override;
    bool mute() const override { return m_mute; }
    void setMute(bool m) override;
    double position() const override;
    void setPosition(double seconds) override;
    double duration() const override;
    int playState() const override { return m_state; }
    void stop() override;
    void pause() override;
    void play() override;
    QString errorText() const override { return m_error; }

    // The linear output level for a volume 0..100.
    static float outputLevel(int volume);

    QMediaPlayer *backend() const { return m_player; }

private:
    void setState(int s);
    void onBackendState(QMediaPlayer::PlaybackState s);
    void onMediaStatus(QMediaPlayer::MediaStatus s);
    void onError();
    void opened();
    void ended();

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QString m_url;
    QString m_error;             // why the current media cannot be played
    bool m_opened = false;       // the current media was reported open
    int m_volume = 100;
    bool m_mute = false;
    int m_state = Undefined;
    bool m_internal = false;     // our own stop / source change is under way
    quint64 m_generation = 0;    // counts the sources set
    double m_heldPosition = 0;   // the position while stopped
    // Remembered: a stopped backend forgets the length of its source.
    mutable double m_duration = 0;       // of the current media, kept after its end
};

// Players on Qt Multimedia (QMediaPlayer with a QAudioOutput each).
class QtMediaPlayerFactory : public MediaPlayerFactory {
public:
    std::unique_ptr<MediaPlayer> create(int index, QObject *parent) override;
};
