#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QSizeF>

#include "common/fixed_list.h"
#include "enum/enums.h"
#include "models/compute_groups_state.h"
#include "models/core_messages.h"
#include "models/group.h"
#include "models/log.h"
#include "models/selector_states.h"
#include "models/tracker_info.h"
#include "models/traffic.h"
#include "models/view_records.h"

// The runtime state of the application, never persisted. The global state service builds one
// at start-up with these start values; it seeds one app-state provider per field but `loading`.
struct AppState
{
    static constexpr std::size_t kMaxRequests = 1000;
    static constexpr std::size_t kMaxLogs = 1000;
    static constexpr std::size_t kMaxTraffics = 30;

    bool isInit = false;
    bool backBlock = false;
    PageLabel pageLabel = PageLabel::dashboard;
    // Installed applications; this platform lists none.
    std::vector<Package> packages;
    // Raised to force a new sort of the proxies.
    int sortNum = 0;
    QSizeF viewSize{0, 0};
    double sideWidth = 0;
    DelayMap delayMap;
    std::vector<Group> groups;
    // Each increase asks for a new public-address check.
    int checkIpNum = 0;
    Brightness brightness = Brightness::light;
    // How long the proxy has been running in ms; none while stopped.
    std::optional<std::int64_t> runTime;
    std::vector<ExternalProvider> providers;
    std::optional<std::string> localIp;
    FixedList<TrackerInfo> requests{kMaxRequests};
    // The platform version given to the start-up (10 on Windows).
    int version = 10;
    FixedList<Log> logs{kMaxLogs};
    FixedList<Traffic> traffics{kMaxTraffics};
    Traffic totalTraffic;
    bool realTunEnable = false;
    bool loading = false;
    CoreStatus coreStatus = CoreStatus::connecting;

    bool operator==(const AppState &) const = default;

    // The start values, with what the platform reports.
    static AppState initial(Brightness brightness, int version = 10)
    {
        AppState state;
        state.brightness = brightness;
        state.version = version;
        return state;
    }
};
