// The root application's manager stack on the real scene: the order of the managers around the
// navigator, and the in-app Ctrl+W shortcut.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

#include "common/scheduler.h"
#include "shell_screen_support.h"
#include "support/async_test.h"

namespace {

using namespace ShellScreen;

class ManagerStack : public ClockedShellTest
{
};

TEST_F(ManagerStack, ManagersWrapTheNavigatorInTheirOrderAndCtrlWGoesBackOrExits)
{
    countBackOrExit();
    ScreenKit::Scene scene({1000, 700});
    ASSERT_TRUE(scene.loadType(QStringLiteral("Orvane.Shell"), QStringLiteral("Application")));
    scene.settle();

    // From the navigator outwards, the named managers met on the way.
    QQuickItem *item = scene.find(QStringLiteral("rootNavigator"));
    ASSERT_TRUE(item);
    QStringList outwards;
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem())
        if (!parent->objectName().isEmpty())
            outwards.prepend(parent->objectName());
    const QStringList expected{"AppEnvManager", "StatusManager", "ThemeManager", "WindowManager", "TrayManager",
                               "HotKeyManager", "ProxyManager", "AppStateManager", "CoreManager",
                               "ConnectivityManager", "WindowHeaderContainer"};
    QStringList managers;
    for (const auto &name : outwards)
        if (expected.contains(name))
            managers << name;
    EXPECT_EQ(managers, expected);

    scene.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == scene.window(); }, 10000));
    QTest::keyClick(scene.window(), Qt::Key_W, Qt::ControlModifier);
    scene.settle();
    EXPECT_EQ(backOrExits, 1);
    QTest::keyClick(scene.window(), Qt::Key_W);
    scene.settle();
    EXPECT_EQ(backOrExits, 1) << "W alone is no shortcut";
}

} // namespace
