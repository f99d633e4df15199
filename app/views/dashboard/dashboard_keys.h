#pragma once

#include <cstdint>
#include <string>

// Preference key (bool) set once the dashboard's line card has applied the default line of a profile.
inline std::string dashboardLineDefaultAppliedKeyForProfile(std::int64_t profileId)
{
    return "dashboard_line_default_applied_v1_profile_" + std::to_string(profileId);
}
