#pragma once

#include <QJSValue>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "screen_kit.h"
#include "theme/qml/theme.h"
#include "widgets/qml/base_navigator.h"

// A host whose root item has the given members beside a navigator without motion over an empty
// home page.
inline QByteArray stillNavigatorHost(const QByteArray &rootMembers)
{
    return "import QtQuick\nimport Orvane.Widgets\nItem {\n" + rootMembers + R"(
    BaseNavigator {
        objectName: "navigator"
        anchors.fill: parent
        animated: false
        initialPage: Component { CommonScaffold { title: "Home" } }
    }
}
)";
}

// A window whose root item (the case's `host` QML) holds a navigator named "navigator" over a
// home page, with English texts and no animation. Every case must end without a QML warning, and
// leaves the light theme behind for the next one.
class NavigatorScreen : public ::testing::Test
{
protected:
    NavigatorScreen(QByteArray host, QSize size) : scene(size), m_host(std::move(host)) {}

    void SetUp() override
    {
        AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
        Theme::instance()->setAnimationDuration(0);
        ASSERT_TRUE(scene.loadSource(m_host)) << scene.errors().join('\n').toStdString();
        nav = qobject_cast<BaseNavigator *>(scene.find(QStringLiteral("navigator")));
        ASSERT_TRUE(nav);
    }
    void TearDown() override
    {
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        Theme::instance()->setThemeMode(QStringLiteral("light"));
    }

    // A function of the host's root item, handed to the navigator as a page's result callback.
    QJSValue hostFunction(const char *name)
    {
        return scene.engine().toScriptValue(scene.page()).property(QString::fromLatin1(name));
    }

    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene;
    BaseNavigator *nav = nullptr;

private:
    QByteArray m_host;
};
