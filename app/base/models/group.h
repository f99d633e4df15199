#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/shared_vector.h"
#include "enum/enums.h"
#include "models/json_reader.h"

// One member of a group as the core reports it.
struct Proxy
{
    std::string name;
    // The kernel's type name of the proxy.
    std::string type;
    std::optional<std::string> now;
    std::optional<std::string> server;

    bool operator==(const Proxy &) const = default;
};

// A proxy group as the core reports it.
struct Group
{
    GroupType type = GroupType::Selector;
    // Shared by every copy of the group (the state, its derived values, the screens) until one
    // of them changes its members.
    SharedVector<Proxy> all;
    std::optional<std::string> now;
    std::optional<bool> hidden;
    std::optional<std::string> testUrl;
    std::string icon;
    std::string name;

    bool operator==(const Group &) const = default;

    // The name that counts as the group's selection, given the user's choice ("" for none).
    // Groups whose member the kernel picks report their own choice first.
    std::string getCurrentSelectedName(const std::string &proxyName) const;
};

Json toJson(const Proxy &proxy);
Json toJson(const Group &group);
std::string toString(const Proxy &proxy);
std::string toString(const Group &group);

namespace GroupsExt {
// The first group of that name.
std::optional<Group> getGroup(const std::vector<Group> &groups, const std::string &name);
// The groups an outbound mode shows: none in direct, all in global, and in rule all but the
// hidden ones and GLOBAL. Copies share their members with the given groups.
std::vector<Group> shownInMode(const std::vector<Group> &groups, Mode mode);
} // namespace GroupsExt

template <>
struct std::hash<Proxy>
{
    std::size_t operator()(const Proxy &proxy) const noexcept;
};

template <>
struct std::hash<Group>
{
    std::size_t operator()(const Group &group) const noexcept;
};
