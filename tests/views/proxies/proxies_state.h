#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include "controller/controller_fixture.h"
#include "controller/provider_stores.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/family_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "support/controller_wiring.h"
#include "views/proxies/delay_test_runner.h"

namespace proxies_test {

// The application's state for the proxies screens without a core: the real providers on a real
// database file with one current profile, groups set directly, and a controller on a scripted
// core (tests, screen tests and benchmarks share it; failures throw). The controller reports to
// the recording global state unless another is given.
struct ProxiesState
{
    ScopedVirtualScheduler time;
    ScopedTempAppPath env;
    Database db{env.paths()};
    Profile profile = Profile::normal("main");
    std::unique_ptr<state::ProviderContainer> container;
    state::Subscription keepProfiles;
    std::shared_ptr<ScriptedCore> core = std::make_shared<ScriptedCore>();
    std::shared_ptr<RecordingGlobal> global = std::make_shared<RecordingGlobal>();
    std::unique_ptr<AppController> controller;
    std::unique_ptr<DelayTestRunner> runner;

    explicit ProxiesState(std::vector<Group> groups = {}, std::shared_ptr<ControllerGlobal> controllerGlobal = nullptr)
    {
        runTask(db.profilesDao().setAll({profile}));
        container = appProviders(db, env.paths(), profile.id);
        container->keepAlive(configProvider);
        keepProfiles = container->listen(profilesProvider, [](const auto &) {});
        ControllerStores stores = providerStores(*container);
        waitForCurrentProfile(*container, *stores.profiles);
        controller = wireController(core, stores, controllerGlobal ? std::move(controllerGlobal) : global);
        core->attached = true;
        runner = std::make_unique<DelayTestRunner>(*controller);
        // Global mode shows every group the core reports.
        container->notifier(patchClashConfigProvider).update([](const ClashConfig &c) {
            auto next = c;
            next.mode = Mode::global;
            return next;
        });
        container->notifier(groupsProvider).setState(std::move(groups));
        container->flush();
    }

    ~ProxiesState() { debouncer().cancelAll(); }

    void style(const std::function<void(ProxiesStyleProps &)> &edit)
    {
        container->notifier(proxiesStyleSettingProvider).update([&](const ProxiesStyleProps &p) {
            auto next = p;
            edit(next);
            return next;
        });
    }
};

} // namespace proxies_test
