// The small controls' rules that a user sees: the disabled greyscale, the single back-block flag,
// and the pieces that must start in their end state without animating.
#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QQuickItem>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/async_test.h"
#include "screen_kit.h"
#include "theme/controls/back_block.h"
#include "theme/controls/greyscale_snapshot.h"
#include "theme/controls/star_shape.h"
#include "theme/color_math.h"
#include "theme/qml/theme.h"

namespace {

// Checks small controls from the outside: most tests load a piece of QML into a window-sized
// scene, let it settle, and read item properties or grabbed pixels from C++. A warning trap is
// created before each scene and read as the last check, so a QML warning fails a test whose values
// are all right. Where a start state matters, the test reads it before the first settle, because
// settling lets animations run. Theme and BackBlock are single shared instances, so what one scene
// sets there is visible outside it.
TEST(DisabledMask, GreyscaleIsLightenedAndClampedWithAlphaKept)
{
    // The expected greys fit the Rec. 709 luma weights plus 30: red gives 0.2126 * 255 = 54, then
    // 84; green gives 0.7152 * 255 = 182, then 212. White would reach 285 and must stop at 255
    // instead of wrapping. The red case also carries alpha 128, which has to come out unchanged.
    const struct
    {
        QRgb in, out;
    } cases[] = {
        {qRgba(0, 0, 0, 255), qRgba(30, 30, 30, 255)},
        {qRgba(255, 255, 255, 255), qRgba(255, 255, 255, 255)},
        {qRgba(255, 0, 0, 128), qRgba(84, 84, 84, 128)},
        {qRgba(0, 255, 0, 255), qRgba(212, 212, 212, 255)},
    };
    for (const auto &c : cases) {
        // This format stores colour without multiplying it by alpha, so the half-transparent red
        // goes in as exactly 255, 0, 0.
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, c.in);
        EXPECT_EQ(GreyscaleSnapshot::toLightGreyscale(image).pixel(0, 0), c.out) << std::hex << c.in;
    }
}

// The outer block stays loaded for the whole test. A counter would drop from 2 to 1 when the inner
// block goes and still report blocked; the flag must read false at that point.
TEST(SystemBackBlock, TheFlagIsOneFlagNotACount)
{
    ScreenKit::WarningTrap trap;
    Theme::instance()->setAnimationDuration(0);
    ScreenKit::Scene scene({400, 300});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Controls
Item {
    id: root
    property bool showInner: true
    SystemBackBlock {
        objectName: "outer"
        Loader { active: root.showInner; sourceComponent: SystemBackBlock { objectName: "inner" } }
    }
}
)")) << scene.errors().join(QLatin1Char('\n')).toStdString();
    scene.settle(100, 2000);
    EXPECT_TRUE(BackBlock::instance()->blocked());
    // Turning the Loader inactive removes the inner block. The settle that follows gives the
    // deletion time to run before the flag is read.
    scene.page()->setProperty("showInner", false);
    scene.settle(100, 2000);
    EXPECT_FALSE(BackBlock::instance()->blocked()) << "removing the inner block clears the flag";
    EXPECT_EQ(trap.warnings(), QStringList());
}

// Both controls are created directly in their non-default state. One that played its transition on
// creation would still be near rotation 0, or near the first child, when the values are read.
TEST(SmallControls, StartInTheirEndStateWithoutAnimating)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({400, 300});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Controls
Column {
    CommonExpandIcon { objectName: "icon"; expanded: true }
    AnimatedCrossSlide {
        objectName: "slide"
        width: 200
        crossState: "showSecond"
        firstChild: Component { Rectangle { width: 200; height: 40 } }
        secondChild: Component { Rectangle { width: 200; height: 80 } }
    }
}
)")) << scene.errors().join(QLatin1Char('\n')).toStdString();
    // Read before any frame could animate.
    EXPECT_DOUBLE_EQ(scene.find(QStringLiteral("icon"))->rotation(), 180.0);
    // The QML above gives no item these names, so they come from inside AnimatedCrossSlide and
    // must be kept there for this lookup to work.
    QQuickItem *second = scene.find(QStringLiteral("second"));
    QQuickItem *first = scene.find(QStringLiteral("first"));
    ASSERT_TRUE(first && second);
    EXPECT_DOUBLE_EQ(second->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(second->x(), 0.0);
    EXPECT_DOUBLE_EQ(first->opacity(), 0.0);
    // In Qt Quick an item with opacity 0 still receives mouse events, so hiding the first child is
    // not enough; it has to be disabled as well.
    EXPECT_FALSE(first->isEnabled()) << "the lower child takes no input";
    // The children are 40 and 80 high, so 80 shows that the slide took its size from the second
    // one and not from the first or from their sum.
    EXPECT_DOUBLE_EQ(scene.find(QStringLiteral("slide"))->height(), 80.0) << "the upper child decides the size";
    EXPECT_EQ(trap.warnings(), QStringList());
}

