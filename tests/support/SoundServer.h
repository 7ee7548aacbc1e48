#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// A sound server of this test's own with one null sink, so that the real
// players make sound where there is no sound device, and a recorder of that
// sink's monitor. The server lives in a private folder (it runs as root too)
// and this process is pointed at it through PULSE_SERVER until the end.
class SoundServer {
public:
    SoundServer() = default;
    ~SoundServer();
    SoundServer(const SoundServer &) = delete;
    SoundServer &operator=(const SoundServer &) = delete;

    // Starts the server and the recorder; false, with why(), when the server
    // cannot run here.
    bool start();
    QString why() const { return m_why; }

    // What the sink played since the mark: the root mean square of its
    // 16-bit samples, 0 for silence, -1 while nothing has been recorded.
    qint64 mark();
    double levelSince(qint64 mark);

    static constexpr int kRate = 44100;
    static constexpr int kFrameBytes = 4;   // two channels of 16 bits

private:
    bool wait(const std::function<bool()> &ready, int ms);
    void takeRecorded();

    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_recorder;
    QByteArray m_recorded;
    QString m_why;
    QByteArray m_oldServer;
    bool m_hadServer = false;
    bool m_pointed = false;
};
