// What the proxies page opens over itself, on the real scene: the more menu, the providers page,
// the group picker of the tab bar and the confirmation before subscriptions update; and the
// card's narrower forms. Each in light and dark, narrow and wide, with screenshots.
#include <cmath>
#include <iterator>

#include "controller/global_state.h"
#include "controller/global_state_adapter.h"
#include "providers/app_state_providers.h"
#include "shell/qml/shell.h"
#include "shell/qml/windowed_screen_host.h"
#include "views/proxies/proxies_logic.h"
#include "views/proxies/proxy_geometry.h"
#include "proxies_page_scene.h"

namespace {

using namespace proxies_test;

// Tests here walk these modes and widths. 500 lies below and 1000 above the width of 600 at which
// the more menu test tells the narrow layout from the wide one.
const QString kModes[] = {QStringLiteral("light"), QStringLiteral("dark")};
const int kWidths[] = {500, 1000};

// "light" and 500 give "light_500". The result goes into both trace messages and screenshot names,
// so the combinations of one test do not overwrite each other's pictures.
QString variant(const QString &mode, int width)
{
    return mode + QLatin1Char('_') + QString::number(width);
}

// The first visible item whose text is exactly that, depth first.
QQuickItem *itemWithText(QQuickItem *root, const QString &text)
{
    // A hidden item ends the search for its whole subtree, so a match inside a closed or hidden
    // part is not returned.
    if (!root->isVisible())
        return nullptr;
    // An item without a text property yields an invalid variant, which reads as an empty string.
    // Plain containers are therefore passed over as long as the wanted text is not empty.
    if (root->property("text").toString() == text)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = itemWithText(child, text))
            return found;
    return nullptr;
}

// Builds a provider with fixed details so that tests choose only what they compare. The count of
// 24 is looked for again in the providers page's detail line.
ExternalProvider provider(const std::string &name, const std::string &type, const std::string &vehicle)
{
    ExternalProvider p;
    p.name = name;
    p.type = type;
    p.vehicleType = vehicle;
    p.path = "providers/" + name + ".yaml";
    p.count = 24;
    // Negative seconds reach back in time: the provider was last updated two hours before the test
    // runs.
    p.updateAt = QDateTime::currentDateTimeUtc().addSecs(-2 * 3600);
    return p;
}

// Adds pressing, menu reading and provider setup to the page fixture. The helpers look items up
// again on each call, because menus and sheets come and go while a test runs.
class ProxiesSheetsScreen : public ProxiesPageScreen
{
protected:
    // Presses the centre of the item in scene coordinates, rounded to whole pixels, then settles
    // the scene so that the caller can look up what the press opened or closed.
    void click(ScreenKit::Scene &scene, QQuickItem *item)
    {
        // A fatal assertion returns from this helper only. With a null item the failure is
        // recorded, but the calling test goes on with its next line.
        ASSERT_TRUE(item);
        QTest::mouseClick(scene.window(), Qt::LeftButton, {}, sceneRect(item).center().toPoint());
        scene.settle(50, 2000);
    }
    // The texts of the open popup menu's items, top to bottom.
    static QStringList menuLabels(ScreenKit::Scene &scene, const QStringList &candidates)
    {
        // Without an open menu the result is an empty list, not a failure. Only the candidates are
        // searched for, so a menu item with some other text goes unnoticed here.
        QQuickItem *menu = scene.find(QStringLiteral("CommonPopupMenu"));
        QStringList labels;
        if (!menu)
            return labels;
        std::vector<std::pair<double, QString>> found;
        for (const QString &label : candidates)
            if (QQuickItem *item = itemWithText(menu, label))
                found.emplace_back(sceneRect(item).top(), label);
        // Pairs compare by their top edge first, so the result follows the order on the screen and
        // not the order of the candidates. Comparing it with a list thus checks the menu's order
        // too.
        std::sort(found.begin(), found.end());
        for (const auto &entry : found)
            labels.push_back(entry.second);
        return labels;
    }
    // Replaces the whole list instead of adding to it, so an empty list takes the providers away
    // again.
    void setProviders(std::vector<ExternalProvider> list)
    {
        app->container->notifier(providersProvider).setState(std::move(list));
        app->container->flush();
    }
};

