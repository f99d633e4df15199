/*
 * Derives colours from packed ARGB values. blendDarken and shiftLightness change the colour and
 * keep its alpha, while withAlpha and withOpacity do the opposite. toPureBlack uses shiftLightness
 * on a copy of the scheme, so its input stays as it was.
 */
#include "theme/color_extension.h"

#include <algorithm>
#include <cmath>

using namespace ColorMath;

namespace ColorExtension {

Argb blendDarken(Argb color, Brightness brightness, double fraction)
{
    const Argb target = brightness == Brightness::dark ? 0xFFFFFFFFu : 0xFF000000u;
    // Alpha stays: only the colour moves towards white or black.
    return withAlpha(lerp(color, target, fraction), alpha(color));
}

// Clamping comes before the shift, so 300 becomes 255 instead of losing its high bits.
Argb withAlpha(Argb color, int a) { return (color & 0x00FFFFFFu) | (Argb(std::clamp(a, 0, 255)) << 24); }

Argb withOpacity(Argb color, double opacity) { return withAlpha(color, int(std::lround(255.0 * opacity))); }

Argb shiftLightness(Argb color, double delta)
{
    const double r = red(color) / 255.0, g = green(color) / 255.0, b = blue(color) / 255.0;
    const double maxC = std::max({r, g, b}), minC = std::min({r, g, b});
    const double chroma = maxC - minC;
    double lightness = (maxC + minC) / 2.0;
    double hue = 0;
    if (chroma > 0) {
        if (maxC == r)
            hue = 60.0 * std::fmod((g - b) / chroma, 6.0);
        else if (maxC == g)
            hue = 60.0 * ((b - r) / chroma + 2.0);
        else
            hue = 60.0 * ((r - g) / chroma + 4.0);
    }
    // Only the red case can be negative, when blue exceeds green: (255, 0, 128) gives about -30,
    // which becomes 330.
    if (hue < 0)
        hue += 360.0;
    // Black and white would make the divisor 0, and they have no saturation to keep.
    const double saturation = (lightness == 0.0 || lightness == 1.0) ? 0.0 : chroma / (1.0 - std::abs(2.0 * lightness - 1.0));
    lightness = std::clamp(lightness + delta, 0.0, 1.0);
    const double c = (1.0 - std::abs(2.0 * lightness - 1.0)) * saturation;
    const double x = c * (1.0 - std::abs(std::fmod(hue / 60.0, 2.0) - 1.0));
    // The offset that centres the channels on the new lightness. A grey of 30 moved by -0.05 goes
    // from 0.118 to 0.068 and ends at 17.
    const double m = lightness - c / 2.0;
    double rr = 0, gg = 0, bb = 0;
    if (hue < 60) { rr = c; gg = x; }
    else if (hue < 120) { rr = x; gg = c; }
    else if (hue < 180) { gg = c; bb = x; }
    else if (hue < 240) { gg = x; bb = c; }
    else if (hue < 300) { rr = x; bb = c; }
    else { rr = c; bb = x; }
    const auto channel = [m](double v) { return int(std::lround((v + m) * 255.0)); };
    return fromRgb(channel(rr), channel(gg), channel(bb), alpha(color));
}

} // namespace ColorExtension

namespace ColorSchemeExtension {

ColorScheme toPureBlack(const ColorScheme &scheme, bool pureBlack)
{
    if (!pureBlack)
        return scheme;
    ColorScheme result = scheme;
    result.surface = 0xFF000000u;
    result.surfaceContainer = ColorExtension::shiftLightness(scheme.surfaceContainer, -0.05);
    return result;
}

} // namespace ColorSchemeExtension
