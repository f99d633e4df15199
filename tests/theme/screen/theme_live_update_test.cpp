// How a theme change reaches live bindings: a switch must wake only what moves (the frame budget
// of the 200 ms animation depends on it), and tokens stay the theme's own.
#include <QFont>
#include <QQuickItem>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "screen_kit.h"
#include "theme/qml/measure.h"
#include "theme/qml/theme_text_style.h"
#include "theme/qml/theme.h"

namespace {

// The theme is one shared instance, so each test calls this before it changes anything; a test
// stopped early by an ASSERT then can't colour the next one. Only the mode, the primary colour and
// pure black are set. Other props, the text scale among them, keep their earlier value, so a test
// that depends on one has to set it itself.
void resetTheme()
{
    Theme *theme = Theme::instance();
    // Set before the props, so that the change below lands at once instead of starting an
    // animation.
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
    function tamper() {
        try { Theme.tokens.cardRadius = 99 } catch (e) { return "refused" }
        return "written"
    }
}
)";

// The probe's radius and font bindings count how often they run. The counts are taken after
// loading, a whole animation is stepped by hand, and the counts must not have grown, while the
// colour bindings must match the theme at every step.
TEST(ThemeLiveUpdate, AnimationFramesWakeOnlyTheColoursThatMove)
{
    resetTheme();
    // Built before the scene, so that warnings raised while the QML loads are caught as well.
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({200, 200});
    ASSERT_TRUE(scene.loadSource(kProbe)) << scene.errors().join(QLatin1Char('\n')).toStdString();
    QQuickItem *probe = scene.page();
    Theme *theme = Theme::instance();
    // A function declared in QML without types takes and returns QVariant, which is why the name
    // and the result are wrapped. If the call failed, the count would stay invalid and read as 0,
    // and the check for at least one read below would catch that.
    const auto readsOf = [probe](const char *name) {
        QVariant count;
        QMetaObject::invokeMethod(probe, "readsOf", Q_RETURN_ARG(QVariant, count), Q_ARG(QVariant, QString::fromLatin1(name)));
        return count.toInt();
    };
    // The baseline is whatever loading cost, not a fixed 1: only growth after this point matters.
    const int radiusReads = readsOf("radius");
    const int fontReads = readsOf("font");
    EXPECT_GE(radiusReads, 1);
    const QColor lightButton = probe->property("button").value<QColor>();
    EXPECT_DOUBLE_EQ(probe->property("radius").toDouble(), 12.0);

    // The duration must be above zero before the mode changes, otherwise the switch would jump to
    // the dark colours and leave no frames to test.
    theme->setAnimationDuration(Theme::kThemeAnimationMs);
    theme->setThemeMode(QStringLiteral("dark"));
    // Progress is set by hand, so the frames don't depend on the clock. Thirteen steps over 200 ms
    // are about 15 ms each, and the last one, 13 / 13.0, is exactly 1.0, the end of the animation.
    for (int step = 1; step <= 13; ++step) {
        theme->setAnimationProgress(step / 13.0);
        // A colour that moved without notifying QML would leave the binding on an older frame and
        // differ from the theme here.
        EXPECT_EQ(probe->property("button").value<QColor>(), theme->tokenColor(QStringLiteral("filledButtonBackground"))) << step;
        EXPECT_EQ(probe->property("labelColor").value<QColor>(), theme->labelLarge()->color()) << step;
    }
    theme->setAnimationDuration(0);

    // Guards the loop above: if the switch had done nothing, each comparison in it would still
    // have passed.
    EXPECT_NE(probe->property("button").value<QColor>(), lightButton);
    EXPECT_EQ(probe->property("button").value<QColor>(), QColor::fromRgba(theme->targetTheme().scheme.primary));
    // Equal counts mean that neither binding ran once during the 13 frames. One change signal
    // shared by all tokens, or by a style's colour and font, would raise them.
    EXPECT_EQ(readsOf("radius"), radiusReads) << "a number token did not change";
    EXPECT_EQ(readsOf("font"), fontReads) << "colour frames must not touch fonts";

    // Tokens belong to the theme: a write from QML is refused and the theme's value stays.
    QVariant tampered;
    // Assigning to a read-only property from QML throws, and the probe's catch turns that into
    // "refused". A write that got through would return "written" instead.
    QMetaObject::invokeMethod(probe, "tamper", Q_RETURN_ARG(QVariant, tampered));
    EXPECT_EQ(tampered.toString(), QStringLiteral("refused"));
    EXPECT_DOUBLE_EQ(theme->tokenNumber(QStringLiteral("cardRadius")), 12.0);
    // The binding is read too, since a write could change what QML shows without changing the
    // theme's own token.
    EXPECT_DOUBLE_EQ(probe->property("radius").toDouble(), 12.0);
    EXPECT_EQ(trap.warnings(), QStringList()) << trap.warnings().join(QLatin1Char('\n')).toStdString();
    resetTheme();
}

