// The icon font: every Material icon name the list holds has a glyph in the font compiled into the
// resources, so no listed icon draws as nothing or as an empty box. That the list holds exactly the
// names the screens use is checked over the screens' sources (screen/icon_names_test.cpp).
#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>

#include "theme/material_icons.h"

TEST(MaterialIcons, EveryListedNameHasAGlyphInTheBundledFont)
{
    QFile file(MaterialIcons::resourcePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the icon font is compiled into the resources";
    const QRawFont font(file.readAll(), 24);
    ASSERT_TRUE(font.isValid());
    ASSERT_FALSE(MaterialIcons::names().isEmpty());
    for (const QString &name : MaterialIcons::names()) {
        const char32_t code = MaterialIcons::codePoint(name);
        EXPECT_NE(code, 0u) << name.toStdString();
        EXPECT_TRUE(font.supportsCharacter(uint(code))) << name.toStdString();
    }
    // The family the controls draw with is that font, registered with the font database.
    ASSERT_FALSE(MaterialIcons::family().isEmpty());
    EXPECT_EQ(MaterialIcons::family(), font.familyName());
    EXPECT_TRUE(QFontDatabase::families().contains(MaterialIcons::family()));
}

TEST(MaterialIcons, NamesResolveToTheirGlyphsAndUnknownNamesToNothing)
{
    const struct
    {
        const char *name;
        char32_t codePoint;
    } cases[] = {{"add", 0xe145}, {"arrow_back", 0xe5c4}, {"water", 0xf084}, {"sync", 0xe627},
                 {"", 0}, {"Sync", 0}, {"sync ", 0}, {"no_such_icon", 0}, {"\u00e9dit", 0}};
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(MaterialIcons::codePoint(name), c.codePoint) << c.name;
        EXPECT_EQ(MaterialIcons::glyph(name), c.codePoint ? QString::fromUcs4(&c.codePoint, 1) : QString()) << c.name;
    }
}
