#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/debouncer.h"
#include "controller/controller_fixture.h"
#include "controller/core_controller_control.h"
#include "controller/provider_controller_store.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_service.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "profile/profile_storage.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "support/controller_wiring.h"
#include "support/standin_core.h"

// The controller on the application's providers, a real database file holding one stored profile,
// and the real stand-in core behind a channel of its own, on virtual time. Tests and benchmarks
// share it, so a set-up failure throws.
struct CoreAppFixture
{
    using CoreFactory = std::function<std::shared_ptr<CoreControllerControl>(CoreController &)>;

    ScopedVirtualScheduler time;
    ScopedTempAppPath env;
    ScopedSecureStore secrets;
    Database db{env.paths()};
    Profile profile = Profile::normal("main");
    std::unique_ptr<state::ProviderContainer> container;
    state::Subscription keepProfiles;
    CoreEventManager events;
    std::unique_ptr<CoreService> service;
    std::unique_ptr<CoreController> channel;
    std::shared_ptr<CoreControllerControl> coreControl;
    std::shared_ptr<ProviderControllerStore> store;
    std::shared_ptr<RecordingGlobal> global = std::make_shared<RecordingGlobal>();
    std::unique_ptr<AppController> controller;

    explicit CoreAppFixture(const std::string &document, const CoreFactory &makeCore = {})
    {
        qunsetenv("VANTOR_STANDIN_MODE");
        ProfileCipher::forgetKey();
        runTask(db.profilesDao().setAll({profile}));
        const QString path = runTask(appPath().getProfilePath(QString::number(profile.id)));
        runTask(ProfileStorage::writeProfile(path, document));
        container = appProviders(db, env.paths(), profile.id);
        // As in the application: the settings outlive their readers.
        container->keepAlive(configProvider);
        keepProfiles = container->listen(profilesProvider, [](const auto &) {});
        store = std::make_shared<ProviderControllerStore>(*container);
        waitForCurrentProfile(*container, *store);

        CoreService::Dependencies deps;
        deps.corePath = [] { return standinCorePath(); };
        deps.events = &events;
        service = std::make_unique<CoreService>(std::move(deps));
        channel = std::make_unique<CoreController>(*service);
        coreControl = makeCore ? makeCore(*channel) : std::make_shared<CoreControllerControl>(*channel);
        AppController::Dependencies controllerDeps;
        controllerDeps.defaultUA = "UA";
        controller = wireController(coreControl, store, global, std::move(controllerDeps));
    }

    ~CoreAppFixture()
    {
        controller.reset();
        runTask(service->shutdown(false));
        debouncer().cancelAll();
    }

    CoreAppFixture(const CoreAppFixture &) = delete;
    CoreAppFixture &operator=(const CoreAppFixture &) = delete;
};
