/*
 * Passes icon lookups from QML to MaterialIcons, keeping no state.
 */
#include "icon_font.h"

#include "theme/material_icons.h"

QString IconFont::family() const
{
    return MaterialIcons::family();
}

QString IconFont::glyph(const QString &name) const
{
    return MaterialIcons::glyph(name);
}
