/*
 * Converts packed colours to linear RGB, XYZ, L* and L*a*b*, with the longer conversions chained
 * from the short ones. Linear RGB, XYZ and luminance all run on a 0..100 scale, while labF and
 * labInvF take or give fractions of white. The colour-space conversions ignore alpha and return
 * opaque colours. over and lerp mix the stored sRGB channels directly, without making them linear.
 */
#include "theme/color_math.h"

#include <algorithm>
#include <cmath>

namespace ColorMath {

namespace {

constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

// A cube root with a straight line near black. The pieces meet at kEpsilon, where both give 6/29,
// so there is no jump.
double labF(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0; }
double labInvF(double ft)
{
    // Testing the cube against the same kEpsilon picks the branch that labF took.
    const double cube = ft * ft * ft;
    return cube > kEpsilon ? cube : (116.0 * ft - 16.0) / kKappa;
}

} // namespace

Vec3 multiply(const Vec3 &row, const std::array<Vec3, 3> &m)
{
    return {row[0] * m[0][0] + row[1] * m[0][1] + row[2] * m[0][2],
            row[0] * m[1][0] + row[1] * m[1][1] + row[2] * m[1][2],
            row[0] * m[2][0] + row[1] * m[2][1] + row[2] * m[2][2]};
}

double linearized(int channel)
{
    const double v = channel / 255.0;
    // Channel 10 (0.039) still falls on the straight part, and channel 11 (0.043) on the power
    // curve.
    return 100.0 * (v <= 0.040449936 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
}

int delinearized(double linear)
{
    const double v = linear / 100.0;
    const double srgb = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    // Each channel is clamped on its own, so a colour outside sRGB can change hue here.
    return std::clamp(int(std::lround(srgb * 255.0)), 0, 255);
}

Vec3 linrgbFromArgb(Argb c) { return {linearized(red(c)), linearized(green(c)), linearized(blue(c))}; }

Argb argbFromLinrgb(const Vec3 &l) { return fromRgb(delinearized(l[0]), delinearized(l[1]), delinearized(l[2])); }

double yFromLinrgb(const Vec3 &l)
{
    return l[0] * kXyzFromLinrgb[1][0] + l[1] * kXyzFromLinrgb[1][1] + l[2] * kXyzFromLinrgb[1][2];
}

Vec3 xyzFromArgb(Argb c) { return multiply(linrgbFromArgb(c), kXyzFromLinrgb); }

Argb argbFromXyz(const Vec3 &xyz) { return argbFromLinrgb(multiply(xyz, kLinrgbFromXyz)); }

double lstarFromY(double y) { return 116.0 * labF(y / 100.0) - 16.0; }

double yFromLstar(double lstar) { return 100.0 * labInvF((lstar + 16.0) / 116.0); }

double lstarFromArgb(Argb c) { return lstarFromY(xyzFromArgb(c)[1]); }

Vec3 labFromArgb(Argb c)
{
    const Vec3 xyz = xyzFromArgb(c);
    const double fx = labF(xyz[0] / kWhitePointD65[0]);
    const double fy = labF(xyz[1] / kWhitePointD65[1]);
    const double fz = labF(xyz[2] / kWhitePointD65[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double deltaE(Argb a, Argb b)
{
    const Vec3 la = labFromArgb(a);
    const Vec3 lb = labFromArgb(b);
    return std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                     (la[2] - lb[2]) * (la[2] - lb[2]));
}

double contrastRatio(Argb a, Argb b)
{
    const double ya = xyzFromArgb(a)[1];
    const double yb = xyzFromArgb(b)[1];
    // The 5 is 0.05 on this 0..100 scale. White on black gives 105 / 5 = 21, and the order of the
    // arguments does not matter.
    return (std::max(ya, yb) + 5.0) / (std::min(ya, yb) + 5.0);
}

Argb over(Argb color, Argb backdrop)
{
    // The backdrop's own alpha is not read. White with alpha 51 over black has a = 0.2 and gives
    // 51 in each channel.
    const double a = alpha(color) / 255.0;
    const auto mix = [a](int top, int below) { return int(std::lround(top * a + below * (1 - a))); };
    return fromRgb(mix(red(color), red(backdrop)), mix(green(color), green(backdrop)), mix(blue(color), blue(backdrop)),
                   255);
}

Argb argbFromLstar(double lstar)
{
    // Equal channels make a neutral grey: L* 50 has a Y of about 18.42 and gives 119.
    const int v = delinearized(yFromLstar(lstar));
    return fromRgb(v, v, v);
}

double sanitizeDegrees(double degrees)
{
    // fmod keeps the sign, so -30 stays -30 and needs the turn added to become 330; 390 becomes
    // 30.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

Argb lerp(Argb from, Argb to, double t)
{
    // Keep t within 0..1: beyond that the result can leave 0..255, and fromRgb keeps only the low
    // 8 bits.
    const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return fromRgb(mix(red(from), red(to)), mix(green(from), green(to)), mix(blue(from), blue(to)),
                   mix(alpha(from), alpha(to)));
}

} // namespace ColorMath