// One scene sees both states: the menu is opened without providers, closed, and opened again after
// one was added. This shows that the menu follows a change made while the page is already loaded.
TEST_F(ProxiesSheetsScreen, TheMoreMenuOffersProvidersOnlyWhileTheCoreHasSome)
{
    const auto &l10n = appLocalizations();
    const QString settings = QString::fromStdString(l10n.settings());
    const QString providers = QString::fromStdString(l10n.providers());
    for (const QString &mode : kModes) {
        Theme::instance()->setThemeMode(mode);
        for (const int width : kWidths) {
            SCOPED_TRACE(variant(mode, width).toStdString());
            // The round before left one provider in the shared state, so the list is emptied
            // before each new scene loads.
            setProviders({});
            ScreenKit::Scene scene(QSize(width, 700));
            ASSERT_TRUE(load(scene, width)) << scene.errors().join('\n').toStdString();
            click(scene, scene.find(QStringLiteral("moreButton")));
            // The lists must be equal, so this fails both when the settings item is missing and
            // when the providers item shows too early.
            EXPECT_EQ(menuLabels(scene, {settings, providers}), QStringList{settings});
            // The menu is closed by popping it off the navigator instead of choosing an item,
            // which keeps the page as it was. The argument is wrapped as a QVariant because
            // invokeMethod matches argument types against the method's signature.
            QMetaObject::invokeMethod(scene.find(QStringLiteral("navigator")), "pop", Q_ARG(QVariant, QVariant()));
            scene.settle(50, 2000);
            // A menu still open here would take the next press or be found by the next lookup, and
            // the second half would then judge the old menu.
            ASSERT_FALSE(scene.find(QStringLiteral("CommonPopupMenu")));

            setProviders({provider("subscription", "Proxy", "HTTP")});
            click(scene, scene.find(QStringLiteral("moreButton")));
            EXPECT_EQ(menuLabels(scene, {settings, providers}), (QStringList{settings, providers}));
            // The menu lies inside the window and does not cover the button that opened it.
            QQuickItem *menu = scene.find(QStringLiteral("CommonPopupMenu"));
            ASSERT_TRUE(menu);
            // The half pixel in the right edge's check allows for fractional layout positions.
            const QRectF box = sceneRect(menu);
            EXPECT_GE(box.left(), 0);
            EXPECT_LE(box.right(), width + 0.5);
            EXPECT_GE(box.top(), 0);
            // Wide windows open it lower than the button; the narrow layout opens it without offset.
            if (width > 600) {
                EXPECT_GT(box.top(), sceneRect(scene.find(QStringLiteral("moreButton"))).top());
            }
            scene.save(shot(QStringLiteral("proxies_more_menu_%1").arg(variant(mode, width))));

            // Its providers item opens the providers page.
            click(scene, itemWithText(menu, providers));
            // Both must hold: the menu has left the scene, and the page it led to is there.
            EXPECT_FALSE(scene.find(QStringLiteral("CommonPopupMenu")));
            EXPECT_TRUE(scene.find(QStringLiteral("ProvidersView")));
        }
    }
}

