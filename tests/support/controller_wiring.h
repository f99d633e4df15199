#pragma once

// What the fixtures over an application controller share: the application's providers on the
// test's database file and file locations, and a controller over a core, a store and a global
// state. Each fixture adds its own dependencies and keeps the parts in its own members.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/app_path.h"
#include "controller/app_controller.h"
#include "common/preferences.h"
#include "controller/controller_stores.h"
#include "database/database.h"
#include "providers/database_providers.h"
#include "providers/settings_providers.h"
#include "state/provider_container.h"
#include "support/async_test.h"

// The providers over `db` and `paths`, with `currentProfile` as the current profile when given.
inline std::unique_ptr<state::ProviderContainer> appProviders(Database &db, AppPath &paths,
                                                              std::optional<std::int64_t> currentProfile = std::nullopt)
{
    std::vector<state::Override> overrides{databaseProvider.overrideWithValue(&db),
                                           appPathProvider.overrideWithValue(&paths)};
    if (currentProfile)
        overrides.push_back(currentProfileIdProvider.overrideWithValue(currentProfile));
    return std::make_unique<state::ProviderContainer>(std::move(overrides));
}

// Waits (real time) until the store has read the current profile: the profile list loads on a
// worker. Throws when it never does.
inline void waitForCurrentProfile(state::ProviderContainer &container, const ProfileStore &store)
{
    if (!waitUntil([&] {
            container.flush();
            return store.currentProfile().has_value();
        }))
        throw std::runtime_error("the profile list did not load");
}

// The preference calls `deps` leaves unset go to the store the test installed process-wide (the
// default one when none), as it is at each call; the file locations it leaves unset are the ones
// installed now.
inline AppController::Dependencies withInstalledPreferences(AppController::Dependencies deps)
{
    if (!deps.preferencesReadable)
        deps.preferencesReadable = []() -> QCoro::Task<bool> { co_return co_await preferences().isInit(); };
    if (!deps.clearPreferences)
        deps.clearPreferences = []() -> QCoro::Task<void> { co_await preferences().clearPreferences(); };
    if (!deps.saveConfig)
        deps.saveConfig = [](Config config) -> QCoro::Task<bool> { co_return co_await preferences().saveConfig(std::move(config)); };
    if (!deps.paths)
        deps.paths = &appPath();
    return deps;
}

// A controller that gives the screens no more than the run's file locations (`paths`, which
// outlive it): no core, stores or global state, the installed preference store.
inline std::unique_ptr<AppController> pathsOnlyController(AppPath &paths)
{
    AppController::Dependencies deps;
    deps.paths = &paths;
    return std::make_unique<AppController>(withInstalledPreferences(std::move(deps)));
}

// A controller over `core`, `stores` and `global`, with whatever else `deps` sets (the preference
// calls it leaves unset: withInstalledPreferences).
inline std::unique_ptr<AppController> wireController(std::shared_ptr<CoreGateway> core,
                                                     ControllerStores stores,
                                                     std::shared_ptr<ControllerGlobal> global,
                                                     AppController::Dependencies deps = {})
{
    deps = withInstalledPreferences(std::move(deps));
    deps.core = std::move(core);
    deps.stores = std::move(stores);
    deps.global = std::move(global);
    return std::make_unique<AppController>(std::move(deps));
}
