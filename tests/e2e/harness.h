#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <sys/types.h>

#include "cloud_standin.h"
#include "common/app_path.h"
#include "common/debouncer.h"
#include "common/preferences.h"
#include "common/scheduler.h"
#include "common/secure_store.h"
#include "common/profile_cipher.h"
#include "controller/app_controller.h"
#include "core/core_client.h"
#include "core/core_channel.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "manager/core_manager.h"
#include "models/copy_with.h"
#include "plugins/auto_launch.h"
#include "request/http_client.h"
#include "plugins/recording_auto_launch.h"
#include "plugins/recording_proxy_platform.h"
#include "plugins/recording_system.h"
#include "plugins/recording_tray.h"
#include "plugins/recording_window.h"
#include "plugins/system_facade.h"
#include "plugins/tray.h"
#include "plugins/window.h"
#include "providers/app_state_providers.h"
#include "shell/app_services.h"
#include "state/provider_container.h"
#include "support/async_test.h"
#include "support/test_ports.h"

// The folder of the test and host programs, where the stand-in core lies (benchmarks sit in a
// folder of their own beside it).
inline QString harnessBinDir()
{
    if (!qEnvironmentVariableIsEmpty("ORVANE_BIN_DIR"))
        return qEnvironmentVariable("ORVANE_BIN_DIR");
    const QString own = QCoreApplication::applicationDirPath();
    if (QFile::exists(own + QStringLiteral("/VantorCore")))
        return own;
    return QDir(own + QStringLiteral("/../bin")).absolutePath();
}

// Every folder the application asks the system for lies inside one temporary folder; the
// executable is the host beside the stand-in core.
class HarnessPathPlatform final : public AppPathPlatform
{
public:
    HarnessPathPlatform(QString root, QString binDir) : m_root(std::move(root)), m_binDir(std::move(binDir)) {}
    std::optional<QString> environment(const char *) const override { return std::nullopt; }
    QString roamingAppDataDir() const override { return m_root + QStringLiteral("/Roaming"); }
    QString localAppDataDir() const override { return m_root + QStringLiteral("/Local"); }
    QString userProfileDir() const override { return m_root; }
    QString systemTempDir() const override { return m_root + QStringLiteral("/Temp"); }
    std::optional<QString> knownDownloadsDir() const override { return m_root + QStringLiteral("/Downloads"); }
    QString resolvedExecutable() const override { return m_binDir + QStringLiteral("/orvane"); }
    std::optional<QString> moduleFileName() const override { return resolvedExecutable(); }

private:
    QString m_root;
    QString m_binDir;
};

inline bool harnessProcessAlive(qint64 pid)
{
    // A reaped child leaves no /proc entry; a zombie still shows "Z".
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 2 && fields[2] != "Z";
}

// One harness at a time per process: the file locations, the secure store and the desktop facades
// it installs are process-wide (ctest runs every test case in a process of its own; the whole
// program, repeated, runs them one after another).
//
// The whole application without screens, on a temporary home, with the real stand-in core, the
// stand-in cloud on 127.0.0.1 and recording desktop facades, running on virtual time (or on the
// real clock, for measurements and the command-line program).
//
// Virtual time moves only while the real parties are idle: while the core has a request in flight
// or is being started (and has not connected yet), an HTTP request waits for its answer, or the
// database worker or a background worker is busy, the clock stands still for up to
// kRealPartyGrace of real time, so the app's own time-outs never fire just because a real process
// needed a few real milliseconds. A test whose core leaves calls unanswered on purpose names them
// (expectNoAnswer): waiting for those holds nothing.
//
//   Harness h;
//   h.seedProfile(h.serveSubscription("/sub", yaml));
//   h.load();
//   h.start();                       // attach: connect, init, apply (or start with auto-run)
//   h.advance(std::chrono::seconds(3));
//   h.exit();
class Harness
{
public:
    // Generous, so a core start on a loaded two-core machine still counts as one busy stretch.
    static constexpr std::chrono::milliseconds kRealPartyGrace{15000};
    static constexpr std::chrono::milliseconds kDriveLimit{120000};
    static constexpr Millis kStep{50};

    enum class Clock { virtualTime, realTime };

    // `cloud`: the settings of the application's cloud client (the operator's mirrors by default).
    explicit Harness(Clock clock = Clock::virtualTime, CloudRequest::Options cloud = {})
        : m_time(clock == Clock::virtualTime ? std::make_unique<ScopedVirtualScheduler>() : nullptr),
          m_cloudOptions(std::move(cloud)),
          m_binDir(harnessBinDir()),
          m_paths(std::make_unique<AppPath>(std::make_shared<HarnessPathPlatform>(m_dir.path(), m_binDir)))
    {
        m_previousPaths = setAppPath(m_paths.get());
        // The derived key is cached per process; each run has a store of its own.
        ProfileCipher::forgetKey();
        setProxyPlatform(&proxyPlatform);
        setSystemFacade(&system);
        setWindow(&window);
        setTray(&tray);
        setAutoLaunch(&autoLaunch);
        system.onExit = [this] { ++exitRequests; };
        m_cloud.start();
        m_services = makeServices();
        // The screens a test builds run on these services, as the shell's do on the window's.
        ScreenServices::installSource([this] { return m_services ? m_services->screenServices() : ScreenServices{}; });
        // Tests run in parallel: the core's mixed port must not be the fixed default.
        editSettings([](Config &config) { config.patchClashConfig.mixedPort = freePort(); });
    }