// The three providers differ in what decides a row's look: a web and a file provider among the
// proxies, and a web provider among the rules. The loop checks the layout, and a last scene checks
// the update.
TEST_F(ProxiesSheetsScreen, TheProvidersPageListsBothKindsAndUpdatesOnlyWebProviders)
{
    ExternalProvider subscription = provider("subscription", "Proxy", "HTTP");
    subscription.subscriptionInfo = SubscriptionInfo{1'200'000'000, 8'400'000'000, 100'000'000'000, 1'893'456'000};
    ExternalProvider local = provider("local-nodes", "Proxy", "File");
    // A null time stands for a provider without a known update. Its row is expected to hide the
    // detail line.
    local.updateAt = QDateTime();
    ExternalProvider rules = provider("ad-block", "Rule", "HTTP");
    // The core's list and the application's state start out the same, so rereading the list from
    // the core would not change the rows under test.
    core->externalProviders = {subscription, local, rules};
    core->rereadProvider = subscription;
    setProviders(core->externalProviders);

    for (const QString &mode : kModes) {
        Theme::instance()->setThemeMode(mode);
        for (const int width : kWidths) {
            SCOPED_TRACE(variant(mode, width).toStdString());
            ScreenKit::Scene scene(QSize(width, 800));
            ASSERT_TRUE(load(scene, width)) << scene.errors().join('\n').toStdString();
            // The page is opened by a direct call, since the way through the more menu has its own
            // test.
            call(page(scene), "openProviders");
            scene.settle(50, 2000);
            QQuickItem *view = scene.find(QStringLiteral("ProvidersView"));
            ASSERT_TRUE(view);
            QQuickItem *proxySection = scene.find(QStringLiteral("proxyProvidersSection"));
            QQuickItem *ruleSection = scene.find(QStringLiteral("ruleProvidersSection"));
            ASSERT_TRUE(proxySection && ruleSection);
            EXPECT_LT(sceneRect(proxySection).top(), sceneRect(ruleSection).top());

            // The expectations for one row. In this data the sync chip goes with the HTTP vehicle
            // type and the detail line with a set update time.
            struct Row
            {
                QString name;
                QQuickItem *section;
                bool web;
                bool detail;
            };
            const Row rows[] = {{"subscription", proxySection, true, true},
                                {"local-nodes", proxySection, false, false},
                                {"ad-block", ruleSection, true, true}};
            for (const Row &row : rows) {
                SCOPED_TRACE(row.name.toStdString());
                QQuickItem *item = scene.find(QStringLiteral("ProviderItem_") + row.name);
                ASSERT_TRUE(item);
                EXPECT_TRUE(item->isVisible());
                const QRectF r = sceneRect(item);
                // The section's box is grown by half a pixel on each side, so that rounding in the
                // layout does not push a row out of it. A row drawn in the wrong section still
                // fails.
                EXPECT_TRUE(sceneRect(row.section).adjusted(-0.5, -0.5, 0.5, 0.5).contains(r)) << "listed in its own section";
                EXPECT_GE(r.left(), 0);
                EXPECT_LE(r.right(), width + 0.5);
                EXPECT_EQ(item->findChild<QQuickItem *>(QStringLiteral("providerName"))->property("text").toString(), row.name);
                EXPECT_EQ(item->findChild<QQuickItem *>(QStringLiteral("providerDetail"))->isVisible(), row.detail);
                // The upload chip is expected for all three rows, while the sync chip depends on
                // the provider having a web source.
                EXPECT_TRUE(item->findChild<QQuickItem *>(QStringLiteral("uploadChip"))->isVisible());
                EXPECT_EQ(item->findChild<QQuickItem *>(QStringLiteral("syncChip"))->isVisible(), row.web);
            }
            // The detail line: the age, then the entry count.
            const QString detail = scene.find(QStringLiteral("ProviderItem_subscription"))
                                       ->findChild<QQuickItem *>(QStringLiteral("providerDetail"))
                                       ->property("text")
                                       .toString();
            // 24 is the entry count set by provider(). The wording of the age is not compared.
            EXPECT_TRUE(detail.contains(QStringLiteral("24"))) << detail.toStdString();
            scene.save(shot(QStringLiteral("proxies_providers_%1").arg(variant(mode, width))));
        }
    }

    // A press on a web provider's sync chip asks the core to update that one provider.
    ScreenKit::Scene scene(QSize(1000, 800));
    ASSERT_TRUE(load(scene, 1000));
    call(page(scene), "openProviders");
    scene.settle(50, 2000);
    QQuickItem *item = scene.find(QStringLiteral("ProviderItem_subscription"));
    ASSERT_TRUE(item);
    // The chip is looked up inside the one row, because each row has an item of that name and a
    // search of the whole scene could return another provider's chip.
    click(scene, item->findChild<QQuickItem *>(QStringLiteral("syncChip")));
    // The application's time is moved on by hand, so that work waiting for it can run before the
    // calls are counted.
    app->time->advance(Millis(1000));
    scene.settle(50, 2000);
    // Exactly one call for the pressed provider and none for the others shows that the press
    // neither repeats nor spreads to the whole list.
    EXPECT_EQ(core->count("updateExternalProvider(subscription)"), 1);
    EXPECT_EQ(core->count("updateExternalProvider(ad-block)"), 0);
    EXPECT_EQ(core->count("updateExternalProvider(local-nodes)"), 0);
}

