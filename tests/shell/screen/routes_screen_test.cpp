// The route table: every named page is a page of its module in the built program, and an item
// opens one by name on the navigator it stands in.
#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QTest>

#include "screen_kit.h"
#include "shell_screen_support.h"
#include "widgets/qml/routes.h"

namespace {

using namespace ShellScreen;

const QUrl kPlaceholder(QStringLiteral("qrc:/Orvane/Shell/TopLevelPage.qml"));

TEST(Routes, EveryNamedPageIsAFileOfTheProgramAndAnUnknownNameIsThePlaceholder)
{
    const QMetaEnum pages = QMetaEnum::fromType<Routes::Page>();
    ASSERT_GT(pages.keyCount(), 30);
    for (int i = 0; i < pages.keyCount(); ++i) {
        const auto page = Routes::Page(pages.value(i));
        const QUrl url = Routes::address(page);
        EXPECT_NE(url, kPlaceholder) << pages.key(i);
        EXPECT_TRUE(url.toString().endsWith(QLatin1Char('/') + QLatin1String(pages.key(i)) + QStringLiteral(".qml")))
            << url.toString().toStdString();
        EXPECT_EQ(Routes::create(nullptr, nullptr)->named(QLatin1String(pages.key(i))), url) << pages.key(i);
    }
    for (const char *name : {"", "NoSuchPage", "cloudRegisterPage", "../Shell/HomePage"})
        EXPECT_EQ(Routes::create(nullptr, nullptr)->named(QLatin1String(name)), kPlaceholder) << name;
}

const QByteArray kScene = R"(
import QtQuick
import Orvane.Widgets
Item {
    property var outside: "unset"
    function askOutside() { outside = loose.BaseNavigator.push(Routes.EditorPage, {}) }
    Item { id: loose }
    BaseNavigator {
        objectName: "nav"
        anchors.fill: parent
        animated: false
        initialPage: Component {
            Item {
                objectName: "firstPage"
                property var answer: "none"
                property var opened: null
                function ask() { opened = inner.BaseNavigator.openDialog(Routes.ConfirmDialog, { message: "Sure?" }, r => answer = r) }
                Item { id: inner }
            }
        }
    }
}
)";

TEST(Routes, AnItemOpensANamedPageOnItsNavigatorAndOutsideOneOpensNothing)
{
    prepare();
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({800, 600});
    ASSERT_TRUE(scene.loadSource(kScene)) << scene.errors().join('\n').toStdString();
    scene.settle();
    QObject *root = scene.page();
    QMetaObject::invokeMethod(root, "askOutside");
    EXPECT_TRUE(root->property("outside").isNull());
    QQuickItem *first = scene.find(QStringLiteral("firstPage"));
    ASSERT_TRUE(first);
    QMetaObject::invokeMethod(first, "ask");
    scene.settle();
    ASSERT_FALSE(first->property("opened").isNull());
    ASSERT_TRUE(scene.find(QStringLiteral("ConfirmDialog")));
    EXPECT_EQ(textOf(scene, QStringLiteral("messageText")), QStringLiteral("Sure?"));
    QQuickItem *confirm = scene.find(QStringLiteral("confirmButton"));
    ASSERT_TRUE(confirm && confirm->isVisible());
    const QRectF rect = confirm->mapRectToScene(QRectF(0, 0, confirm->width(), confirm->height()));
    QTest::mouseClick(scene.window(), Qt::LeftButton, {}, rect.center().toPoint());
    scene.settle();
    EXPECT_EQ(first->property("answer"), QVariant(true));
    EXPECT_FALSE(scene.find(QStringLiteral("ConfirmDialog")));
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

} // namespace
