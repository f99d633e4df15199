#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "enum/enums.h"
#include "models/clash_config.h"
#include "models/rule.h"
#include "models/script.h"

// The inputs whose change means the kernel configuration must be rebuilt and sent to the core.
struct SetupState
{
    std::optional<std::int64_t> profileId;
    // The profile's last update as milliseconds since the Unix epoch; none when the profile is
    // missing or was never updated.
    std::optional<std::int64_t> profileLastUpdateDate;
    OverwriteType overwriteType = OverwriteType::standard;
    std::vector<Rule> addedRules;
    std::optional<Script> script;
    bool overrideDns = false;
    Dns dns;

    bool operator==(const SetupState &) const = default;

    // Whether this state, compared with the one of the last setup, needs a new setup. A change of
    // the override kind always does: switching between added rules and a script changes what the
    // kernel configuration is built from, even when both rules and script stayed the same.
    bool needSetup(const std::optional<SetupState> &last) const;
};

std::string toString(const SetupState &state);

template <>
struct std::hash<SetupState>
{
    std::size_t operator()(const SetupState &state) const noexcept;
};