TEST_F(ProxiesSheetsScreen, TheGroupPickerOffersEveryGroupAndShowsThePickedOne)
{
    // The order of the names matters: "Office and mail" comes fourth and is expected at tab index
    // 3 further down.
    std::vector<Group> groups;
    for (const char *name : {"Main", "Streaming services", "Gaming low latency", "Office and mail", "Fallback pool",
                             "Auto select", "Rest of world", "Video platforms in Asia", "Social networks worldwide",
                             "Downloads and updates"})
        groups.push_back(makeGroup(name, GroupType::Selector, 6, "🇩🇪 Frankfurt"));
    app->container->notifier(groupsProvider).setState(groups);
    app->container->flush();

    for (const QString &mode : kModes) {
        Theme::instance()->setThemeMode(mode);
        for (const int width : kWidths) {
            SCOPED_TRACE(variant(mode, width).toStdString());
            // The round before ended with "Office and mail" as the current group. Without going
            // back to "Main" the check for the selected card would fail from the second round on.
            controller->proxyGroups().updateCurrentGroupName("Main");
            ScreenKit::Scene scene(QSize(width, 700));
            ASSERT_TRUE(load(scene, width)) << scene.errors().join('\n').toStdString();
            // Ten long names never fit in one bar at these widths: the more button shows.
            QQuickItem *more = scene.find(QStringLiteral("moreGroupsButton"));
            ASSERT_TRUE(more && more->isVisible());
            click(scene, more);
            QQuickItem *picker = scene.find(QStringLiteral("groupPicker"));
            ASSERT_TRUE(picker);
            // Only the left and right edges of the sheet and its cards are compared. How far the
            // cards reach down is left open.
            const QRectF sheet = sceneRect(picker);
            EXPECT_GE(sheet.left(), -0.5);
            EXPECT_LE(sheet.right(), width + 0.5);
            for (const Group &group : groups) {
                QQuickItem *card = scene.find(QStringLiteral("groupPickerCard_") + QString::fromStdString(group.name));
                ASSERT_TRUE(card) << group.name;
                EXPECT_TRUE(card->isVisible());
                // Checked for every group, so exactly one card may be marked as selected, the one
                // for "Main".
                EXPECT_EQ(card->property("selected").toBool(), group.name == "Main") << group.name;
                const QRectF r = sceneRect(card);
                EXPECT_GE(r.left(), sheet.left() - 0.5);
                EXPECT_LE(r.right(), sheet.right() + 0.5);
            }
            scene.save(shot(QStringLiteral("proxies_group_picker_%1").arg(variant(mode, width))));

            // Picking a group closes the sheet and shows that group's tab.
            click(scene, scene.find(QStringLiteral("groupPickerCard_Office and mail")));
            // click() has settled the scene once already. This second, longer wait comes before
            // the sheet must be gone and the tab changed.
            scene.settle(300, 2000);
            EXPECT_FALSE(scene.find(QStringLiteral("groupPicker")));
            QQuickItem *tabView = scene.find(QStringLiteral("ProxiesTabView"));
            ASSERT_TRUE(tabView);
            EXPECT_EQ(tabView->property("viewedGroupName").toString(), QStringLiteral("Office and mail"));
            // The index counts from zero, so 3 is the fourth name. Page, tab bar and controller
            // are all asked, because the pick must reach each of them.
            EXPECT_EQ(scene.find(QStringLiteral("proxiesTabBar"))->property("currentIndex").toInt(), 3);
            EXPECT_EQ(controller->proxyGroups().getCurrentGroupName(), std::optional<std::string>("Office and mail"));
        }
    }
}

