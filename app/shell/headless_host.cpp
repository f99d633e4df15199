/*
 * Runs the application services on a Qt event loop with no window, steered by the command line.
 * runHeadlessHost() builds the application object, parses the options, takes the single-instance
 * guard and calls exec(), which sets up the facades and starts the coroutine run(). That coroutine
 * loads and starts the services, adds a subscription if asked, then waits on m_stop before it runs
 * the exit sequence. A signal, the --seconds limit or a failed start completes m_stop, and
 * m_exitCode carries a failure out to the process.
 */
#include "headless_host.h"

#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>

#include "app_services.h"
#include "common/app_error.h"
#include "common/string_extension.h"
#include "database/database.h"
#include "event_loop_choice.h"
#include "controller/app_controller.h"
#include "enum/enum_traits.h"
#include "models/copy_with.h"
#include "models/listening_port.h"
#include "plugins/auto_launch.h"
#include "plugins/file_auto_launch.h"
#include "plugins/local_system.h"
#include "plugins/proxy_platform.h"
#include "plugins/system_facade.h"
#include "plugins/tray.h"
#include "plugins/untouched_proxy_platform.h"
#include "plugins/window.h"
#include "printing_screen_host.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"
#include "request/helper_ping.h"
#include "request/redact_url.h"
#include "shell/startup/host_launch.h"
#include "shell/startup/single_instance_guard.h"
#include "stop_signals.h"
#include "state/provider_container.h"

namespace {

std::string bytesText(double bytes)
{
    // The cast drops the fraction: 1536.7 prints as 1536B.
    return std::to_string(static_cast<long long>(bytes)) + "B";
}

} // namespace

std::optional<HeadlessHost::Options> HeadlessHost::parse(const QStringList &arguments, int &exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs the application without screens and prints one status line per second; "
        "SIGINT or SIGTERM runs the exit sequence."));
    parser.addHelpOption();
    const QCommandLineOption add(QStringLiteral("add-subscription"),
                                 QStringLiteral("Adds a profile from this subscription address after the start-up."),
                                 QStringLiteral("url"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Exits after this many seconds; 0 runs until a signal."),
                                     QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption noSystemProxy(QStringLiteral("no-system-proxy"),
                                           QStringLiteral("Turns the system-proxy setting off and never changes the "
                                                          "desktop's proxy settings."));
    const QCommandLineOption systemProxy(QStringLiteral("system-proxy"),
                                         QStringLiteral("Turns the system-proxy setting on."));
    const QCommandLineOption autoRun(QStringLiteral("auto-run"),
                                     QStringLiteral("Turns on starting proxying at start-up."));
    const QCommandLineOption noAutoRun(QStringLiteral("no-auto-run"),
                                       QStringLiteral("Turns off starting proxying at start-up."));
    const QCommandLineOption mixedPort(QStringLiteral("mixed-port"),
                                       QStringLiteral("Sets the core's mixed (HTTP and SOCKS5) port."),
                                       QStringLiteral("port"));
    const QCommandLineOption repairDatabase(QStringLiteral("repair-database"),
                                            QStringLiteral("Keeps a damaged database aside and starts with a fresh one."));
    parser.addOptions({add, seconds, noSystemProxy, systemProxy, autoRun, noAutoRun, mixedPort, repairDatabase});
    // QCommandLineParser::parse() only reports, where process() would end the program itself on an
    // error or --help; here the caller gets the exit code and decides.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        exitCode = 2;
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fprintf(stdout, "%s", qPrintable(parser.helpText()));
        exitCode = 0;
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "unexpected argument: %s\n", qPrintable(parser.positionalArguments().front()));
        exitCode = 2;
        return std::nullopt;
    }

    Options options;
    bool ok = false;
    // Without the option the default text "0" is converted, so ok is true and the run has no time
    // limit. A value such as 1.5 fails the conversion, and a negative one fails the range test.
    options.seconds = parser.value(seconds).toLong(&ok);
    if (!ok || options.seconds < 0) {
        std::fprintf(stderr, "--seconds needs a whole number of seconds, 0 or more\n");
        exitCode = 2;
        return std::nullopt;
    }
    if (parser.isSet(mixedPort)) {
        const int port = parser.value(mixedPort).toInt(&ok);
        if (!ok || !ListeningPort::isTcpPort(port)) {
            std::fprintf(stderr, "--mixed-port needs a port number from %lld to %lld\n",
                         static_cast<long long>(ListeningPort::kAnyMin), static_cast<long long>(ListeningPort::kAnyMax));
            exitCode = 2;
            return std::nullopt;
        }
        options.mixedPort = port;
    }
    options.addSubscription = parser.value(add).toStdString();
    options.repairDatabase = parser.isSet(repairDatabase);
    // A switch and its undo together say nothing clear.
    const std::pair<const QCommandLineOption *, const QCommandLineOption *> switches[] = {
        {&systemProxy, &noSystemProxy}, {&autoRun, &noAutoRun}};
    // In the same order as the switches above, since the loop pairs the two arrays by index.
    std::optional<bool> *targets[] = {&options.systemProxy, &options.autoRun};
    for (std::size_t i = 0; i < std::size(switches); ++i) {
        const auto &[on, off] = switches[i];
        if (parser.isSet(*on) && parser.isSet(*off)) {
            std::fprintf(stderr, "--%s and --%s exclude each other\n", qPrintable(on->names().front()),
                         qPrintable(off->names().front()));
            exitCode = 2;
            return std::nullopt;
        }
        // With neither switch given the target stays empty, which applyOptions() takes as leaving
        // the stored setting alone; the "off" switch alone stores false.
        if (parser.isSet(*on) || parser.isSet(*off))
            *targets[i] = parser.isSet(*on);
    }
    exitCode = 0;
    return options;
}

