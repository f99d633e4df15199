#pragma once

#include <map>
#include <optional>
#include <string>

#include "enum/enums.h"
#include "models/core_messages.h"

// Latency results: test URL -> proxy name -> milliseconds (none while a test runs).
using DelayMap = std::map<std::string, std::map<std::string, std::optional<std::int64_t>>>;
// The proxy the user chose, per group name.
using SelectedMap = std::map<std::string, std::string>;

// Input of the background job that turns the core's proxies into sorted groups.
struct ComputeGroupsState
{
    ProxiesData proxiesData;
    ProxiesSortType sortType = ProxiesSortType::none;
    DelayMap delayMap;
    SelectedMap selectedMap;
    std::string defaultTestUrl;

    bool operator==(const ComputeGroupsState &) const = default;
};
