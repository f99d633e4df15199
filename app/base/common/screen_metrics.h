#pragma once

#include <cstdint>

// Sizes that follow the text scale factor s (kept between 0.8 and 1.4 by the theme manager):
// the adaptive factor a = (s - 1) * 0.5 + 1 grows and shrinks with it, the shrink-only factor
// m = min(a, 1) never grows.
namespace NumExt {

inline double adaptiveFactor(double textScale)
{
    return (textScale - 1) * 0.5 + 1;
}

inline double shrinkFactor(double textScale)
{
    double a = adaptiveFactor(textScale);
    return a < 1 ? a : 1;
}

inline double ap(double value, double textScale)
{
    return value * adaptiveFactor(textScale);
}

inline double mAp(double value, double textScale)
{
    return value * shrinkFactor(textScale);
}

} // namespace NumExt

// Height of a dashboard card spanning n rows: n cards of 80·a with gaps of 14·m between them.
inline double getWidgetHeight(double rows, double textScale)
{
    double a = NumExt::adaptiveFactor(textScale);
    double m = NumExt::shrinkFactor(textScale);
    double height = rows * (80 * a + 14 * m) - 14 * m;
    return height < 0 ? 0 : height;
}

// Height of the window title bar in logical pixels.
constexpr double kHeaderHeight = 40;
// Where overlays over the pages (the status notices) begin: below the title bar and a page's app
// bar (56), so they never cover the window's buttons or the page's title.
constexpr double kOverlayTopOffset = kHeaderHeight + 56;

// The fixed alphas (0 to 255) of the colour opacity variants. 10 % is 15, not 26.
namespace ColorOpacity {
constexpr std::uint8_t opacity0 = 0;
constexpr std::uint8_t opacity10 = 15;
constexpr std::uint8_t opacity15 = 38;
constexpr std::uint8_t opacity30 = 77;
constexpr std::uint8_t opacity38 = 97;
constexpr std::uint8_t opacity50 = 128;
constexpr std::uint8_t opacity60 = 153;
constexpr std::uint8_t opacity80 = 204;

// The ARGB colour with its alpha replaced.
constexpr std::uint32_t withAlpha(std::uint32_t argb, std::uint8_t alpha)
{
    return (argb & 0x00FFFFFFu) | (std::uint32_t(alpha) << 24);
}
} // namespace ColorOpacity
