/*
 * Defines a colour scheme as a brightness and one ARGB member per role. ORVANE_COLOR_ROLES applies
 * the macro it is given to each role name, and the members, kRoleCount and the table behind
 * roles() are all expanded from it. A role added to that list therefore appears in all three.
 */
#pragma once

#include <array>
#include <string_view>

#include "models/selector_states.h"
#include "theme/color_math.h"

// Every Material 3 colour role, in one list so the scheme, its table of names and the QML
// singleton's properties never drift apart.
#define ORVANE_COLOR_ROLES(X)                                                                       \
    X(primary) X(onPrimary) X(primaryContainer) X(onPrimaryContainer)                               \
    X(primaryFixed) X(primaryFixedDim) X(onPrimaryFixed) X(onPrimaryFixedVariant)                   \
    X(secondary) X(onSecondary) X(secondaryContainer) X(onSecondaryContainer)                       \
    X(secondaryFixed) X(secondaryFixedDim) X(onSecondaryFixed) X(onSecondaryFixedVariant)           \
    X(tertiary) X(onTertiary) X(tertiaryContainer) X(onTertiaryContainer)                           \
    X(tertiaryFixed) X(tertiaryFixedDim) X(onTertiaryFixed) X(onTertiaryFixedVariant)               \
    X(error) X(onError) X(errorContainer) X(onErrorContainer)                                       \
    X(surface) X(onSurface) X(surfaceDim) X(surfaceBright)                                          \
    X(surfaceContainerLowest) X(surfaceContainerLow) X(surfaceContainer)                            \
    X(surfaceContainerHigh) X(surfaceContainerHighest)                                              \
    X(surfaceVariant) X(onSurfaceVariant) X(outline) X(outlineVariant)                              \
    X(shadow) X(scrim) X(inverseSurface) X(onInverseSurface) X(inversePrimary) X(surfaceTint)

struct ColorScheme
{
    // Not a role, so a walk over roles() does not reach it.
    Brightness brightness = Brightness::light;
// A role that nobody sets stays opaque black.
#define ORVANE_ROLE_MEMBER(name) ColorMath::Argb name = 0xFF000000;
    ORVANE_COLOR_ROLES(ORVANE_ROLE_MEMBER)
#undef ORVANE_ROLE_MEMBER

    bool operator==(const ColorScheme &) const = default;

    struct Role
    {
        std::string_view name;
        // Points to a member of the type, not of one scheme: read it as scheme.*role.member.
        ColorMath::Argb ColorScheme::*member;
    };
#define ORVANE_ROLE_COUNT(name) +1
    // Expands to 0 +1 +1 and so on, a compile-time constant that can size the table.
    static constexpr std::size_t kRoleCount = 0 ORVANE_COLOR_ROLES(ORVANE_ROLE_COUNT);
#undef ORVANE_ROLE_COUNT
    static const std::array<Role, kRoleCount> &roles();
};
