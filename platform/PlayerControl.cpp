/*
 * Builds a row of buttons, a position slider, a time label and a volume slider that act on
 * whichever MediaPlayer the source returns at the moment of each call. Each user action calls the
 * player and then refresh(), which reads the player back into every widget; m_filling keeps the
 * values refresh writes from being sent back to the player. refresh also moves the playStateChange
 * connection to a newly returned player and starts or stops the 250 ms timer, which runs only
 * while the control is shown and the track plays; showEvent and hideEvent keep the timer to that
 * rule.
 */
#include "platform/PlayerControl.h"
#include "platform/MediaPlayer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

// A left click on the position bar puts the handle where it was clicked,
// as in every player, and a drag goes on from there; a click that paged by
// half a minute ran off the end of a short track.
class SeekStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Starts from the base style's answer, so the buttons it already gives for each action are
        // kept and only the left button moves from paging to jumping.
        const int h = QProxyStyle::styleHint(hint, option, widget, returnData);
        if (hint == SH_Slider_AbsoluteSetButtons)
            return h | Qt::LeftButton;
        if (hint == SH_Slider_PageSetButtons)
            return h & ~int(Qt::LeftButton);
        return h;
    }
};

} // namespace

PlayerControl::PlayerControl(std::function<MediaPlayer *()> source, QWidget *parent)
    : QFrame(parent), m_source(std::move(source))
{
    setFrameShape(QFrame::StyledPanel);
    // Each button takes its icon from the current style, and its tooltip doubles as its accessible
    // name; refresh later changes both on the play button.
    auto button = [this](const char *name, QStyle::StandardPixmap icon, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        return b;
    };
    cmdPlay = button("cmdPlay", QStyle::SP_MediaPlay, QStringLiteral("Play"));
    cmdStop = button("cmdStop", QStyle::SP_MediaStop, QStringLiteral("Stop"));
    sldPosition = new QSlider(Qt::Horizontal, this);
    sldPosition->setObjectName(QStringLiteral("sldPosition"));
    sldPosition->setAccessibleName(QStringLiteral("Position"));
    // An empty range until refresh sets the maximum to the duration in milliseconds.
    sldPosition->setRange(0, 0);
    // Arrow keys move 5000 ms (5 s) and page keys 30000 ms (30 s); a left click jumps instead,
    // through SeekStyle.
    sldPosition->setSingleStep(5000);
    sldPosition->setPageStep(30000);
    auto *seekStyle = new SeekStyle;
    // A widget does not own a style given to setStyle, so parenting it to the slider deletes it
    // with the slider.
    seekStyle->setParent(sldPosition);
    sldPosition->setStyle(seekStyle);
    lblTime = new QLabel(this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->setAlignment(Qt::AlignCenter);
    cmdMute = button("cmdMute", QStyle::SP_MediaVolume, QStringLiteral("Mute"));
    cmdMute->setCheckable(true);
    sldVolume = new QSlider(Qt::Horizontal, this);
    sldVolume->setObjectName(QStringLiteral("sldVolume"));
    sldVolume->setAccessibleName(QStringLiteral("Volume"));
    sldVolume->setRange(0, 100);
    sldVolume->setSingleStep(5);
    sldVolume->setPageStep(10);
    // Set before the valueChanged connection below exists, so building the control sends no volume
    // to any player.
    sldVolume->setValue(100);
    sldVolume->setFixedWidth(90);
    // Room for "mm:ss / mm:ss" so the row does not move as the time runs.
    lblTime->setMinimumWidth(lblTime->fontMetrics().horizontalAdvance(QStringLiteral("00:00 / 00:00")) + 8);

    auto *row = new QHBoxLayout(this);
    row->setSizeConstraint(QLayout::SetNoConstraint);   // the window's layout sizes it
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    row->addWidget(cmdPlay);
    row->addWidget(cmdStop);
    row->addWidget(sldPosition, 1);
    row->addWidget(lblTime);
    row->addWidget(cmdMute);
    row->addWidget(sldVolume);

    connect(cmdPlay, &QToolButton::clicked, this, [this] { cmdPlay_Click(); });
    connect(cmdStop, &QToolButton::clicked, this, [this] { cmdStop_Click(); });
    connect(cmdMute, &QToolButton::clicked, this, [this] { cmdMute_Click(); });
    // A click or a drag seeks where it is let go; a key seeks at once.
    connect(sldPosition, &QSlider::sliderReleased, this, [this] { seekTo(sldPosition->value()); });
    // Fires for keys, the wheel and paging; SliderMove steps come from a drag, which seeks on
    // release instead. sliderPosition already holds the new place here, while value has not been
    // updated yet.
    connect(sldPosition, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove && !sldPosition->isSliderDown())
            seekTo(sldPosition->sliderPosition());
    });
    connect(sldVolume, &QSlider::valueChanged, this, [this](int v) {
        // Without this guard, refresh's own setValue would call volumeTo, which calls refresh
        // again.
        if (!m_filling)
            volumeTo(v);
    });

    m_timer = new QTimer(this);
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, [this] { refresh(); });
    refresh();
}

