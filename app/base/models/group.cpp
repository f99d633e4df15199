/*
 * Reads proxies and proxy groups from JSON, writes them back as JSON or text, and hashes them. The
 * other functions answer questions about groups already read: which member counts as selected,
 * which group has a given name, and which groups a mode shows. Reading a group reads its members
 * through the Proxy reader, so one bad member fails the whole group.
 */
#include "models/group.h"

#include <algorithm>

#include "models/json_writer.h"
#include "models/record_hash.h"
#include "models/record_text.h"

// With now "A" and proxyName "B", a computed group gives "A" and the other types give "B". Each
// side falls back to the other value when its own is empty, and the result is "" when both are.
std::string Group::getCurrentSelectedName(const std::string &proxyName) const
{
    if (isComputedSelected(type))
        return now && !now->empty() ? *now : proxyName;
    return !proxyName.empty() ? proxyName : now.value_or("");
}

template <>
Proxy fromJson<Proxy>(const Json &json)
{
    const Json &object = JsonRead::object(json, "Proxy");
    Proxy proxy;
    JsonRead::require(object, "name", proxy.name);
    JsonRead::require(object, "type", proxy.type);
    JsonRead::get(object, "now", proxy.now);
    JsonRead::get(object, "server", proxy.server);
    return proxy;
}

template <>
Group fromJson<Group>(const Json &json)
{
    const Json &object = JsonRead::object(json, "Group");
    Group group;
    JsonRead::require(object, "type", group.type);
    // JsonRead converts std::vector but not SharedVector, so the members go through a plain list.
    // An absent "all" leaves that list, and so the group, empty.
    std::vector<Proxy> all;
    JsonRead::get(object, "all", all);
    group.all = std::move(all);
    JsonRead::get(object, "now", group.now);
    JsonRead::get(object, "hidden", group.hidden);
    JsonRead::get(object, "testUrl", group.testUrl);
    JsonRead::get(object, "icon", group.icon);
    JsonRead::require(object, "name", group.name);
    return group;
}

Json toJson(const Proxy &proxy)
{
    using JsonWrite::value;
    return {{"name", proxy.name}, {"type", proxy.type}, {"now", value(proxy.now)}, {"server", value(proxy.server)}};
}

Json toJson(const Group &group)
{
    using JsonWrite::value;
    return {
        {"type", value(group.type)},     {"all", value(group.all.vector())},   {"now", value(group.now)},
        {"hidden", value(group.hidden)}, {"testUrl", value(group.testUrl)}, {"icon", group.icon},
        {"name", group.name},
    };
}

std::string toString(const Proxy &proxy)
{
    return RecordText::Builder("Proxy")
        .field("name", proxy.name)
        .field("type", proxy.type)
        .field("now", proxy.now)
        .field("server", proxy.server)
        .str();
}

std::string toString(const Group &group)
{
    return RecordText::Builder("Group")
        .field("type", group.type)
        .field("all", group.all.vector())
        .field("now", group.now)
        .field("hidden", group.hidden)
        .field("testUrl", group.testUrl)
        .field("icon", group.icon)
        .field("name", group.name)
        .str();
}

// Returns a copy, so changing the result leaves the given list as it was; an unknown name gives
// nullopt.
std::optional<Group> GroupsExt::getGroup(const std::vector<Group> &groups, const std::string &name)
{
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.name == name; });
    if (it == groups.end())
        return std::nullopt;
    return *it;
}

std::vector<Group> GroupsExt::shownInMode(const std::vector<Group> &groups, Mode mode)
{
    switch (mode) {
    case Mode::direct:
        return {};
    case Mode::global:
        return groups;
    case Mode::rule:
        break;
    }
    std::vector<Group> shown;
    // An absent hidden flag counts as visible. GLOBAL is matched by its exact, case-sensitive
    // name, and the order of the given groups is kept.
    for (const auto &group : groups)
        if (!group.hidden.value_or(false) && group.name != "GLOBAL")
            shown.push_back(group);
    return shown;
}

std::size_t std::hash<Proxy>::operator()(const Proxy &p) const noexcept
{
    return RecordHash::of(p.name, p.type, p.now, p.server);
}

std::size_t std::hash<Group>::operator()(const Group &g) const noexcept
{
    return RecordHash::of(g.type, g.all.vector(), g.now, g.hidden, g.testUrl, g.icon, g.name);
}
