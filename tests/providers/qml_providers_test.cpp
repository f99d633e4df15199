#include <memory>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "providers/app_state_providers.h"
#include "providers/qml_providers.h"
#include "state/provider_value.h"

// A screen's view of the application's providers: the navigation state reaches QML as a map with
// the record's field names and enumeration texts.
TEST(QmlProviders, TheNavigationStateFollowsThePageAndWidth)
{
    registerStateQmlTypes();
    registerAppProviders();
    state::ProviderContainer c;
    state::ProviderContainer::setGlobal(&c);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Orvane.State
        Item {
            property alias page: label.text
            property string mode: nav.value.viewMode
            ProviderValue { id: nav; provider: "navigationStateProvider" }
            Text { id: label; text: nav.value.pageLabel + " " + nav.value.currentIndex }
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    EXPECT_EQ(root->property("page").toString().toStdString(), "dashboard 0");
    EXPECT_EQ(root->property("mode").toString().toStdString(), "mobile");
    c.notifier(currentPageLabelProvider).setState(PageLabel::tools);
    c.notifier(viewSizeProvider).setState(QSizeF(1200, 800));
    c.flush();
    EXPECT_EQ(root->property("page").toString().toStdString(), "tools 1");
    EXPECT_EQ(root->property("mode").toString().toStdString(), "desktop");
    root.reset();
    state::ProviderContainer::setGlobal(nullptr);
}
