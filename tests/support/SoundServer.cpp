/*
 * Starts a private pulseaudio server with one null sink, proves that it works by recording the
 * sink's monitor with parec, then points this process at it through PULSE_SERVER. The recorder's
 * output is appended to m_recorded whenever it signals new bytes and whenever mark or levelSince
 * is called. A test takes a mark, makes its sound and measures the level of the bytes recorded
 * after that mark. The destructor stops the recorder and then the server, and restores
 * PULSE_SERVER as it found it.
 */
#include "support/SoundServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cmath>

SoundServer::~SoundServer()
{
    for (QProcess *p : {&m_recorder, &m_server}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
    // m_pointed is set only at the end of a successful start, so a failed start leaves the
    // variable as it was.
    if (m_pointed) {
        if (m_hadServer)
            qputenv("PULSE_SERVER", m_oldServer);
        else
            qunsetenv("PULSE_SERVER");
    }
}

// Polls ready until it holds or ms milliseconds pass, and returns false only on the timeout.
bool SoundServer::wait(const std::function<bool()> &ready, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        // Without event processing, readyReadStandardOutput would never reach takeRecorded and the
        // wait for recorded bytes could not end.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

bool SoundServer::start()
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    const QString recorder = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (server.isEmpty() || recorder.isEmpty()) {
        m_why = QStringLiteral("no sound server here: pulseaudio and parec (packages pulseaudio, pulseaudio-utils) are not installed");
        return false;
    }
    if (!m_dir.isValid()) {
        m_why = QStringLiteral("no folder for the sound server");
        return false;
    }
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    const QString address = QStringLiteral("unix:") + socket;

    // Everything the server keeps goes to the private folder; no session bus,
    // no configuration of the machine's, no cookie (anonymous clients).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "PULSE_RUNTIME_PATH",
                             "PULSE_STATE_PATH"})
        env.insert(QString::fromLatin1(name), m_dir.path());
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // Removed for the server; the same environment gets PULSE_SERVER set to the new socket later,
    // for the recorder only.
    env.remove(QStringLiteral("PULSE_SERVER"));
    m_server.setProcessEnvironment(env);
    // Merged channels make the server's log readable through readAll in the failure messages
    // below.
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start(server, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--system=false"),
                            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                            QStringLiteral("--use-pid-file=false"), QStringLiteral("--log-target=stderr"),
                            QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket),
                            QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=rvtest rate=44100 channels=2")});
    // waitForStarted only says that the program began; readiness is judged by the socket below.
    if (!m_server.waitForStarted(10000)) {
        m_why = QStringLiteral("the sound server did not start: ") + m_server.errorString();
        return false;
    }
    // The condition is also true when the server has ended, so the second state check tells an
    // ended server from one that opened its socket.
    if (!wait([&] { return QFileInfo::exists(socket) || m_server.state() == QProcess::NotRunning; }, 20000)
        || m_server.state() == QProcess::NotRunning) {
        m_why = QStringLiteral("the sound server did not open its socket: ")
            + QString::fromLocal8Bit(m_server.readAll()).right(2000);
        return false;
    }

    env.insert(QStringLiteral("PULSE_SERVER"), address);
    m_recorder.setProcessEnvironment(env);
    // Connected before the recorder starts so that no output arrives unseen; the connection lives
    // as long as m_recorder, a member of this object.
    QObject::connect(&m_recorder, &QProcess::readyReadStandardOutput, [this] { takeRecorded(); });
    // s16le at two channels gives 4 bytes a frame, matching kFrameBytes, and the rate matches
    // kRate.
    m_recorder.start(recorder, {QStringLiteral("--device=rvtest.monitor"), QStringLiteral("--raw"),
                                QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                                QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
    // The monitor of an idle sink records silence: bytes arriving say that
    // the server takes clients.
    if (!m_recorder.waitForStarted(10000) || !wait([&] { return !m_recorded.isEmpty(); }, 20000)) {
        m_why = QStringLiteral("the sound server records nothing: ")
            + QString::fromLocal8Bit(m_recorder.readAllStandardError() + m_server.readAll()).right(2000);
        return false;
    }

    // The old value is saved before it is overwritten so that the destructor can put it back.
    m_hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    m_oldServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", address.toLocal8Bit());
    m_pointed = true;
    return true;
}

void SoundServer::takeRecorded()
{
    m_recorded += m_recorder.readAllStandardOutput();
}

qint64 SoundServer::mark()
{
    takeRecorded();
    // Rounds down to a whole frame so that samples read from the mark line up with the channels:
    // 10 bytes recorded give a mark of 8.
    return m_recorded.size() - m_recorded.size() % kFrameBytes;
}

double SoundServer::levelSince(qint64 mark)
{
    takeRecorded();
    const qint64 end = m_recorded.size() - m_recorded.size() % kFrameBytes;
    // -1 when no whole frame has arrived since the mark.
    if (end <= mark)
        return -1;
    // The bytes are read as native 16-bit samples, which s16le matches on a little-endian machine.
    const auto *samples = reinterpret_cast<const qint16 *>(m_recorded.constData() + mark);
    // n counts the samples of both channels, two bytes each. Eight new bytes give 4 samples; 100,
    // -100, 100, -100 give a sum of 40000 and a level of sqrt(10000) = 100.
    const qint64 n = (end - mark) / 2;
    double sum = 0;
    for (qint64 i = 0; i < n; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(n));
}
