#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include "cloud/login_state.h"
#include "common/debouncer.h"
#include "common/preference_file_store.h"
#include "common/preferences.h"
#include "controller/controller_fixture.h"
#include "controller/provider_stores.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "providers/app_container.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/family_providers.h"
#include "providers/group_state_providers.h"
#include "providers/settings_providers.h"
#include "remote_config/cloud_version_storage.h"
#include "request/http_client.h"
#include "screen_services/screen_services.h"
#include "state/state.h"
#include "support/async_test.h"
#include "support/controller_wiring.h"

// The dashboard's view-models on the application's real providers and database, a real
// controller over a scripted core, private preferences and virtual time. Questions to the user
// are answered by `answer` and recorded.
struct DashboardWorld
{
    explicit DashboardWorld(std::optional<Profile> profile = std::nullopt, AppPath *paths = nullptr)
        : env(paths ? nullptr : std::make_unique<ScopedTempAppPath>()), appPaths(paths ? *paths : env->paths())
    {
        PreferenceFileStore::resetCache();
        if (!paths) {
            prefs = std::make_unique<Preferences>(appPaths);
            setPreferences(prefs.get());
        }
        db = std::make_unique<Database>(appPaths);
        std::vector<state::Override> overrides{databaseProvider.overrideWithValue(db.get()),
                                               appPathProvider.overrideWithValue(&appPaths),
                                               cloudVersionStorageProvider.overrideWithValue(&cloudVersion)};
        if (profile) {
            runTask(db->profilesDao().setAll({*profile}));
            overrides.push_back(currentProfileIdProvider.overrideWithValue(profile->id));
        }
        // As the application builds it: the settings document stays alive while nothing watches it.
        container = createAppContainer(std::move(overrides));
        keepProfiles = container->listen(profilesProvider, [](const auto &) {});
        stores = providerStores(*container);
        if (profile)
            waitUntil([&] {
                container->flush();
                return stores.profiles->currentProfile().has_value();
            });
        core->configPath = appPaths.homeDirSync() + "/config.yaml";
        core->profileConfig = Json::parse(R"({"proxies":[],"rules":["MATCH,DIRECT"]})");
        AppController::Dependencies deps;
        deps.defaultUA = "UA";
        deps.saveConfig = [](Config) -> QCoro::Task<bool> { co_return true; };
        deps.cloudVersionStorage = &cloudVersion;
        controller = wireController(core, stores, global, std::move(deps));
        services.container = container.get();
        services.controller = controller.get();
        services.debouncer = &debounce;
        services.loginState = &login;
        services.cloudVersionStorage = &cloudVersion;
        services.confirm = [this](std::string title, std::string message) -> QCoro::Task<std::optional<bool>> {
            questions.push_back(title + ": " + message);
            co_return std::optional<bool>(answer);
        };
        services.notify = [this](const std::string &text) { notices.push_back(text); };
        services.openUrl = [this](std::string url) -> QCoro::Task<void> {
            opened.push_back(std::move(url));
            co_return;
        };
    }
    ~DashboardWorld()
    {
        debounce.cancelAll();
        debouncer().cancelAll();
        // A setup still waiting on a background job (a file removal) resumes when the job's
        // result is delivered: let that happen while its controller is alive, or the next test's
        // event loop resumes it on freed memory.
        for (int round = 0; round < 20; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (QThreadPool::globalInstance()->activeThreadCount() == 0 && db->jobsInFlight() == 0)
                break;
        }
        controller.reset();
        container.reset();
        if (prefs)
            setPreferences(nullptr);
        PreferenceFileStore::resetCache();
    }

    // Connects the core as the application's start-up does.
    void connect() { drive(controller->coreLifecycle().restartCore()); }
    // One turn of the event loop. Virtual time moves on by `step` only while no real party works
    // for the application (an HTTP request, a database job, a background worker), for up to three
    // seconds of real time per busy stretch, so the application's own time-outs never fire just
    // because a loaded machine needed some real milliseconds.
    void turn(Millis step)
    {
        waitForEvents(std::chrono::milliseconds(2));
        container->flush();
        const bool working = HttpClient::requestsInFlight() > 0 || db->jobsInFlight() > 0
                             || QThreadPool::globalInstance()->activeThreadCount() > 0;
        if (working) {
            if (!busy.isValid())
                busy.start();
            if (busy.elapsed() < 3000) {
                QThread::msleep(1);
                return;
            }
        } else {
            busy.invalidate();
        }
        time->advance(step);
    }
    // Lets the given virtual time pass.
    void advance(Millis by, Millis step = Millis(50))
    {
        const qint64 until = time->monotonicMs() + by.count();
        while (time->monotonicMs() < until)
            turn(Millis(std::min<qint64>(step.count(), until - time->monotonicMs())));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        container->flush();
    }
    // Turns until the condition holds (at most 60 s of real time).
    bool until(const std::function<bool()> &condition, Millis step = Millis(10))
    {
        return turnUntil(condition, [&] { turn(step); }, std::chrono::seconds(60));
    }
    // Runs a task to its end on the same turns.
    template<typename T>
    T drive(QCoro::Task<T> &&task, Millis step = Millis(50))
    {
        return driveTask(std::move(task), [&] { turn(step); });
    }
    PreferenceFileStore &preferenceStore() { return *runTask(preferences().getInstance()); }

    ScopedVirtualScheduler time;
    std::unique_ptr<ScopedTempAppPath> env;
    AppPath &appPaths;
    // The remote configuration the page, the controller and the state read.
    CloudVersionStorage cloudVersion;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<Database> db;
    std::unique_ptr<state::ProviderContainer> container;
    state::Subscription keepProfiles;
    ControllerStores stores;
    std::shared_ptr<ScriptedCore> core = std::make_shared<ScriptedCore>();
    std::shared_ptr<RecordingGlobal> global = std::make_shared<RecordingGlobal>();
    std::unique_ptr<AppController> controller;
    Debouncer debounce;
    QElapsedTimer busy;
    // The sign-in the plan loads for.
    LoginState login;
    ScreenServices services;
    std::optional<bool> answer = true;
    std::vector<std::string> questions;
    std::vector<std::string> notices;
    // The web addresses the screens asked to open.
    std::vector<std::string> opened;
};

inline Group selectorGroup(const std::string &name, const std::vector<std::string> &members,
                           std::optional<std::string> now = std::nullopt, GroupType type = GroupType::Selector)
{
    Group group;
    group.type = type;
    group.name = name;
    group.now = std::move(now);
    for (const auto &member : members)
        group.all.push_back(Proxy{member, "Shadowsocks", std::nullopt, std::nullopt});
    return group;
}