QString PlayerControl::timeText(double seconds)
{
    // Negative, NaN and infinite inputs show as 0:00. For example, 125.9 floors to 125, giving
    // "2:05"; 3725 gives "62:05".
    const qint64 s = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
    return QString::number(s / 60) + u':' + QString::number(s % 60).rightJustified(2, u'0');
}

void PlayerControl::refresh()
{
    MediaPlayer *p = player();
    // m_bound is a QPointer, so a deleted player reads as null here and the next player returned
    // is connected afresh.
    if (p != m_bound) {
        // Every change of the player's state shows at once.
        if (m_bound)
            disconnect(m_bound, nullptr, this, nullptr);
        m_bound = p;
        if (p)
            connect(p, &MediaPlayer::playStateChange, this, [this] { refresh(); });
    }
    m_filling = true;
    const bool loaded = p && !p->url().isEmpty();
    const double duration = loaded ? p->duration() : 0;
    // When the duration is known, the position is capped at it: at 181.2 s of a 180 s track, the
    // slider shows 180 s. When the duration is unknown, the position is left as it is.
    const double position = loaded ? std::min(p->position(), duration > 0 ? duration : p->position()) : 0;
    const bool playing = loaded && p->playState() == MediaPlayer::Playing;
    cmdPlay->setEnabled(loaded);
    cmdStop->setEnabled(loaded);
    sldPosition->setEnabled(loaded && duration > 0);
    cmdPlay->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    const QString tip = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    cmdPlay->setToolTip(tip);
    cmdPlay->setAccessibleName(tip);
    // Milliseconds are capped at the largest int, because the slider holds int values.
    sldPosition->setMaximum(int(std::min(duration * 1000.0, 2147483647.0)));
    if (!sldPosition->isSliderDown())
        sldPosition->setValue(int(std::min(position * 1000.0, 2147483647.0)));
    // A file the player could not play says so in place of the time.
    const QString error = loaded ? p->errorText() : QString();
    if (error.isEmpty())
        lblTime->setText(timeText(sldPosition->isSliderDown() ? sldPosition->value() / 1000.0 : position)
                         + QStringLiteral(" / ") + timeText(duration));
    else
        lblTime->setText(QStringLiteral("Cannot play this file"));
    lblTime->setToolTip(error);
    // Mute and volume are shown whenever a player exists, even with no file loaded.
    const bool muted = p && p->mute();
    cmdMute->setChecked(muted);
    cmdMute->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    if (p && !sldVolume->isSliderDown())
        sldVolume->setValue(p->volume());
    m_filling = false;
    // Only a playing track moves the position; every other change comes
    // with an event of the player, so an idle control wakes for nothing.
    if (!(playing && isVisible()))
        m_timer->stop();
    else if (!m_timer->isActive())
        m_timer->start();
}

void PlayerControl::cmdPlay_Click()
{
    // With no player the click does nothing but refresh.
    if (MediaPlayer *p = player()) {
        if (p->playState() == MediaPlayer::Playing)
            p->pause();
        else
            p->play();
    }
    refresh();
}

void PlayerControl::cmdStop_Click()
{
    if (MediaPlayer *p = player())
        p->stop();
    refresh();
}

void PlayerControl::cmdMute_Click()
{
    if (MediaPlayer *p = player())
        p->setMute(!p->mute());
    refresh();
}

void PlayerControl::seekTo(int ms)
{
    // A position in milliseconds becomes seconds; with no file loaded the seek is dropped.
    if (MediaPlayer *p = player(); p && !p->url().isEmpty())
        p->setPosition(ms / 1000.0);
    refresh();
}

void PlayerControl::volumeTo(int v)
{
    if (MediaPlayer *p = player())
        p->setVolume(v);
    refresh();
}

void PlayerControl::showEvent(QShowEvent *e)
{
    QFrame::showEvent(e);
    // Restarts the timer if the player is playing, because hideEvent stopped it.
    refresh();
}

void PlayerControl::hideEvent(QHideEvent *e)
{
    m_timer->stop();
    QFrame::hideEvent(e);
}
