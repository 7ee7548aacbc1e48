#pragma once
#include <QProcess>
#include <QString>

// A virtual X display of the test's own (Xvfb), for a program that must run
// under a real window system rather than the offscreen platform.
class RealDisplay {
public:
    RealDisplay() = default;
    ~RealDisplay();
    RealDisplay(const RealDisplay &) = delete;
    RealDisplay &operator=(const RealDisplay &) = delete;

    // Starts the server; false, with why(), when it cannot run here.
    bool start();
    QString why() const { return m_why; }
    // The DISPLAY value that reaches it, ":n".
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
    QString m_why;
};
