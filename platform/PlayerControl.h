#pragma once
#include "platform/MediaPlayer.h"

#include <QFrame>
#include <QPointer>

#include <functional>

class QLabel;
class QSlider;
class QTimer;
class QToolButton;

// A player's own controls, drawn in its place on the window: play and
// pause, stop, the position (drag to seek), the time played and the
// length ("m:ss / m:ss"), the volume 0..100 and mute. It acts on the player
// its source gives (none until the player exists) and shows what the player
// reports, so volume and mute set by the program show here too.
class PlayerControl : public QFrame {
    Q_OBJECT
public:
    PlayerControl(std::function<MediaPlayer *()> source, QWidget *parent = nullptr);

    QToolButton *cmdPlay = nullptr;   // play, or pause while playing
    QToolButton *cmdStop = nullptr;
    QSlider *sldPosition = nullptr;   // milliseconds
    QLabel *lblTime = nullptr;
    QToolButton *cmdMute = nullptr;   // checked while muted
    QSlider *sldVolume = nullptr;     // 0 .. 100

    // The controls read the player again (a timer does it while shown and
    // the player plays; nothing else moves them).
    void refresh();
    // "m:ss" of whole seconds, minutes not folded into hours.
    static QString timeText(double seconds);

    void cmdPlay_Click();
    // The player's stop: it reports the stop as any stop, so whoever
    // watches the player handles it as such.
    void cmdStop_Click();
    void cmdMute_Click();
    void seekTo(int ms);
    void volumeTo(int v);

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    MediaPlayer *player() const { return m_source ? m_source() : nullptr; }
    std::function<MediaPlayer *()> m_source;
    QPointer<MediaPlayer> m_bound;   // the player whose events refresh the controls
    QTimer *m_timer = nullptr;       // runs only while shown and playing
    bool m_filling = false;   // refresh is setting the controls
};