// Every token the builder makes is a typed property QML reads with the builder's value, and every
// typed property is made by the builder (the tab label styles only with an accent typography).
TEST(ThemeLiveUpdate, QmlReadsEveryTokenOfTheThemeAsATypedProperty)
{
    // One theme to build. An empty primary means that no colour is configured, and accent says
    // whether that colour is expected to bring its own typography, which decides if the tab label
    // styles exist.
    struct Case
    {
        const char *name;
        std::optional<std::int64_t> primary;
        ThemeMode mode;
        bool accent;
    };
    const Case cases[] = {
        {"plain light", 0xFF6750A4, ThemeMode::light, false},
        {"plain dark", 0xFF6750A4, ThemeMode::dark, false},
        {"sakura light", 0xFFFF8FB3, ThemeMode::light, true},
        {"black-gold dark", 0xFFC9A227, ThemeMode::dark, true},
        {"no primary colour", std::nullopt, ThemeMode::light, false},
    };
    // read() looks a token up by its name at run time, so one page serves the whole list. The
    // three bindings cover the other way in, where a property of a fixed type takes the value
    // directly.
    const char *page = R"(
import QtQuick
import Orvane.Theme
Item {
    function read(name) { return Theme.tokens[name] }
    property color card: Theme.tokens.cardColor
    property real radius: Theme.tokens.cardRadius
    property real titleSize: Theme.tokens.appBarTitle.pixelSize
}
)";
    Theme *theme = Theme::instance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Run for each case, so that a case doesn't start from the props of the one before.
        resetTheme();
        ThemeProps props = theme->themeProps();
        props.primaryColor = c.primary;
        props.themeMode = c.mode;
        theme->setThemeProps(props);
        // With a duration of zero the shown values are already the target's, so QML can be
        // compared with this theme directly. The props must not change again before the end of the
        // pass.
        const MaterialTheme &target = theme->targetTheme();
        EXPECT_EQ(target.typography != IosAccentTypography::system, c.accent);

        ScreenKit::WarningTrap trap;
        ScreenKit::Scene scene({100, 100});
        ASSERT_TRUE(scene.loadSource(page)) << scene.errors().join(QLatin1Char('\n')).toStdString();
        QQuickItem *probe = scene.page();
        // A string_view need not end in a zero byte, so its size is passed along with the data.
        const auto read = [probe](std::string_view name) {
            QVariant value;
            QMetaObject::invokeMethod(probe, "read", Q_RETURN_ARG(QVariant, value),
                                      Q_ARG(QVariant, QString::fromUtf8(name.data(), qsizetype(name.size()))));
            return value;
        };
        // Collects the names the builder made; the second loop uses it to check the opposite
        // direction, from property to token.
        std::set<std::string> made;
        for (const ThemeToken &token : target.tokens) {
            made.insert(token.name);
            const auto slot = ThemeTokens::slotOf(token.name);
            // An ASSERT, because the slot is dereferenced in each branch below.
            ASSERT_TRUE(slot) << token.name << " has no property";
            const QVariant shown = read(token.name);
            if (const auto *color = std::get_if<ColorMath::Argb>(&token.value)) {
                EXPECT_EQ(slot->kind, ThemeTokens::Slot::Color) << token.name;
                EXPECT_EQ(shown.value<QColor>(), QColor::fromRgba(*color)) << token.name;
            } else if (const auto *number = std::get_if<double>(&token.value)) {
                EXPECT_EQ(slot->kind, ThemeTokens::Slot::Number) << token.name;
                EXPECT_DOUBLE_EQ(shown.toDouble(), *number) << token.name;
            } else {
                EXPECT_EQ(slot->kind, ThemeTokens::Slot::Style) << token.name;
                const auto *style = shown.value<ThemeTextStyle *>();
                ASSERT_TRUE(style) << token.name;
                const TextStyle &expected = std::get<TextStyle>(token.value);
                // The builder's size is unscaled while the style QML sees includes the text scale,
                // so the expected size is multiplied by it.
                EXPECT_DOUBLE_EQ(style->pixelSize(), expected.size * theme->textScale()) << token.name;
                EXPECT_EQ(style->weight(), expected.effectiveWeight()) << token.name;
                // A style without a family reads as the application's one, never as the empty
                // family (which a text taking only the family drew in a monospaced face).
                EXPECT_EQ(style->family(), expected.family.empty() ? QFont().family() : QString::fromStdString(expected.family))
                    << token.name;
                EXPECT_FALSE(style->family().isEmpty()) << token.name;
            }
        }
        // The opposite direction: walks every typed property by kind and index and asks whether
        // the builder made a token of that name. The loop above can't notice a property that no
        // token fills.
        for (auto kind : {ThemeTokens::Slot::Color, ThemeTokens::Slot::Number, ThemeTokens::Slot::Style}) {
            const std::size_t count = kind == ThemeTokens::Slot::Color    ? ThemeTokens::kColors
                                      : kind == ThemeTokens::Slot::Number ? ThemeTokens::kNumbers
                                                                          : ThemeTokens::kStyles;
            for (std::size_t i = 0; i < count; ++i) {
                const std::string name(ThemeTokens::nameOf({kind, i}));
                const bool tabStyle = name == "tabLabelStyle" || name == "tabUnselectedLabelStyle";
                // Compares two truths. An ordinary name must have been made, so both sides are
                // true. For tabLabelStyle in "plain light" the right side is false, so the token
                // must be absent: a tab style made without an accent fails as well.
                EXPECT_EQ(made.count(name) == 1, !tabStyle || c.accent) << name;
                if (tabStyle && !c.accent) {
                    EXPECT_TRUE(read(name).isNull()) << name << " reads as null without an accent";
                }
            }
        }
        EXPECT_EQ(probe->property("card").value<QColor>(), QColor::fromRgba(std::get<ColorMath::Argb>(target.token("cardColor")->value)));
        EXPECT_DOUBLE_EQ(probe->property("radius").toDouble(), 12.0);
        EXPECT_GT(probe->property("titleSize").toDouble(), 0.0);
        EXPECT_EQ(trap.warnings(), QStringList()) << trap.warnings().join(QLatin1Char('\n')).toStdString();
    }
    resetTheme();
}

