#include "platform/EndSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is read by the event loop, [1] written by the handler.
int g_fds[2] = {-1, -1};
volatile sig_atomic_t g_caught = 0;
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void onEndSignal(int sig)
{
    if (g_caught != 0)
        ::_exit(128 + sig);   // asked twice: no shut-down any more
    g_caught = sig;
    const int saved = errno;
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_fds[1], &byte, 1);
    errno = saved;
}

} // namespace

EndSignals::EndSignals(QObject *parent) : QObject(parent)
{
    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        return;   // no socket: the signals keep their default, ending at once
    ::fcntl(g_fds[1], F_SETFL, ::fcntl(g_fds[1], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::readSignal);
    for (int sig : kSignals) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa {};
        sa.sa_handler = onEndSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(sig, &sa, nullptr);
    }
}

// The handlers stay: a signal after this still counts as the second one.
EndSignals::~EndSignals() = default;

int EndSignals::caughtSignal() { return g_caught; }

void EndSignals::endAsCaught()
{
    const int sig = g_caught;
    if (sig == 0)
        return;
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void EndSignals::readSignal()
{
    char byte = 0;
    if (::read(g_fds[0], &byte, 1) != 1)
        return;
    m_notifier->setEnabled(false);   // one shut-down; a second signal ends the process itself
    emit caught(int(static_cast<unsigned char>(byte)));
}
