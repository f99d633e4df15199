/*
 * Builds an application state with known groups, publishes it through a scoped environment, and
 * loads the page's QML into a scene of a chosen size. SetUp() runs build() for the default groups;
 * a test that needs others calls useGroups() before it creates its scene. The environment holds
 * raw pointers into the state, so both functions drop the old environment before the old state.
 * Tests then drive the page through load(), style() and call(), and find its items by object name.
 */
#pragma once

// The proxies page on the real scene: three groups on a scripted core, the page inside a
// navigator, and the helpers its screen tests share.
#include <QDir>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "screen_kit.h"
#include "theme/qml/theme.h"
#include "views/proxies/proxies_environment.h"
#include "../proxies_state.h"

namespace proxies_test {


inline QString shot(const QString &name)
{
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", QDir::tempPath() + QStringLiteral("/orvane-screenshots"));
    return dir + QLatin1Char('/') + name;
}

// Names are the prefix plus a one-based number, so the first of "Node" is "Node 001". A type other
// than Selector needs a count of at least 2, because its current proxy is the second one.
inline Group makeGroup(const std::string &name, GroupType type, int count, const std::string &prefix)
{
    Group g;
    g.name = name;
    g.type = type;
    for (int i = 0; i < count; ++i) {
        // Pads to three digits: "5" gets two zeros and "12" one. The min() keeps the unsigned
        // subtraction from wrapping once a number has more than three digits.
        std::string digits = std::to_string(i + 1);
        g.all.push_back(Proxy{prefix + " " + std::string(3 - std::min<std::size_t>(3, digits.size()), '0') + digits,
                              i % 3 == 0 ? "Vmess" : "Shadowsocks", {}, std::string("10.0.0.") + std::to_string(i)});
    }
    if (type != GroupType::Selector)
        g.now = g.all[1].name;
    return g;
}

inline const QByteArray kPage = R"(
import QtQuick
import Orvane.Widgets
Item {
    BaseNavigator {
        objectName: "navigator"
        anchors.fill: parent
        animated: false
        initialPage: "qrc:/Orvane/Proxies/ProxiesPage.qml"
    }
}
)";

class ProxiesPageScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
        Theme::instance()->setAnimationDuration(0);
        build();
    }
    // The state with three groups, some latencies measured; the controller reports to the given
    // global state, or to a recording one.
    void build(std::shared_ptr<ControllerGlobal> controllerGlobal = nullptr)
    {
        // The order matters: the environment points into the state, so it goes first. The old
        // state is destroyed before the new one is constructed, since its destructor cancels
        // everything pending in the shared debouncer.
        environment.reset();
        app.reset();
        Group main = makeGroup("Main", GroupType::Selector, 60, "🇯🇵 Tokyo");
        Group autoGroup = makeGroup("Auto", GroupType::URLTest, 12, "🇸🇬 Singapore");
        Group fallback = makeGroup("Fallback", GroupType::Fallback, 8, "🇺🇸 Los Angeles");
        // The list copies the groups, so their proxy names can still be read below.
        app = std::make_unique<proxies_test::ProxiesState>(std::vector<Group>{main, autoGroup, fallback},
                                                           std::move(controllerGlobal));
        controller = app->controller.get();
        core = app->core;
        global = app->global;
        const std::string url = controller->proxyGroups().getRealTestUrl(std::nullopt);
        // A few measured, one testing, one failed, the rest never tested.
        controller->proxyGroups().setDelay(Delay{main.all[0].name, url, 42});
        controller->proxyGroups().setDelay(Delay{main.all[1].name, url, 640});
        controller->proxyGroups().setDelay(Delay{main.all[2].name, url, -1});
        controller->proxyGroups().setDelay(Delay{main.all[3].name, url, 0});
        controller->proxyGroups().setDelay(Delay{autoGroup.all[1].name, url, 180});
        // Stores the proxy that Auto already has as its current one, "🇸🇬 Singapore 002"; the card
        // tests expect exactly one mark in that tab.
        controller->proxyGroups().updateCurrentSelectedMap("Auto", autoGroup.all[1].name);
        controller->proxyGroups().updateCurrentGroupName("Main");
        environment = std::make_unique<ScopedProxiesEnvironment>(
            ProxiesEnvironment{app->container.get(), controller, app->runner.get(), {}, {}});
    }
    // The state with the given groups instead, nothing measured.
    void useGroups(std::vector<Group> groups)
    {
        environment.reset();
        app.reset();
        // Copied before the groups are moved away below; the list must not be empty.
        const std::string first = groups.front().name;
        app = std::make_unique<proxies_test::ProxiesState>(std::move(groups), nullptr);
        controller = app->controller.get();
        core = app->core;
        global = app->global;
        controller->proxyGroups().updateCurrentGroupName(first);
        environment = std::make_unique<ScopedProxiesEnvironment>(
            ProxiesEnvironment{app->container.get(), controller, app->runner.get(), {}, {}});
    }
    void TearDown() override
    {
        // One warning trapped during the test is enough to fail it, even when its own checks
        // passed.
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        // The theme instance outlives the fixture, so a test that ended in dark mode would pass
        // that on to the next.
        Theme::instance()->setThemeMode(QStringLiteral("light"));
        environment.reset();
    }

    void style(const std::function<void(ProxiesStyleProps &)> &edit) { app->style(edit); }
    QQuickItem *page(ScreenKit::Scene &scene) { return scene.find(QStringLiteral("ProxiesView")); }
    // An invalid QVariant, the default, stands for no argument and calls the method without
    // parameters.
    void call(QQuickItem *item, const char *method, QVariant arg = {})
    {
        if (arg.isValid())
            QMetaObject::invokeMethod(item, method, Q_ARG(QVariant, arg));
        else
            QMetaObject::invokeMethod(item, method);
    }
    bool load(ScreenKit::Scene &scene, int width)
    {
        // The width should equal the scene's, and is set before the page is created so that its
        // first layout already sees it.
        app->container->notifier(viewSizeProvider).setState(QSizeF(width, 800));
        if (!scene.loadSource(kPage))
            return false;
        scene.settle();
        return page(scene) != nullptr;
    }
    // Items with that objectName that a user can see.
    static std::vector<QQuickItem *> visibleItems(QQuickItem *root, const QString &name)
    {
        return itemsNamed(root, name, true);
    }
    // Items with that objectName, shown or not.
    static std::vector<QQuickItem *> allItems(QQuickItem *root, const QString &name)
    {
        return itemsNamed(root, name, false);
    }
    // Walks the visual tree depth first, parents before children, and keeps looking below a match.
    // With shownOnly a hidden or fully transparent item ends its whole branch, because a child's
    // own opacity does not reflect its parent's. Items outside the window still count.
    static std::vector<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name, bool shownOnly)
    {
        std::vector<QQuickItem *> found;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (shownOnly && (!item->isVisible() || item->opacity() == 0))
                return;
            if (item->objectName() == name)
                found.push_back(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(root);
        return found;
    }
    // Not clipped to the window, which lets tests recognise tab pages lying beside it.
    static QRectF sceneRect(const QQuickItem *item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    ScreenKit::WarningTrap trap;
    std::unique_ptr<proxies_test::ProxiesState> app;
    // Owned by the state and replaced with it, so a copy taken before build() or useGroups()
    // dangles afterwards.
    AppController *controller = nullptr;
    std::shared_ptr<ScriptedCore> core;
    // Stays empty of the controller's reports when build() was given another global state.
    std::shared_ptr<RecordingGlobal> global;
    // Declared after the state so that it is also destroyed before it.
    std::unique_ptr<ScopedProxiesEnvironment> environment;
};

} // namespace proxies_test