HeadlessHost::HeadlessHost(Options options) : m_options(std::move(options)) {}

HeadlessHost::~HeadlessHost()
{
    // The signal callback captures this and uses m_stop, which is declared later and so would be
    // destroyed before m_stopSignals if the handler were left to the member order.
    m_stopSignals.reset();
}

void HeadlessHost::printLine(const std::string &line)
{
    // Labels, dialog texts and error messages come from servers and the core: one line each,
    // with no control character that a terminal would act on.
    const std::string safe = StringExtension::withoutControlCharacters(line);
    std::fprintf(stdout, "%s\n", safe.c_str());
    // C buffers stdout in blocks when it goes to a file or a pipe, so without the flush a reader
    // there would get the status lines late and in bunches.
    std::fflush(stdout);
}

void HeadlessHost::requestStop()
{
    if (!m_stop.isCompleted()) {
        // run() looks at m_stop only between its steps, so until the start-up is done the request
        // is just remembered.
        if (!m_startUpDone)
            printLine("stopping once the start-up is done (again to stop at once)");
        beginStop();
        return;
    }
    // Whatever still runs is cut short; the core channel's destructor still ends the core.
    printLine("stopping at once");
    // Stored as well as passed to exit(), because exec() returns a non-zero m_exitCode in
    // preference to the loop's own code.
    m_exitCode = 1;
    QCoreApplication::exit(1);
}

void HeadlessHost::beginStop()
{
    // Neither a download nor an override script may hold the start-up or an add, and with them
    // the stop.
    if (m_services && m_services->isLoaded())
        m_services->cancelDownloads();
    m_stop.safeComplete();
}

int HeadlessHost::exec()
{
    LocalSystem system([]() -> QCoro::Task<bool> { co_return co_await helperPing().ping(); });
    FileAutoLaunch launch(FileAutoLaunch::defaultEntryPath(), QCoreApplication::applicationFilePath());
    UntouchedProxyPlatform untouched;
    PrintingScreenHost screens(&HeadlessHost::printLine);
    // No screens: no window and no tray icon, so the controller skips them.
    DesktopFacadeSet facades;
    facades.system = &system;
    facades.autoLaunch = &launch;
    // Only an explicit --no-system-proxy brings in the untouched platform; a setting that is
    // merely stored as off does not.
    if (leavesDesktopProxy(m_options))
        facades.proxyPlatform = &untouched;
    // requestStop tells a first stop from a second itself: it also counts the stop of --seconds.
    m_stopSignals = std::make_unique<StopSignals>([this](bool) { requestStop(); });
    if (!m_stopSignals->installed())
        throw AppError("Unable to create the signal pipe");

    AppServices::Options options{nullptr, &screens, {}};
    options.desktop = facades;
    m_services = std::make_unique<AppServices>(std::move(options));
    // A QCoro task starts at once, so run() goes as far as its first real suspension inside this
    // call, and the event loop carries it on from there.
    auto running = run();
    // QCoreApplication::exit does nothing before the loop runs.
    const int code = m_runEnded ? m_exitCode : QCoreApplication::exec();

    // The exit sequence may have ended the loop by its own time limit, with the run still
    // waiting: the services go first, while the facades they call still exist (they take the
    // facades' installation with them).
    m_statusTimer.cancel();
    // Its callback reaches m_services, as that of the status timer does, so both are cancelled
    // before the services are destroyed.
    m_startUpLimit.cancel();
    m_services.reset();
    m_stopSignals.reset();
    // A failure noted by run() or requestStop() wins over the loop's result, which may be 0 if
    // something else ended the loop.
    return m_exitCode != 0 ? m_exitCode : code;
}

