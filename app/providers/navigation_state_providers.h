#pragma once

#include "models/hot_key_action.h"
#include "models/selector_states.h"
#include "state/state.h"

// The layout half of the derived state: navigation destinations, the width left for content, the
// dashboard's cards and one hot-key binding.
namespace notifiers {
// Whether the signed-in account is a configured test account; the cloud client assigns it on every
// sign-in notification.
class IsCloudTestAccount final : public state::Notifier<bool>
{
protected:
    bool build(state::Ref &) override { return false; }
};
} // namespace notifiers

extern const state::NotifierProvider<notifiers::IsCloudTestAccount> isCloudTestAccountProvider;

extern const state::Provider<double> contentWidthProvider;
extern const state::Provider<double> overlayTopOffsetProvider;
extern const state::Provider<NavigationItemsState> navigationItemsStateProvider;
extern const state::Provider<NavigationItemsState> currentNavigationItemsStateProvider;
extern const state::Provider<NavigationState> navigationStateProvider;
extern const state::Provider<DashboardState> dashboardStateProvider;
extern const state::Provider<MoreToolsSelectorState> moreToolsSelectorStateProvider;
extern const state::ProviderFamily<HotKeyAction, HotAction> getHotKeyActionProvider;
