// The root application's own pieces on the real scene: status notices, the root page with its
// splash branding, the home page at narrow and wide widths, and the controller's attach timer.
#include <gtest/gtest.h>

#include <QJSValue>
#include <QPersistentModelIndex>

#include <vector>

#include "common/scheduler.h"
#include "shell/qml/navigation_labels_model.h"
#include "shell/qml/windowed_screen_host.h"
#include "widgets/qml/base_navigator.h"
#include "shell_screen_support.h"
#include "support/async_test.h"

namespace {

using namespace ShellScreen;

// The fixture's clock is virtual: timers of the shell move only through clock->advance, while
// scene.settle lets the scene catch up. Tests therefore advance first and settle afterwards.
class ShellScreen : public ClockedShellTest
{
};

TEST_F(ShellScreen, NoticesShowOneAtATimeInOrderForThreeSecondsEach)
{
    // A model of its own, apart from the Shell's, so only these three messages are in the queue.
    StatusNoticesViewModel notices;
    notices.message("first");
    notices.message("second");
    notices.message("second");
    EXPECT_EQ(notices.shownText(), "first");
    // The shown notice is not counted: of three messages one is on show and two wait.
    EXPECT_EQ(notices.queued(), 2u);
    // The boundary is checked from both sides: at 2999 ms the first is still there, and at 3000 ms
    // the second takes over with no gap.
    clock->advance(Millis(2999));
    EXPECT_EQ(notices.shownText(), "first");
    clock->advance(Millis(1));
    EXPECT_EQ(notices.shownText(), "second");
    // At 6000 ms the third message replaces an identical one. The text alone cannot show that, so
    // the empty queue below is what proves the step.
    clock->advance(Millis(3000));
    EXPECT_EQ(notices.shownText(), "second") << "the same text twice is shown twice";
    EXPECT_EQ(notices.queued(), 0u);
    // At 9000 ms the last one ends, and the model is neither showing nor busy.
    clock->advance(Millis(3000));
    EXPECT_FALSE(notices.shownText());
    EXPECT_FALSE(notices.busy());
}

TEST_F(ShellScreen, ASwipeOrTheActionRemovesTheNoticeAndTheNextShowsAtOnce)
{
    StatusNoticesViewModel notices;
    int actions = 0;
    // message() returns an id, and the later calls address a notice by it. This one is shown at
    // once; the next two wait.
    const auto withAction = notices.message("undo me", std::string("Undo"), [&] { ++actions; });
    const auto queued = notices.message("queued away");
    notices.message("last");
    // A waiting notice can be removed before it was ever shown; the queue then goes straight from
    // the first to "last".
    notices.cancel(QString::fromStdString(queued));
    notices.triggerAction(QString::fromStdString(withAction));
    EXPECT_EQ(actions, 1);
    // The clock has not moved since the action, so the next notice did not wait for the rest of
    // the three seconds.
    EXPECT_EQ(notices.shownText(), "last");
    // After this call nothing may be shown any more, even when the time of the pending notice has
    // passed.
    notices.dispose();
    clock->advance(Millis(10000));
    EXPECT_FALSE(notices.shownText());
}

TEST_F(ShellScreen, TheBandShowsTheNoticeAtTheRightWithItsAction)
{
    ScreenKit::Scene scene({900, 400});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Shell
StatusManager {
    Rectangle { anchors.fill: parent; color: "white" }
}
)")) << scene.errors().join('\n').toStdString();
    // 400 letters without a space cannot be wrapped between words, so this text tests the width
    // limit and the limit of three lines at their worst.
    Shell::instance()->notices()->message(std::string(400, 'x') + " long text", std::string("Retry"), [] {});
    scene.settle();
    QQuickItem *card = scene.find(QStringLiteral("statusNotice"));
    ASSERT_TRUE(card && card->isVisible());
    EXPECT_LE(card->width(), 500);
    // The right edge keeps a margin of 12 from the scene's edge, so it is expected at 888, with
    // one pixel of tolerance.
    EXPECT_NEAR(card->mapToScene(QPointF(card->width(), 0)).x(), 900 - 12, 1.0);
    // Below the title bar (40) and the page's app bar (56), so the window's buttons stay free.
    EXPECT_NEAR(card->mapToScene(QPointF(0, 0)).y(), 40 + 56 + 8, 1.0);
    EXPECT_EQ(scene.find(QStringLiteral("statusNoticeText"))->property("lineCount").toInt(), 3);
    EXPECT_TRUE(shown(scene, QStringLiteral("statusNoticeAction")));
    scene.save(screenshotDir() + QStringLiteral("/notice"));
    clock->advance(Millis(3000));
    scene.settle();
    // The item stays in the scene and is only hidden, so visibility is checked and not whether it
    // is found. A notice with an action ends after three seconds like any other.
    EXPECT_FALSE(scene.find(QStringLiteral("statusNotice"))->isVisible());
}