// The slots a switcher stacks: one per child on screen, the incoming one on top.
QList<QQuickItem *> slotsOf(QQuickItem *switcher)
{
    QList<QQuickItem *> stacked = switcher->childItems();
    // Sorting by z lets callers take first() as the outgoing slot and last() as the incoming one.
    // std::sort does not keep the order of equal elements, so this relies on the two slots having
    // different z values.
    std::sort(stacked.begin(), stacked.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    return stacked;
}

TEST(Switchers, ANewKeyStacksBothChildrenStartsTheIncomingAtItsFirstFrameAndEndsOnIt)
{
    // The first three numbers are read right after the key changes, the last one after the
    // animation. In a box 400 wide with a child 40 wide the free width is 360, so across values of
    // 0, 1 and 0.5 mean x = 0, 360 and 180.
    const struct
    {
        const char *type;
        qreal opacity, scale, rotation; // incoming child before its first animation frame
        qreal across; // where the settled child sits in the free width: 0 left, 1 right
    } cases[] = {
        {"FadeThroughBox", 0.0, 0.92, 0.0, 0.0},        // centre-left
        {"FadeScaleBox", 0.0, 0.4, 0.0, 1.0},           // centre-right
        {"FadeRotationScaleBox", 0.6, 0.0, 288.0, 0.5}, // centre; 0.8 of a turn
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        ScreenKit::WarningTrap trap;
        ScreenKit::Scene scene({400, 300});
        ASSERT_TRUE(scene.loadSource(QStringLiteral(R"(
import QtQuick
import Orvane.Controls
%1 {
    property int value: 1
    key: value
    sourceComponent: Rectangle { objectName: "child" + value; width: 40; height: 20 }
}
)").arg(QLatin1String(c.type)).toUtf8())) << scene.errors().join(QLatin1Char('\n')).toStdString();
        scene.settle(100, 3000);
        QQuickItem *box = scene.page();
        ASSERT_EQ(slotsOf(box).size(), 1) << "the first child appears without a switch";
        EXPECT_DOUBLE_EQ(slotsOf(box).first()->opacity(), 1.0);

        box->setProperty("value", 1);
        EXPECT_EQ(slotsOf(box).size(), 1) << "the same key does not switch";

        box->setProperty("value", 2);
        // Read at once, with no settle in between: the bindings have already run inside
        // setProperty, so both slots exist, while no animation step has moved the incoming one off
        // its start values.
        const QList<QQuickItem *> during = slotsOf(box);
        ASSERT_EQ(during.size(), 2) << "outgoing and incoming are stacked";
        QQuickItem *incoming = during.last();
        EXPECT_NEAR(incoming->opacity(), c.opacity, 1e-9);
        EXPECT_NEAR(incoming->scale(), c.scale, 1e-9);
        EXPECT_NEAR(incoming->rotation(), c.rotation, 1e-9);
        EXPECT_NEAR(during.first()->opacity(), 1.0, 1e-9) << "the outgoing child starts fully shown";

        // 300 ms of real animation; generous bound for a loaded machine.
        scene.settle(150, 10000);
        // The list is fetched again because the outgoing item in the earlier list has been removed
        // by now and its pointer must not be used. The incoming pointer stays good, which the
        // comparison below confirms.
        const QList<QQuickItem *> after = slotsOf(box);
        ASSERT_EQ(after.size(), 1) << "the outgoing child is gone";
        EXPECT_EQ(after.first(), incoming);
        EXPECT_DOUBLE_EQ(incoming->opacity(), 1.0);
        EXPECT_DOUBLE_EQ(incoming->scale(), 1.0);
        // A turn may end on 360 as well as on 0, and both look the same; the remainder is 0 for
        // either.
        EXPECT_DOUBLE_EQ(std::fmod(incoming->rotation(), 360.0), 0.0);
        // The page fills the window; the child is 40 x 20.
        EXPECT_DOUBLE_EQ(incoming->x(), c.across * (box->width() - 40));
        EXPECT_DOUBLE_EQ(incoming->y(), (box->height() - 20) / 2) << "vertically centred";
        EXPECT_EQ(trap.warnings(), QStringList());
    }
}

// The progress property tells the entrance apart from a resting box: below 1 while it plays,
// exactly 1 afterwards. It is read before the first settle to catch the entrance under way.
TEST(FadeScaleEnterBox, PlaysOnceAndNotAgainWhenItsChildIsReplaced)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({400, 300});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Controls
FadeScaleEnterBox {
    property bool second: false
    Loader { sourceComponent: second ? b : a }
    Component { id: a; Rectangle { width: 40; height: 40 } }
    Component { id: b; Rectangle { width: 80; height: 40 } }
}
)")) << scene.errors().join(QLatin1Char('\n')).toStdString();
    QQuickItem *box = scene.page();
    EXPECT_LT(box->property("progress").toDouble(), 1.0) << "it enters when first shown";
    scene.settle(150, 10000);
    EXPECT_DOUBLE_EQ(box->property("progress").toDouble(), 1.0);

    box->setProperty("second", true);
    // This read has to come before the next settle: an entrance that played again could be back at
    // 1 by the time the scene is at rest.
    EXPECT_DOUBLE_EQ(box->property("progress").toDouble(), 1.0);
    scene.settle(100, 3000);
    EXPECT_DOUBLE_EQ(box->property("progress").toDouble(), 1.0) << "no second entrance";
    // Component a is 40 wide and b is 80, so this proves the child really was replaced and the
    // checks above did not pass on the old one.
    EXPECT_DOUBLE_EQ(box->implicitWidth(), 80.0);
    EXPECT_EQ(trap.warnings(), QStringList());
}

// The root item keeps the answer, the pop counter and the pending resolver outside the Loader, so
// all three survive when the scope is unloaded.
TEST(CommonPopScope, PopsOnlyOnTrueWhileStillShown)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({400, 300});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Controls
Item {
    id: root
    property var answer: false
    property int pops: 0
    property bool shown: true
    property var pending: null
    function ask() { const s = loader.item; if (s) s.requestPop() }
    function settlePending(value) { if (pending) pending(value) }
    Loader {
        id: loader
        active: root.shown
        sourceComponent: CommonPopScope {
            onPop: function() {
                if (root.answer === "later")
                    return new Promise(resolve => root.pending = resolve)
                return root.answer
            }
            onPopConfirmed: root.pops++
        }
    }
}
)")) << scene.errors().join(QLatin1Char('\n')).toStdString();
    QQuickItem *root = scene.page();
    // Reads the counter after one pass of the event loop, since a promise reaction runs later than
    // the call that settles the promise. Reading the property directly could see the old count.
    const auto pops = [root] {
        QCoreApplication::processEvents(); // promise reactions
        return root->property("pops").toInt();
    };
    // An invalid QVariant reaches QML as undefined, and "yes" is truthy in JavaScript. Neither may
    // pop, so the scope has to compare with true itself and not merely test for a truthy value.
    const struct
    {
        QVariant answer;
        int pops;
    } answers[] = {{false, 0}, {QVariant(), 0}, {QStringLiteral("yes"), 0}, {true, 1}};
    for (const auto &a : answers) {
        root->setProperty("pops", 0);
        root->setProperty("answer", a.answer);
        QMetaObject::invokeMethod(root, "ask");
        EXPECT_EQ(pops(), a.pops) << a.answer.toString().toStdString();
    }

    // An answer that arrives later: true pops while the page is shown...
    root->setProperty("pops", 0);
    // With this answer onPop returns a promise and stores its resolve function in pending, which
    // settlePending calls later.
    root->setProperty("answer", QStringLiteral("later"));
    QMetaObject::invokeMethod(root, "ask");
    EXPECT_EQ(pops(), 0) << "nothing before the answer";
    QMetaObject::invokeMethod(root, "settlePending", Q_ARG(QVariant, true));
    EXPECT_EQ(pops(), 1);

    // ...and nothing once the page was closed meanwhile.
    root->setProperty("pops", 0);
    // The answer is still "later", so this call makes a new promise and overwrites the resolver
    // already used above.
    QMetaObject::invokeMethod(root, "ask");
    // Unloads the scope while its promise is open. The resolver lives on the root, so it can still
    // be called after the settle, and the count must then stay at 0.
    root->setProperty("shown", false);
    scene.settle(50, 2000);
    QMetaObject::invokeMethod(root, "settlePending", Q_ARG(QVariant, true));
    EXPECT_EQ(pops(), 0);
    EXPECT_EQ(trap.warnings(), QStringList());
}

