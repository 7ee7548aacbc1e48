#pragma once
#include <QObject>

class QSocketNotifier;

// The polite ends of the program: SIGTERM (a shut-down or kill), SIGHUP (its
// terminal gone) and SIGINT (Ctrl+C). The handler only writes the signal's
// number into a socket; an event loop reads it and emits caught, so the
// program ends through its own shut-down, between two of its steps. A
// second signal after the first ends the process at once. A signal ignored
// when the program starts (nohup) stays ignored.
class EndSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object per process.
    explicit EndSignals(QObject *parent = nullptr);
    ~EndSignals() override;

    // The signal caught, or 0.
    static int caughtSignal();
    // After the program's shut-down: a process that caught a signal ends by
    // that signal, as whoever sent it expects; otherwise this returns.
    static void endAsCaught();

signals:
    void caught(int sig);

private:
    void readSignal();
    QSocketNotifier *m_notifier = nullptr;
};