// The more button shows exactly when the tabs do not fit the bar with its narrow end padding,
// right at that edge too, where showing the button (and its wider padding) once fed back into the
// decision and Qt reported a binding loop. Each window width is loaded afresh and also reached by
// resizing across the edge in both directions.
TEST_F(ProxiesSheetsScreen, TheMoreButtonShowsExactlyWhenTheTabsDoNotFit)
{
    // Five groups instead of ten: they must fit a window of 1000 and overflow a narrower one, so
    // that the edge between the two can be measured.
    std::vector<Group> groups;
    for (const char *name : {"Main", "Streaming services", "Gaming low latency", "Office and mail", "Fallback pool"})
        groups.push_back(makeGroup(name, GroupType::Selector, 4, "🇩🇪 Frankfurt"));
    app->container->notifier(groupsProvider).setState(groups);
    app->container->flush();
    // Binding loops reported since the last look (the fixture's warning trap sees every message).
    qsizetype seen = 0;
    // Returns the binding loops reported since the last call, joined by line breaks, or an empty
    // string. Each check thus answers for the load or resize just before it, and the first one
    // also for the measuring scene.
    const auto newBindingLoops = [&] {
        const QStringList warnings = trap.warnings();
        QStringList loops;
        for (qsizetype i = seen; i < warnings.size(); ++i)
            if (warnings[i].contains(QLatin1String("Binding loop")))
                loops.push_back(warnings[i]);
        // Moves past all messages, not just the loops, so that none is looked at twice.
        seen = warnings.size();
        return loops.join('\n').toStdString();
    };

    // What the tabs take, measured on the tabs themselves, and how much narrower the bar is than
    // the window.
    double need = 0;
    double margin = 0;
    double leftPadding = 0;
    {
        // The scene lives in its own block and is gone before the scenes under test are loaded.
        ScreenKit::Scene scene(QSize(1000, 700));
        ASSERT_TRUE(load(scene, 1000)) << scene.errors().join('\n').toStdString();
        QQuickItem *bar = scene.find(QStringLiteral("proxiesTabBar"));
        ASSERT_TRUE(bar);
        for (const Group &group : groups) {
            QQuickItem *tab = scene.find(QStringLiteral("tab_") + QString::fromStdString(group.name));
            ASSERT_TRUE(tab) << group.name;
            need += tab->width();
        }
        // Spacing lies between tabs only, so five tabs have four gaps.
        need += bar->property("spacing").toDouble() * double(groups.size() - 1);
        // What the window has beyond the bar is measured once and taken as the same at other
        // widths, which the calculation of the edge relies on.
        margin = 1000 - bar->width();
        leftPadding = bar->property("leftPadding").toDouble();
        ASSERT_LT(need, 1000 - margin - 64) << "the names must fit a wide window";
    }
    // The padding at the bar's end while the button is hidden. The decision must use it even when
    // the button shows: a bar of 700 with a left padding of 16 and tabs of 660 leaves 668 with the
    // narrow end but 652 with the wide one, so judging by the current padding would flip back and
    // forth.
    constexpr double kNarrowEnd = 16;
    // Rounded up to a whole window width at which the tabs fit. Tabs of 610.3, paddings of 16 and
    // 16 and no margin need 642.3, which gives 643.
    const int edge = int(std::ceil(need + leftPadding + kNarrowEnd + margin));
    const auto check = [&](ScreenKit::Scene &scene, int width) {
        SCOPED_TRACE("window " + std::to_string(width) + ", edge " + std::to_string(edge));
        EXPECT_EQ(newBindingLoops(), "");
        QQuickItem *bar = scene.find(QStringLiteral("proxiesTabBar"));
        QQuickItem *more = scene.find(QStringLiteral("moreGroupsButton"));
        ASSERT_TRUE(bar && more);
        // Worked out from the bar's real width, not from the sign of the offset, because of the
        // half pixel allowed. One pixel below the edge, at 642 in the example with 610.3, the room
        // is 610 and the tabs still count as fitting; tabs of 610.8 would not.
        const bool fits = need <= bar->width() - leftPadding - kNarrowEnd + 0.5;
        EXPECT_EQ(more->isVisible(), !fits) << "tabs take " << need << " of a bar " << bar->width();
        // The padding must follow the same decision as the button: 16 without it, 32 with it.
        EXPECT_EQ(bar->property("rightPadding").toDouble(), fits ? 16 : 32);
        if (fits) {
            // Every tab is seen whole.
            const QRectF barBox = sceneRect(bar);
            for (const Group &group : groups) {
                const QRectF tab = sceneRect(scene.find(QStringLiteral("tab_") + QString::fromStdString(group.name)));
                EXPECT_GE(tab.left(), barBox.left() - 0.5) << group.name;
                EXPECT_LE(tab.right(), barBox.right() + 0.5) << group.name;
            }
        }
    };
    // Kept in rising order, since the sweeps below walk the list forwards to widen the window and
    // backwards to narrow it.
    const int offsets[] = {-24, -9, -2, -1, 0, 1, 2, 9, 24};
    for (const int offset : offsets) {
        const int width = edge + offset;
        // A new scene per width, so that the first layout has to decide without an earlier state
        // to lean on.
        ScreenKit::Scene scene(QSize(width, 700));
        ASSERT_TRUE(load(scene, width)) << scene.errors().join('\n').toStdString();
        check(scene, width);
        // Two pixels below the edge is surely too narrow: rounding up adds less than one pixel, so
        // the tabs lack more than one, beyond the half pixel allowed. One below can go either way
        // and gets no picture.
        if (offset == -2 || offset == 0)
            scene.save(shot(QStringLiteral("proxies_tab_bar_edge_%1").arg(offset == 0 ? "fits" : "overflows")));
    }
    // Starts at the narrowest width of the list. This one scene is then resized through both
    // sweeps, so each decision is made from the state the last one left.
    ScreenKit::Scene scene(QSize(edge - 24, 700));
    ASSERT_TRUE(load(scene, edge - 24));
    for (const int sweep : {1, -1}) {
        for (std::size_t i = 0; i < std::size(offsets); ++i) {
            // Upwards i runs through the list as it stands; downwards i = 0 picks offsets[8],
            // which is 24, the width where the upward sweep ended.
            const int width = edge + offsets[sweep > 0 ? i : std::size(offsets) - 1 - i];
            // The application keeps its view size apart from the window's size, so both are set at
            // each step. Resizing the window alone would leave the state at the width before.
            app->container->notifier(viewSizeProvider).setState(QSizeF(width, 800));
            scene.resize(QSize(width, 700));
            scene.settle(50, 2000);
            check(scene, width);
        }
    }
}

