#pragma once

#include <memory>

#include "controller/run_state_store.h"
#include "controller/view_store.h"
#include "ddns/ddns_status_store.h"
#include "providers/profile_store.h"
#include "providers/proxy_store.h"
#include "providers/settings_store.h"

// The application state the controller reads and writes, one interface per feature; each part
// of the controller is handed only the ones it works on. The controller never keeps a copy of
// its own.
struct ControllerStores
{
    std::shared_ptr<RunStateStore> runState;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<ProfileStore> profiles;
    std::shared_ptr<ProxyStore> proxies;
    std::shared_ptr<ViewStore> view;
    std::shared_ptr<DdnsStatusStore> ddnsStatus;

    ControllerStores() = default;
    // Every feature's state from one object that keeps all of them (the provider container's).
    template<typename AllStores>
    ControllerStores(std::shared_ptr<AllStores> all) // NOLINT(google-explicit-constructor)
        : runState(all), settings(all), profiles(all), proxies(all), view(all), ddnsStatus(std::move(all))
    {}
};
