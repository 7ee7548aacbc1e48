/*
 * Runs an Xvfb server as a child process and learns the display it took from the number the server
 * prints to standard output. The destructor stops the server, first with SIGTERM and then by
 * force.
 */
#include "support/RealDisplay.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

RealDisplay::~RealDisplay()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    // kill follows only when the server has not ended within 5 seconds of terminate.
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

bool RealDisplay::start()
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty()) {
        m_why = QStringLiteral("no virtual display here: Xvfb (package xvfb) is not installed");
        return false;
    }
    // The server picks a free display itself and writes its number once it
    // takes clients.
    m_server.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
    const QDeadlineTimer deadline(30000);
    QByteArray out;
    // Output may arrive in pieces, so it is gathered until a full line comes, the server ends or
    // 30 seconds pass; "99\n" gives the name ":99".
    while (!out.contains('\n') && m_server.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        m_server.waitForReadyRead(200);
        out += m_server.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    // No number means the server ended or went silent; the last 2000 characters of its error
    // output give the reason.
    if (!ok) {
        m_why = QStringLiteral("the virtual display did not start: ")
            + QString::fromLocal8Bit(m_server.readAllStandardError()).right(2000);
        return false;
    }
    m_name = u':' + QString::number(number);
    return true;
}