// The tips of a star outline: how often the outline climbs over the middle between its nearest
// and farthest points from its centre (the mean of the outline's points: the box's centre is not
// the star's when the point count is odd).
int tipsOf(const QPainterPath &path)
{
    constexpr int kSamples = 3600;
    std::vector<QPointF> points(kSamples);
    QPointF centre;
    for (int i = 0; i < kSamples; ++i) {
        // The fraction runs from 0 to 3599/3600 and never reaches 1, so the closing point of the
        // outline is not counted twice in the mean.
        points[std::size_t(i)] = path.pointAtPercent(qreal(i) / kSamples);
        centre += points[std::size_t(i)] / kSamples;
    }
    std::vector<qreal> distance(kSamples);
    for (int i = 0; i < kSamples; ++i)
        distance[std::size_t(i)] = QLineF(centre, points[std::size_t(i)]).length();
    const auto [lo, hi] = std::minmax_element(distance.begin(), distance.end());
    const qreal middle = (*lo + *hi) / 2;
    int tips = 0;
    // Counts upward crossings, one for each tip. The index wraps from the last sample to the
    // first, so a tip that straddles the start of the path is still found.
    for (int i = 0; i < kSamples; ++i)
        if (distance[std::size_t(i)] <= middle && distance[std::size_t((i + 1) % kSamples)] > middle)
            ++tips;
    return tips;
}

