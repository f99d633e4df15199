/*
 * Converts colours to CAM16 hue, chroma and lightness and back. makeStandard derives the constants
 * of the viewing conditions once, and both directions read them. fromArgb goes from linear RGB
 * through XYZ and cone responses to the appearance values, and linrgbFromJch undoes those steps in
 * reverse order. A colour survives the round trip only with the same conditions both ways, so a
 * formula changed in one direction needs its inverse changed in the other.
 */
#include "theme/cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace ColorMath;

namespace {

constexpr std::array<Vec3, 3> kConeFromXyz{{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};
// The inverse of kConeFromXyz, so the two must change together.
constexpr std::array<Vec3, 3> kXyzFromCone{{
    {1.8620678, -1.0112547, 0.14918678},
    {0.38752654, 0.62144744, -0.00897398},
    {-0.01584150, -0.03412294, 1.0499644},
}};

double signum(double v) { return v < 0 ? -1.0 : (v > 0 ? 1.0 : 0.0); }

ViewingConditions makeStandard()
{
    const Vec3 &white = kWhitePointD65;
    // L* 50 has a Y of about 18.42, so this is 63.66 * 18.42 / 100, about 11.73.
    const double adaptingLuminance = 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0;
    const double backgroundLstar = 50.0;
    const double surround = 2.0;

    ViewingConditions vc;
    const Vec3 coneWhite = multiply(white, kConeFromXyz);
    const double f = 0.8 + surround / 10.0;
    // A surround of 2 gives f = 1.0, which takes the first branch and ends at c = 0.69.
    vc.c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
    // The degree of adaptation to the white point, here about 0.845.
    double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);
    vc.nc = f;
    // With d = 1 each cone response of white would be scaled to exactly 100; a smaller d leaves
    // part of the tint.
    for (int i = 0; i < 3; ++i)
        vc.rgbD[i] = d * (100.0 / coneWhite[i]) + 1.0 - d;
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4f = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4f * k4f * std::cbrt(5.0 * adaptingLuminance);
    vc.flRoot = std::pow(vc.fl, 0.25);
    vc.n = yFromLstar(backgroundLstar) / white[1];
    vc.z = 1.48 + std::sqrt(vc.n);
    vc.nbb = 0.725 / std::pow(vc.n, 0.2);
    vc.ncb = vc.nbb;
    Vec3 adapted{};
    for (int i = 0; i < 3; ++i) {
        const double factor = std::pow(vc.fl * vc.rgbD[i] * coneWhite[i] / 100.0, 0.42);
        adapted[i] = 400.0 * factor / (factor + 27.13);
    }
    // The response of white itself. fromArgb divides by it, which puts white at a lightness of
    // 100.
    vc.aw = (2.0 * adapted[0] + adapted[1] + 0.05 * adapted[2]) * vc.nbb;
    return vc;
}

} // namespace

const ViewingConditions &ViewingConditions::standard()
{
    static const ViewingConditions vc = makeStandard();
    return vc;
}

Cam16 Cam16::fromArgb(Argb argb, const ViewingConditions &vc)
{
    const Vec3 cone = multiply(multiply(linrgbFromArgb(argb), kXyzFromLinrgb), kConeFromXyz);
    Vec3 a{};
    for (int i = 0; i < 3; ++i) {
        const double discounted = vc.rgbD[i] * cone[i];
        // The power is taken of the magnitude, since a negative base with a fractional exponent
        // gives NaN. The next line puts the sign back and keeps the result below 400.
        const double f = std::pow(vc.fl * std::abs(discounted) / 100.0, 0.42);
        a[i] = signum(discounted) * 400.0 * f / (f + 27.13);
    }
    const double redGreen = (11.0 * a[0] - 12.0 * a[1] + a[2]) / 11.0;
    const double yellowBlue = (a[0] + a[1] - 2.0 * a[2]) / 9.0;
    const double u = (20.0 * a[0] + 20.0 * a[1] + 21.0 * a[2]) / 20.0;
    const double p2 = (40.0 * a[0] + 20.0 * a[1] + a[2]) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(yellowBlue, redGreen) * 180.0 / std::numbers::pi);
    const double achromatic = p2 * vc.nbb;
    Cam16 cam;
    cam.hue = hue;
    cam.j = 100.0 * std::pow(achromatic / vc.aw, vc.c * vc.z);
    // A full turn does not change the cosine below, so linrgbFromJch can use its hue without this
    // step.
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eccentricity = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eccentricity * vc.nc * vc.ncb;
    // For black all responses are 0, and the 0.305 keeps this at 0 / 0.305 instead of 0 / 0.
    const double t = p1 * std::hypot(redGreen, yellowBlue) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    cam.chroma = alpha * std::sqrt(cam.j / 100.0);
    return cam;
}

Vec3 Cam16::linrgbFromJch(double j, double chroma, double hueDegrees, const ViewingConditions &vc)
{
    // Black has j = 0, which would divide by zero; alpha 0 makes it a grey without chroma.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double h = hueDegrees * std::numbers::pi / 180.0;
    const double eccentricity = 0.25 * (std::cos(h + 2.0) + 3.8);
    const double achromatic = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eccentricity * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = achromatic / vc.nbb;
    const double hSin = std::sin(h), hCos = std::cos(h);
    // Solves for the distance from grey along the hue. With t = 0 it is 0, so a and b vanish and
    // only p2 counts.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos, b = gamma * hSin;
    const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                       (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 cone{};
    for (int i = 0; i < 3; ++i) {
        // Solves x = 400f / (f + 27.13) for f: x = 200 gives back 27.13. A magnitude above 400
        // turns the quotient negative, and max() then keeps pow from returning NaN.
        const double base = std::max(0.0, 27.13 * std::abs(adapted[i]) / (400.0 - std::abs(adapted[i])));
        cone[i] = signum(adapted[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
    }
    return multiply(multiply(cone, kXyzFromCone), kLinrgbFromXyz);
}