void HeadlessHost::applyOptions(state::ProviderContainer &container, const Options &options)
{
    // The condition tests whether the option was given, not its value: a given false enters the
    // branch too and turns the setting off.
    if (const auto on = options.systemProxy) {
        container.notifier(networkSettingProvider).update([on = *on](const NetworkProps &props) {
            return copyWith(props, [on](NetworkProps &p) { p.systemProxy = on; });
        });
    }
    if (const auto on = options.autoRun) {
        container.notifier(appSettingProvider).update([on = *on](const AppSettingProps &props) {
            return copyWith(props, [on](AppSettingProps &p) { p.autoRun = on; });
        });
    }
    if (options.mixedPort) {
        const int port = *options.mixedPort;
        container.notifier(patchClashConfigProvider).update([port](const ClashConfig &config) {
            return copyWith(config, [port](ClashConfig &c) { c.mixedPort = port; });
        });
    }
}

QCoro::Task<void> HeadlessHost::load()
{
    // C++ does not allow co_await inside a catch handler, so the handler only notes the damage and
    // the recovery, which has to wait, runs after it. Other exceptions pass straight on to run().
    std::optional<std::string> damage;
    std::exception_ptr failure;
    try {
        auto load = m_services->load();
        co_await std::move(load);
    } catch (const DatabaseDamagedError &e) {
        damage = e.what();
        failure = std::current_exception();
    }
    if (!damage)
        co_return;
    if (!m_options.repairDatabase) {
        printLine("the database is damaged; start with --repair-database to keep it aside and start with a fresh one");
        // run() reports this as a failed start-up and ends with exit code 1, as the load did not
        // finish.
        std::rethrow_exception(failure);
    }
    printLine("database damaged: " + *damage);
    auto setAside = m_services->database().setAsideDamagedFile();
    const QString kept = co_await std::move(setAside);
    printLine("damaged database kept as " + kept.toStdString());
    // This second load is outside the try block, so another damage error is not repaired again but
    // ends the start-up.
    auto again = m_services->load();
    co_await std::move(again);
}

QCoro::Task<void> HeadlessHost::run()
{
    // Divides the failures in two: before the load is done the run ends directly, after it the
    // exit sequence still has to run.
    bool loaded = false;
    // --seconds bounds a start-up that runs longer than that too; after it, the seconds count
    // from the start-up's end, as the status lines do.
    if (m_options.seconds > 0)
        m_startUpLimit = scheduler().singleShot(Millis(m_options.seconds * 1000), [this] {
            // With --seconds 10 this fires 10000 ms after run() began. The stop it asks for cuts
            // downloads short but does not abandon the start-up, which still goes to its end
            // first.
            if (m_startUpDone || m_stop.isCompleted())
                return;
            printLine("stopping: the start-up ran past --seconds");
            beginStop();
        });
    try {
        printLine("starting");
        auto loading = load();
        co_await std::move(loading);
        loaded = true;
        // Needs the loaded container, and comes before start() so that the start already runs with
        // the settings given on the command line.
        applyOptions(m_services->container(), m_options);
        if (m_options.systemProxy == false)
            printLine("system proxy: off (the desktop's proxy settings are left as they are)");
        auto start = m_services->start();
        co_await std::move(start);
    } catch (...) {
        printLine("start-up failed: " + describeException(std::current_exception()));
        m_exitCode = 1;
        if (!loaded) {
            // The flag serves a load that failed before the event loop was running, the exit()
            // call one that failed while it was.
            m_runEnded = true;
            QCoreApplication::exit(1);
            co_return;
        }
        // The subscription below is then skipped and the wait on m_stop ends at once, so the exit
        // sequence runs and the exit code stays 1.
        m_stop.safeComplete();
    }

    // From here printStatus() keeps the time limit, counting from m_startedAtMs: a start-up of 4 s
    // with --seconds 10 makes about 14 s in all.
    m_startUpLimit.cancel();
    auto &container = m_services->container();
    container.flush();
    printLine(std::string("started: core ") + std::string(enumName(container.read(coreStatusProvider))));
    m_startedAtMs = scheduler().monotonicMs();
    m_statusTimer = scheduler().periodic(kStatusInterval, [this] { printStatus(); });

    if (!m_options.addSubscription.empty() && !m_stop.isCompleted()) {
        printLine("adding subscription " + redactUrl(QString::fromStdString(m_options.addSubscription)));
        // Read before the add, as its result is judged by comparing the list's first entry before
        // and after.
        const auto before = container.read(profilesProvider);
        try {
            // Failures show as dialogs, which the screen host prints.
            auto add = m_services->controller().profileList().addProfileFormURL(m_options.addSubscription);
            co_await std::move(add);
        } catch (...) {
            printLine("adding the subscription failed: " + describeException(std::current_exception()));
        }
        container.flush();
        const auto after = container.read(profilesProvider);
        // An add counts as done when the first id has changed: with ids 7, 3 before and 9, 7, 3
        // after, 9 is the new profile. This depends on a new profile being placed at the front.
        if (!after.empty() && (before.empty() || before.front().id != after.front().id)) {
            printLine("profile added: " + after.front().label);
        } else if (!m_options.autoRun.value_or(false) && m_options.seconds == 0) {
            // Adding was the whole errand: a script sees its failure in the exit code.
            m_exitCode = 1;
            // With --auto-run or a time limit the run has more to do than the add, so it goes on
            // without this stop.
            m_stop.safeComplete();
        }
    }

    // Set after the add too, so a stop requested while the subscription is being fetched still
    // gets the message that it has to wait.
    m_startUpDone = true;
    co_await m_stop.future();
    m_statusTimer.cancel();
    printLine("stopping");
    // An error in the exit sequence is only printed: the loop must still be ended below, and the
    // exit code stays as it was.
    try {
        auto exit = m_services->exit();
        co_await std::move(exit);
    } catch (...) {
        printLine("exit: " + describeException(std::current_exception()));
    }
    printLine("stopped");
    m_runEnded = true;
    QCoreApplication::exit(m_exitCode);
}

