// The route table: every page a module registers is a page of that module in the built program,
// a name nobody registered opens the placeholder, and an item opens a named page on the navigator
// it stands in.
#include <gtest/gtest.h>

#include <QFile>
#include <QQmlEngine>
#include <QTest>

#include <vector>

#include "qml_modules.h"
#include "screen_kit.h"
#include "shell_screen_support.h"
#include "widgets/qml/routes.h"

namespace {

using namespace ShellScreen;

// The address that a name outside the table resolves to. Its own file must be in the program as
// well, because a missing placeholder would leave an unknown name with nothing to show; the test
// checks that separately.
const QUrl kPlaceholder(QStringLiteral("qrc:/Orvane/Shell/TopLevelPage.qml"));

// Each module and the pages it registers: the names the screens open.
const struct
{
    // The middle part of the resource address, with the page name as the file name: "Editor" and
    // "EditorPage" give qrc:/Orvane/Editor/EditorPage.qml. A page that moves to another module
    // must move to that row here too.
    const char *module;
    std::vector<const char *> pages;
} kRoutes[] = {
    {"Widgets", {"ConfirmDialog", "InputDialog", "OptionsDialog", "AddDialog", "ListInputPage", "MapInputPage", "CommonPopupMenu"}},
    {"Editor", {"EditorPage"}},
    {"Config", {"ThemePage", "HotKeyPage", "BasicConfigPage", "AdvancedConfigPage", "ApplicationSettingPage", "DeveloperPage",
                "NetworkPage", "DnsPage", "PortDialog", "HotKeyRecorder"}},
    {"Profiles", {"AddedRulesView", "ScriptsView", "OverwriteView", "EditGlobalAddedRules", "AddOrEditRuleDialog", "AddProfileSheet",
                  "EditProfileSheet", "ReorderableProfilesSheet"}},
    {"Proxies", {"ProvidersView"}},
    {"Dashboard", {"QuickOptionSheet", "OutboundModeSheet", "AnnouncementDialog"}},
    {"CloudAuth", {"CloudAnnouncementDialog", "CloudRegisterPage", "CloudResetPasswordPage", "CloudRegisterCodePage",
                   "CloudInviterPage", "CloudRegisterPasswordPage", "CloudRegisterSucceedPage"}},
    {"CloudOrders", {"CloudOrderPage", "CloudPaySucceedPage", "CloudPayFailedPage"}},
    {"CloudStore", {"CloudGoodsDetailsPage"}},
    {"CloudTickets", {"CloudTicketPage", "CloudTicketDetailPage", "CloudTicketCreateSheet"}},
    {"CloudReferral", {"CloudInvitePage"}},
};

TEST(Routes, EveryNamedPageIsAFileOfTheProgramAndAnUnknownNameIsThePlaceholder)
{
    QQmlEngine engine;
    registerOrvaneQml(engine);
    for (const auto &module : kRoutes) {
        for (const char *name : module.pages) {
            const QUrl url = Routes::address(QLatin1String(name));
            EXPECT_EQ(url, QUrl(QStringLiteral("qrc:/Orvane/%1/%2.qml").arg(QLatin1String(module.module), QLatin1String(name))));
            // QFile does not read qrc: URLs, so the URL's path gets a leading colon instead:
            // qrc:/Orvane/Editor/EditorPage.qml is looked up as :/Orvane/Editor/EditorPage.qml.
            EXPECT_TRUE(QFile::exists(QLatin1Char(':') + url.path())) << url.toString().toStdString();
            // QML asks through the object's url(), C++ through the static address(); both must
            // give the same page for a registered name.
            EXPECT_EQ(Routes::create(nullptr, nullptr)->url(QLatin1String(name)), url) << name;
        }
    }
    EXPECT_TRUE(QFile::exists(QLatin1Char(':') + kPlaceholder.path()));
    // The names cover an empty one, an unknown one, a registered one with the wrong first letter
    // case, a relative path, and the placeholder's own file name.
    for (const char *name : {"", "NoSuchPage", "cloudRegisterPage", "../Shell/HomePage", "TopLevelPage"})
        EXPECT_EQ(Routes::create(nullptr, nullptr)->url(QLatin1String(name)), kPlaceholder) << name;
}

// Two items ask for a page: "loose" has no navigator above it, while "inner" stands in the
// navigator's first page. The start values "unset" and "none" differ from any expected result, so
// a function that never ran cannot pass for one that did.
const QByteArray kScene = R"(
import QtQuick
import Orvane.Widgets
Item {
    property var outside: "unset"
    function askOutside() { outside = loose.BaseNavigator.push(Routes.url("EditorPage"), {}) }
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
                function ask() { opened = inner.BaseNavigator.openDialog(Routes.url("ConfirmDialog"), { message: "Sure?" }, r => answer = r) }
                Item { id: inner }
            }
        }
    }
}
)";

TEST(Routes, AnItemOpensANamedPageOnItsNavigatorAndOutsideOneOpensNothing)
{
    prepare();
    // Set up before the scene, so warnings raised while it loads are caught too.
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({800, 600});
    ASSERT_TRUE(scene.loadSource(kScene)) << scene.errors().join('\n').toStdString();
    scene.settle();
    QObject *root = scene.page();
    QMetaObject::invokeMethod(root, "askOutside");
    // A push without a navigator gives null, which replaces the "unset" text.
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
    // The click takes window coordinates, so the button's own rectangle is first mapped to the
    // scene.
    const QRectF rect = confirm->mapRectToScene(QRectF(0, 0, confirm->width(), confirm->height()));
    QTest::mouseClick(scene.window(), Qt::LeftButton, {}, rect.center().toPoint());
    scene.settle();
    // The dialog's callback has run: the answer went from "none" to true.
    EXPECT_EQ(first->property("answer"), QVariant(true));
    EXPECT_FALSE(scene.find(QStringLiteral("ConfirmDialog")));
    // Read last, so this also covers the push outside a navigator: it has to fail without a QML
    // warning.
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

} // namespace
