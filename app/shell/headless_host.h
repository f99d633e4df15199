#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "common/completer.h"
#include "common/scheduler.h"

class AppServices;
namespace state {
class ProviderContainer;
}
class StopSignals;

// The host's run of the application on this machine without screens: the local desktop facades,
// the application services on the real file locations, one status line per second on stdout, and
// the exit sequence on SIGINT/SIGTERM or after a given time.
class HeadlessHost final : public QObject
{
public:
    static constexpr Millis kStatusInterval{1000};

    struct Options
    {
        // A subscription address added as a profile once the start-up is done.
        std::string addSubscription;
        // Run time after the start-up; 0 runs until a signal.
        long seconds = 0;
        // Stored like the setting of the same name; none leaves the stored one. False also keeps
        // the desktop's proxy settings untouched: the desktop is never written, not even to clear it.
        std::optional<bool> systemProxy;
        // Start proxying at start-up (stored like the setting of the same name); none leaves it.
        std::optional<bool> autoRun;
        // The core's mixed port (stored like the setting of the same name).
        std::optional<int> mixedPort;
        // A damaged database is kept aside and the run starts with a fresh one (the user's consent,
        // which the window asks for on its error screen).
        bool repairDatabase = false;
    };

    // Parses the command line; nothing on --help or an error (printed), with the exit code in
    // `exitCode`.
    static std::optional<Options> parse(const QStringList &arguments, int &exitCode);

    explicit HeadlessHost(Options options);
    ~HeadlessHost() override;

    // Runs the event loop of the existing application object until the exit; the process's exit
    // code.
    int exec();

    // Starts the exit sequence (once; a stop during the start-up runs it when the start-up is
    // done). A second request ends the event loop at once with exit code 1.
    void requestStop();

    static void printLine(const std::string &line);

    // Stores the switches and the port the command line gives, in both hosts; a switch that is
    // not given leaves the stored setting as it is.
    static void applyOptions(state::ProviderContainer &container, const Options &options);
    // Whether the desktop's proxy settings stay untouched for the whole run (--no-system-proxy).
    static bool leavesDesktopProxy(const Options &options) { return options.systemProxy == false; }

private:
    QCoro::Task<void> run();
    // Loads the services; a damaged database is set aside and loaded again when the options say so.
    QCoro::Task<void> load();
    void printStatus();
    // Ends the run as soon as it can: what is still running (a download, a script) is cut short.
    void beginStop();

    Options m_options;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<StopSignals> m_stopSignals;
    Completer<void> m_stop;
    TimerHandle m_statusTimer;
    TimerHandle m_startUpLimit;
    qint64 m_startedAtMs = 0;
    int m_exitCode = 0;
    bool m_startUpDone = false;
    // The run ended before the event loop ran (a failed load can fail at once).
    bool m_runEnded = false;
};

// The host's whole run: the application object, the command line, the headless run.
int runHeadlessHost(int argc, char **argv);
