/*
 * Works out two layout values, the current navigation index and the number of profile columns, and
 * gives the computed records their text form and hash values. The text functions pass a record's
 * name and fields to RecordText::Builder in declaration order. The hash functions feed
 * RecordHash::of the same fields that the defaulted equality compares, and the two lists have to
 * stay in step. Nothing here keeps state between calls.
 */
#include "models/selector_states.h"

#include <algorithm>
#include <cmath>

#include "models/record_hash.h"
#include "models/record_text.h"

int NavigationState::currentIndexOf(const std::vector<NavigationItem> &items, PageLabel pageLabel)
{
    // Searching from the back makes the last duplicate win: labels {A, B, A} give 2 for A. The
    // index is signed so that the loop can end at -1, and an empty list starts there and skips the
    // loop.
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i)
        if (items[static_cast<std::size_t>(i)].label == pageLabel)
            return i;
    // A result of 0 means either a match at the front or no match, so a caller with an empty list
    // must not use it as a position.
    return 0;
}

int ProfilesState::columnsFor(double contentWidth)
{
    // Rounds down so that a started column does not count: 900 / 280 is about 3.2 and gives 3. A
    // width of 200 would give 0, which max raises to 1.
    return std::max(1, static_cast<int>(std::floor(contentWidth / 280)));
}

std::string toString(const GroupsState &s)
{
    return RecordText::Builder("GroupsState").field("value", s.value).str();
}

std::string toString(const ProfilesState &s)
{
    return RecordText::Builder("ProfilesState")
        .field("profiles", s.profiles)
        .field("currentProfileId", s.currentProfileId)
        .field("columns", s.columns)
        .str();
}

std::string toString(const NavigationState &s)
{
    return RecordText::Builder("NavigationState")
        .field("pageLabel", s.pageLabel)
        .field("navigationItems", s.navigationItems)
        .field("viewMode", s.viewMode)
        .field("locale", s.locale)
        .field("currentIndex", s.currentIndex)
        .str();
}

std::string toString(const ProxyState &s)
{
    return RecordText::Builder("ProxyState")
        .field("isStart", s.isStart)
        .field("systemProxy", s.systemProxy)
        .field("bassDomain", s.bassDomain)
        .field("port", s.port)
        .str();
}

std::string toString(const TrayState &s)
{
    return RecordText::Builder("TrayState")
        .field("mode", s.mode)
        .field("port", s.port)
        .field("autoLaunch", s.autoLaunch)
        .field("systemProxy", s.systemProxy)
        .field("tunEnable", s.tunEnable)
        .field("isStart", s.isStart)
        .field("locale", s.locale)
        .field("brightness", s.brightness)
        .field("groups", s.groups)
        .field("selectedMap", s.selectedMap)
        .field("showTrayTitle", s.showTrayTitle)
        .str();
}

std::string toString(const NetworkDetectionState &s)
{
    return RecordText::Builder("NetworkDetectionState").field("isLoading", s.isLoading).field("ipInfo", s.ipInfo).str();
}

std::string toString(const CommonMessage &m)
{
    // The duration is written with its unit, so the default reads 3000ms. An action is shown by
    // its label because its function has no text form, and a message without an action passes
    // nullopt.
    return RecordText::Builder("CommonMessage")
        .field("id", m.id)
        .field("text", m.text)
        .field("duration", std::to_string(m.duration.count()) + "ms")
        .field("actionState", m.actionState ? std::optional<std::string>(m.actionState->label) : std::nullopt)
        .str();
}

std::size_t std::hash<GroupsState>::operator()(const GroupsState &s) const noexcept
{
    return RecordHash::of(s.value);
}

std::size_t std::hash<ProfilesState>::operator()(const ProfilesState &s) const noexcept
{
    return RecordHash::of(s.profiles, s.currentProfileId, s.columns);
}

std::size_t std::hash<ProxyState>::operator()(const ProxyState &s) const noexcept
{
    return RecordHash::of(s.isStart, s.systemProxy, s.bassDomain, s.port);
}

std::size_t std::hash<TrayState>::operator()(const TrayState &s) const noexcept
{
    // A field added to TrayState's equality should be added here too. Leaving it out only costs
    // more collisions, but hashing something that equality ignores would give equal records
    // different hashes.
    return RecordHash::of(s.mode, s.port, s.autoLaunch, s.systemProxy, s.tunEnable, s.isStart, s.locale,
                          s.brightness, s.groups, s.selectedMap, s.showTrayTitle);
}