TEST(CommonCircleLoading, SwingsFromThreePointsToNineAndTheStarHasThatManyTips)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({200, 200});
    // Hidden, its animations stand still and the swing can be set by hand.
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Controls
CommonCircleLoading { visible: false }
)")) << scene.errors().join(QLatin1Char('\n')).toStdString();
    QQuickItem *loading = scene.page();
    const auto *star = qobject_cast<StarShape *>(scene.find(QStringLiteral("star")));
    ASSERT_TRUE(star);
    // This is a copy: changing its point count below does not touch the star in the scene.
    StarGeometry geometry = star->geometry();
    EXPECT_EQ((std::array{geometry.innerRadiusRatio, geometry.pointRounding, geometry.valleyRounding, geometry.squash}),
              (std::array<qreal, 4>{0.8, 0.5, 0.1, 0.5}));
    for (const int points : {3, 5, 9}) {
        geometry.points = points;
        EXPECT_EQ(tipsOf(geometry.path({100, 100})), points);
    }
    // A fractional count is drawable and stays inside the canvas.
    geometry.points = 6.5;
    // boundingRect follows the curves themselves, not their control points, which may lie outside
    // the outline.
    const QRectF bounds = geometry.path({100, 100}).boundingRect();
    EXPECT_TRUE(QRectF(0, 0, 100, 100).adjusted(-0.5, -0.5, 0.5, 0.5).contains(bounds));

    const struct
    {
        qreal swing, points;
    } swings[] = {{0.0, 3.0}, {0.5, 6.0}, {1.0, 9.0}};
    for (const auto &s : swings) {
        loading->setProperty("swing", s.swing);
        EXPECT_NEAR(loading->property("points").toDouble(), s.points, 1e-9) << s.swing;
        EXPECT_NEAR(scene.find(QStringLiteral("star"))->property("points").toDouble(), s.points, 1e-9);
    }
    EXPECT_EQ(trap.warnings(), QStringList());
}

