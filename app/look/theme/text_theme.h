#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "theme/color_math.h"

#define ORVANE_TEXT_STYLES(X)                                                                       \
    X(displayLarge) X(displayMedium) X(displaySmall)                                                \
    X(headlineLarge) X(headlineMedium) X(headlineSmall)                                             \
    X(titleLarge) X(titleMedium) X(titleSmall)                                                      \
    X(bodyLarge) X(bodyMedium) X(bodySmall)                                                         \
    X(labelLarge) X(labelMedium) X(labelSmall)

// One text style. Unset members take the toolkit's defaults; `height` is a multiple of the size,
// so a line is size x height pixels whatever font is installed.
struct TextStyle
{
    std::string family; // empty: the platform's default font
    double size = 14;
    std::optional<int> weight;
    std::optional<double> letterSpacing;
    std::optional<double> height;
    std::optional<ColorMath::Argb> color;
    bool inherit = true;
    bool alphabeticBaseline = false;

    // Line height in pixels, from the type scale (1.2 x size when the style sets no height).
    double lineHeight() const { return size * height.value_or(1.2); }
    int effectiveWeight() const { return weight.value_or(400); }
    bool operator==(const TextStyle &) const = default;
};

struct TextTheme
{
#define ORVANE_STYLE_MEMBER(name) TextStyle name;
    ORVANE_TEXT_STYLES(ORVANE_STYLE_MEMBER)
#undef ORVANE_STYLE_MEMBER

    bool operator==(const TextTheme &) const = default;

    struct Entry
    {
        std::string_view name;
        TextStyle TextTheme::*member;
    };
    static const std::array<Entry, 15> &styles();

    // The Material 3 (2021) type scale, without colours or font family.
    static TextTheme material2021();
    template <typename F>
    void forEach(F &&f)
    {
        for (const auto &entry : styles())
            f(this->*(entry.member));
    }
};
