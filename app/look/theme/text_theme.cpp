/*
 * Pairs the name of each text style with its member of TextTheme and fills in the Material type
 * scale. TextTheme::forEach walks the table, so the theme builder can recolour or restyle the
 * whole set without naming its members.
 */
#include "theme/text_theme.h"

namespace {

TextStyle scale(double size, int weight, double letterSpacing, double height)
{
    TextStyle s;
    s.size = size;
    s.weight = weight;
    s.letterSpacing = letterSpacing;
    s.height = height;
    s.inherit = false;
    s.alphabeticBaseline = true;
    return s;
}

} // namespace

const std::array<TextTheme::Entry, 15> &TextTheme::styles()
{
#define ORVANE_STYLE_ENTRY(name) Entry{#name, &TextTheme::name},
    // Built on the first call and shared afterwards. The length must follow ORVANE_TEXT_STYLES: a
    // longer list fails to compile, a shorter one leaves entries with null member pointers.
    static const std::array<Entry, 15> table{{ORVANE_TEXT_STYLES(ORVANE_STYLE_ENTRY)}};
#undef ORVANE_STYLE_ENTRY
    return table;
}

TextTheme TextTheme::material2021()
{
    TextTheme t;
    t.displayLarge = scale(57, 400, -0.25, 1.12);
    t.displayMedium = scale(45, 400, 0.0, 1.16);
    t.displaySmall = scale(36, 400, 0.0, 1.22);
    t.headlineLarge = scale(32, 400, 0.0, 1.25);
    t.headlineMedium = scale(28, 400, 0.0, 1.29);
    t.headlineSmall = scale(24, 400, 0.0, 1.33);
    t.titleLarge = scale(22, 400, 0.0, 1.27);
    t.titleMedium = scale(16, 500, 0.15, 1.50);
    t.titleSmall = scale(14, 500, 0.1, 1.43);
    t.bodyLarge = scale(16, 400, 0.5, 1.50);
    t.bodyMedium = scale(14, 400, 0.25, 1.43);
    t.bodySmall = scale(12, 400, 0.4, 1.33);
    t.labelLarge = scale(14, 500, 0.1, 1.43);
    t.labelMedium = scale(12, 500, 0.5, 1.33);
    t.labelSmall = scale(11, 500, 0.5, 1.45);
    return t;
}
