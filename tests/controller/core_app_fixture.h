/*
 * Builds a working controller in dependency order: stored profile first, then the provider
 * container and its stores, then the core channel, client and gateway, and last the controller
 * wired over them. The constructor returns only after the current profile has been waited for, so
 * a test can use the controller at once. Members point into one another, so their declaration
 * order is also the reverse of a valid destruction order.
 */
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/debouncer.h"
#include "controller/controller_fixture.h"
#include "controller/channel_core_gateway.h"
#include "controller/provider_stores.h"
#include "core/core_client.h"
#include "core/core_event_hub.h"
#include "core/core_channel.h"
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
    using CoreFactory = std::function<std::shared_ptr<ChannelCoreGateway>(CoreClient &, AppPath &)>;

    ScopedVirtualScheduler time;
    ScopedTempAppPath env;
    ScopedSecureStore secrets;
    Database db{env.paths()};
    Profile profile = Profile::normal("main");
    std::unique_ptr<state::ProviderContainer> container;
    state::Subscription keepProfiles;
    CoreEventHub events;
    std::unique_ptr<CoreChannel> service;
    std::unique_ptr<CoreClient> channel;
    std::shared_ptr<ChannelCoreGateway> coreControl;
    ControllerStores stores;
    std::shared_ptr<RecordingGlobal> global = std::make_shared<RecordingGlobal>();
    std::unique_ptr<AppController> controller;

    // An empty factory selects a plain ChannelCoreGateway; a test passes its own to put another
    // gateway over the same client.
    explicit CoreAppFixture(const std::string &document, const CoreFactory &makeCore = {})
    {
        // The environment belongs to the whole process, so a mode set by an earlier test would
        // otherwise carry over.
        qunsetenv("VANTOR_STANDIN_MODE");
        ProfileCipher::forgetKey();
        runTask(db.profilesDao().setAll({profile}));
        // The path is derived from the same id as the database row, which ties the document to the
        // profile.
        const QString path = runTask(appPath().getProfilePath(QString::number(profile.id)));
        runTask(ProfileStorage::writeProfile(path, document));
        container = appProviders(db, env.paths(), profile.id);
        // As in the application: the settings outlive their readers.
        container->keepAlive(configProvider);
        keepProfiles = container->listen(profilesProvider, [](const auto &) {});
        stores = providerStores(*container);
        waitForCurrentProfile(*container, *stores.profiles);

        CoreChannel::Dependencies deps;
        deps.corePath = [] { return standinCorePath(); };
        // A raw pointer to a member; events is declared before service and is therefore destroyed
        // after it.
        deps.events = &events;
        service = std::make_unique<CoreChannel>(std::move(deps));
        channel = std::make_unique<CoreClient>(*service);
        coreControl = makeCore ? makeCore(*channel, env.paths()) : std::make_shared<ChannelCoreGateway>(*channel, env.paths());
        AppController::Dependencies controllerDeps;
        controllerDeps.defaultUA = "UA";
        controller = wireController(coreControl, stores, global, std::move(controllerDeps));
    }

    ~CoreAppFixture()
    {
        // The controller goes first, while the core it was wired to still exists, and the shutdown
        // then runs on a live service. Pending debounced calls are cancelled last because the
        // debouncer is not a member and outlives the fixture.
        controller.reset();
        runTask(service->shutdown(false));
        debouncer().cancelAll();
    }

    // A copy would leave the service pointing at the other fixture's events.
    CoreAppFixture(const CoreAppFixture &) = delete;
    CoreAppFixture &operator=(const CoreAppFixture &) = delete;
};
