#include "theme/hct.h"

#include <cmath>
#include <optional>

#include "theme/cam16.h"

using namespace ColorMath;

namespace {

// Finds the CAM16 lightness J whose colour at (hue, chroma) has luminance y, by Newton steps
// on J; none when that colour lies outside sRGB.
std::optional<Vec3> linrgbWithLuminance(double hue, double chroma, double y)
{
    double j = std::sqrt(y) * 11.0; // a good first guess across the whole tone range
    for (int round = 0; round < 12; ++round) {
        const Vec3 lin = Cam16::linrgbFromJch(j, chroma, hue);
        if (lin[0] < 0 || lin[1] < 0 || lin[2] < 0)
            return std::nullopt;
        const double luminance = yFromLinrgb(lin);
        if (luminance <= 0)
            return std::nullopt;
        if (std::abs(luminance - y) < 0.0005) {
            if (lin[0] > 100.01 || lin[1] > 100.01 || lin[2] > 100.01)
                return std::nullopt;
            return lin;
        }
        // Luminance grows roughly with the square of J.
        j -= (luminance - y) * j / (2.0 * luminance);
        if (!(j > 0))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

Hct Hct::fromArgb(Argb argb)
{
    const Cam16 cam = Cam16::fromArgb(argb);
    return Hct{cam.hue, cam.chroma, lstarFromArgb(argb), argb};
}

Hct Hct::from(double hue, double chroma, double tone) { return fromArgb(solve(hue, chroma, tone)); }

Argb Hct::solve(double hue, double chroma, double tone)
{
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return argbFromLstar(tone);
    hue = sanitizeDegrees(hue);
    const double y = yFromLstar(tone);
    if (const auto exact = linrgbWithLuminance(hue, chroma, y))
        return argbFromLinrgb(*exact);
    // Out of gamut: the set of reachable chromas at this hue and luminance is an interval
    // starting at grey, so bisect for its upper end.
    double low = 0.0, high = chroma;
    Vec3 best = linrgbWithLuminance(hue, 0.0, y).value_or(Vec3{y, y, y});
    for (int i = 0; i < 40 && high - low > 1e-6; ++i) {
        const double mid = (low + high) / 2.0;
        if (const auto lin = linrgbWithLuminance(hue, mid, y)) {
            best = *lin;
            low = mid;
        } else {
            high = mid;
        }
    }
    return argbFromLinrgb(best);
}
