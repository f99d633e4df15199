#pragma once

#include "theme/color_scheme.h"

// Small colour helpers the screens share.
namespace ColorExtension {

// Towards white in a dark theme, towards black in a light one, by `fraction`.
ColorMath::Argb blendDarken(ColorMath::Argb color, Brightness brightness, double fraction);
ColorMath::Argb withAlpha(ColorMath::Argb color, int alpha);
// Alpha as a fraction of 255, rounded: 0.18 gives 46.
ColorMath::Argb withOpacity(ColorMath::Argb color, double opacity);
inline ColorMath::Argb opacity0(ColorMath::Argb c) { return withAlpha(c, 0); }
inline ColorMath::Argb opacity10(ColorMath::Argb c) { return withAlpha(c, 15); }
inline ColorMath::Argb opacity15(ColorMath::Argb c) { return withAlpha(c, 38); }
inline ColorMath::Argb opacity30(ColorMath::Argb c) { return withAlpha(c, 77); }
inline ColorMath::Argb opacity38(ColorMath::Argb c) { return withAlpha(c, 97); }
inline ColorMath::Argb opacity60(ColorMath::Argb c) { return withAlpha(c, 153); }
inline ColorMath::Argb opacity80(ColorMath::Argb c) { return withAlpha(c, 204); }

// HSL lightness moved by `delta` (clamped to 0..1), hue and saturation kept.
ColorMath::Argb shiftLightness(ColorMath::Argb color, double delta);

} // namespace ColorExtension

namespace ColorSchemeExtension {

// With the flag: surface black and surfaceContainer 5 % darker (HSL lightness); otherwise unchanged.
ColorScheme toPureBlack(const ColorScheme &scheme, bool pureBlack);

} // namespace ColorSchemeExtension
