// How a theme change reaches live bindings: a switch must wake only what moves (the frame budget
// of the 200 ms animation depends on it), and tokens stay the theme's own.
#include <QQuickItem>

#include <gtest/gtest.h>

#include "screen_kit.h"
#include "theme/qml/theme.h"

namespace {

void resetTheme()
{
    Theme *theme = Theme::instance();
    theme->setAnimationDuration(0);
    ThemeProps props = theme->themeProps();
    props.themeMode = ThemeMode::light;
    props.primaryColor = 0xFF6750A4;
    props.pureBlack = false;
    theme->setThemeProps(props);
}

// Bindings that count their own evaluations.
const char *kProbe = R"(
import QtQuick
import Orvane.Theme
Item {
    // Counted in a script object: its fields change without notifying, so no binding loop.
    readonly property var reads: ({ radius: 0, font: 0 })
    property real radius: { reads.radius++; return Theme.tokens.cardRadius }
    property font labelFont: { reads.font++; return Theme.labelLarge.font }
    function readsOf(name) { return reads[name] }
    property color button: Theme.tokens.filledButtonBackground
    property color labelColor: Theme.labelLarge.color
    function tamper() { Theme.tokens.cardRadius = 99 }
}
)";

TEST(ThemeLiveUpdate, AnimationFramesWakeOnlyTheColoursThatMove)
{
    resetTheme();
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({200, 200});
    ASSERT_TRUE(scene.loadSource(kProbe)) << scene.errors().join(QLatin1Char('\n')).toStdString();
    QQuickItem *probe = scene.page();
    Theme *theme = Theme::instance();
    const auto readsOf = [probe](const char *name) {
        QVariant count;
        QMetaObject::invokeMethod(probe, "readsOf", Q_RETURN_ARG(QVariant, count), Q_ARG(QVariant, QString::fromLatin1(name)));
        return count.toInt();
    };
    const int radiusReads = readsOf("radius");
    const int fontReads = readsOf("font");
    EXPECT_GE(radiusReads, 1);
    const QColor lightButton = probe->property("button").value<QColor>();
    EXPECT_DOUBLE_EQ(probe->property("radius").toDouble(), 12.0);

    theme->setAnimationDuration(Theme::kThemeAnimationMs);
    theme->setThemeMode(QStringLiteral("dark"));
    for (int step = 1; step <= 13; ++step) {
        theme->setAnimationProgress(step / 13.0);
        EXPECT_EQ(probe->property("button").value<QColor>(), theme->tokenColor(QStringLiteral("filledButtonBackground"))) << step;
        EXPECT_EQ(probe->property("labelColor").value<QColor>(), theme->labelLarge()->color()) << step;
    }
    theme->setAnimationDuration(0);

    EXPECT_NE(probe->property("button").value<QColor>(), lightButton);
    EXPECT_EQ(probe->property("button").value<QColor>(), QColor::fromRgba(theme->targetTheme().scheme.primary));
    EXPECT_EQ(readsOf("radius"), radiusReads) << "a number token did not change";
    EXPECT_EQ(readsOf("font"), fontReads) << "colour frames must not touch fonts";

    // Tokens belong to the theme: a write from QML keeps the theme's value.
    QMetaObject::invokeMethod(probe, "tamper");
    EXPECT_DOUBLE_EQ(theme->tokenNumber(QStringLiteral("cardRadius")), 12.0);
    EXPECT_DOUBLE_EQ(probe->property("radius").toDouble(), 12.0);
    EXPECT_EQ(trap.warnings(), QStringList()) << trap.warnings().join(QLatin1Char('\n')).toStdString();
    resetTheme();
}

TEST(ThemeLiveUpdate, ASwitchDuringAnAnimationStartsFromTheColoursOnScreen)
{
    resetTheme();
    Theme *theme = Theme::instance();
    const QString token = QStringLiteral("filledButtonBackground");
    theme->setAnimationDuration(Theme::kThemeAnimationMs);
    theme->setThemeMode(QStringLiteral("dark"));
    theme->setAnimationProgress(0.5);
    const QColor midPrimary = theme->primary();
    const QColor midToken = theme->tokenColor(token);

    theme->setThemeMode(QStringLiteral("light"));
    EXPECT_EQ(theme->primary(), midPrimary);
    EXPECT_EQ(theme->tokenColor(token), midToken) << "no jump back to the old target";
    theme->setAnimationProgress(1.0);
    EXPECT_EQ(theme->tokenColor(token), QColor::fromRgba(theme->targetTheme().scheme.primary));
    EXPECT_FALSE(theme->dark());
    resetTheme();
}

} // namespace
