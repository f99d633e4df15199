#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFile>

#include "common/app_path.h"
#include "common/completer.h"
#include "common/scheduler.h"
#include "controller/app_controller.h"
#include "plugins/recording_system.h"
#include "support/async_test.h"
#include "support/temp_app_path.h"

// Runs a task to its end, moving virtual time on in steps while it waits (background workers
// deliver through real events, so the event loop turns between steps).
template<typename T>
T driveOnVirtualTime(VirtualScheduler &time, QCoro::Task<T> &&task, Millis step = Millis(50))
{
    int turns = 0;
    return driveTask(std::move(task), [&] {
        if (++turns > 100000)
            throw std::runtime_error("task did not finish on virtual time");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        time.advance(step);
    });
}

// A core whose answers the test scripts; it records every call in order.
class ScriptedCore final : public CoreControl
{
public:
    bool isCompleted() const override { return attached; }
    QCoro::Task<std::string> preload() override
    {
        calls.push_back("preload");
        if (preloadHold) {
            auto hold = preloadHold->future();
            co_await hold;
        }
        if (preloadThrows)
            throw AppError(*preloadThrows);
        attached = preloadAnswer.empty();
        co_return preloadAnswer;
    }
    QCoro::Task<void> shutdown(bool wait) override
    {
        calls.push_back(wait ? "shutdown(wait)" : "shutdown");
        attached = false;
        co_return;
    }
    QCoro::Task<void> destroy() override
    {
        calls.push_back("destroy");
        attached = false;
        co_return;
    }
    QCoro::Task<bool> getIsInit() override
    {
        calls.push_back("getIsInit");
        co_return isInit;
    }
    QCoro::Task<bool> init(std::int64_t) override
    {
        calls.push_back("init");
        bool answer = initAnswers.empty() ? true : initAnswers.front();
        if (!initAnswers.empty())
            initAnswers.pop_front();
        initTimes.push_back(scheduler().monotonicMs());
        co_return answer;
    }
    QCoro::Task<Json> getConfig(std::int64_t id) override
    {
        calls.push_back("getConfig(" + std::to_string(id) + ")");
        if (getConfigThrows)
            throw AppError("profile file missing");
        co_return profileConfig;
    }
    QCoro::Task<std::optional<std::string>> setupConfig(SetupParams params, PreloadInvoke preloadInvoke) override
    {
        calls.push_back("setupConfig");
        lastParams = params;
        QFile file(configPath);
        seenConfigs.push_back(file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>");
        if (preloadInvoke)
            co_await preloadInvoke();
        if (setupHold) {
            auto hold = setupHold;
            setupHold.reset();
            auto held = hold->future();
            co_await held;
        }
        if (setupThrows)
            throw AppError("socket gone");
        co_return setupAnswer;
    }
    QCoro::Task<std::string> updateConfig(UpdateParams) override
    {
        calls.push_back("updateConfig");
        co_return std::string();
    }
    QCoro::Task<void> resetTraffic() override
    {
        calls.push_back("resetTraffic");
        co_return;
    }
    QCoro::Task<Traffic> getTraffic(bool) override { co_return Traffic{1, 2}; }
    QCoro::Task<Traffic> getTotalTraffic(bool) override { co_return Traffic{10, 20}; }

    // ----- groups and proxies

    // ----- profiles, store and view

    int count(const std::string &call) const { return int(std::count(calls.begin(), calls.end(), call)); }

    std::vector<std::string> calls;
    bool attached = false;
    std::string preloadAnswer;
    std::optional<std::string> preloadThrows;
    std::shared_ptr<Completer<void>> preloadHold;
    bool isInit = false;
    std::deque<bool> initAnswers;
    std::vector<qint64> initTimes;
    Json profileConfig = Json::object();
    bool getConfigThrows = false;
    std::optional<std::string> setupAnswer = std::string();
    bool setupThrows = false;
    std::shared_ptr<Completer<void>> setupHold;
    QString configPath;
    std::vector<std::string> seenConfigs;
    SetupParams lastParams;
};

// Application state held in plain fields.
class MemoryStore final : public ControllerStore
{
public:
    CoreStatus coreStatus() const override { return status; }
    void setCoreStatus(CoreStatus s) override { status = s; }
    void setRunTime(std::optional<std::int64_t> r) override { runTime = r; }
    bool isStart() const override { return runTime.has_value(); }
    bool realTunEnable() const override { return realTun; }
    void setRealTunEnable(bool e) override { realTun = e; }
    bool isInit() const override { return init; }
    void setInit(bool i) override { init = i; }
    std::int64_t version() const override { return 1; }
    ClashConfig patchClashConfig() const override { return patch; }
    void updatePatchClashConfig(const std::function<ClashConfig(const ClashConfig &)> &update) override
    {
        patch = update(patch);
    }
    AppSettingProps appSetting() const override { return app; }
    NetworkProps networkSetting() const override { return network; }
    bool overrideDns() const override { return dnsOverride; }
    std::optional<Profile> currentProfile() const override { return profile; }
    QCoro::Task<void> putProfile(Profile p) override
    {
        profile = std::move(p);
        co_return;
    }
    std::map<std::string, std::string> selectedMap() const override
    {
        return profile ? profile->selectedMap : std::map<std::string, std::string>{};
    }
    QCoro::Task<SetupState> setupState(std::optional<std::int64_t> id) override
    {
        SetupState state;
        state.profileId = id;
        state.addedRules = addedRules;
        co_return state;
    }
    void addTraffic(Traffic t) override { traffics.push_back(t); }
    void clearTraffics() override { traffics.clear(); }
    void setTotalTraffic(Traffic t) override { total = t; }
    void startLoading(LoadingTag) override { loadingEvents.push_back("start"); }
    void stopLoading(LoadingTag) override { loadingEvents.push_back("stop"); }
    void addCheckIp() override { ++checkIpNum; }
    TrayState trayState() const override { return TrayState{}; }
    UpdateParams updateParams() const override
    {
        UpdateParams params;
        params.tun = patch.tun;
        params.mode = patch.mode;
        params.mixedPort = patch.mixedPort;
        return params;
    }
    void updateAppSetting(const std::function<AppSettingProps(const AppSettingProps &)> &update) override
    {
        app = update(app);
    }
    void updateNetworkSetting(const std::function<NetworkProps(const NetworkProps &)> &update) override
    {
        network = update(network);
    }
    void resetDelaysLogsAndRequests(std::size_t bound) override { resets.push_back(bound); }