// The confirmation goes the application's real way: the controller's global state, the windowed
// screen host and its message dialog on the root navigator.
class ProxiesUpdateConfirmation : public ProxiesSheetsScreen
{
protected:
    // The base fixture is set up first; then the global state gets the host that shows its
    // dialogs.
    void SetUp() override
    {
        ProxiesSheetsScreen::SetUp();
        appGlobal.setScreenHost(&host);
    }
    void TearDown() override
    {
        // The shell is a single instance that outlives the test, so it must not keep a navigator
        // from a scene that is gone. The host is detached while it still exists.
        appGlobal.setScreenHost(nullptr);
        Shell::instance()->setRootNavigator(nullptr);
        ProxiesSheetsScreen::TearDown();
        // The controller reaches the global state: it goes first.
        app.reset();
    }
    // A fresh state (an update replaces the groups with the core's) and the page on it.
    bool open(ScreenKit::Scene &scene, int width)
    {
        // The application must be built before the page loads on it, and the navigator can be
        // handed to the shell only once the scene holds it. On a failed load the shell is left
        // alone and the errors stay in the scene.
        build(std::make_shared<GlobalStateAdapter>(appGlobal));
        if (!load(scene, width))
            return false;
        Shell::instance()->setRootNavigator(scene.find(QStringLiteral("navigator")));
        return true;
    }
    // Declared before the global state that points to it, so it is destroyed after it. Both go
    // before the inherited application, which is why TearDown resets that one by hand.
    WindowedScreenHost host;
    // The application's global state, its dialogs on the host.
    GlobalState appGlobal;
};

