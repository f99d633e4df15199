/*
 * Screen-state records become JSON objects whose keys repeat the field names. Values such as item
 * lists pass through JsonWrite::value, while simple ones such as a column count or a loading flag
 * go into the object directly. A key renamed here must also be renamed in the QML that reads it.
 */
#include "providers/provider_json.h"

Json toJson(const NavigationItem &item)
{
    return Json{{"icon", item.icon},
                {"label", JsonWrite::value(item.label)},
                {"description", JsonWrite::value(item.description)},
                {"keep", item.keep},
                {"path", JsonWrite::value(item.path)},
                {"modes", JsonWrite::value(item.modes)}};
}

Json toJson(const NavigationItemsState &state)
{
    // The list stays inside an object, so readers reach it through the "value" key and not as a
    // bare array.
    return Json{{"value", JsonWrite::value(state.value)}};
}

Json toJson(const NavigationState &state)
{
    return Json{{"pageLabel", JsonWrite::value(state.pageLabel)},
                {"navigationItems", JsonWrite::value(state.navigationItems)},
                {"viewMode", JsonWrite::value(state.viewMode)},
                {"locale", JsonWrite::value(state.locale)},
                {"currentIndex", state.currentIndex}};
}

Json toJson(const DashboardState &state)
{
    return Json{{"dashboardWidgets", JsonWrite::value(state.dashboardWidgets)}, {"contentWidth", state.contentWidth}};
}

Json toJson(const GroupsState &state)
{
    return Json{{"value", JsonWrite::value(state.value)}};
}

Json toJson(const ProfilesState &state)
{
    return Json{{"profiles", JsonWrite::value(state.profiles)},
                {"currentProfileId", JsonWrite::value(state.currentProfileId)},
                {"columns", state.columns}};
}

Json toJson(const ProxiesListState &state)
{
    // JSON has no sets, so the names are written as an array. Starting from Json::array() makes an
    // empty set come out as [] and not as null; the names a and b give ["a","b"].
    Json unfolded = Json::array();
    for (const auto &name : state.currentUnfoldSet)
        unfolded.push_back(name);
    return Json{{"groups", JsonWrite::value(state.groups)},
                {"currentUnfoldSet", unfolded},
                {"proxyCardType", JsonWrite::value(state.proxyCardType)},
                {"columns", state.columns}};
}

Json toJson(const ProxiesTabState &state)
{
    return Json{{"groups", JsonWrite::value(state.groups)},
                {"currentGroupName", JsonWrite::value(state.currentGroupName)},
                {"proxyCardType", JsonWrite::value(state.proxyCardType)},
                {"columns", state.columns}};
}

Json toJson(const IpInfo &info)
{
    return Json{{"ip", info.ip}, {"countryCode", info.countryCode}};
}

Json toJson(const NetworkDetectionState &state)
{
    // A missing ipInfo is ambiguous alone: with isLoading true a lookup is running, with false
    // none has succeeded.
    return Json{{"isLoading", state.isLoading}, {"ipInfo", JsonWrite::value(state.ipInfo)}};
}
