/*
 * Derives the navigation, dashboard and hotkey states from the settings, the view size and the
 * available profiles and groups. The full list of destinations is built once in
 * navigationItemsStateProvider; the current navigation and the tools selector each filter it by
 * mode. The navigation state then adds the page, layout class, locale and index.
 */
#include "providers/navigation_state_providers.h"

#include <algorithm>

#include "common/screen_metrics.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/family_providers.h"
#include "providers/group_state_providers.h"
#include "providers/navigation.h"
#include "providers/settings_providers.h"

using state::Lifetime;
using state::Ref;

namespace {
bool hasMode(const NavigationItem &item, NavigationItemMode mode)
{
    return std::find(item.modes.begin(), item.modes.end(), mode) != item.modes.end();
}
} // namespace

const state::NotifierProvider<notifiers::IsCloudTestAccount> isCloudTestAccountProvider("isCloudTestAccountProvider",
                                                                                      Lifetime::keepAlive);

const state::Provider<double> contentWidthProvider("contentWidthProvider", [](Ref &ref) {
    // What the side area takes is subtracted here, so column counts follow the space left for
    // content, while the layout class follows the full view width.
    return ref.watch(viewWidthProvider) - ref.watch(sideWidthProvider);
});

const state::Provider<double> overlayTopOffsetProvider("overlayTopOffsetProvider",
                                                       [](Ref &) { return kOverlayTopOffset; });

const state::Provider<NavigationItemsState> navigationItemsStateProvider("navigationItemsStateProvider", [](Ref &ref) {
    const bool hasProfiles = ref.watch(profilesProvider, [](const std::vector<Profile> &p) { return !p.empty(); });
    // These groups are already filtered by mode, so groups hidden in the current mode do not
    // count. Any profile is enough to show the proxies page, even with no groups.
    const bool hasGroups = ref.watch(currentGroupsStateProvider, [](const GroupsState &s) { return !s.value.empty(); });
    const bool testAccount = ref.watch(isCloudTestAccountProvider);
    // The account flag is passed as showProfiles, so the profiles page is listed only while it is
    // set.
    return NavigationItemsState{Navigation::getItems(hasProfiles || hasGroups, testAccount)};
});

const state::Provider<NavigationItemsState> currentNavigationItemsStateProvider(
    "currentNavigationItemsStateProvider", [](Ref &ref) {
        // The limit belongs to mobile: 600 is mobile and 601 is desktop. Laptop widths use the
        // desktop items too. It must agree with the mobile limit of the layout class.
        const auto mode = ref.watch(viewWidthProvider) <= 600 ? NavigationItemMode::mobile : NavigationItemMode::desktop;
        NavigationItemsState current;
        for (const auto &item : ref.watch(navigationItemsStateProvider).value)
            if (hasMode(item, mode))
                current.value.push_back(item);
        return current;
    });

const state::Provider<NavigationState> navigationStateProvider("navigationStateProvider", [](Ref &ref) {
    NavigationState s;
    s.pageLabel = ref.watch(currentPageLabelProvider);
    s.navigationItems = ref.watch(currentNavigationItemsStateProvider).value;
    s.viewMode = ref.watch(viewModeProvider);
    s.locale = ref.watch(appSettingProvider, [](const AppSettingProps &p) { return p.locale; });
    // The index refers to the filtered list, so the items and the page label must be set before it
    // is computed.
    s.currentIndex = NavigationState::currentIndexOf(s.navigationItems, s.pageLabel);
    return s;
});

const state::Provider<DashboardState> dashboardStateProvider("dashboardStateProvider", [](Ref &ref) {
    DashboardState s;
    s.dashboardWidgets = ref.watch(appSettingProvider, [](const AppSettingProps &p) { return p.dashboardWidgets; });
    s.contentWidth = ref.watch(contentWidthProvider);
    return s;
});

const state::Provider<MoreToolsSelectorState> moreToolsSelectorStateProvider("moreToolsSelectorStateProvider", [](Ref &ref) {
    const ViewMode viewMode = ref.watch(viewModeProvider);
    return ref.watch(navigationItemsStateProvider, [viewMode](const NavigationItemsState &all) {
        MoreToolsSelectorState s;
        for (const auto &item : all.value)
            if (hasMode(item, NavigationItemMode::more) &&
                (!hasMode(item, NavigationItemMode::desktop) || viewMode == ViewMode::mobile))
                s.navigationItems.push_back(item);
        return s;
    });
});

const state::ProviderFamily<HotKeyAction, HotAction> getHotKeyActionProvider(
    "getHotKeyActionProvider", [](Ref &ref, const HotAction &action) {
        return ref.watch(hotKeyActionsProvider, [action](const std::vector<HotKeyAction> &list) {
            // The first binding for the action wins. An action without one still gets a value,
            // with no key and no modifiers, so callers need no separate missing case.
            for (const auto &binding : list)
                if (binding.action == action)
                    return binding;
            return HotKeyAction{action, std::nullopt, {}};
        });
    });