// Cancel comes first and confirm second on the same scene, so one record of the page's state
// covers both: no running update after the first, exactly one after the second.
TEST_F(ProxiesUpdateConfirmation, SubscriptionsUpdateOnlyAfterTheUserConfirms)
{
    const auto &l10n = appLocalizations();
    for (const QString &mode : kModes) {
        Theme::instance()->setThemeMode(mode);
        for (const int width : kWidths) {
            SCOPED_TRACE(variant(mode, width).toStdString());
            ScreenKit::Scene scene(QSize(width, 700));
            ASSERT_TRUE(open(scene, width)) << scene.errors().join('\n').toStdString();
            // The page holds its logic object in a property as a plain QObject, so the cast also
            // checks its type.
            auto *screen = qobject_cast<ProxiesLogic *>(page(scene)->property("screen").value<QObject *>());
            ASSERT_TRUE(screen);
            // Whether an update was running, at every change of the page's state.
            std::vector<bool> updating;
            // Listening to each change catches an update that starts and ends while the scene
            // settles. Asking only afterwards would find it over and could not tell it from one
            // that never ran.
            QObject::connect(screen, &ProxiesLogic::pageChanged, scene.window(),
                             [&] { updating.push_back(screen->updating()); });

            QQuickItem *button = scene.find(QStringLiteral("updateSubscriptions"));
            ASSERT_TRUE(button);
            EXPECT_EQ(button->property("text").toString(), QStringLiteral("更新"));
            click(scene, button);
            QQuickItem *dialog = scene.find(QStringLiteral("ConfirmDialog"));
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->findChild<QQuickItem *>(QStringLiteral("title"))->property("text").toString(),
                      QString::fromStdString(l10n.tip()));
            EXPECT_EQ(dialog->findChild<QQuickItem *>(QStringLiteral("messageText"))->property("text").toString(),
                      QString::fromStdString(l10n.confirmUpdateSubscribeQuestion()));
            EXPECT_TRUE(itemWithText(dialog, QString::fromStdString(l10n.cancel())));
            const QRectF box = sceneRect(dialog);
            EXPECT_GE(box.left(), 0);
            EXPECT_LE(box.right(), width + 0.5);
            scene.save(shot(QStringLiteral("proxies_update_confirmation_%1").arg(variant(mode, width))));

            // Cancelled: nothing starts.
            click(scene, itemWithText(dialog, QString::fromStdString(l10n.cancel())));
            EXPECT_FALSE(scene.find(QStringLiteral("ConfirmDialog")));
            EXPECT_EQ(std::count(updating.begin(), updating.end(), true), 0);
            // The button must be usable again after the cancel, because the second half presses it
            // once more.
            EXPECT_TRUE(button->isEnabled());

            // Confirmed: the update runs (the button turns busy) and ends (the button is back).
            click(scene, button);
            ASSERT_TRUE(scene.find(QStringLiteral("ConfirmDialog")));
            click(scene, scene.find(QStringLiteral("confirmButton")));
            // The update may wait on the application's time, which moves only when the test
            // advances it.
            app->time->advance(Millis(1000));
            scene.settle(50, 2000);
            EXPECT_FALSE(scene.find(QStringLiteral("ConfirmDialog")));
            // One recorded state with a running update means one start. A second would show as a
            // count of 2.
            EXPECT_EQ(std::count(updating.begin(), updating.end(), true), 1);
            EXPECT_FALSE(screen->updating());
            EXPECT_TRUE(button->isEnabled());
            EXPECT_EQ(button->property("text").toString(), QStringLiteral("更新"));
        }
    }
}

