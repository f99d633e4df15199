#pragma once

#include "models/selector_states.h"
#include "state/state.h"

// Each record gathers exactly the inputs of one desktop-side reaction, so the reaction runs once per
// real change: the started flag, the system-proxy request, the tray, the public-address check
// trigger and the automatic system DNS.
extern const state::Provider<bool> isStartProvider;
extern const state::Provider<ProxyState> proxyStateProvider;
extern const state::Provider<TrayState> trayStateProvider;
extern const state::Provider<VM3<bool, std::int64_t, bool>> checkIpProvider;
extern const state::Provider<VM2<bool, bool>> autoSetSystemDnsStateProvider;
