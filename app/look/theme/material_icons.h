#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The Material icon font the screens draw their icons with (compiled into the resources on every
// platform) and the code points of the icons they use, by the icons' Material names. Only the
// names the screens use are listed: a name missing here draws nothing, and the icon test finds it.
class MaterialIcons
{
public:
    // Where the font lives in the resources.
    static QString resourcePath();
    // Registers the font with the application's font database once (a QGuiApplication must
    // exist) and returns its family; empty when the resource is not a usable font.
    static QString family();
    // The icon's code point, or 0 for a name not listed.
    static char32_t codePoint(QStringView name);
    // The icon's glyph as text in the icon font; empty for a name not listed.
    static QString glyph(QStringView name);
    // Every listed name, in order.
    static QStringList names();
};
