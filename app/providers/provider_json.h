#pragma once

#include "models/json_writer.h"
#include "models/selector_states.h"
#include "models/view_records.h"
#include "state/async_value.h"

// JSON forms of the screen-state records, for QML (they are never stored or sent).
Json toJson(const NavigationItem &item);
Json toJson(const NavigationItemsState &state);
Json toJson(const NavigationState &state);
Json toJson(const DashboardState &state);
Json toJson(const GroupsState &state);
Json toJson(const ProfilesState &state);
Json toJson(const ProxiesListState &state);
Json toJson(const ProxiesTabState &state);
Json toJson(const IpInfo &info);
Json toJson(const NetworkDetectionState &state);

namespace state {
// An asynchronous value as {"loading", "error", "value"}.
template<typename T>
Json toJson(const AsyncValue<T> &value)
{
    return Json{{"loading", value.isLoading()},
                {"error", value.hasError() ? Json(value.errorText()) : Json(nullptr)},
                {"value", JsonWrite::value(value.valueOrNone())}};
}
} // namespace state