TEST_F(ShellScreen, RootPageShowsTheBrandingThenSignInOrHome)
{
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        prepare(mode);
        // A published width is never negative, so -1 stands for "not reported yet" and makes the
        // later check for 0 meaningful.
        double sideWidth = -1;
        Shell::Hooks hooks;
        // The hook writes to a local of this pass, so it must not be called once the pass is over.
        hooks.sideWidth = [&](double width) { sideWidth = width; };
        Shell::instance()->setHooks(hooks);
        ScreenKit::Scene scene({500, 800});
        ASSERT_TRUE(scene.loadType(QStringLiteral("Orvane.Shell"), QStringLiteral("AppRootPage")))
            << scene.errors().join('\n').toStdString();
        scene.settle(100, 1000);
        EXPECT_EQ(textOf(scene, QStringLiteral("splashWelcome")), QStringLiteral("Welcome to OV"));
        EXPECT_EQ(textOf(scene, QStringLiteral("splashSlogan")),
                  QStringLiteral("Good morning, good afternoon, and good evening!"));
        // Signed in during the splash: the home page comes right after it, not before.
        Shell::instance()->setSignedIn(true);
        // The branding stays for 1200 ms in all, however early the sign-in comes: at 1199 it is
        // still there, and the last millisecond brings the home page.
        clock->advance(Millis(1199));
        EXPECT_TRUE(scene.find(QStringLiteral("SplashBrandingView")));
        clock->advance(Millis(1));
        scene.settle();
        ASSERT_TRUE(scene.find(QStringLiteral("HomePage")));

        // Narrow: the bottom bar with every label.
        EXPECT_TRUE(shown(scene, QStringLiteral("bottomNavigationBar")));
        EXPECT_FALSE(shown(scene, QStringLiteral("AppSidebarContainer")));
        // The width beside the pages is reported even when there is no rail: 0 replaces the -1.
        EXPECT_EQ(sideWidth, 0.0);
        QJsonObject tree = scene.dump();
        // Searches in two steps, first the destination and then the label inside it, because the
        // same label name is used under each destination. It reads the dump taken above, so later
        // changes to the scene are not seen.
        auto label = [&](const QString &name) {
            return ScreenKit::findInDump(ScreenKit::findInDump(tree, name), QStringLiteral("bottomLabel"))
                .value(QStringLiteral("text"))
                .toString();
        };
        EXPECT_EQ(label(QStringLiteral("bottomDestination_dashboard")), QStringLiteral("Dashboard"));
        EXPECT_EQ(label(QStringLiteral("bottomDestination_tools")), QStringLiteral("Mine"));
        scene.save(screenshotDir() + QStringLiteral("/home-500-") + mode);

        // Wide: the side rail with labels, then without.
        scene.resize({1000, 700});
        scene.settle();
        EXPECT_FALSE(shown(scene, QStringLiteral("bottomNavigationBar")));
        EXPECT_TRUE(shown(scene, QStringLiteral("AppSidebarContainer")));
        EXPECT_TRUE(shown(scene, QStringLiteral("railLabel")));
        // The reported width has to be what the page view leaves over: with a page view of 900,
        // for instance, it would be 100.
        EXPECT_EQ(sideWidth, 1000.0 - scene.find(QStringLiteral("pageView"))->width());
        EXPECT_GT(sideWidth, 0.0);
        scene.save(screenshotDir() + QStringLiteral("/home-1000-") + mode);
        // Kept before the toggle, since the hook overwrites sideWidth when the rail becomes
        // narrower.
        const double withLabels = sideWidth;
        Shell::instance()->toggleShowLabel();
        scene.settle();
        EXPECT_FALSE(shown(scene, QStringLiteral("railLabel")));
        EXPECT_LT(sideWidth, withLabels) << "the narrower rail is published";

        // A page change moves the page view; signing out brings back the sign-in page.
        Shell::instance()->toPage(QStringLiteral("profiles"));
        scene.settle();
        QQuickItem *page = scene.find(QStringLiteral("ProfilesView"));
        ASSERT_TRUE(page);
        // The page's left edge must lie on that of the page view. A page that exists but is still
        // scrolled out to the side would fail here.
        EXPECT_NEAR(page->mapToScene(QPointF(0, 0)).x(), scene.find(QStringLiteral("pageView"))->mapToScene(QPointF(0, 0)).x(), 1.0);
        Shell::instance()->setSignedIn(false);
        scene.settle();
        EXPECT_TRUE(scene.find(QStringLiteral("CloudLoginPage")));
        EXPECT_FALSE(scene.find(QStringLiteral("HomePage")));
        Shell::instance()->resetForTests();
    }
}