// Turns back to light halfway to dark. The new animation has to begin at the mixed colours on
// screen, not at the dark ones the first was heading for.
TEST(ThemeLiveUpdate, ASwitchDuringAnAnimationStartsFromTheColoursOnScreen)
{
    resetTheme();
    Theme *theme = Theme::instance();
    const QString token = QStringLiteral("filledButtonBackground");
    theme->setAnimationDuration(Theme::kThemeAnimationMs);
    theme->setThemeMode(QStringLiteral("dark"));
    theme->setAnimationProgress(0.5);
    // Both a scheme colour and a token are kept, as each has to hold its value across the second
    // switch.
    const QColor midPrimary = theme->primary();
    const QColor midToken = theme->tokenColor(token);

    theme->setThemeMode(QStringLiteral("light"));
    // No progress has been set since the switch, so these reads show the very first frame of the
    // new animation.
    EXPECT_EQ(theme->primary(), midPrimary);
    EXPECT_EQ(theme->tokenColor(token), midToken) << "no jump back to the old target";
    theme->setAnimationProgress(1.0);
    EXPECT_EQ(theme->tokenColor(token), QColor::fromRgba(theme->targetTheme().scheme.primary));
    EXPECT_FALSE(theme->dark());
    resetTheme();
}

} // namespace

namespace {

// Held as bindings rather than read once, so that a change of scale that fails to notify leaves an
// old height behind and is seen.
const char *kMeasureProbe = R"(
import QtQuick
import Orvane.Theme
Item {
    property real body: Measure.bodyMediumHeight
    property real title: Measure.titleSmallHeight
    property real label: Measure.labelSmallHeight
}
)";

// The line heights the layouts reserve follow the text scale at once and stay cached between.
TEST(ThemeLiveUpdate, MeasuredLineHeightsFollowTheTextScale)
{
    resetTheme();
    Theme *theme = Theme::instance();
    ThemeProps props = theme->themeProps();
    // Set here because resetTheme() leaves the text scale alone. With false the factor comes from
    // the platform and the number beside it is not used.
    props.textScale = TextScale{false, 1.0};
    theme->setThemeProps(props);
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({200, 200});
    ASSERT_TRUE(scene.loadSource(kMeasureProbe)) << scene.errors().join(QLatin1Char('\n')).toStdString();
    QQuickItem *probe = scene.page();
    const double body = probe->property("body").toDouble();
    const double title = probe->property("title").toDouble();
    EXPECT_DOUBLE_EQ(body, theme->bodyMedium()->lineHeight());
    EXPECT_DOUBLE_EQ(title, theme->titleSmall()->lineHeight());
    EXPECT_DOUBLE_EQ(probe->property("label").toDouble(), theme->labelSmall()->lineHeight());
    // One entry at least for each of the three heights the probe reads.
    EXPECT_GE(Measure::instance()->cached(), 3);

    props.textScale = TextScale{true, 1.2};
    theme->setThemeProps(props);
    // The probe is read before Measure is called directly, so the new height can only have come
    // through the binding. A height of 20 becomes 24.
    EXPECT_NEAR(probe->property("body").toDouble(), body * 1.2, 0.01);
    EXPECT_NEAR(probe->property("title").toDouble(), title * 1.2, 0.01);
    EXPECT_DOUBLE_EQ(Measure::instance()->bodyMediumHeight(), theme->bodyMedium()->lineHeight());

    // The 1.2 stays but the flag is off, so the heights must return to their first values; if the
    // number were still used, they would remain 1.2 times as tall.
    props.textScale = TextScale{false, 1.2};
    theme->setThemeProps(props);
    EXPECT_NEAR(probe->property("body").toDouble(), body, 0.01);
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join(QLatin1Char('\n')).toStdString();
}

} // namespace