TEST_F(ProxiesSheetsScreen, ShrinkAndMinCardsKeepTheirHeightAndShowNameAndLatencySideBySide)
{
    // The same text metrics go into the expected height of every card below.
    const ProxyTextMetrics metrics = ProxyTextMetrics::material();
    for (const ProxyCardType type : {ProxyCardType::shrink, ProxyCardType::min}) {
        // Set before the scenes of this card type load, so their cards are laid out with it from
        // the start.
        style([&](ProxiesStyleProps &p) { p.cardType = type; });
        for (const QString &mode : kModes) {
            Theme::instance()->setThemeMode(mode);
            for (const int width : kWidths) {
                const QString name = QString::fromLatin1(type == ProxyCardType::shrink ? "shrink" : "min");
                SCOPED_TRACE((name + QLatin1Char(' ') + variant(mode, width)).toStdString());
                ScreenKit::Scene scene(QSize(width, 700));
                ASSERT_TRUE(load(scene, width)) << scene.errors().join('\n').toStdString();
                std::vector<QQuickItem *> cards;
                // An item can count as visible in Qt and still lie outside the window, so cards
                // that start at or beyond the right edge are left out.
                for (QQuickItem *card : visibleItems(scene.window()->contentItem(), "ProxyCard"))
                    if (sceneRect(card).left() < width)
                        cards.push_back(card);
                // Keeps the loop below from passing on an empty or nearly empty list.
                ASSERT_GE(cards.size(), 4u);
                for (QQuickItem *card : cards) {
                    EXPECT_EQ(card->property("cardType").toString(), name);
                    const QRectF r = sceneRect(card);
                    // The height calculated by the geometry and the height drawn must agree,
                    // within half a pixel for rounding.
                    EXPECT_NEAR(r.height(), ProxyGeometry::itemHeight(type, metrics), 0.5);
                    EXPECT_LE(r.right(), width + 0.5);
                    // Name and latency label in one row, neither outside the card nor over the other.
                    QQuickItem *label = nullptr;
                    // Keeps the last visible name item of the card. If there is none the pointer
                    // stays null and the assertion after the loop reports it.
                    for (QQuickItem *text : visibleItems(card, "name"))
                        label = text;
                    ASSERT_TRUE(label);
                    const QRectF n = sceneRect(label);
                    EXPECT_GE(n.left(), r.left());
                    EXPECT_GE(n.top(), r.top() - 0.5);
                    EXPECT_LE(n.bottom(), r.bottom() + 0.5);
                    // A card without a visible latency label skips these checks. Otherwise the
                    // name must end before the label starts, and the label must end inside the
                    // card.
                    for (QQuickItem *delay : visibleItems(card, "DelayLabel")) {
                        const QRectF d = sceneRect(delay);
                        EXPECT_LE(n.right(), d.left() + 0.5);
                        EXPECT_LE(d.right(), r.right() + 0.5);
                    }
                }
                scene.save(shot(QStringLiteral("proxies_cards_%1_%2").arg(name, variant(mode, width))));
            }
        }
    }
}

} // namespace