TEST_F(ShellScreen, BackClosesTheSubPageOfTheCurrentPageThenRunsBackOrExit)
{
    // Installed before the scene is loaded, so a back step that reaches the end is counted instead
    // of carried out.
    countBackOrExit();
    Shell::instance()->setSignedIn(true);
    ScreenKit::Scene scene({1000, 700});
    ASSERT_TRUE(scene.loadType(QStringLiteral("Orvane.Shell"), QStringLiteral("AppRootPage")));
    clock->advance(Millis(1200));
    scene.settle();
    QQuickItem *home = scene.find(QStringLiteral("HomePage"));
    ASSERT_TRUE(home);
    QQuickItem *slot = scene.find(QStringLiteral("pageSlot_dashboard"));
    ASSERT_TRUE(slot);
    auto *navigator = qvariant_cast<QObject *>(slot->property("navigator"));
    ASSERT_TRUE(navigator) << "a page has its own navigator at desktop widths";
    // Without motion a push or pop is complete after one settle, so the depths below are final
    // values.
    navigator->setProperty("animated", false);
    const QVariant page(QStringLiteral("qrc:/Orvane/Shell/TopLevelPage.qml"));
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), QStringLiteral("Sub-page"));
    // A call by name finds the method only if the argument types match exactly, so all three are
    // passed, with an empty QJSValue where no callback is wanted.
    QMetaObject::invokeMethod(navigator, "push", Q_ARG(QVariant, page), Q_ARG(QVariantMap, properties),
                              Q_ARG(QJSValue, QJSValue()));
    scene.settle();
    // The depth includes the navigator's first page: one page pushed on it makes 2.
    EXPECT_EQ(navigator->property("depth").toInt(), 2);
    QVariant handled;
    // The first back step is used up by the sub-page, so the count stays 0. The second finds only
    // the first page left and goes on to the hook.
    QMetaObject::invokeMethod(home, "handleBack", Q_RETURN_ARG(QVariant, handled));
    scene.settle();
    EXPECT_EQ(navigator->property("depth").toInt(), 1);
    EXPECT_EQ(backOrExits, 0);
    QMetaObject::invokeMethod(home, "handleBack", Q_RETURN_ARG(QVariant, handled));
    EXPECT_EQ(backOrExits, 1);
}

