// The small controls' rules that a user sees: the disabled greyscale, the single back-block flag,
// and the pieces that must start in their end state without animating.
#include <QImage>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "screen_kit.h"
#include "theme/controls/back_block.h"
#include "theme/controls/greyscale_snapshot.h"
#include "theme/qml/theme.h"

namespace {

TEST(DisabledMask, GreyscaleIsLightenedAndClampedWithAlphaKept)
{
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
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, c.in);
        EXPECT_EQ(GreyscaleSnapshot::toLightGreyscale(image).pixel(0, 0), c.out) << std::hex << c.in;
    }
}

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
    scene.page()->setProperty("showInner", false);
    scene.settle(100, 2000);
    EXPECT_FALSE(BackBlock::instance()->blocked()) << "removing the inner block clears the flag";
    EXPECT_EQ(trap.warnings(), QStringList());
}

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
    QQuickItem *second = scene.find(QStringLiteral("second"));
    QQuickItem *first = scene.find(QStringLiteral("first"));
    ASSERT_TRUE(first && second);
    EXPECT_DOUBLE_EQ(second->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(second->x(), 0.0);
    EXPECT_DOUBLE_EQ(first->opacity(), 0.0);
    EXPECT_FALSE(first->isEnabled()) << "the lower child takes no input";
    EXPECT_DOUBLE_EQ(scene.find(QStringLiteral("slide"))->height(), 80.0) << "the upper child decides the size";
    EXPECT_EQ(trap.warnings(), QStringList());
}

} // namespace
