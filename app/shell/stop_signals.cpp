#include "stop_signals.h"

#include <cerrno>
#include <csignal>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "controller/script_evaluator.h"

namespace {

// Both ends of the self-pipe: the signal handler writes one byte into [0], the event loop reads
// [1]. A handler may only do async-signal-safe work, so everything else happens on the loop.
int g_signalPipe[2] = {-1, -1};

extern "C" void onStopSignal(int)
{
    const int saved = errno;
    // Running scripts' engines stop here at their next check; the loop then does the rest.
    ScriptEvaluator::stopRunningFromSignal();
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(std::function<void(bool again)> onSignal)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this, onSignal = std::move(onSignal)] {
                         char buffer[16];
                         while (::read(g_signalPipe[1], buffer, sizeof buffer) > 0) {
                         }
                         onSignal(std::exchange(m_signalled, true));
                     });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

StopSignals::~StopSignals()
{
    if (!m_notifier)
        return;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    m_notifier.reset();
    for (int &fd : g_signalPipe) {
        ::close(fd);
        fd = -1;
    }
}
