#include "platform/QtMediaPlayer.h"

#include <QAudio>
#include <QAudioOutput>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include <gst/gst.h>

QtMediaPlayer::QtMediaPlayer(int index, QObject *parent) : MediaPlayer(index, parent)
{
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    m_player->setAudioOutput(m_output);
    m_output->setVolume(outputLevel(m_volume));
    m_output->setMuted(m_mute);

    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &QtMediaPlayer::onBackendState);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &QtMediaPlayer::onMediaStatus);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &QtMediaPlayer::onError);
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (ms > 0 && !m_url.isEmpty()) {
            m_duration = double(ms) / 1000.0;
            opened();
        }
    });
    // The backend may report the media loaded only well after it plays: a
    // length or a moving position says as much.
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        if (ms > 0 && !m_internal)
            opened();
    });
}

QtMediaPlayer::~QtMediaPlayer()
{
    m_player->disconnect(this);
    delete m_player;
    m_player = nullptr;
}

float QtMediaPlayer::outputLevel(int volume)
{
    const float v = float(std::clamp(volume, 0, 100)) / 100.0f;
    return QAudio::convertVolume(v, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale);
}

void QtMediaPlayer::setState(int s)
{
    if (s == m_state)
        return;
    m_state = s;
    emit playStateChange(index(), s);
}

void QtMediaPlayer::setUrl(const QString &path)
{
    ++m_generation;
    m_duration = 0;
    m_heldPosition = 0;
    m_error.clear();
    m_opened = false;
    if (path.isEmpty()) {
        // Stop and let go of the file.
        m_url.clear();
        m_internal = true;
        m_player->stop();
        m_player->setSource(QUrl());
        m_internal = false;
        if (m_state != Undefined)
            setState(Stopped);
        return;
    }

    m_url = path;
    const QUrl source = QUrl::fromLocalFile(path);
    // The stop the backend reports while it changes source is not the end
    // of a track: it is swallowed here.
    m_internal = true;
    if (m_player->source() == source)
        m_player->setSource(QUrl());   // the same file again starts afresh
    m_player->setSource(source);
    m_internal = false;
    setState(Transitioning);
    m_player->play();
    // A file the backend refused at once reports nothing more.
    if (m_player->error() != QMediaPlayer::NoError || m_player->mediaStatus() == QMediaPlayer::InvalidMedia)
        onError();
    else
        onMediaStatus(m_player->mediaStatus());
}

void QtMediaPlayer::setVolume(int v)
{
    m_volume = std::clamp(v, 0, 100);
    m_output->setVolume(outputLevel(m_volume));
}

void QtMediaPlayer::setMute(bool m)
{
    m_mute = m;
    m_output->setMuted(m);
}

double QtMediaPlayer::position() const
{
    if (m_url.isEmpty())
        return 0;
    if (m_state == Stopped || m_state == Undefined)
        return m_heldPosition;
    return double(m_player->position()) / 1000.0;
}

void QtMediaPlayer::setPosition(double seconds)
{
    if (m_url.isEmpty())
        return;
    seconds = std::max(seconds, 0.0);
    if (m_state == Stopped || m_state == Undefined) {
        // A stopped QMediaPlayer would forget it; keep it here.
        const double d = duration();
        m_heldPosition = d > 0 ? std::min(seconds, d) : seconds;
        return;
    }
    m_player->setPosition(qint64(seconds * 1000.0));
}

double QtMediaPlayer::duration() const
{
    if (m_url.isEmpty())
        return 0;
    m_duration = std::max(m_duration, double(m_player->duration()) / 1000.0);
    return m_duration;
}

void QtMediaPlayer::stop()
{
    if (m_url.isEmpty() || m_state == Stopped)
        return;
    duration(); // known from here on, whatever the backend says after the stop
    m_internal = true;
    m_player->stop();
    m_internal = false;
    m_heldPosition = 0;
    setState(Stopped);
}

void QtMediaPlayer::pause()
{
    if (m_url.isEmpty() || m_state == Stopped || m_state == Undefined)
        return;
    m_player->pause();
}

void QtMediaPlayer::play()
{
    if (m_url.isEmpty() || m_state == Playing)
        return;
    if (m_state == Stopped || m_state == Undefined) {
        // Back from a stop: from the place kept, the start after a track's end.
        const double d = duration();
        const double from = (d > 0 && m_heldPosition >= d) ? 0 : m_heldPosition;
        m_player->setPosition(qint64(from * 1000.0));
    }
    m_player->play();
}

