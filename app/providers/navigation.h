#pragma once

#include <vector>

#include "models/view_records.h"

namespace Navigation {
// The home page's destinations in order: dashboard, proxies (shown nowhere without proxies),
// profiles (only when showProfiles), tools.
std::vector<NavigationItem> getItems(bool hasProxies, bool showProfiles);
} // namespace Navigation
