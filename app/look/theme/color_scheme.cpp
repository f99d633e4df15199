/*
 * Builds the table that pairs each role's name with its member, in the order of
 * ORVANE_COLOR_ROLES.
 */
#include "theme/color_scheme.h"

const std::array<ColorScheme::Role, ColorScheme::kRoleCount> &ColorScheme::roles()
{
#define ORVANE_ROLE_ENTRY(name) Role{#name, &ColorScheme::name},
    static const std::array<Role, kRoleCount> table{{ORVANE_COLOR_ROLES(ORVANE_ROLE_ENTRY)}};
#undef ORVANE_ROLE_ENTRY
    return table;
}
