#pragma once

#include <optional>
#include <vector>

#include "models/json_reader.h"
#include "models/profile.h"
#include "models/profile_rule_link.h"
#include "models/rule.h"
#include "models/script.h"

// Result of the settings migration: the settings document to store and the rows to insert. When
// nothing has to be migrated it holds the stored document and four empty lists.
struct MigrationData
{
    std::optional<Json> configMap;
    std::vector<Rule> rules;
    std::vector<Script> scripts;
    std::vector<Profile> profiles;
    std::vector<ProfileRuleLink> links;

    bool operator==(const MigrationData &) const = default;
};
