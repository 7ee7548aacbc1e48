#pragma once
#include <QObject>
#include <QString>
#include <memory>

// One media player as the main window drives it: setting a URL starts it
// playing, the empty URL stops it and releases the file.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    enum PlayState { Undefined = 0, Stopped = 1, Paused = 2, Playing = 3, MediaEnded = 8, Transitioning = 9, Ready = 10 };

    explicit MediaPlayer(int index, QObject *parent = nullptr) : QObject(parent), m_index(index) {}
    int index() const { return m_index; }

    virtual QString url() const = 0;
    virtual void setUrl(const QString &path) = 0;
    virtual int volume() const = 0;          // 0 .. 100
    virtual void setVolume(int v) = 0;
    virtual bool mute() const = 0;
    virtual void setMute(bool m) = 0;
    virtual double position() const = 0;     // seconds
    virtual void setPosition(double seconds) = 0;
    virtual double duration() const = 0;     // seconds; 0 while unknown
    virtual int playState() const = 0;
    virtual void stop() = 0;
    // The player's own controls: a pause keeps the place, play goes on from
    // it (after a stop, from the place the player keeps).
    virtual void pause() = 0;
    virtual void play() = 0;
    virtual bool isVisible() const { return m_visible; }
    virtual void setVisible(bool v) { m_visible = v; }
    // Why the media of the current URL cannot be played; "" while nothing
    // went wrong. Cleared by the next URL.
    virtual QString errorText() const = 0;

signals:
    // Raised with the player's index and its new play state.
    void playStateChange(int index, int newState);
    // The media of the URL just set is open and plays (once per URL).
    void mediaOpened(int index);
    // The media of the current URL cannot be played: errorText() says why,
    // and the player stops (state Stopped follows).
    void mediaError(int index);

private:
    int m_index;
    bool m_visible = true;
};

class MediaPlayerFactory {
public:
    virtual ~MediaPlayerFactory() = default;
    virtual std::unique_ptr<MediaPlayer> create(int index, QObject *parent) = 0;
};
