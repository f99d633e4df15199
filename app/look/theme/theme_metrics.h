#pragma once

#include <optional>

#include "models/theme_props.h"

// What the theme manager works out on every build, as plain functions.
namespace ThemeMetrics {

inline constexpr double kMinTextScale = 0.8;
inline constexpr double kMaxTextScale = 1.4;
inline constexpr double kTopInsetLimitFraction = 0.3;
inline constexpr double kReplacedTopInset = 20.0;

// The user's factor when enabled, else the platform's; clamped to 0.8..1.4.
double textScaleFactor(const TextScale &setting, double platformFactor);
// A top inset over 30 % of the window height becomes 20.
double topInset(double inset, double windowHeight);

} // namespace ThemeMetrics