    ~Harness()
    {
        // A test that did not exit still leaves no core behind.
        if (m_services && m_services->isLoaded() && !m_exited) {
            try {
                exit();
            } catch (const std::exception &e) {
                // A destructor must not throw; the channel's own destructor still kills the core.
                std::fprintf(stderr, "Harness: exit failed: %s\n", e.what());
            }
        }
        ScreenServices::installSource(nullptr);
        m_services.reset();
        debouncer().cancelAll();
        setAutoLaunch(nullptr);
        setTray(nullptr);
        setWindow(nullptr);
        setSystemFacade(nullptr);
        setProxyPlatform(nullptr);
        ProfileCipher::forgetKey();
        setAppPath(m_previousPaths);
        m_cloud.stop();
    }

    Harness(const Harness &) = delete;
    Harness &operator=(const Harness &) = delete;

    // ----- before load()
    // Serves a subscription document on the stand-in cloud; gives its address.
    std::string serveSubscription(const std::string &path, const std::string &document,
                                  const std::string &userinfo = {})
    {
        StandinResponse response;
        response.body = document;
        response.userinfo = userinfo;
        // A kept-alive connection would hold the stand-in's shutdown for its idle time.
        response.extraHeaders.emplace_back("Connection", "close");
        m_cloud.setResponse(path, response);
        return m_cloud.baseUrl() + path;
    }
    // A profile with a subscription address and no document yet: the first apply downloads it.
    Profile seedProfile(const std::string &url, const std::string &label = "main")
    {
        Profile profile = Profile::normal(label, url);
        drive(m_services->database().profilesDao().setAll({profile}));
        return profile;
    }
    // Stores settings as a previous run would have left them.
    void editSettings(const std::function<void(Config &)> &edit)
    {
        Config config;
        if (auto stored = drive(m_services->preferences().getConfigMap()))
            config = Config::realFromJson(*stored);
        edit(config);
        drive(m_services->preferences().saveConfig(config));
        drive(m_services->preferences().setVersion());
    }

    // Replaces the application services by fresh ones on the same files, as a new process of the
    // app would find them: what was seeded stays, nothing is open. Before load().
    void reopenServices()
    {
        m_services.reset();
        m_services = makeServices();
    }