// The home page signed in, with the dashboard's slot and its navigator (without motion).
BaseNavigator *dashboardNavigator(ScreenKit::Scene &scene, ScopedVirtualScheduler &clock)
{
    // Signing in before the load lets the home page follow the branding without a stop at the
    // sign-in page. A failed load, a missing slot or a slot without a navigator gives null, so
    // callers assert the result before they use it.
    Shell::instance()->setSignedIn(true);
    // The root page sits in a navigator that registers itself with the Shell, as a return to the
    // root needs one. Its own animation is off; the dashboard's navigator is a different one and
    // is switched off below.
    const QByteArray qml = "import QtQuick\nimport Orvane.Widgets\nimport Orvane.Shell\n"
                           "BaseNavigator { id: root; animated: false; initialPage: Component { AppRootPage {} }"
                           " Component.onCompleted: Shell.setRootNavigator(root) }\n";
    if (!scene.loadSource(qml))
        return nullptr;
    // Exactly the time the branding takes. The caller's clock has therefore already moved by 1200
    // ms when this returns.
    clock->advance(Millis(1200));
    scene.settle();
    QQuickItem *slot = scene.find(QStringLiteral("pageSlot_dashboard"));
    auto *navigator = slot ? qobject_cast<BaseNavigator *>(qvariant_cast<QObject *>(slot->property("navigator"))) : nullptr;
    if (navigator)
        navigator->setAnimated(false);
    // The navigator belongs to the scene, not to the caller, and the pointer is good only as long
    // as the dashboard's slot keeps it.
    return navigator;
}

// A page that needs nothing but a title, so the tests can tell navigation from the content of a
// real page.
const QVariant kSubPage(QStringLiteral("qrc:/Orvane/Shell/TopLevelPage.qml"));

// Crossing the mobile width keeps an open sub-page (and so its edits) in its navigator, both
// ways; once it is closed the slot takes the narrow layout's form.
TEST_F(ShellScreen, AResizeAcrossTheMobileWidthKeepsTheOpenSubPage)
{
    // Starts wide, because the dashboard has a navigator of its own only in that layout.
    ScreenKit::Scene scene({1000, 700});
    BaseNavigator *navigator = dashboardNavigator(scene, clock);
    ASSERT_TRUE(navigator);
    QQuickItem *slot = scene.find(QStringLiteral("pageSlot_dashboard"));
    ASSERT_TRUE(navigator->push(kSubPage, {{QStringLiteral("title"), QStringLiteral("Sub-page")}}));
    scene.settle();
    QQuickItem *subPage = navigator->currentItem();
    ASSERT_TRUE(subPage);
    // The name is set on this one instance, not in its QML file. A page built anew would not carry
    // it, so finding it again proves that the page itself was kept and not replaced by an equal
    // one.
    subPage->setObjectName(QStringLiteral("editedSubPage"));
    // Goes narrow, wide and narrow again, so that both directions are crossed with the sub-page
    // open. It ends narrow, which the step after the pop relies on.
    for (const int width : {500, 1000, 500}) {
        scene.resize({width, 700});
        scene.settle();
        EXPECT_EQ(qvariant_cast<QObject *>(slot->property("navigator")), navigator) << width;
        EXPECT_EQ(navigator->depth(), 2) << width;
        EXPECT_EQ(scene.find(QStringLiteral("editedSubPage")), subPage) << width;
    }
    // The width does not change here. Closing the sub-page is what lets the slot take the narrow
    // form, which it had put off until then.
    navigator->pop();
    scene.settle();
    EXPECT_EQ(qvariant_cast<QObject *>(slot->property("navigator")), nullptr) << "the narrow form once it is closed";
    scene.resize({1000, 700});
    scene.settle();
    // Only the presence of a navigator is checked: the earlier pointer is not compared, because
    // the slot gave that navigator up in the narrow form.
    EXPECT_TRUE(qvariant_cast<QObject *>(slot->property("navigator")));
}

