/*
 * Provides the world the controller tests run in: a core with scripted answers, a global state
 * that records what it is told, and a fixture that wires both to a real controller over an
 * in-memory store and a virtual clock. A test sets answers, failures or holds on these objects,
 * calls the controller, then drives the returned task and reads the recorded calls and times.
 * Driving alternates between real events and steps of virtual time, because workers deliver
 * through the event loop while delays run on the clock. On teardown the fixture lets workers
 * finish before the controller goes, so nothing leaks into the next test.
 */
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/app_path.h"
#include "common/completer.h"
#include "common/debouncer.h"
#include "common/private_files.h"
#include "common/scheduler.h"
#include "controller/app_controller.h"
#include "memory_stores.h"
#include "plugins/recording_system.h"
#include "profile/profile_storage.h"
#include "remote_config/cloud_version_storage.h"
#include "support/async_test.h"

#include <QDeadlineTimer>
#include <QThreadPool>
#include "support/controller_wiring.h"
#include "support/temp_app_path.h"

// Runs a task to its end, moving virtual time on in steps while it waits (background workers
// deliver through real events, so the event loop turns between steps).
template<typename T>
T driveOnVirtualTime(VirtualScheduler &time, QCoro::Task<T> &&task, Millis step = Millis(50))
{
    int turns = 0;
    QDeadlineTimer limit(std::chrono::seconds(120));
    return driveTask(std::move(task), [&] {
        // Two limits stop a task that never ends: 100000 counted turns, which is 5000 virtual
        // seconds at the default step, and 120 real seconds. The exception fails the test instead
        // of letting it hang.
        if (++turns > 100000 || limit.hasExpired())
            throw std::runtime_error("task did not finish on virtual time");
        // Comes before the clock moves, so results that have already arrived are handled at the
        // present virtual time and not one step later.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Work on a worker takes no virtual time: the clock waits for it (on a loaded machine a
        // worker can take longer than any number of quick turns).
        if (QThreadPool::globalInstance()->activeThreadCount() > 0) {
            // Takes back the count made above, so waiting for a worker does not use up the turn
            // limit; only the real-time limit applies to it.
            --turns;
            QThread::msleep(1);
            return;
        }
        time.advance(step);
    });
}

