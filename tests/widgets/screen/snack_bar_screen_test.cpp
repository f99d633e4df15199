// The shared snack bar: a message for 1.5 s (on the scheduler), a new one starting the time
// again, 300 wide at the bottom left of a wide view and the view's width less 16 a side below 600.
#include <gtest/gtest.h>

#include <QQuickItem>

#include "common/scheduler.h"
#include "screen_kit.h"

namespace {

const QByteArray kPage = R"(
import QtQuick
import Orvane.Widgets
Item {
    function say(text) { bar.show(text) }
    SnackBar { id: bar }
}
)";

TEST(SnackBar, ShowsEachMessageForOneAndAHalfSecondsAtTheBottomLeft)
{
    struct Case
    {
        int viewWidth;
        double barWidth;
    };
    for (const Case c : {Case{1000, 300}, Case{599, 567}}) {
        ScopedVirtualScheduler clock;
        ScreenKit::WarningTrap trap;
        ScreenKit::Scene scene({c.viewWidth, 600});
        ASSERT_TRUE(scene.loadSource(kPage)) << scene.errors().join('\n').toStdString();
        QQuickItem *bar = scene.find(QStringLiteral("snackBar"));
        ASSERT_TRUE(bar);
        EXPECT_FALSE(bar->isVisible());

        QMetaObject::invokeMethod(scene.page(), "say", Q_ARG(QVariant, QStringLiteral("Done")));
        scene.settle();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->property("text").toString(), QStringLiteral("Done"));
        EXPECT_DOUBLE_EQ(bar->x(), 16);
        EXPECT_DOUBLE_EQ(bar->width(), c.barWidth) << c.viewWidth;
        EXPECT_DOUBLE_EQ(bar->y() + bar->height(), 600 - 16);

        clock->advance(Millis(1000));
        QMetaObject::invokeMethod(scene.page(), "say", Q_ARG(QVariant, QStringLiteral("Again")));
        clock->advance(Millis(1499));
        EXPECT_TRUE(bar->isVisible()) << "a new message starts the time again";
        EXPECT_EQ(bar->property("text").toString(), QStringLiteral("Again"));
        clock->advance(Millis(1));
        EXPECT_FALSE(bar->isVisible());
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
    }
}

} // namespace
