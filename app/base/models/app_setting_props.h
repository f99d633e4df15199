#pragma once

#include <optional>
#include <string>
#include <vector>

#include "enum/enums.h"
#include "models/json_reader.h"

// The latency-test address used when a group names none (the operator's setting
// "defaultTestUrl", a connectivity-check endpoint answering 204).
std::string defaultTestUrl();

// How the application behaves: language, dashboard cards, start-up and window behaviour.
struct AppSettingProps
{
    std::optional<std::string> locale;
    std::vector<DashboardWidget> dashboardWidgets = defaultDashboardWidgets();
    bool onlyStatisticsProxy = false;
    bool autoLaunch = false;
    bool silentLaunch = false;
    bool autoRun = false;
    bool openLogs = false;
    bool closeConnections = true;
    std::string testUrl = defaultTestUrl();
    bool isAnimateToPage = true;
    bool showLabel = true;
    bool crashlytics = true;
    bool minimizeOnExit = true;
    bool hidden = false;
    bool developerMode = false;
    RestoreStrategy restoreStrategy = RestoreStrategy::compatible;
    bool showTrayTitle = true;

    bool operator==(const AppSettingProps &) const = default;

    // Never fails: none, a non-object or any damage inside gives the default record.
    static AppSettingProps safeFromJson(const Json *json);
};

// The dashboard's cards: one name that is no card replaces the whole list by the default cards.
// None or a non-list gives the default cards too. Never fails.
std::vector<DashboardWidget> dashboardWidgetsSafeFormJson(const Json *json);

Json toJson(const AppSettingProps &props);
std::string toString(const AppSettingProps &props);

template <>
struct std::hash<AppSettingProps>
{
    std::size_t operator()(const AppSettingProps &props) const noexcept;
};
