#pragma once

#include <QByteArray>
#include <QString>

#include "cloud_screens_support.h"
#include "screen_kit.h"
#include "shell/qml/shell.h"
#include "theme/qml/theme.h"

// A navigator with the cloud notices above it; a test pushes the page it looks at.
inline const QByteArray kCloudPageStack = R"(
import QtQuick
import Orvane.Widgets
import Orvane.CloudKit
Item {
    BaseNavigator {
        objectName: "nav"
        anchors.fill: parent
        animated: false
        initialPage: Component { Item {} }
    }
    CloudToastLayer {}
}
)";

// A cloud page of the signed-in demo account on the real scene: the shell reset, the light theme
// without animations, and no QML warning while the test ran.
class SignedInCloudScreen : public CloudScreensFixture
{
protected:
    SignedInCloudScreen()
    {
        Shell::instance()->resetForTests();
        Theme::instance()->setAnimationDuration(0);
        Theme::instance()->setThemeMode("light");
        signInDemo();
    }
    ~SignedInCloudScreen() override
    {
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        Shell::instance()->resetForTests();
    }

    static QString dir() { return qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", "screenshots"); }

    ScreenKit::WarningTrap trap;
};
