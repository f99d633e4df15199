#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "enum/enums.h"
#include "models/compute_groups_state.h"
#include "models/group.h"
#include "models/ip_info.h"
#include "models/profile.h"
#include "models/view_records.h"

// The records the providers compute for the screens, the tray and the system-proxy manager.
// Equal content means equal records, so a provider that recomputes an equal value does not
// rebuild its watchers.

// System brightness as the platform reports it.
enum class Brightness { light, dark };
template <>
struct EnumTraits<Brightness>
{
    static constexpr std::string_view typeName = "Brightness";
    static constexpr std::array names = std::to_array<std::string_view>({"light", "dark"});
};

// The groups for the current outbound mode, or filtered by a search text.
struct GroupsState
{
    std::vector<Group> value;
    bool operator==(const GroupsState &) const = default;
};

struct NavigationItemsState
{
    std::vector<NavigationItem> value;
    bool operator==(const NavigationItemsState &) const = default;
};

struct NavigationState
{
    PageLabel pageLabel = PageLabel::dashboard;
    std::vector<NavigationItem> navigationItems;
    ViewMode viewMode = ViewMode::mobile;
    std::optional<std::string> locale;
    int currentIndex = 0;

    bool operator==(const NavigationState &) const = default;

    // The last position whose item shows the page, 0 when none does.
    static int currentIndexOf(const std::vector<NavigationItem> &items, PageLabel pageLabel);
};

struct DashboardState
{
    std::vector<DashboardWidget> dashboardWidgets;
    double contentWidth = 0;
    bool operator==(const DashboardState &) const = default;
};

struct ProfilesState
{
    std::vector<Profile> profiles;
    std::optional<std::int64_t> currentProfileId;
    int columns = 1;

    bool operator==(const ProfilesState &) const = default;

    // One column per 280 logical pixels of content, at least one.
    static int columnsFor(double contentWidth);
};

struct ProxiesListState
{
    std::vector<Group> groups;
    std::set<std::string> currentUnfoldSet;
    ProxyCardType proxyCardType = ProxyCardType::expand;
    int columns = 1;
    bool operator==(const ProxiesListState &) const = default;
};

struct ProxiesTabState
{
    std::vector<Group> groups;
    std::optional<std::string> currentGroupName;
    ProxyCardType proxyCardType = ProxyCardType::expand;
    int columns = 1;
    bool operator==(const ProxiesTabState &) const = default;
};

struct ProxiesListHeaderSelectorState
{
    double offset = 0;
    int currentIndex = 0;
    bool operator==(const ProxiesListHeaderSelectorState &) const = default;
};

// What the system-proxy manager watches. `bassDomain` holds the bypass domains.
struct ProxyState
{
    bool isStart = false;
    bool systemProxy = false;
    std::vector<std::string> bassDomain;
    int port = 0;
    bool operator==(const ProxyState &) const = default;
};

// Everything the tray menu and icon depend on.
struct TrayState
{
    Mode mode = Mode::rule;
    int port = 0;
    bool autoLaunch = false;
    bool systemProxy = false;
    bool tunEnable = false;
    bool isStart = false;
    std::optional<std::string> locale;
    Brightness brightness = Brightness::light;
    std::vector<Group> groups;
    SelectedMap selectedMap;
    bool showTrayTitle = true;
    bool operator==(const TrayState &) const = default;
};

struct MoreToolsSelectorState
{
    std::vector<NavigationItem> navigationItems;
    bool operator==(const MoreToolsSelectorState &) const = default;
};

// The public-address check; it starts as loading with no result.
struct NetworkDetectionState
{
    bool isLoading = true;
    std::optional<IpInfo> ipInfo;
    bool operator==(const NetworkDetectionState &) const = default;
};

// A button offered with a status message: its label and what it runs.
struct MessageAction
{
    std::string label;
    std::function<void()> action;

    // Functions have no value equality: the labels decide.
    bool operator==(const MessageAction &other) const { return label == other.label; }
};

// One transient status message; the id is a fresh Utils::uuidV4.
struct CommonMessage
{
    static constexpr std::chrono::milliseconds kDefaultDuration{3000};

    std::string id;
    std::string text;
    std::chrono::milliseconds duration = kDefaultDuration;
    std::optional<MessageAction> actionState;

    bool operator==(const CommonMessage &) const = default;
};

// Generic tuples returned by selectors; equal content, equal tuple.
template <typename A, typename B>
struct VM2
{
    A a;
    B b;
    bool operator==(const VM2 &) const = default;
};

template <typename A, typename B, typename C>
struct VM3
{
    A a;
    B b;
    C c;
    bool operator==(const VM3 &) const = default;
};

template <typename A, typename B, typename C, typename D, typename E>
struct VM5
{
    A a;
    B b;
    C c;
    D d;
    E e;
    bool operator==(const VM5 &) const = default;
};

std::string toString(const GroupsState &state);
std::string toString(const ProfilesState &state);
std::string toString(const NavigationState &state);
std::string toString(const ProxyState &state);
std::string toString(const TrayState &state);
std::string toString(const NetworkDetectionState &state);
std::string toString(const CommonMessage &message);

template <>
struct std::hash<GroupsState>
{
    std::size_t operator()(const GroupsState &state) const noexcept;
};

template <>
struct std::hash<ProfilesState>
{
    std::size_t operator()(const ProfilesState &state) const noexcept;
};

template <>
struct std::hash<ProxyState>
{
    std::size_t operator()(const ProxyState &state) const noexcept;
};

template <>
struct std::hash<TrayState>
{
    std::size_t operator()(const TrayState &state) const noexcept;
};
