// orvane_headless: the whole application without screens, on a temporary home, with the stand-in
// core and (unless an address is given) the stand-in cloud serving the subscription.
//
//   orvane_headless [--subscription URL | --document FILE] [--seconds N] [--auto-run] [--virtual]
//
// Prints one state line per second of (real or virtual) running, then runs the exit sequence and
// reports whether the core process is gone. Exit code 0 when the start-up connected the core and
// the exit left no core behind.
#include <cstdio>
#include <string>

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>

#include "harness.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"
#include "support/run_environment.h"

namespace {

// Flushes after each line, so a reader behind a pipe, where stdout is block-buffered, gets it at
// once instead of when the buffer fills or the process ends.
void printLine(const std::string &line)
{
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

// Builds one snapshot from the providers and changes nothing. A dash stands for an absent value,
// so a run time of "0ms" and no run time stay distinct; systemProxy shows just the latest recorded
// platform call.
std::string stateLine(Harness &h, long second)
{
    const auto status = h.read(coreStatusProvider);
    const auto runTime = h.read(runTimeProvider);
    const auto total = h.read(totalTrafficProvider);
    const auto profile = h.read(currentProfileProvider);
    return "t=" + std::to_string(second) + "s status=" + std::string(enumName(status)) +
           " started=" + (h.read(isStartProvider) ? "yes" : "no") +
           " runTime=" + (runTime ? std::to_string(*runTime) + "ms" : "-") +
           " up=" + std::to_string(static_cast<long long>(total.up)) +
           " down=" + std::to_string(static_cast<long long>(total.down)) +
           " logs=" + std::to_string(h.read(logsProvider).size()) +
           " requests=" + std::to_string(h.read(requestsProvider).size()) +
           " groups=" + std::to_string(h.read(groupsProvider).size()) +
           " profile=" + (profile ? profile->label : std::string("-")) +
           " systemProxy=" + (h.proxyPlatform.calls.empty() ? std::string("-") : h.proxyPlatform.calls.back());
}

// The MATCH,DIRECT rule sends traffic out directly, so the run does not depend on the "local"
// node, which is merely selectable in the group.
const char *kDefaultDocument = "proxies:\n"
                               "  - {name: local, type: ss, server: 127.0.0.1, port: 9, cipher: aes-128-gcm, password: x}\n"
                               "proxy-groups:\n"
                               "  - {name: Lines, type: select, proxies: [local]}\n"
                               "rules:\n"
                               "  - MATCH,DIRECT\n";

} // namespace

int main(int argc, char **argv)
{
    // What the harness's services leave behind them: a debouncer and file locations of the run.
    ScopedRunEnvironment run;
    // Must happen before QGuiApplication is constructed, since the platform plugin is chosen
    // there. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("The application without screens on the stand-in core and cloud.");
    parser.addHelpOption();
    const QCommandLineOption subscription("subscription", "Subscription address of the single profile.", "url");
    const QCommandLineOption document("document", "Serve this file as the subscription (stand-in cloud).", "file");
    const QCommandLineOption seconds("seconds", "How long to run after the start-up (default 5).", "n", "5");
    const QCommandLineOption autoRun("auto-run", "Start proxying at start-up.");
    const QCommandLineOption virtualTime("virtual", "Run on virtual time (the seconds pass at once).");
    parser.addOptions({subscription, document, seconds, autoRun, virtualTime});
    // Ends the process itself on --help or an unknown option, before a harness exists.
    parser.process(app);

    bool secondsOk = false;
    const long runSeconds = parser.value(seconds).toLong(&secondsOk);
    // toLong clears the flag for text such as "5s" or an empty value. Zero is accepted: the loop
    // below is skipped and the run is just start-up and exit.
    if (!secondsOk || runSeconds < 0) {
        std::fprintf(stderr, "--seconds needs a whole number of seconds\n");
        return 2;
    }

    // Declared outside the block so the result outlives the harness, which is destroyed at the
    // closing brace while the application object and run environment still exist.
    int code = 0;
    {
        Harness h(parser.isSet(virtualTime) ? Harness::Clock::virtualTime : Harness::Clock::realTime);
        std::string url = parser.value(subscription).toStdString();
        // A given address takes precedence: --document is then not even opened.
        if (url.empty()) {
            std::string text = kDefaultDocument;
            if (parser.isSet(document)) {
                QFile file(parser.value(document));
                if (!file.open(QIODevice::ReadOnly)) {
                    std::fprintf(stderr, "cannot read %s\n", qPrintable(parser.value(document)));
                    return 2;
                }
                text = file.readAll().toStdString();
            }
            url = h.serveSubscription("/subscription", text, "upload=0; download=0; total=0; expire=0");
        }
        // The profile and settings have to be stored before boot, which starts the application
        // from them.
        h.seedProfile(url);
        const bool wantAutoRun = parser.isSet(autoRun);
        h.editSettings([wantAutoRun](Config &c) { c.appSettingProps.autoRun = wantAutoRun; });

        printLine("home=" + h.home().toStdString());
        h.boot();
        // Sampled once, right after start-up; a core lost later in the run does not alter this
        // half of the exit code.
        const bool connected = h.read(coreStatusProvider) == CoreStatus::connected;
        printLine(std::string("start-up done: core ") + (connected ? "connected" : "not connected"));
        // Time advances before each print, so --seconds 3 prints t=1s, t=2s and t=3s.
        for (long second = 1; second <= runSeconds; ++second) {
            h.advance(std::chrono::seconds(1));
            printLine(stateLine(h, second));
        }
        // Taken before the exit, after which the harness no longer reports the process id. Zero
        // means no core was running, which counts as gone without waiting.
        const qint64 pid = h.corePid();
        h.exit();
        const bool gone = pid == 0 || waitUntil([&] { return !harnessProcessAlive(pid); });
        printLine(std::string("exit done: core process ") + (gone ? "gone" : "still running"));
        // Both conditions are needed: a connected core that survives the exit gives 1. Code 2 is
        // kept for bad arguments.
        code = connected && gone ? 0 : 1;
    }
    return code;
}