void QtMediaPlayer::opened()
{
    // The backend says it plays as soon as it is asked to; the media is
    // known to play once it has been loaded, has a length or moves on.
    if (m_opened || m_url.isEmpty() || !m_error.isEmpty())
        return;
    m_opened = true;
    emit mediaOpened(index());
}

void QtMediaPlayer::ended()
{
    if (m_state == Stopped || m_url.isEmpty())
        return;
    opened();   // a track so short that it ended before it was seen loaded
    m_heldPosition = duration();
    setState(MediaEnded);
    setState(Stopped);
}

void QtMediaPlayer::onBackendState(QMediaPlayer::PlaybackState s)
{
    if (m_url.isEmpty())
        return;
    switch (s) {
    case QMediaPlayer::PlayingState:
        setState(Playing);
        break;
    case QMediaPlayer::PausedState:
        setState(Paused);
        break;
    case QMediaPlayer::StoppedState: {
        if (m_internal || m_state == Stopped)
            return;
        if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia) {
            ended();
            return;
        }
        // The end of the media may be reported just after the stop: decide
        // once both have arrived.
        const double at = double(m_player->position()) / 1000.0;
        const quint64 generation = m_generation;
        QTimer::singleShot(0, this, [this, at, generation] {
            if (generation != m_generation || m_state == Stopped || m_url.isEmpty()
                || m_player->playbackState() != QMediaPlayer::StoppedState)
                return;
            if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia) {
                ended();
            } else {
                m_heldPosition = at;
                setState(Stopped);
            }
        });
        break;
    }
    }
}

void QtMediaPlayer::onMediaStatus(QMediaPlayer::MediaStatus s)
{
    if (m_internal || m_url.isEmpty())
        return;
    if (s == QMediaPlayer::EndOfMedia)
        ended();
    else if (s == QMediaPlayer::InvalidMedia)
        onError();
    else if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferingMedia || s == QMediaPlayer::BufferedMedia)
        opened();
}

void QtMediaPlayer::onError()
{
    if (m_internal || m_url.isEmpty() || m_state == Stopped)
        return;
    m_heldPosition = 0;
    if (!m_opened) {
        // The file itself cannot be played (a failure after it played is
        // a stop like any other).
        m_error = m_player->errorString();
        if (m_error.isEmpty())
            m_error = QStringLiteral("The file is not media this player can play.");
        emit mediaError(index());
    }
    setState(Stopped);
}

namespace {

// Every audio sink that joins a GStreamer bin in this process is told not to
// slave its own clock to the pipeline's. Qt's pipeline runs on the system
// clock, and the sound server's sink corrects its skew against it; after a
// flushing seek that correction goes astray now and then (a skew of
// thousands of hours) and the sink stays silent for the rest of the track
// while the position runs on. A sink that keeps its own pace plays every
// seek at once.
gboolean freeAudioSink(GSignalInvocationHint *, guint count, const GValue *values, gpointer)
{
    if (count >= 2) {
        GObject *element = static_cast<GObject *>(g_value_get_object(&values[1]));
        if (element && g_object_class_find_property(G_OBJECT_GET_CLASS(element), "slave-method"))
            gst_util_set_object_arg(element, "slave-method", "none");
    }
    return TRUE;   // stay hooked for the next sink
}

void freeAudioSinks()
{
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return;   // the backend will say so itself
    g_type_class_ref(GST_TYPE_BIN);   // kept: the hook lives as long as the process
    g_signal_add_emission_hook(g_signal_lookup("element-added", GST_TYPE_BIN), 0, freeAudioSink, nullptr, nullptr);
}

} // namespace

std::unique_ptr<MediaPlayer> QtMediaPlayerFactory::create(int index, QObject *parent)
{
    // The GStreamer backend plays where there is no sound device (its
    // automatic sink then runs on the clock alone); the FFmpeg one of this
    // Qt release waits for a device that never comes. Chosen before the
    // first player unless the user chose otherwise.
    static const bool chosen = [] {
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "gstreamer");
        if (qgetenv("QT_MEDIA_BACKEND") == "gstreamer")
            freeAudioSinks();
        return true;
    }();
    (void)chosen;
    return std::make_unique<QtMediaPlayer>(index, parent);
}
