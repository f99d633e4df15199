#pragma once

#include <QColor>
#include <QString>

// The empty-state drawings are recoloured from the current scheme on their SVG text: four colour
// literals (exact, upper case) are replaced before rendering.
namespace SvgRecolor {

struct Palette
{
    QColor secondaryContainer; // replaces "#E8DEF8"
    QColor primary;            // replaces "#6750A4"
    QColor surface;            // replaces "#FDF7FF"
    QColor outlineVariant;     // replaces "#C4C7C5"
};

// "#" + the colour's ARGB value in lower-case hex without leading zeros, first two characters
// removed (the six RGB digits for an opaque colour).
QString colorToHex(const QColor &color);
QString apply(QString svg, const Palette &palette);

} // namespace SvgRecolor