void HeadlessHost::printStatus()
{
    auto &container = m_services->container();
    container.flush();
    // Adding 500 rounds to the nearest second: a tick at 2996 ms gives 3496 / 1000 = 3, where
    // plain division would print 2 and seem to repeat a second.
    const long second = static_cast<long>((scheduler().monotonicMs() - m_startedAtMs + 500) / 1000);
    const auto runTime = container.read(runTimeProvider);
    const auto total = container.read(totalTrafficProvider);
    const auto profile = container.read(currentProfileProvider);
    // Unlike t, the run time is cut down to whole seconds, so 1999 prints as 1s; without a run
    // time a dash is printed.
    printLine("t=" + std::to_string(second) + "s core=" + std::string(enumName(container.read(coreStatusProvider)))
              + " started=" + (container.read(isStartProvider) ? "yes" : "no")
              + " runTime=" + (runTime ? std::to_string(*runTime / 1000) + "s" : "-")
              + " up=" + bytesText(total.up) + " down=" + bytesText(total.down)
              + " groups=" + std::to_string(container.read(groupsProvider).size())
              + " profile=" + (profile ? profile->label : std::string("-")));
    // Comparing with >= lets a late tick that skips the exact second still end the run, and the
    // m_stop test keeps a stop already under way from being started again.
    if (m_options.seconds > 0 && second >= m_options.seconds && !m_stop.isCompleted())
        beginStop();
}

int runHeadlessHost(int argc, char **argv)
{
    // Nothing is drawn: without a platform chosen by the caller, none is needed from the desktop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads this choice and the platform name while the application object is being built, so
    // both must be in the environment before the next line.
    EventLoopChoice loopChoice;
    QGuiApplication app(argc, argv);
    loopChoice.release();
    QGuiApplication::setApplicationName(QStringLiteral("Orvane"));
    int code = 0;
    const auto options = HeadlessHost::parse(QCoreApplication::arguments(), code);
    // Returning before the guard is tried lets --help and command-line errors be answered while
    // another instance is running.
    if (!options)
        return code;
    // One instance per user session, with or without screens: two on one home would share the
    // database and the settings file.
    SingleInstanceGuard guard(SingleInstanceGuard::Options{});
    if (!guard.tryAcquire()) {
        std::fprintf(stderr, "orvane: %s\n", HostLaunch::kRunningMessage);
        return 1;
    }
    try {
        // Declared after the application object and the guard, so the host and its services are
        // destroyed before either of them.
        HeadlessHost host(*options);
        return host.exec();
    } catch (...) {
        const std::string text = StringExtension::withoutControlCharacters(describeException(std::current_exception()));
        std::fprintf(stderr, "orvane: %s\n", text.c_str());
        return 1;
    }
}
