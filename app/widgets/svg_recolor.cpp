/*
 * Recolours SVG text by swapping four fixed colours for those of a palette.
 */
#include "widgets/svg_recolor.h"

namespace SvgRecolor {

QString colorToHex(const QColor &color)
{
    const QString hex = QString::number(color.rgba(), 16);
    return QStringLiteral("#") + hex.mid(2);
}

QString apply(QString svg, const Palette &palette)
{
    // The inserted hex is lower case and each searched literal has capitals, so a later
    // replacement cannot match an earlier one's output.
    svg.replace(QStringLiteral("#E8DEF8"), colorToHex(palette.secondaryContainer), Qt::CaseSensitive);
    svg.replace(QStringLiteral("#6750A4"), colorToHex(palette.primary), Qt::CaseSensitive);
    svg.replace(QStringLiteral("#FDF7FF"), colorToHex(palette.surface), Qt::CaseSensitive);
    svg.replace(QStringLiteral("#C4C7C5"), colorToHex(palette.outlineVariant), Qt::CaseSensitive);
    return svg;
}

} // namespace SvgRecolor
