#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "enum/enums.h"

// Links a rule to a profile (or, without a profile, makes it a global rule) in one scene.
// The order key takes no part in identity: two links to the same rule in the same scene are
// the same link wherever they sit.
struct ProfileRuleLink
{
    std::optional<std::int64_t> profileId;
    std::int64_t ruleId = 0;
    std::optional<RuleScene> scene;
    std::optional<std::string> order;

    bool operator==(const ProfileRuleLink &other) const
    {
        return profileId == other.profileId && ruleId == other.ruleId && scene == other.scene;
    }

    // "12_7_added": the present ones of profile id, rule id and scene name joined with "_".
    std::string key() const;
};

std::string toString(const ProfileRuleLink &link);

template <>
struct std::hash<ProfileRuleLink>
{
    std::size_t operator()(const ProfileRuleLink &link) const noexcept;
};
