// Stand-in for the outside proxy core VantorCore. Started with the control port as its only
// argument, it connects back to 127.0.0.1:<port>, speaks the control channel, and exits when the
// control socket closes. VANTOR_STANDIN_STDERR_LINES=N prints N numbered lines on stderr at start;
// VANTOR_STANDIN_MODE chooses failure modes for tests (see standin_modes.h).
#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdio>

#include <QCoreApplication>
#include <QTimer>

#include "mixed_listener.h"
#include "standin_core.h"
#include "standin_modes.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: VantorCore <control-port>\n");
        return 2;
    }
    bool ok = false;
    const int port = QString::fromLocal8Bit(argv[1]).toInt(&ok);
    if (!ok || port <= 0 || port > 65535) {
        std::fprintf(stderr, "invalid control port: %s\n", argv[1]);
        return 2;
    }
    const int lines = qEnvironmentVariableIntValue("VANTOR_STANDIN_STDERR_LINES");
    for (int i = 1; i <= lines; ++i)
        std::fprintf(stderr, "stand-in core line %d\n", i);
    std::fflush(stderr);

    const StandinModes modes = StandinModes::fromEnvironment();
    if (modes.stderrBytes > 0) {
        static char block[64 * 1024];
        std::memset(block, 'x', sizeof block);
        for (long long left = modes.stderrBytes; left > 0;) {
            const auto n = std::size_t(std::min<long long>(left, sizeof block));
            if (std::fwrite(block, 1, n, stderr) != n)
                break;
            left -= (long long)n;
        }
        std::fflush(stderr);
    }
    if (modes.exitBeforeConnectCode) {
        if (!modes.exitBeforeConnectText.empty())
            std::fprintf(stderr, "%s\n", modes.exitBeforeConnectText.c_str());
        return *modes.exitBeforeConnectCode;
    }
    if (modes.ignoreTerm)
        std::signal(SIGTERM, SIG_IGN);
    if (modes.neverConnect) {
        MixedListener listener;
        if (modes.listenAtStart > 0 && !listener.start(quint16(modes.listenAtStart))) {
            std::fprintf(stderr, "listen on %d failed\n", modes.listenAtStart);
            return 4;
        }
        // Silent until killed; a safety limit keeps a forgotten process from lingering.
        QTimer::singleShot(120000, &app, [] { QCoreApplication::exit(3); });
        return app.exec();
    }
    StandinCore core(quint16(port), modes);
    return app.exec();
}