TEST(LinearProgress, AFilledBarStartsAtTheLeftAfterSliding)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({400, 100});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Controls
LinearProgress { objectName: "bar"; width: 300; height: 7; indeterminate: value <= 0; value: 0 }
)")) << scene.errors().join(QLatin1Char('\n')).toStdString();
    QQuickItem *bar = scene.find("bar");
    ASSERT_TRUE(bar);
    QQuickItem *indicator = bar->findChild<QQuickItem *>("indicator");
    ASSERT_TRUE(indicator);
    // The sliding bar moves away from the left edge, then the download reports 53 %.
    ASSERT_TRUE(waitUntil([&] { return indicator->x() > 20; }));
    // The QML binds indeterminate to value <= 0, so this one assignment both sets the length and
    // ends the sliding.
    bar->setProperty("value", 0.53);
    scene.settle(100, 2000);
    // Mapping into the bar takes in any transform on the indicator, which x alone would miss. The
    // fill should then be 0.53 * 300 = 159 wide.
    const QPointF origin = indicator->mapToItem(bar, QPointF(0, 0));
    EXPECT_NEAR(origin.x(), 0.0, 0.5);
    EXPECT_NEAR(indicator->width(), 0.53 * bar->width(), 1.0);
    EXPECT_EQ(trap.warnings(), QStringList());
}

} // namespace

namespace {

// CIE76 distance of two drawn pixels (about 2.3 is the smallest difference a person notices).
double drawnDifference(QRgb a, QRgb b)
{
    // Both alphas are forced to opaque, so whatever the grabbed image holds in that byte cannot
    // affect the distance.
    return ColorMath::deltaE(0xFF000000u | (a & 0xFFFFFFu), 0xFF000000u | (b & 0xFFFFFFu));
}

} // namespace

TEST(TonalButton, ShowsItsFillOnADialogInEveryPaletteAndBrightness)
{
    ScreenKit::WarningTrap trap;
    Theme *theme = Theme::instance();
    theme->setAnimationDuration(0);
    ScreenKit::Scene scene({360, 200});
    // The button on the dialog's own surface, as the rule dialog shows it.
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Theme
import Orvane.Controls
Rectangle {
    color: Theme.tokens.dialogBackground
    TonalButton { objectName: "tonal"; x: 40; y: 60; width: 160; text: "Match" }
}
)")) << scene.errors().join(QLatin1Char('\n')).toStdString();
    // Kept to build each variant from the same base and to put the shared theme back after the
    // loop.
    const ThemeProps before = theme->themeProps();
    // The presets (minimal, black-gold, sakura, anime pink, glacier) and an ordinary seed.
    for (const std::int64_t seed : {0xFF8DB4C9LL, 0xFFC9A227LL, 0xFFFF8FB3LL, 0xFFFF00D4LL, 0xFF2B6CB0LL, 0xFF6750A4LL}) {
        for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
            ThemeProps props = before;
            props.primaryColor = seed;
            props.themeMode = mode;
            theme->setThemeProps(props);
            scene.settle();
            SCOPED_TRACE(::testing::Message() << std::hex << seed << (mode == ThemeMode::dark ? " dark" : " light"));
            const QImage shot = scene.grab();
            // The grab may have more pixels than the scene has units; at a ratio of 2, the point
            // (10, 10) is read at pixel (20, 20).
            const qreal ratio = shot.width() / 360.0;
            // The button starts at (40, 60), so this point shows the dialog's own surface.
            const QRgb dialog = shot.pixel(int(10 * ratio), int(10 * ratio));
            // Inside the pill, left of its label.
            QQuickItem *button = scene.find("tonal");
            const QPointF inside = button->mapToScene({12, button->height() / 2});
            const QRgb fill = shot.pixel(int(inside.x() * ratio), int(inside.y() * ratio));
            EXPECT_GE(drawnDifference(dialog, fill), 5.0) << std::hex << dialog << " " << fill;
        }
    }
    // The loop reports with EXPECT, which does not leave the function, so this line is reached
    // even after a colour has failed.
    theme->setThemeProps(before);
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}
