/*
 * Keeps the component tokens in one array per kind and maps token names to places in them. The
 * macro lists in the header produce both the name tables here and the enums behind the getters, so
 * one index serves both. Each setter replaces a whole array and signals only on a change, while
 * the text style objects are updated in place.
 */
#include "theme/qml/theme_tokens.h"

#include <algorithm>

namespace {

#define ORVANE_TOKEN_NAME(name) std::string_view(#name),
constexpr std::string_view kColorNames[] = {ORVANE_THEME_COLOR_TOKENS(ORVANE_TOKEN_NAME)};
constexpr std::string_view kNumberNames[] = {ORVANE_THEME_NUMBER_TOKENS(ORVANE_TOKEN_NAME)};
constexpr std::string_view kStyleNames[] = {ORVANE_THEME_STYLE_TOKENS(ORVANE_TOKEN_NAME)};
#undef ORVANE_TOKEN_NAME

// A linear search; the array's length is deduced, so one template serves the three tables.
template <std::size_t N>
std::optional<std::size_t> indexIn(const std::string_view (&names)[N], std::string_view name)
{
    const auto it = std::find(std::begin(names), std::end(names), name);
    if (it == std::end(names))
        return std::nullopt;
    return std::size_t(it - std::begin(names));
}

} // namespace

std::optional<ThemeTokens::Slot> ThemeTokens::slotOf(std::string_view name)
{
    if (const auto i = indexIn(kColorNames, name))
        return Slot{Slot::Color, *i};
    if (const auto i = indexIn(kNumberNames, name))
        return Slot{Slot::Number, *i};
    if (const auto i = indexIn(kStyleNames, name))
        return Slot{Slot::Style, *i};
    return std::nullopt;
}

// The index is not checked, so pass a slot that came from slotOf.
std::string_view ThemeTokens::nameOf(Slot slot)
{
    switch (slot.kind) {
    case Slot::Color:
        return kColorNames[slot.index];
    case Slot::Number:
        return kNumberNames[slot.index];
    case Slot::Style:
        return kStyleNames[slot.index];
    }
    return {};
}

ThemeTokens::ThemeTokens(QObject *parent) : QObject(parent)
{
    for (auto &style : m_styles)
        style = new ThemeTextStyle(this);
}

void ThemeTokens::setColors(const std::array<QColor, kColors> &colors)
{
    if (colors == m_colors)
        return;
    // Stored before the signal, so that bindings it wakes read the new values.
    m_colors = colors;
    emit colorsChanged();
}

void ThemeTokens::setNumbers(const std::array<qreal, kNumbers> &numbers)
{
    if (numbers == m_numbers)
        return;
    m_numbers = numbers;
    emit numbersChanged();
}

void ThemeTokens::setStyles(const std::array<std::optional<TextStyle>, kStyles> &styles, double textScale)
{
    std::array<bool, kStyles> present{};
    for (std::size_t i = 0; i < kStyles; ++i) {
        present[i] = styles[i].has_value();
        if (const auto &s = styles[i])
            m_styles[i]->set(*s, textScale, s->color ? QColor::fromRgba(*s->color) : QColor());
    }
    // Only presence counts here, as it decides which getters return null; values already went to
    // the style objects above.
    if (present == m_present)
        return;
    m_present = present;
    emit stylesChanged();
}