    // ----- groups and proxies

    // ----- profiles, store and view

    CoreStatus status = CoreStatus::connecting;
    std::optional<std::int64_t> runTime;
    bool realTun = false;
    bool init = false;
    ClashConfig patch;
    AppSettingProps app;
    NetworkProps network;
    bool dnsOverride = false;
    std::optional<Profile> profile;
    std::vector<Rule> addedRules;
    std::vector<Traffic> traffics;
    Traffic total{5, 5};
    std::vector<std::string> loadingEvents;
    int checkIpNum = 0;
    std::vector<std::size_t> resets;
};

// The global state's side: notices, dialogs and the start time, recorded.
class RecordingGlobal final : public ControllerGlobal
{
public:
    bool isMounted() const override { return mounted; }
    void showNotifier(const std::string &text) override
    {
        if (!text.empty())
            notices.push_back(text);
    }
    QCoro::Task<std::optional<bool>> showMessage(std::string title, std::string message) override
    {
        messages.push_back(title + ": " + message);
        co_return std::optional<bool>(messageAnswer);
    }
    QCoro::Task<void> handleStart(std::vector<UpdateTask> tasks) override
    {
        calls.push_back("handleStart");
        if (!start)
            start = scheduler().nowMs();
        for (auto &task : tasks)
            co_await task();
    }
    QCoro::Task<void> handleStop() override
    {
        calls.push_back("handleStop");
        start.reset();
        co_return;
    }
    QCoro::Task<void> handleCrashStop() override
    {
        calls.push_back("handleCrashStop");
        start.reset();
        co_return;
    }
    std::optional<std::int64_t> startTime() const override { return start; }
    bool initialStartPending() const override { return pending; }
    void setInitialStartPending(bool p) override { pending = p; }
    std::optional<SetupState> lastSetupState() const override { return last; }
    void setLastSetupState(SetupState s) override { last = std::move(s); }
    QCoro::Task<Json> handleEvaluate(std::string, Json config) override { co_return config; }

    bool mounted = true;
    std::vector<std::string> notices;
    std::vector<std::string> messages;
    std::vector<std::string> calls;
    bool messageAnswer = true;
    std::optional<std::int64_t> start;
    bool pending = true;
    std::optional<SetupState> last;
};

struct ControllerFixture
{
    ScopedTempAppPath paths;
    ScopedVirtualScheduler time;
    std::shared_ptr<ScriptedCore> core = std::make_shared<ScriptedCore>();
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::shared_ptr<RecordingGlobal> global = std::make_shared<RecordingGlobal>();
    RecordingSystem system;
    int groupRefreshes = 0;
    bool preferencesReadable = true;
    std::unique_ptr<AppController> controller;

    ControllerFixture()
    {
        setSystemFacade(&system);
        core->configPath = paths.home() + "/config.yaml";
        AppController::Dependencies deps;
        deps.core = core;
        deps.store = store;
        deps.global = global;
        deps.defaultUA = "OV/v6.6.0 clash-verge Platform/windows";
        deps.preferencesReadable = [this]() -> QCoro::Task<bool> { co_return preferencesReadable; };
        deps.refreshGroups = [this]() -> QCoro::Task<void> {
            ++groupRefreshes;
            co_return;
        };
        controller = std::make_unique<AppController>(std::move(deps));
    }
    ~ControllerFixture() { setSystemFacade(nullptr); }

    template<typename T>
    T drive(QCoro::Task<T> &&task, Millis step = Millis(50))
    {
        return driveOnVirtualTime(*time, std::move(task), step);
    }
};
