// The control gallery in a real window: every theme variant at two widths, screenshots written
// for people to look at, and the item tree checked for what a user would see.
#include <QDir>
#include <QJsonArray>
#include <QQmlContext>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "screen_kit.h"
#include "theme/qml/theme.h"

namespace {

// Each row is one theme setup that the first test below pushes into the shared `Theme` through
// `applyTheme`, then renders once per entry of `kSizes`. The row's `name` goes into the failure
// trace and the screenshot's file name, so names must stay distinct or a later row writes over an
// earlier row's pictures.
struct Variant
{
    const char *name;
    ThemeMode mode;
    // Colour as 0xAARRGGBB in 64 bits: 0xFF6750A4 is above the largest signed 32-bit value.
    std::optional<std::int64_t> primary;
    bool pureBlack;
};

const Variant kVariants[] = {
    {"light", ThemeMode::light, 0xFF6750A4, false},
    {"dark", ThemeMode::dark, 0xFF6750A4, false},
    {"pure-black", ThemeMode::dark, 0xFF6750A4, true},
    {"sakura", ThemeMode::light, 0xFFFFB3C9, false},
    {"sakura-dark", ThemeMode::dark, 0xFFFFB3C9, false},
    {"minimal-default", ThemeMode::light, 0xFF8DB4C9, false},
};

const QSize kSizes[] = {{400, 900}, {1280, 900}};

QString screenshotPath(const QString &name)
{
    // The temporary folder serves only when the variable is not set at all.
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", QDir::tempPath() + QStringLiteral("/orvane-screenshots"));
    return dir + QLatin1Char('/') + name;
}

// `Theme::instance()` is shared by the tests of this program, so each one calls this first instead
// of relying on what the previous test left. The props are read, changed in three fields and
// written back; the other fields keep their current values.
void applyTheme(ThemeMode mode, std::optional<std::int64_t> primary, bool pureBlack)
{
    Theme *theme = Theme::instance();
    // Comes before the props change, so that the new colours apply at once and no check reads a
    // blend.
    theme->setAnimationDuration(0);
    ThemeProps props = theme->themeProps();
    props.themeMode = mode;
    props.primaryColor = primary;
    props.pureBlack = pureBlack;
    theme->setThemeProps(props);
}

// A missing node or key gives an empty string, which never equals a `hex()` text, so an absent
// item fails the comparison.
QString colorOf(const QJsonObject &node, const char *key = "color")
{
    return node.value(QStringLiteral("colors")).toObject().value(QLatin1String(key)).toString();
}

QJsonObject childNamed(const QJsonObject &node, const QString &name) { return ScreenKit::findInDump(node, name); }

// Matches the dump's colour texts and drops alpha: 0xFF6750A4 becomes "#6750A4".
QString hex(const QColor &c) { return c.name(QColor::HexRgb).toUpper(); }

// Items whose QML came from Qt's own control styles (Basic, Material, Fusion, ...).
QStringList stockStyleItems(QQuickItem *item)
{
    // Walks the visual tree depth first from a non-null item. An item can be listed twice, once
    // for its URL and once for its class.
    QStringList found;
    if (const QQmlContext *context = qmlContext(item)) {
        const QString url = context->baseUrl().toString();
        if (url.contains(QLatin1String("QtQuick/Controls")))
            found << ScreenKit::typeName(item) + QStringLiteral(" from ") + url;
    }
    // Style parts written in C++ have no style URL of their own, but their class name carries the
    // style's name, as in QQuickMaterialRipple.
    const QString type = QString::fromLatin1(item->metaObject()->className());
    for (const char *style : {"Material", "Universal", "Fusion", "Imagine"})
        if (type.contains(QLatin1String(style)))
            found << type;
    for (QQuickItem *child : item->childItems())
        found << stockStyleItems(child);
    return found;
}

TEST(ControlGallery, EveryThemeVariantRendersWithOurStyleAndNoWarnings)
{
    for (const Variant &variant : kVariants) {
        applyTheme(variant.mode, variant.primary, variant.pureBlack);
        for (const QSize size : kSizes) {
            SCOPED_TRACE(std::string(variant.name) + " " + std::to_string(size.width()));
            // Made before the scene so that warnings raised while the page loads are caught too.
            ScreenKit::WarningTrap trap;
            ScreenKit::Scene scene(size);
            ASSERT_TRUE(scene.loadType(QStringLiteral("Orvane.Controls"), QStringLiteral("ControlGallery")))
                << scene.errors().join(QLatin1Char('\n')).toStdString();
            scene.settle(250, 2000);
            ASSERT_TRUE(scene.save(screenshotPath(QStringLiteral("gallery-%1-%2").arg(QLatin1String(variant.name)).arg(size.width()))));
            EXPECT_EQ(trap.warnings() + scene.errors(), QStringList());

            Theme *theme = Theme::instance();
            const QJsonObject tree = scene.dump();
            const QJsonObject filled = childNamed(tree, QStringLiteral("FilledButton"));
            ASSERT_FALSE(filled.isEmpty());
            // Searched inside the button's own subtree, since other controls may have a
            // "background" as well.
            EXPECT_EQ(colorOf(childNamed(filled, QStringLiteral("background"))), hex(theme->primary()));
            EXPECT_EQ(colorOf(childNamed(filled, QStringLiteral("label"))), hex(theme->onPrimary()));
            EXPECT_EQ(colorOf(childNamed(tree, QStringLiteral("ControlGallery"))), hex(theme->surface()));

            const QJsonObject handle = childNamed(childNamed(tree, QStringLiteral("Switch")), QStringLiteral("handle"));
            ASSERT_FALSE(handle.isEmpty());
            EXPECT_TRUE(handle.value(QStringLiteral("visible")).toBool());
            EXPECT_EQ(handle.value(QStringLiteral("width")).toDouble(), 24.0);
            EXPECT_EQ(colorOf(handle), hex(theme->onPrimary()));

            EXPECT_EQ(stockStyleItems(scene.window()->contentItem()), QStringList());
        }
    }
}

TEST(ControlGallery, ThemeChangesRecolourTheLoadedPageInPlace)
{
    applyTheme(ThemeMode::light, 0xFF6750A4, false);
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({800, 600});
    ASSERT_TRUE(scene.loadType(QStringLiteral("Orvane.Controls"), QStringLiteral("ControlGallery")));
    scene.settle();
    QQuickItem *button = scene.find(QStringLiteral("FilledButton"));
    ASSERT_NE(button, nullptr);
    // This pointer is kept across both theme changes; reading the new colours through it shows
    // that the existing item was recoloured.
    QQuickItem *background = button->findChild<QQuickItem *>(QStringLiteral("background"));
    ASSERT_NE(background, nullptr);
    const QColor before = background->property("color").value<QColor>();

    Theme *theme = Theme::instance();
    // Wrapped as a 64-bit value because 0xFF00A86B does not fit a signed 32-bit int.
    theme->setPrimaryColor(QVariant::fromValue(qint64(0xFF00A86B)));
    scene.settle();
    const QColor afterPrimary = background->property("color").value<QColor>();
    EXPECT_NE(afterPrimary, before);
    EXPECT_EQ(afterPrimary, theme->primary());
    EXPECT_EQ(scene.find(QStringLiteral("FilledButton")), button) << "the page was not rebuilt";

    theme->setThemeMode(QStringLiteral("dark"));
    scene.settle();
    EXPECT_TRUE(theme->dark());
    EXPECT_EQ(background->property("color").value<QColor>(), theme->primary());
    EXPECT_EQ(scene.page()->property("color").value<QColor>(), theme->surface());
    // Lightness runs from 0 to 255. The line above only shows that page and theme agree; this one
    // shows that the surface is really dark.
    EXPECT_LT(theme->surface().lightness(), 60);
    EXPECT_EQ(trap.warnings(), QStringList());
}

TEST(ControlGallery, ThemeSwitchAnimatesColoursOverTwoHundredMilliseconds)
{
    applyTheme(ThemeMode::light, 0xFF6750A4, false);
    Theme *theme = Theme::instance();
    const QColor from = theme->primary();
    // Set after `applyTheme`, which zeroes the duration, so the light start colours are final and
    // only the switch to dark animates.
    theme->setAnimationDuration(Theme::kThemeAnimationMs);
    theme->setThemeMode(QStringLiteral("dark"));
    EXPECT_TRUE(theme->animating());
    EXPECT_EQ(theme->primary(), from) << "an animation starts from the colours on screen";
    // Progress is set by hand and no event loop runs in between, so the result does not depend on
    // timing.
    theme->setAnimationProgress(0.5);
    const QColor to = QColor::fromRgba(theme->targetTheme().scheme.primary);
    const QColor mid = theme->primary();
    // The tolerance covers rounding to whole channel values: halfway between 100 and 201 is 150.5,
    // and both 150 and 151 pass.
    EXPECT_NEAR(mid.red(), (from.red() + to.red()) / 2.0, 1.0);
    EXPECT_NEAR(mid.blue(), (from.blue() + to.blue()) / 2.0, 1.0);
    theme->setAnimationProgress(1.0);
    EXPECT_EQ(theme->primary(), to);
    // The theme outlives this test, so the duration goes back to zero for whatever runs next.
    theme->setAnimationDuration(0);
}

} // namespace
