#pragma once

#include <array>
#include <cstdint>

// Colours are 32-bit ARGB values (alpha in bits 24-31). These are the colour-space conversions
// the scheme generator needs: sRGB <-> linear RGB <-> CIE XYZ, and CIE L* (the "tone").
namespace ColorMath {

using Argb = std::uint32_t;
using Vec3 = std::array<double, 3>;

constexpr int alpha(Argb c) { return int((c >> 24) & 0xFF); }
constexpr int red(Argb c) { return int((c >> 16) & 0xFF); }
constexpr int green(Argb c) { return int((c >> 8) & 0xFF); }
constexpr int blue(Argb c) { return int(c & 0xFF); }
constexpr Argb fromRgb(int r, int g, int b, int a = 255)
{
    return (Argb(a & 0xFF) << 24) | (Argb(r & 0xFF) << 16) | (Argb(g & 0xFF) << 8) | Argb(b & 0xFF);
}

// Linear RGB (D65) to CIE XYZ, and back (multiply(v, m) is m times v).
inline constexpr std::array<Vec3, 3> kXyzFromLinrgb{{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};
inline constexpr std::array<Vec3, 3> kLinrgbFromXyz{{
    {3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
    {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
    {0.05562093689691305, -0.20395524564742123, 1.0571799111220335},
}};

// The D65 white point in CIE XYZ (Y = 100), the white of both L*a*b* and CAM16 here.
inline constexpr Vec3 kWhitePointD65{95.047, 100.0, 108.883};

// An sRGB channel (0..255) as linear light in 0..100, and back (rounded, clamped).
double linearized(int channel);
int delinearized(double linear);

Vec3 xyzFromArgb(Argb c);
Argb argbFromXyz(const Vec3 &xyz);
Vec3 linrgbFromArgb(Argb c);
// Relative luminance Y (0..100) of linear RGB: the Y row of kXyzFromLinrgb alone.
double yFromLinrgb(const Vec3 &linrgb);
Argb argbFromLinrgb(const Vec3 &linrgb);

// CIE L* (0..100) from relative luminance Y (0..100) and back.
double lstarFromY(double y);
double yFromLstar(double lstar);
double lstarFromArgb(Argb c);
// The grey of that L*.
Argb argbFromLstar(double lstar);
// CIE L*a*b* (D65) of a colour, and the CIE76 distance of two colours in it (about 2.3 is the
// smallest difference a person notices).
Vec3 labFromArgb(Argb c);
double deltaE(Argb a, Argb b);
// The contrast ratio of two opaque colours (1..21, on relative luminance, as for text).
double contrastRatio(Argb a, Argb b);
// A see-through colour as drawn over an opaque backdrop, as one opaque colour.
Argb over(Argb color, Argb backdrop);

double sanitizeDegrees(double degrees);
Vec3 multiply(const Vec3 &row, const std::array<Vec3, 3> &matrix);

// Per-channel linear interpolation from `from` to `to` by t, alpha included, rounded to nearest.
Argb lerp(Argb from, Argb to, double t);

} // namespace ColorMath
