// Group and proxy names come from a subscription: whatever markup they hold is shown as written,
// and nothing they name is fetched.
#include "proxies_page_scene.h"

namespace {

using namespace proxies_test;

TEST_F(ProxiesPageScreen, MarkupInGroupAndProxyNamesIsShownAsWrittenAndFetchesNothing)
{
    ScreenKit::ConnectionCounter server;
    const std::string image = "<img src=\"" + server.base().toStdString() + "/x.png\" width=\"40\" height=\"40\">";
    const std::string groupName = image + "<b>Group</b>";
    useGroups({makeGroup(groupName, GroupType::Selector, 3, image + "<i>node</i>"),
               makeGroup("Auto " + image, GroupType::URLTest, 3, "<font color=\"red\">plain</font>")});
    for (const bool list : {false, true}) {
        SCOPED_TRACE(list ? "list" : "tab");
        style([&](ProxiesStyleProps &p) { p.type = list ? ProxiesType::list : ProxiesType::tab; });
        if (list)
            controller->proxyGroups().updateCurrentUnfoldSet({groupName});
        ScreenKit::Scene scene(QSize(1000, 800));
        ASSERT_TRUE(load(scene, 1000)) << scene.errors().join('\n').toStdString();
        QQuickItem *root = scene.window()->contentItem();
        EXPECT_GE(visibleItems(root, "ProxyCard").size(), 3u);
        EXPECT_EQ(ScreenKit::textsWithMarkup(root, QStringLiteral("<img")), QStringList());
        EXPECT_EQ(ScreenKit::textsWithMarkup(root, QStringLiteral("<font")), QStringList());
        // The tab's label as written (the list's header draws it through the escaped emoji text).
        if (!list) {
            EXPECT_GE(ScreenKit::plainTextsEqualTo(root, QString::fromStdString(groupName)), 1);
        }
        scene.settle(300);
        EXPECT_EQ(server.connections(), 0) << "a name made the page fetch its image";
    }
}

} // namespace
