#pragma once

#include <memory>

#include <QCoreApplication>

#include "common/debouncer.h"
#include "common/render.h"
#include "common/scheduler.h"
#include "common/uncaught_errors.h"
#include "controller/controller_fixture.h"
#include "controller/provider_stores.h"
#include "database/database.h"
#include "plugins/proxy_platform.h"
#include "plugins/recording_proxy_platform.h"
#include "plugins/recording_window.h"
#include "plugins/window.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/settings_providers.h"
#include "state/provider_container.h"
#include "support/controller_wiring.h"
#include "support/temp_app_path.h"

// The application's real providers on a real database file and an application controller over
// a scripted core, on virtual time, with a recording proxy platform.
struct ControllerOnRealProviders
{
    void wire(AppController::Dependencies deps = {})
    {
        container = appProviders(db, env.paths());
        stores = providerStores(*container);
        controller = wireController(scripted, stores, global, std::move(deps));
    }

    template<typename P>
    typename P::Value read(const P &provider)
    {
        container->flush();
        return container->read(provider);
    }

    ScopedVirtualScheduler time;
    ScopedTempAppPath env;
    ScopedSecureStore secrets;
    Database db{env.paths()};
    RecordingProxyPlatform proxy;
    std::unique_ptr<state::ProviderContainer> container;
    std::shared_ptr<ScriptedCore> scripted = std::make_shared<ScriptedCore>();
    ControllerStores stores;
    std::shared_ptr<RecordingGlobal> global = std::make_shared<RecordingGlobal>();
    std::unique_ptr<AppController> controller;
};

// What the desktop managers drive. Uncaught errors are collected instead of written to the crash
// log; saves of the settings are counted.
struct DesktopFixture : ControllerOnRealProviders
{
    DesktopFixture()
    {
        setProxyPlatform(&proxy);
        setWindow(&window);
        UncaughtErrors::setWriter([this](const std::string &error, const std::string &) { uncaught.push_back(error); });
        AppController::Dependencies deps;
        deps.saveConfig = [this](Config) -> QCoro::Task<bool> {
            ++saves;
            co_return true;
        };
        deps.localIpAddress = [this] { return std::string("192.0.2.") + std::to_string(++localIpReads); };
        wire(std::move(deps));
        // The running application always watches the settings document (its save listener).
        settingsWatch = container->listen(configProvider, [](const Config &) {});
    }

    ~DesktopFixture()
    {
        // Pending timers of the process-wide helpers belong to this test's clock.
        render().resume();
        debouncer().cancelAll();
        UncaughtErrors::setWriter({});
        setWindow(nullptr);
        setProxyPlatform(nullptr);
    }

    void advance(Millis by)
    {
        for (Millis done{0}; done < by; done += Millis(10)) {
            QCoreApplication::processEvents();
            time->advance(Millis(10));
        }
        container->flush();
        QCoreApplication::processEvents();
    }

    RecordingWindow window;
    state::Subscription settingsWatch;
    std::vector<std::string> uncaught;
    int saves = 0;
    int localIpReads = 0;
};
