#pragma once

#include "theme/color_scheme.h"

// The Material 3 tonal-spot scheme of a seed colour: tonal palettes from the seed's hue, and
// each role's tone chosen against its background by the role's contrast curve.
// contrastLevel: -1 (reduced) .. 0 (standard) .. 1 (high).
ColorScheme generateTonalSpotScheme(ColorMath::Argb seed, Brightness brightness, double contrastLevel = 0.0);