// A new set of tabs reaches the labels' rows as removals, insertions and moves only: the row of
// every label that stays is the same row (a page view's slot for it is kept), and the rows end as
// the new set.
TEST(NavigationLabels, ANewSetKeepsTheRowsOfTheLabelsThatStay)
{
    // The name is printed with each failure, since all cases run through the same checks.
    struct Case
    {
        const char *name;
        QStringList before;
        QStringList after;
    };
    const QStringList all{"dashboard", "proxies", "profiles", "tools"};
    const std::vector<Case> cases{
        {"a tab comes", {"dashboard", "profiles", "tools"}, all},
        {"a tab goes", all, {"dashboard", "profiles", "tools"}},
        {"the first goes", all, {"proxies", "profiles", "tools"}},
        {"one goes, one comes", {"dashboard", "proxies", "tools"}, {"dashboard", "profiles", "tools"}},
        {"reordered", all, {"tools", "profiles", "dashboard", "proxies"}},
        {"the same", all, all},
        {"from none", {}, all},
        {"to none", all, {}},
    };
    for (const auto &c : cases) {
        NavigationLabelsModel model(c.before);
        std::vector<QPersistentModelIndex> rows;
        // Persistent indexes follow their row through insertions, removals and moves, and become
        // invalid when it is removed. They have to be taken before setLabels, because they record
        // which row each old label had.
        for (int row = 0; row < model.rowCount(); ++row)
            rows.emplace_back(model.index(row));
        int resets = 0;
        // A reset would end with the right labels too, but it drops every row, and a view would
        // rebuild all its pages. It is counted because the final labels cannot show it.
        QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [&] { ++resets; });
        model.setLabels(c.after);
        EXPECT_EQ(model.labels(), c.after) << c.name;
        QStringList shown;
        // Reads the rows as a view does, through the role, so the list held inside and the rows
        // shown are checked separately.
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.data(model.index(row), NavigationLabelsModel::LabelRole).toString();
        EXPECT_EQ(shown, c.after) << c.name;
        EXPECT_EQ(resets, 0) << c.name;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QString label = c.before[int(i)];
            // An old row must live on exactly when its label is in the new set. In "one goes, one
            // comes" the proxies row becomes invalid, while dashboard and tools stay valid
            // although their neighbour changed.
            EXPECT_EQ(rows[i].isValid(), c.after.contains(label)) << c.name << " " << label.toStdString();
            if (rows[i].isValid()) {
                // Rules out rows that were kept but given another text. In "reordered" the index
                // for tools moves from row 3 to row 0 and must still read tools.
                EXPECT_EQ(rows[i].data(NavigationLabelsModel::LabelRole).toString(), label) << c.name;
            }
        }
    }
}

