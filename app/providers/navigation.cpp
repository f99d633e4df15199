/*
 * Builds the fixed list of destinations, with the display modes each one appears in.
 */
#include "providers/navigation.h"

std::vector<NavigationItem> Navigation::getItems(bool hasProxies, bool showProfiles)
{
    using Mode = NavigationItemMode;
    std::vector<NavigationItem> items;
    items.push_back({"space_dashboard", PageLabel::dashboard, std::nullopt, false, std::nullopt, {Mode::mobile, Mode::desktop}});
    // Without proxies the entry stays in the list but has no modes, so a filter by mode drops it.
    items.push_back({"article", PageLabel::proxies, std::nullopt, true, std::nullopt,
                     hasProxies ? std::vector<Mode>{Mode::mobile, Mode::desktop} : std::vector<Mode>{}});
    if (showProfiles)
        items.push_back({"folder", PageLabel::profiles, std::nullopt, true, std::nullopt, {Mode::mobile, Mode::desktop}});
    items.push_back({"person_outline", PageLabel::tools, std::nullopt, true, std::nullopt, {Mode::desktop, Mode::mobile}});
    return items;
}