// A core whose answers the test scripts; it records every call in order.
class ScriptedCore final : public CoreGateway
{
public:
    bool isCompleted() const override { return attached; }
    QCoro::Task<std::string> preload() override
    {
        calls.push_back("preload");
        // The hold comes before the two lines that choose the outcome, so a test can still change
        // `preloadThrows` or `preloadAnswer` while the call is waiting.
        if (preloadHold) {
            auto hold = preloadHold->future();
            co_await hold;
        }
        if (preloadThrows)
            throw AppError(*preloadThrows);
        // An empty answer means success and attaches the core; a text is a failure and leaves it
        // detached. A throw skips this line and keeps the earlier state.
        attached = preloadAnswer.empty();
        std::string copy = preloadAnswer;
        co_return copy;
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
    void killStartedCores() override { ++coreKills; }
    QCoro::Task<bool> getIsInit() override
    {
        calls.push_back("getIsInit");
        co_return isInit;
    }
    QCoro::Task<bool> init(std::int64_t) override
    {
        calls.push_back("init");
        // Answers are used up from the front, and an empty queue means true. With {false, true}
        // the calls return false, true and then true from there on.
        bool answer = initAnswers.empty() ? true : initAnswers.front();
        if (!initAnswers.empty())
            initAnswers.pop_front();
        // Lets a test check the spacing between repeated attempts on the virtual clock.
        initTimes.push_back(scheduler().monotonicMs());
        co_return answer;
    }
    QCoro::Task<Json> getConfig(std::int64_t id) override
    {
        calls.push_back("getConfig(" + std::to_string(id) + ")");
        if (getConfigThrows)
            throw AppError("profile file missing");
        Json copy = profileConfig;
        co_return copy;
    }
    QCoro::Task<std::optional<std::string>> setupConfig(SetupParams params, PreloadInvoke preloadInvoke) override
    {
        calls.push_back("setupConfig");
        lastParams = params;
        // Takes a snapshot of the file as it is when the setup arrives, before anything is
        // awaited, so a later write cannot change what was seen. A file that does not open is
        // noted as "<missing>".
        QFile file(configPath);
        seenConfigs.push_back(file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>");
        // Runs before the hold and the scripted failure, so the callback has taken place even in a
        // setup that is held or throws.
        if (preloadInvoke)
            co_await preloadInvoke();
        if (setupHold) {
            auto hold = setupHold;
            // The hold is taken out of the member, so it stops only this call and a later setup
            // passes. The local pointer keeps the completer alive while the coroutine waits on it.
            setupHold.reset();
            auto held = hold->future();
            co_await held;
        }
        if (setupThrows)
            throw AppError("socket gone");
        std::optional<std::string> copy = setupAnswer;
        co_return copy;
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
    QCoro::Task<std::vector<Group>> getProxiesGroups(std::string testUrl, DelayMap delays, SelectedMap selected,
                                                     ProxiesSortType sortType) override
    {
        calls.push_back("getProxiesGroups");
        // Noted before any hold, so this is the time the fetch was asked for and not when it was
        // answered.
        groupFetchTimes.push_back(scheduler().monotonicMs());
        groupQueries.push_back(GroupQuery{testUrl, delays, selected, sortType});
        if (groupsHold) {
            auto hold = groupsHold;
            // Holds one fetch only, in the same way as `setupHold`, so a test can let a newer
            // fetch overtake an older one.
            groupsHold.reset();
            auto held = hold->future();
            co_await held;
        }
        if (groupsThrow)
            throw AppError("groups broken");
        // Queued answers come first, one for each fetch; once they are used up, the fixed `groups`
        // are returned.
        if (!groupAnswers.empty()) {
            auto answer = groupAnswers.front();
            groupAnswers.pop_front();
            co_return answer;
        }
        // A copy: co_return of an lvalue moves from it.
        co_return std::vector<Group>(groups);
    }
    QCoro::Task<std::string> changeProxy(ChangeProxyParams params) override
    {
        calls.push_back("changeProxy(" + params.groupName + "," + params.proxyName + ")");
        co_return std::string(changeProxyAnswer);
    }
    void closeConnections() override { calls.push_back("closeConnections"); }
    void resetConnections() override { calls.push_back("resetConnections"); }
    QCoro::Task<std::vector<ExternalProvider>> getExternalProviders() override
    {
        calls.push_back("getExternalProviders");
        co_return std::vector<ExternalProvider>(externalProviders);
    }
    QCoro::Task<std::optional<ExternalProvider>> getExternalProvider(std::string name) override
    {
        calls.push_back("getExternalProvider(" + name + ")");
        co_return std::optional<ExternalProvider>(rereadProvider);
    }
    QCoro::Task<std::string> updateExternalProvider(std::string name) override
    {
        calls.push_back("updateExternalProvider(" + name + ")");
        // The call is already recorded at this point, so tests can count failed updates too.
        if (updateProviderThrows)
            throw AppError("socket gone");
        co_return std::string(updateProviderAnswer);
    }

    // ----- profiles, store and view
    QCoro::Task<std::string> deleteFile(QString path) override
    {
        // Recorded before the refusal is looked up, so the list holds the attempts and not just
        // the files that went.
        deletedFiles.push_back(path);
        if (auto refusal = deleteFileAnswers.find(path); refusal != deleteFileAnswers.end()) {
            std::string text = refusal->second;
            co_return text;
        }
        // Really deletes, because tests check the disk afterwards. Directories go with their
        // contents, and a path that does not exist is still answered with the empty text for
        // success.
        QFileInfo info(path);
        if (info.isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
        co_return std::string();
    }
    // Serves documents[url]; an address without a document fails like a refused download.
    QCoro::Task<Profile> updateProfileDocument(Profile profile, bool applyServerReplacement) override
    {
        // Recorded before the hold and the lookup, so a download that fails is counted as well.
        profileUpdates.push_back({profile.url, applyServerReplacement});
        // This hold is not cleared, so updates wait here until the test completes or resets it.
        if (profileUpdateHold) {
            auto held = profileUpdateHold->future();
            co_await held;
        }
        auto document = documents.find(profile.url);
        if (document == documents.end())
            throw AppError("Download failed: " + profile.url);
        // Only fills an empty label; a name the profile already has is kept.
        if (profile.label.empty())
            profile.label = "downloaded";
        co_return co_await storeDocument(std::move(profile), document->second);
    }
    QCoro::Task<Profile> saveProfileDocument(Profile profile, QByteArray bytes, bool applyServerReplacement) override
    {
        profileSaves.push_back({profile.label, applyServerReplacement});
        // Content starting with "invalid" stands for a document the core rejects. It is noted in
        // `profileSaves`, but nothing is written.
        if (bytes.startsWith("invalid"))
            throw AppError("Invalid profile");
        co_return co_await storeDocument(std::move(profile), bytes.toStdString());
    }
    // Shared end of a download and a save. The text goes through the profile storage to the path
    // the app itself derives from the id, so later reads find it, and the update date is set only
    // once the write has succeeded.
    QCoro::Task<Profile> storeDocument(Profile profile, std::string text)
    {
        const QString path = co_await appPath().getProfilePath(QString::number(profile.id));
        // A test's temporary home may not have the profile directory yet, and it has to exist
        // before the write.
        PrivateFiles::ensurePrivateDir(QFileInfo(path).absolutePath());
        co_await ProfileStorage::writeProfile(path, std::move(text));
        profile.lastUpdateDate = scheduler().now();
        co_return profile;
    }

    // ----- DDNS
    QCoro::Task<std::string> validateConfigWithData(std::string text) override
    {
        validatedTexts.push_back(std::move(text));
        // The text has been recorded by now, so a test can wait for its arrival and act while the
        // validation is still open.
        if (validateHold) {
            auto held = validateHold->future();
            co_await held;
        }
        if (validateThrows)
            throw AppError("The core did not answer validateConfig");
        co_return std::string(validateAnswer);
    }
    // Proxies listed in timeouts answer -1; the others answer delayValue.
    QCoro::Task<Delay> getDelay(std::string testUrl, std::string proxyName) override
    {
        delayTests.push_back(testUrl + "::" + proxyName);
        delayTestTimes.push_back(scheduler().monotonicMs());
        // Waits on the scheduler, so a slow proxy costs virtual time only; the time noted above is
        // the start of the test.
        if (delayLatency)
            co_await sleepFor(*delayLatency);
        Delay delay{proxyName, testUrl, timeouts.count(proxyName) ? -1 : delayValue};
        co_return delay;
    }

    // Group refresh passes that reached the core (one fetch each while it reports groups).
    int groupRefreshes() const { return count("getProxiesGroups"); }
    // Compares whole entries, so calls recorded with arguments need them in full: "getConfig(42)"
    // is counted, "getConfig" alone is not.
    int count(const std::string &call) const { return int(std::count(calls.begin(), calls.end(), call)); }

    std::vector<std::string> calls;
    bool attached = false;
    int coreKills = 0; // killStartedCores calls (kept out of `calls`)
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
    // The fixture sets this to config.yaml in the temporary home; setupConfig() reads it on each
    // call.
    QString configPath;
    std::vector<std::string> seenConfigs;
    SetupParams lastParams;
    std::vector<QString> deletedFiles;
    std::map<QString, std::string> deleteFileAnswers;
    std::map<std::string, std::string> documents;
    // The profile's address and whether server replacement was asked for; `profileSaves` holds the
    // label in place of the address.
    std::vector<std::pair<std::string, bool>> profileUpdates;
    std::vector<std::pair<std::string, bool>> profileSaves;
    std::shared_ptr<Completer<void>> profileUpdateHold;
    // groups and proxies
    struct GroupQuery
    {
        std::string testUrl;
        DelayMap delays;
        SelectedMap selected;
        ProxiesSortType sortType = ProxiesSortType::none;
    };
    // Like the stand-in core: a GLOBAL selector holding DIRECT and REJECT.
    std::vector<Group> groups{Group{GroupType::Selector,
                                    {Proxy{"DIRECT", "Direct", std::nullopt, std::nullopt},
                                     Proxy{"REJECT", "Reject", std::nullopt, std::nullopt}},
                                    "DIRECT", std::nullopt, std::nullopt, "", "GLOBAL"}};
    // Answers for the next fetches, oldest first; they take precedence over `groups`.
    std::deque<std::vector<Group>> groupAnswers;
    std::shared_ptr<Completer<void>> groupsHold;
    bool groupsThrow = false;
    std::vector<qint64> groupFetchTimes;
    std::vector<GroupQuery> groupQueries;
    std::string changeProxyAnswer;
    std::vector<ExternalProvider> externalProviders;
    std::optional<ExternalProvider> rereadProvider;
    std::string updateProviderAnswer;
    bool updateProviderThrows = false;
    // DDNS
    std::vector<std::string> validatedTexts;
    std::string validateAnswer;
    std::shared_ptr<Completer<void>> validateHold;
    bool validateThrows = false;
    std::optional<Millis> delayLatency;
    std::vector<std::string> delayTests;
    std::vector<qint64> delayTestTimes;
    // Matched by proxy name only, so a listed proxy times out for any test address.
    std::set<std::string> timeouts;
    std::int64_t delayValue = 120;
};

// The global state's side: notices, dialogs and the start time, recorded.
class RecordingGlobal final : public ControllerGlobal
{
public:
    bool isMounted() const override { return mounted; }
    void showNotifier(const std::string &text) override
    {
        // Empty texts are dropped, so `notices` holds just what a user would get to read.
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
        // The call is recorded but `start` stays unset and the tasks do not run, which is how the
        // controller can tell that the start failed.
        if (listenerFails)
            co_return; // the core could not open its listener: nothing started
        // A start time that is already there is kept, so starting again does not reset the running
        // time.
        if (!start)
            start = scheduler().nowMs();
        // The tasks run one after another, and one that throws ends the start without the rest.
        for (auto &task : tasks)
            co_await task();
    }
    QCoro::Task<void> handleStop() override
    {
        calls.push_back("handleStop");
        start.reset();
        co_return;
    }
    // Has the same effect as handleStop() but its own entry, so tests can tell which of the two
    // ways the controller took.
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
    // Hands the configuration back unchanged, so scripts have no influence on what these tests
    // see.
    QCoro::Task<Json> handleEvaluate(std::string, Json config) override { co_return config; }
    void popToRoot() override { calls.push_back("popToRoot"); }

    bool mounted = true;
    std::vector<std::string> notices;
    std::vector<std::string> messages;
    std::vector<std::string> calls;
    bool messageAnswer = true;
    std::optional<std::int64_t> start;
    bool pending = true;
    bool listenerFails = false;
    std::optional<SetupState> last;
};

// Members are built from top to bottom and destroyed in reverse. The paths, the secrets and the
// clock therefore come first, and the controller, which uses all of them, comes last and is the
// first to go.
struct ControllerFixture
{
    ScopedTempAppPath paths;
    // The core's configuration carries the controller's secret, kept in the secure store.
    ScopedSecureStore secrets;
    ScopedVirtualScheduler time;
    std::shared_ptr<ScriptedCore> core = std::make_shared<ScriptedCore>();
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::shared_ptr<RecordingGlobal> global = std::make_shared<RecordingGlobal>();
    RecordingSystem system;
    bool preferencesReadable = true;
    std::vector<std::string> ddnsTimers;
    // When (monotonic ms) and what the settings save wrote.
    std::vector<std::pair<qint64, Config>> savedConfigs;
    // The remote configuration and DDNS map the controller reads (DDNS off until one is loaded).
    CloudVersionStorage cloudVersion;
    std::unique_ptr<AppController> controller;

    // The DDNS map comes from `ddnsMapSource`, which outlives the fixture (none: it never arrives).
    explicit ControllerFixture(DdnsMapSource *ddnsMapSource = nullptr)
    {
        // Set before the controller is built, so system calls made from the start on are recorded
        // rather than reaching the desktop.
        setSystemFacade(&system);
        core->configPath = paths.home() + "/config.yaml";
        AppController::Dependencies deps;
        deps.defaultUA = "OV/v6.6.0 clash-verge Platform/windows";
        // Reads the member at the time of the call, so a test can change it after construction.
        deps.preferencesReadable = [this]() -> QCoro::Task<bool> { co_return preferencesReadable; };
        deps.scheduleManualSubscriptionLikeDdnsPauseWindow = [this](std::optional<Millis> retryAfter) {
            // A retry after 5000 ms is noted as "pause, replace after 5000 ms", and one without a
            // value as "pause". No timer is started.
            ddnsTimers.push_back(retryAfter ? "pause, replace after " + std::to_string(retryAfter->count()) + " ms"
                                            : std::string("pause"));
        };
        deps.scheduleManualSubscriptionLikeDdnsReplace = [this](Millis delay) {
            ddnsTimers.push_back("replace after " + std::to_string(delay.count()) + " ms");
        };
        deps.saveConfig = [this](Config config) -> QCoro::Task<bool> {
            // Stores the virtual time with the document, which lets the debounce test measure 700
            // ms exactly. The save is then reported as successful.
            savedConfigs.push_back({scheduler().monotonicMs(), std::move(config)});
            co_return true;
        };
        deps.cloudVersionStorage = &cloudVersion;
        deps.ddnsMapSource = ddnsMapSource;
        controller = wireController(core, store, global, std::move(deps));
    }
    // Workers are settled first, while the controller and the system facade are still in place for
    // whatever resumes. The controller itself is destroyed after this body, together with the
    // other members.
    ~ControllerFixture()
    {
        settleWorkers();
        setSystemFacade(nullptr);
        // Pending debounced actions would fire on the next test's clock.
        debouncer().cancelAll();
    }

    int groupRefreshes() const { return core->groupRefreshes(); }

    // Work the controller handed to a worker (a setup's config write, a store read) resumes it
    // through an event: that work ends and is delivered while the controller still exists, or it
    // would resume on a destroyed one during the next test.
    void settleWorkers()
    {
        QDeadlineTimer deadline(60000);
        // One quiet round is not enough, since an event handled in it may hand new work to a
        // worker. Two in a row are needed, and a round that ends with a worker active starts the
        // count again. After 60 real seconds the loop gives up, so teardown cannot hang.
        for (int quietRounds = 0; quietRounds < 2 && !deadline.hasExpired();) {
            // The lower bound of 1 ms covers a deadline that runs out between the loop's check and
            // this call.
            QThreadPool::globalInstance()->waitForDone(int(std::max<qint64>(1, deadline.remainingTime())));
            QCoreApplication::processEvents();
            quietRounds = QThreadPool::globalInstance()->activeThreadCount() == 0 ? quietRounds + 1 : 0;
        }
    }

    template<typename T>
    T drive(QCoro::Task<T> &&task, Millis step = Millis(50))
    {
        return driveOnVirtualTime(*time, std::move(task), step);
    }

    // For work the controller starts without awaiting it: turns the event loop and moves virtual
    // time until the condition holds (workers deliver through real events); false if it never does.
    bool driveUntil(const std::function<bool()> &condition, Millis step = Millis(10))
    {
        return waitUntil([&] {
            // Asked before the clock moves, so a condition that already holds costs no virtual
            // time, and asked again after the step so that its effect counts in the same round.
            if (condition())
                return true;
            time->advance(step);
            return condition();
        }, std::chrono::seconds(60));
    }
};
