#pragma once

#include "enum/enums.h"
#include "models/json_reader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One proxy-group entry in kernel-configuration form, kept inside the kernel settings. The type
// is stored in the kernel's texts ("select", "url-test", ...). Optional fields have no defaults:
// absent stays absent and is written as null.
struct ProxyGroup
{
    std::string name;
    GroupType type = GroupType::Selector;
    std::optional<std::vector<std::string>> proxies{};
    std::optional<std::vector<std::string>> use{};
    std::optional<std::int64_t> interval{};
    std::optional<bool> lazy{};
    std::optional<std::string> url{};
    std::optional<std::int64_t> timeout{};
    std::optional<std::int64_t> maxFailedTimes{};
    std::optional<std::string> filter{};
    std::optional<std::string> excludeFilter{};
    std::optional<std::string> excludeType{};
    std::optional<Json> expectedStatus{}; // any JSON value, written back unchanged
    std::optional<bool> hidden{};
    std::optional<std::string> icon{};

    bool operator==(const ProxyGroup &) const = default;
};

// Fails when "name" or "type" is missing, the type is not a kernel group type, or a present
// value has the wrong JSON type.
template <>
ProxyGroup fromJson<ProxyGroup>(const Json &json);
Json toJson(const ProxyGroup &group);
std::string toString(const ProxyGroup &group);

template <>
struct std::hash<ProxyGroup> { std::size_t operator()(const ProxyGroup &value) const; };