    // ----- running
    void load() { drive(m_services->load()); }
    // Includes the start-up update of subscriptions, which start() leaves running.
    void start()
    {
        drive(m_services->start());
        drive(m_services->startupUpdates());
    }
    // Loads and starts.
    void boot()
    {
        load();
        start();
    }
    void exit()
    {
        m_exited = true;
        drive(m_services->exit());
        finishBackgroundWork();
    }
    // Work the application left running on other threads (configuration assembly, YAML, the
    // database worker) reports back to coroutines of the application: it ends, and its report is
    // delivered, while the application still exists. The next test in this process would otherwise
    // get the report into an application that is gone.
    void finishBackgroundWork()
    {
        QElapsedTimer real;
        real.start();
        do {
            QThreadPool::globalInstance()->waitForDone(100);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } while ((QThreadPool::globalInstance()->activeThreadCount() > 0 || m_services->database().jobsInFlight() > 0)
                 && real.elapsed() < kDriveLimit.count());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Runs a task to its end on virtual time.
    template<typename T>
    T drive(QCoro::Task<T> &&task, Millis step = kStep)
    {
        // Bounded in real time on either clock: a turn returns at once when no event is pending,
        // so a count of turns runs out within a fraction of a second while a slow real party (a
        // loaded machine starting the core) holds the virtual clock.
        QElapsedTimer real;
        real.start();
        return driveTask(std::move(task), [&] {
            if (real.elapsed() > kDriveLimit.count())
                throw std::runtime_error("task did not finish");
            turn(step);
        });
    }
    // Lets the given virtual time pass, with the event loop turning.
    void advance(Millis duration, Millis step = kStep)
    {
        const qint64 until = scheduler().monotonicMs() + duration.count();
        while (scheduler().monotonicMs() < until)
            turn(Millis(std::min<qint64>(step.count(), until - scheduler().monotonicMs())));
    }
    // Turns the event loop (advancing virtual time as the real parties allow) until the condition
    // holds or the real-time limit passes.
    bool until(const std::function<bool()> &condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return turnUntil(condition, [this] { turn(kStep); }, limit);
    }

    // Calls of `method` the core is set to leave without a usable answer (one it holds back, or one
    // of the wrong kind): the first `count` of them, every one when none is given, do not hold the
    // virtual clock. Their time-out then comes on virtual time, not after the real-time grace.
    void expectNoAnswer(const std::string &method, std::optional<int> count = std::nullopt)
    {
        m_unanswered[method] = count;
    }

    // Whether a real party is working for the app right now.
    bool realPartyBusy()
    {
        auto &service = m_services->coreChannel();
        if (HttpClient::requestsInFlight() > 0 || awaitingCoreAnswer(service))
            return true;
        // The database worker and the background workers (configuration assembly, YAML, large
        // JSON) work in real time too.
        if (m_services->database().jobsInFlight() > 0 || QThreadPool::globalInstance()->activeThreadCount() > 0)
            return true;
        // A core being started (not connected yet), or one being stopped (the channel has let go
        // of it, the process still runs).
        const qint64 pid = service.ownedProcessId();
        if (pid != 0)
            m_lastCorePid = pid;
        if (m_lastCorePid == 0 || !harnessProcessAlive(m_lastCorePid))
            return false;
        return pid == 0 || !m_services->coreClient().isCompleted();
    }

    // ----- what the test looks at
    AppServices &app() { return *m_services; }
    AppController &controller() { return m_services->controller(); }
    state::ProviderContainer &container() { return m_services->container(); }
    template<typename P>
    typename P::Value read(const P &provider)
    {
        m_services->container().flush();
        return m_services->container().read(provider);
    }
    CloudStandin &cloud() { return m_cloud; }
    // Virtual time only.
    VirtualScheduler &time() { return **m_time; }
    bool onVirtualTime() const { return m_time != nullptr; }
    QString home() const { return m_paths->homeDirSync(); }
    QString root() const { return m_dir.path(); }
    qint64 corePid() const { return m_services ? m_services->coreChannel().ownedProcessId() : 0; }
    // Ends the running core from outside, as a crash would; waits until the process is gone.
    bool killCore()
    {
        const qint64 pid = corePid();
        if (pid == 0 || ::kill(static_cast<pid_t>(pid), SIGKILL) != 0)
            return false;
        return waitUntil([pid] { return !harnessProcessAlive(pid); });
    }
    bool coreAlive() const
    {
        const qint64 pid = corePid();
        return pid != 0 && harnessProcessAlive(pid);
    }

    RecordingProxyPlatform proxyPlatform;
    RecordingSystem system;
    RecordingWindow window;
    RecordingTray tray;
    RecordingAutoLaunch autoLaunch;
    int exitRequests = 0;

private:
    // A call in flight whose answer the core will send.
    bool awaitingCoreAnswer(const CoreChannel &service)
    {
        if (service.pendingRequestCount() == 0)
            return false;
        if (m_unanswered.empty())
            return true;
        for (const std::string &id : service.pendingRequestIds()) {
            if (m_unansweredIds.contains(id))
                continue;
            const auto expected = m_unanswered.find(id.substr(0, id.find('#')));
            if (expected == m_unanswered.end() || (expected->second && *expected->second <= 0))
                return true;
            if (expected->second)
                --*expected->second;
            m_unansweredIds.insert(id);
        }
        return false;
    }

    void turn(Millis step)
    {
        waitForEvents(std::chrono::milliseconds(5));
        if (!m_time)
            return;
        if (realPartyBusy()) {
            if (!m_busySince.isValid())
                m_busySince.start();
            if (m_busySince.elapsed() < kRealPartyGrace.count()) {
                // Give the other process the processor instead of spinning.
                QThread::msleep(1);
                return;
            }
            // The grace is spent once per busy stretch: a party that never answers (a lost reply)
            // lets the clock run again, so the app's own time-out ends the wait.
        } else {
            m_busySince.invalidate();
        }
        (*m_time)->advance(step);
    }

    std::unique_ptr<AppServices> makeServices()
    {
        AppServices::Options options{m_paths.get(), nullptr, {}};
        options.cloud = m_cloudOptions;
        // Installed by the services for their life: the secrets stay in memory.
        options.secureStore = &m_secrets;
        return std::make_unique<AppServices>(std::move(options));
    }

    std::unique_ptr<ScopedVirtualScheduler> m_time; // outlives every timer of the application
    CloudRequest::Options m_cloudOptions;
    QTemporaryDir m_dir;
    QString m_binDir;
    std::unique_ptr<AppPath> m_paths;
    AppPath *m_previousPaths = nullptr;
    InMemorySecureStore m_secrets;
    CloudStandin m_cloud;
    std::unique_ptr<AppServices> m_services;
    QElapsedTimer m_busySince;
    bool m_exited = false;
    qint64 m_lastCorePid = 0;
    // Method -> how many more of its calls get no answer (none: all of them).
    std::map<std::string, std::optional<int>> m_unanswered;
    std::set<std::string> m_unansweredIds;
};