// A tab that appears or goes (the proxies tab once the first profile is there) leaves the pages
// open over the other tabs where they are, with what they hold; a page over a tab that goes goes
// with it.
TEST_F(ShellScreen, ANewSetOfTabsKeepsThePagesOpenOverTheTabsThatStay)
{
    Shell *shell = Shell::instance();
    const QStringList withoutProxies{"dashboard", "profiles", "tools"};
    // Set before the scene is loaded, so the home page is built with three tabs and the proxies
    // tab is a true addition later.
    shell->setNavigationLabels(withoutProxies);
    ScreenKit::Scene scene({1000, 700});
    BaseNavigator *navigator = dashboardNavigator(scene, clock);
    ASSERT_TRUE(navigator);
    EXPECT_FALSE(scene.find(QStringLiteral("pageSlot_proxies")));
    ASSERT_TRUE(navigator->push(kSubPage, {{QStringLiteral("title"), QStringLiteral("Payment result")}}));
    scene.settle();
    QQuickItem *subPage = navigator->currentItem();
    ASSERT_TRUE(subPage);
    subPage->setObjectName(QStringLiteral("paymentResult"));
    // The tools page is built on its first visit.
    shell->setPageLabel(QStringLiteral("tools"));
    scene.settle();
    shell->setPageLabel(QStringLiteral("dashboard"));
    scene.settle();
    QQuickItem *tools = scene.find(QStringLiteral("pageSlot_tools"));
    auto *toolsNavigator = tools ? qobject_cast<BaseNavigator *>(qvariant_cast<QObject *>(tools->property("navigator"))) : nullptr;
    ASSERT_TRUE(toolsNavigator);
    // The helper turned off motion only for the dashboard's navigator; each further one needs the
    // same before pages are pushed on it.
    toolsNavigator->setAnimated(false);
    ASSERT_TRUE(toolsNavigator->push(kSubPage, {{QStringLiteral("title"), QStringLiteral("Tool")}}));
    scene.settle();

    // The new tab goes in at position 1, so profiles and tools shift by one. A view that tied its
    // pages to positions would lose them or show them under the wrong tab.
    shell->setNavigationLabels({"dashboard", "proxies", "profiles", "tools"});
    scene.settle();
    QQuickItem *dashboard = scene.find(QStringLiteral("pageSlot_dashboard"));
    ASSERT_TRUE(dashboard);
    EXPECT_EQ(qvariant_cast<QObject *>(dashboard->property("navigator")), navigator);
    EXPECT_EQ(navigator->depth(), 2);
    // The same instance, found by the name given to it above. Navigator, depth and page are all
    // compared, as a rebuilt slot could match in one of them.
    EXPECT_EQ(scene.find(QStringLiteral("paymentResult")), subPage);
    EXPECT_TRUE(scene.find(QStringLiteral("pageSlot_proxies")));
    EXPECT_EQ(toolsNavigator->depth(), 2);

    // The tools tab goes, and its page with it; the dashboard keeps its own.
    shell->setNavigationLabels({"dashboard", "proxies", "profiles"});
    scene.settle();
    EXPECT_FALSE(scene.find(QStringLiteral("pageSlot_tools")));
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_EQ(scene.find(QStringLiteral("paymentResult")), subPage);
}

// The controller's return to the root also closes what the current page opened in its own
// navigator (the add sheet, once the profile is being added); other pages keep theirs.
TEST_F(ShellScreen, PopToRootClosesWhatTheCurrentPageOpened)
{
    ScreenKit::Scene scene({1000, 700});
    BaseNavigator *navigator = dashboardNavigator(scene, clock);
    ASSERT_TRUE(navigator);
    // A page is built on its first visit.
    Shell::instance()->setPageLabel(QStringLiteral("tools"));
    scene.settle();
    Shell::instance()->setPageLabel(QStringLiteral("dashboard"));
    scene.settle();
    QQuickItem *other = scene.find(QStringLiteral("pageSlot_tools"));
    auto *otherNavigator = other ? qobject_cast<BaseNavigator *>(qvariant_cast<QObject *>(other->property("navigator"))) : nullptr;
    ASSERT_TRUE(otherNavigator);
    otherNavigator->setAnimated(false);
    // Opened while the dashboard is current, so this navigator holds a page that the return to the
    // root must leave alone.
    otherNavigator->push(kSubPage, {{QStringLiteral("title"), QStringLiteral("Elsewhere")}});
    ASSERT_TRUE(navigator->push(kSubPage, {{QStringLiteral("title"), QStringLiteral("Sub-page")}}));
    ASSERT_TRUE(navigator->openExtend(kSubPage, {{QStringLiteral("title"), QStringLiteral("Sheet")}}));
    scene.settle();
    // A sheet counts like a page: the first page, the sub-page and the sheet make 3.
    EXPECT_EQ(navigator->depth(), 3);
    // A temporary host is enough, since the call finds the navigators through the Shell and not
    // through anything set on this object.
    WindowedScreenHost().popToRoot();
    scene.settle();
    // Both the sheet and the sub-page are closed, not only the topmost. The other page's depth
    // stays 2.
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(otherNavigator->depth(), 2);
}

// Only the current page is built with the home page; another is built when it first becomes
// current, and a page once built keeps its state (an open sub-page) while others are shown.
TEST_F(ShellScreen, APageIsBuiltOnItsFirstVisitAndKeptAfterwards)
{
    ScreenKit::Scene scene({1000, 700});
    BaseNavigator *dashboard = dashboardNavigator(scene, clock);
    ASSERT_TRUE(dashboard);
    // Null means either that the slot is missing or that its page is not built yet. The loop below
    // therefore checks the slot separately, so that a missing tab is not mistaken for an unbuilt
    // page.
    const auto navigatorOf = [&scene](const char *label) {
        QQuickItem *slot = scene.find(QStringLiteral("pageSlot_") + QLatin1String(label));
        return slot ? qobject_cast<BaseNavigator *>(qvariant_cast<QObject *>(slot->property("navigator"))) : nullptr;
    };
    for (const char *label : {"proxies", "profiles", "tools"}) {
        EXPECT_TRUE(scene.find(QStringLiteral("pageSlot_") + QLatin1String(label))) << label;
        EXPECT_FALSE(navigatorOf(label)) << label << " is not built before its first visit";
    }
    ASSERT_TRUE(dashboard->push(kSubPage, {{QStringLiteral("title"), QStringLiteral("Kept")}}));
    scene.settle();
    // A visit to tools must build that page alone. Passing over proxies and profiles, which lie
    // between it and the dashboard, must not build them.
    Shell::instance()->setPageLabel(QStringLiteral("tools"));
    scene.settle();
    EXPECT_TRUE(navigatorOf("tools"));
    EXPECT_FALSE(navigatorOf("proxies"));
    EXPECT_FALSE(navigatorOf("profiles"));
    Shell::instance()->setPageLabel(QStringLiteral("dashboard"));
    scene.settle();
    // The pointer is the one from the start, so the page was kept while hidden and not built again
    // on return.
    EXPECT_EQ(navigatorOf("dashboard"), dashboard);
    EXPECT_EQ(dashboard->depth(), 2) << "the dashboard's sub-page stays open";
    EXPECT_TRUE(navigatorOf("tools")) << "a visited page stays built";
}

TEST_F(ShellScreen, TheControllerAttachesAfterTheFirstFrameOrGivesUpAfterThirtyOneTries)
{
    Shell *shell = Shell::instance();
    int attaches = 0, gaveUp = 0;
    Shell::Hooks hooks;
    // Both counters are captured by reference and carry over the reset further down, so the second
    // half compares with totals, not with fresh counts.
    hooks.attach = [&]() -> QCoro::Task<void> {
        ++attaches;
        co_return;
    };
    hooks.attachGaveUp = [&] { ++gaveUp; };
    shell->setHooks(hooks);
    // The first half has a navigator that is ready, so the very first try succeeds.
    shell->setNavigatorReady(true);
    shell->firstFrame();
    // The first try comes 120 ms after the first frame, and not with the frame itself: nothing at
    // 119, one attach at 120.
    clock->advance(Millis(119));
    EXPECT_EQ(attaches, 0);
    clock->advance(Millis(1));
    EXPECT_EQ(attaches, 1);
    EXPECT_TRUE(shell->attached());

    shell->resetForTests();
    // The hooks are set again after the reset, but the navigator is deliberately not reported
    // ready, so no try can succeed this time.
    shell->setHooks(hooks);
    shell->firstFrame();
    // 30 tries of 120 ms take 3600 ms and do not give up yet. The 31st, at 3720 ms, does.
    clock->advance(Millis(120 * 30));
    EXPECT_EQ(gaveUp, 0);
    clock->advance(Millis(120));
    EXPECT_EQ(gaveUp, 1);
    // Still the one attach from the first half: giving up does not attach.
    EXPECT_EQ(attaches, 1);
    // More time brings no second report, so the timer has stopped after giving up.
    clock->advance(Millis(10000));
    EXPECT_EQ(gaveUp, 1);
}

} // namespace
