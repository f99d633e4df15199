// The plan store, plan details, order list and payment result pages on the real scene against
// the operator stand-in: each page in both brightnesses at a narrow and a wide width
// (screenshots), and a purchase pressed through from the store to the succeeded page.
#include <gtest/gtest.h>

#include <QQuickItem>

#include <algorithm>

#include "cloud/vip_state.h"
#include "cloud_screens_support.h"
#include "screen_kit.h"
#include "screen_services/screen_services.h"
#include "shell/qml/shell.h"
#include "state/provider_container.h"
#include "theme/color_math.h"
#include "theme/qml/theme.h"
#include "views/dashboard/qml/dashboard_view_model.h"

namespace {

// The contrast ratio of two colours as drawn opaque (relative luminance, as for text).
double contrast(const QColor &a, const QColor &b)
{
    return ColorMath::contrastRatio(a.rgb(), b.rgb());
}

QByteArray stack(const char *page)
{
    return QByteArray(R"(
import QtQuick
import Orvane.Widgets
import Orvane.CloudKit
import Orvane.CloudOrders
import Orvane.CloudStore
Item {
    BaseNavigator {
        objectName: "nav"
        anchors.fill: parent
        animated: false
        initialPage: Component { )") + page + R"( {} }
    }
    CloudToastLayer {}
}
)";
}

class CloudShopScreen : public CloudScreensFixture
{
protected:
    // A held answer stays held while the screenshots of a loading page are taken on a busy machine.
    CloudShopScreen() : CloudScreensFixture(2, Millis(60'000))
    {
        Shell::instance()->resetForTests();
        Theme::instance()->setAnimationDuration(0);
        Theme::instance()->setThemeMode("light");
        setWebViewWindowPlugin(&plugin);
        setUrlLauncher(&launcher);
        VipModel vip;
        vip.state = VipState::normal;
        vip.planName = "基础套餐";
        vip.expiryText = "2027-01-15 18:30:00";
        vip.email = CloudOperatorApi::kDemoEmail;
        container.notifier(vipProvider).setState(vip);
        ScreenServices services;
        services.container = &container;
        services.loginState = &login;
        services.cloudToast = &toast;
        services.cloudRequest = client.get();
        ScreenServices::install(services);
        signInDemo();
    }
    ~CloudShopScreen() override
    {
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        ScreenServices::install(std::nullopt);
        setWebViewWindowPlugin(nullptr);
        setUrlLauncher(nullptr);
        Shell::instance()->resetForTests();
    }

    static QString dir() { return qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", "screenshots"); }
    static QQuickItem *top(QQuickItem *nav) { return qvariant_cast<QQuickItem *>(nav->property("currentItem")); }
    // A controller (not an item) of the scene by its name.
    static QObject *controller(ScreenKit::Scene &scene, const char *name)
    {
        return controllerUnder(scene.window()->contentItem(), QString::fromLatin1(name));
    }
    // Pages hang in the visual tree; their controllers are the pages' own QObject children.
    static QObject *controllerUnder(QQuickItem *item, const QString &name)
    {
        if (QObject *found = item->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
            return found;
        for (QQuickItem *child : item->childItems())
            if (QObject *found = controllerUnder(child, name))
                return found;
        return nullptr;
    }
    // The visible items of a name under an item, in the visual tree (delegates included), in
    // the order they stand.
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
    {
        for (QQuickItem *child : item->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->objectName() == name)
                found << child;
            collect(child, name, found);
        }
    }
    static QList<QQuickItem *> all(QQuickItem *in, const char *name)
    {
        QList<QQuickItem *> found;
        if (in)
            collect(in, QString::fromLatin1(name), found);
        std::stable_sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        return found;
    }
    static QQuickItem *child(QQuickItem *in, const char *name)
    {
        const auto found = all(in, name);
        return found.isEmpty() ? nullptr : found.first();
    }
    static void press(QObject *button)
    {
        ASSERT_TRUE(button);
        QMetaObject::invokeMethod(button, "clicked");
    }
    bool waitForPage(QQuickItem *nav, const char *objectName)
    {
        return waitUntil([&] { return top(nav) && top(nav)->objectName() == QLatin1String(objectName); });
    }
    // Every brightness and width of the page on top, with a check of each.
    void shoot(ScreenKit::Scene &scene, const QString &name, const std::function<void(QSize)> &check = {})
    {
        for (const QString mode : {"light", "dark"}) {
            Theme::instance()->setThemeMode(mode);
            for (const QSize size : {QSize(420, 820), QSize(1100, 760)}) {
                scene.resize(size);
                scene.settle();
                if (check)
                    check(size);
                scene.save(dir() + QStringLiteral("/%1-%2-%3").arg(name).arg(size.width()).arg(mode));
            }
        }
        Theme::instance()->setThemeMode("light");
        scene.resize({1100, 760});
        scene.settle();
    }

    state::ProviderContainer container;
    RecordingPlugin plugin;
    RecordingLauncher launcher;
    ScreenKit::WarningTrap trap;
};

TEST_F(CloudShopScreen, TheOrderPageWithItsCardsSheetAndCancel)
{
    ScreenKit::Scene scene({1100, 760});
    ASSERT_TRUE(scene.loadSource(stack("CloudOrderPage"))) << scene.errors().join('\n').toStdString();
    QObject *orders = controller(scene, "cloudOrderList");
    ASSERT_TRUE(orders);
    ASSERT_TRUE(waitUntil([&] { return !orders->property("loading").toBool(); }));
    ASSERT_TRUE(waitUntil([&] { return orders->property("methods").toList().size() == 2; }));
    scene.settle();
    QQuickItem *page = scene.find("CloudOrderPage");
    shoot(scene, "orders", [&](QSize) {
        const auto cards = all(page, "cloudOrderCard");
        ASSERT_EQ(cards.size(), 3);
        QStringList labels;
        for (QQuickItem *card : cards)
            labels << child(card, "cloudOrderStatus")->property("text").toString();
        EXPECT_EQ(labels, (QStringList{"待支付", "已取消", "已完成"}));
        EXPECT_EQ(all(page, "cloudOrderPay").size(), 1);
        EXPECT_FALSE(scene.find("cloudOrderEmpty")->isVisible());
    });

    // Pay: the method sheet with both methods, the last one chosen; going on opens the window.
    QQuickItem *nav = scene.find("nav");
    press(all(page, "cloudOrderPay").at(0));
    ASSERT_TRUE(waitUntil([&] { return scene.find("cloudPayMethodSheet") != nullptr; }));
    scene.settle();
    QQuickItem *sheet = scene.find("cloudPayMethodSheet");
    const auto chips = all(sheet, "cloudPayMethodChip");
    ASSERT_EQ(chips.size(), 2);
    EXPECT_FALSE(chips[0]->property("selected").toBool());
    EXPECT_TRUE(chips[1]->property("selected").toBool());
    for (const QString mode : {"light", "dark"}) {
        Theme::instance()->setThemeMode(mode);
        scene.settle();
        scene.save(dir() + "/orders-pay-sheet-" + mode);
    }
    Theme::instance()->setThemeMode("light");
    orders->setProperty("chosenMethodId", "1");
    scene.settle();
    EXPECT_TRUE(all(sheet, "cloudPayMethodChip")[0]->property("selected").toBool());
    press(child(sheet, "cloudPayMethodGo"));
    ASSERT_TRUE(waitUntil([&] { return !plugin.views.empty(); }));
    EXPECT_TRUE(plugin.views[0]->loaded.at(0).path().startsWith("/pay/"));
    ASSERT_TRUE(waitUntil([&] { return !orders->property("busy").toBool(); }));

    // A failed trade in the window: the failed page; back returns to the list.
    plugin.views[0]->callback(pressPaymentButton(plugin.views[0]->loaded.at(0), "fail"));
    ASSERT_TRUE(waitForPage(nav, "CloudPayFailedPage"));
    shoot(scene, "pay-failed");
    press(scene.find("cloudPayFailedBack"));
    ASSERT_TRUE(waitForPage(nav, "CloudOrderPage"));

    // Cancel: the notice, and the card reloads in place as cancelled.
    scene.settle();
    press(all(page, "cloudOrderCancel").at(0));
    ASSERT_TRUE(waitUntil([&] { return notice() == "订单取消成功"; }));
    ASSERT_TRUE(waitUntil([&] { return all(page, "cloudOrderPay").isEmpty(); }));
    scene.settle();
    EXPECT_EQ(scene.find("cloudToastText")->property("text").toString(), "订单取消成功");
}

TEST_F(CloudShopScreen, TheStoreFromTheDashboardsBuyNow)
{
    // Buy now on the dashboard opens this store page.
    DashboardViewModel dashboard;
    EXPECT_EQ(dashboard.vipPageSource(), "qrc:/Orvane/CloudStore/CloudVipPage.qml");

    ScreenKit::Scene scene({1100, 760});
    ASSERT_TRUE(scene.loadSource(stack("CloudVipPage"))) << scene.errors().join('\n').toStdString();
    QObject *store = controller(scene, "cloudVipStore");
    // The list area stays empty under the loading card until the first load ends.
    EXPECT_FALSE(scene.find("cloudNoPurchasablePlans")->isVisible());
    ASSERT_TRUE(waitUntil([&] { return store->property("plans").toList().size() == 2; }));
    QQuickItem *page = scene.find("CloudVipPage");
    shoot(scene, "store", [&](QSize) {
        EXPECT_EQ(scene.find("cloudVipEmail")->property("text").toString(), "dem****orvane.net");
        EXPECT_EQ(scene.find("cloudVipPlanName")->property("text").toString(), "Current plan:基础套餐");
        const auto cards = all(page, "_GoodsCard");
        ASSERT_EQ(cards.size(), 2);
        EXPECT_EQ(child(cards[0], "cloudGoodsHeadline")->property("text").toString(), "低至 ￥19.90");
        EXPECT_EQ(all(cards[0], "cloudGoodsChip").size(), 3);
        EXPECT_EQ(all(cards[0], "cloudGoodsBenefit").size(), 3);
        EXPECT_FALSE(scene.find("cloudLoadingCard")->isVisible());
    });
    store->setProperty("emailShown", true);
    EXPECT_EQ(scene.find("cloudVipEmail")->property("text").toString(), CloudOperatorApi::kDemoEmail);

    // The refresh button asks the server again, with a small spinner in place of its icon while
    // the answer is held; a card opens its plan's details.
    QQuickItem *refresh = scene.find("cloudVipRefresh");
    EXPECT_TRUE(scene.find("cloudVipRefreshIcon")->isVisible());
    EXPECT_FALSE(scene.find("cloudVipRefreshSpinner")->isVisible());
    for (int i = 0; i < cloud.originCount(); ++i)
        cloud.origin(i).setFault(StandinFault{"/api/v1/user/plan/fetch", 0, {}, {}, false, true, 1});
    press(refresh);
    ASSERT_TRUE(waitUntil([&] { return store->property("loading").toBool(); }));
    scene.settle();
    EXPECT_TRUE(scene.find("cloudVipRefreshSpinner")->isVisible());
    EXPECT_TRUE(scene.find("cloudVipRefreshSpinner")->property("indeterminate").toBool());
    EXPECT_FALSE(scene.find("cloudVipRefreshIcon")->isVisible());
    EXPECT_EQ(scene.find("cloudVipRefreshLabel")->property("text").toString(),
              QString::fromStdString(texts().loading()));
    EXPECT_FALSE(refresh->isEnabled());
    for (const QString mode : {"light", "dark"}) {
        Theme::instance()->setThemeMode(mode);
        scene.settle();
        scene.save(dir() + "/store-refreshing-" + mode);
        SCOPED_TRACE(mode.toStdString());
        // The spinner stands out from its card, and the e-mail's eye from the account card, in
        // both brightnesses (in the dark the card is the light inverse surface and the eye a
        // dark glyph).
        QQuickItem *card = nullptr;
        for (QQuickItem *c : all(page, "cloudLoadingCard"))
            if (c->isVisible())
                card = c;
        ASSERT_TRUE(card);
        const QColor cardColor = card->property("color").value<QColor>();
        const QColor spinner = child(card, "cloudLoadingSpinner")->property("color").value<QColor>();
        EXPECT_GE(contrast(cardColor, spinner), 3.0) << cardColor.name().toStdString() << " " << spinner.name().toStdString();
        QQuickItem *eye = scene.find("cloudVipEmailToggle");
        const QColor accountCard = scene.find("cloudVipAccountCard")->property("color").value<QColor>();
        if (eye->property("tinted").toBool())
            EXPECT_GE(contrast(accountCard, eye->property("tintColor").value<QColor>()), 3.0);
        else
            EXPECT_FALSE(Theme::instance()->dark()) << "the dark eye glyph is tinted on a dark card";
    }
    Theme::instance()->setThemeMode("light");
    ASSERT_TRUE(store->property("loading").toBool()) << "the screenshots show the held load";
    for (int i = 0; i < cloud.originCount(); ++i)
        cloud.origin(i).releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !store->property("loading").toBool(); }));
    scene.settle();
    EXPECT_EQ(hits("/api/v1/user/plan/fetch"), 2);
    EXPECT_FALSE(scene.find("cloudVipRefreshSpinner")->isVisible());
    EXPECT_TRUE(scene.find("cloudVipRefreshIcon")->isVisible());
    EXPECT_EQ(scene.find("cloudVipRefreshLabel")->property("text").toString(),
              QString::fromStdString(texts().cloudCsTooltipRefresh()));
    EXPECT_TRUE(refresh->isEnabled());
    for (int i = 0; i < cloud.originCount(); ++i)
        cloud.origin(i).setFault(std::nullopt);
    QMetaObject::invokeMethod(store, "openPlan", Q_ARG(int, 1));
    QQuickItem *nav = scene.find("nav");
    ASSERT_TRUE(waitForPage(nav, "CloudGoodsDetailsPage"));
    EXPECT_EQ(top(nav)->property("goodsId").toInt(), 2);
}

TEST_F(CloudShopScreen, APurchasePressedThroughToTheSucceededPage)
{
    ScreenKit::Scene scene({1100, 760});
    ASSERT_TRUE(scene.loadSource(stack("CloudVipPage"))) << scene.errors().join('\n').toStdString();
    QObject *store = controller(scene, "cloudVipStore");
    ASSERT_TRUE(waitUntil([&] { return store->property("plans").toList().size() == 2; }));
    QQuickItem *nav = scene.find("nav");
    QMetaObject::invokeMethod(store, "openPlan", Q_ARG(int, 0));
    ASSERT_TRUE(waitForPage(nav, "CloudGoodsDetailsPage"));
    QObject *details = controller(scene, "cloudGoodsDetails");
    ASSERT_TRUE(waitUntil([&] { return details->property("periods").toList().size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return details->property("methodId").toString() == "2"; }));

    // The yearly period with a percentage coupon: the price struck through, the preview payable.
    QMetaObject::invokeMethod(details, "selectPeriod", Q_ARG(QString, "year_price"));
    scene.find("cloudCouponInput")->setProperty("text", "SAVE10");
    press(scene.find("cloudCouponVerify"));
    ASSERT_TRUE(waitUntil([&] { return details->property("discounted").toBool(); }));
    QQuickItem *page = top(nav);
    shoot(scene, "plan-details", [&](QSize) {
        EXPECT_EQ(all(page, "cloudGoodsPeriodChip").size(), 3);
        EXPECT_EQ(all(page, "cloudGoodsDetailLine").size(), 4);
        EXPECT_EQ(scene.find("cloudGoodsStruck")->property("text").toString(), "￥199.00");
        EXPECT_TRUE(scene.find("cloudGoodsStruck")->isVisible());
        EXPECT_EQ(scene.find("cloudGoodsPayable")->property("text").toString(), "￥179.10");
        // The amount keeps clear of the buy button, narrow windows included.
        QQuickItem *payable = scene.find("cloudGoodsPayable");
        QQuickItem *buy = scene.find("cloudBuyNow");
        const double amountEnd = payable->mapToScene({payable->width(), 0}).x();
        EXPECT_GE(buy->mapToScene({0, 0}).x() - amountEnd, 8.0);
    });

    // The demo account has an unpaid order: Buy now opens the order list and creates nothing.
    press(scene.find("cloudBuyNow"));
    ASSERT_TRUE(waitForPage(nav, "CloudOrderPage"));
    EXPECT_EQ(hits("/api/v1/user/order/save"), 0);
    QQuickItem *orders = top(nav);
    ASSERT_TRUE(waitUntil([&] { return all(orders, "cloudOrderCancel").size() == 1; }));
    press(all(orders, "cloudOrderCancel").at(0));
    ASSERT_TRUE(waitUntil([&] { return notice() == "订单取消成功"; }));
    QMetaObject::invokeMethod(nav, "pop");
    ASSERT_TRUE(waitForPage(nav, "CloudGoodsDetailsPage"));
    ASSERT_TRUE(waitUntil([&] { return !details->property("purchasing").toBool(); }));

    // Now the order: the confirmation sheet with the server's amounts.
    press(scene.find("cloudBuyNow"));
    ASSERT_TRUE(waitUntil([&] { return scene.find("cloudOrderConfirmSheet") != nullptr; }));
    scene.settle();
    QQuickItem *sheet = scene.find("cloudOrderConfirmSheet");
    QStringList rows;
    for (QQuickItem *row : all(sheet, "cloudOrderConfirmRow"))
        rows << child(row, "amount")->property("text").toString();
    EXPECT_EQ(rows, (QStringList{"￥199.00", "￥19.90", "￥179.10"}));
    for (const QString mode : {"light", "dark"}) {
        Theme::instance()->setThemeMode(mode);
        scene.settle();
        scene.save(dir() + "/plan-confirm-" + mode);
    }
    Theme::instance()->setThemeMode("light");

    // Pay now: the payment window; its success address brings the succeeded page, confirmed.
    press(child(sheet, "cloudPayNow"));
    ASSERT_TRUE(waitUntil([&] { return !plugin.views.empty(); }));
    const QUrl payPage = plugin.views[0]->loaded.at(0);
    plugin.views[0]->callback(pressPaymentButton(payPage, "success"));
    ASSERT_TRUE(waitForPage(nav, "CloudPaySucceedPage"));
    EXPECT_FALSE(plugin.views[0]->open);
    QObject *result = controller(scene, "cloudPaySucceedViewModel");
    if (result->property("refreshing").toBool()) {
        EXPECT_NE(scene.find("cloudPaySucceedTitle")->property("text").toString(), "Payment successful")
            << "success only once the server confirms";
    }
    ASSERT_TRUE(waitUntil([&] { return !result->property("refreshing").toBool(); }));
    EXPECT_TRUE(result->property("confirmed").toBool());
    EXPECT_FALSE(result->property("syncHint").toBool());
    shoot(scene, "pay-succeeded", [&](QSize) {
        EXPECT_EQ(scene.find("cloudPaySucceedTitle")->property("text").toString(), "Payment successful");
        EXPECT_FALSE(scene.find("cloudPaySyncHint")->isVisible());
    });

    // Back to the dashboard: refreshed again, then the first page.
    press(scene.find("cloudPayBackToDashboard"));
    ASSERT_TRUE(waitForPage(nav, "CloudVipPage"));
}

TEST_F(CloudShopScreen, AnUnconfirmedPaymentShowsThePendingPageWithTheHint)
{
    ScreenKit::Scene scene({1100, 760});
    ASSERT_TRUE(scene.loadSource(stack("CloudPaySucceedPage"))) << scene.errors().join('\n').toStdString();
    QObject *result = controller(scene, "cloudPaySucceedViewModel");
    // While the order is being confirmed the page waits: no success title, no check mark.
    ASSERT_TRUE(result->property("refreshing").toBool());
    EXPECT_EQ(scene.find("cloudPaySucceedTitle")->property("text").toString(), "支付确认中");
    EXPECT_FALSE(scene.find("cloudPaySucceedImage")->property("visible").toBool());
    EXPECT_TRUE(scene.find("cloudPaySucceedSpinner")->property("visible").toBool());
    ASSERT_TRUE(waitUntil([&] { return !result->property("refreshing").toBool(); }));
    shoot(scene, "pay-pending", [&](QSize) {
        EXPECT_EQ(scene.find("cloudPaySucceedTitle")->property("text").toString(), "支付确认中");
        EXPECT_FALSE(scene.find("cloudPaySucceedImage")->property("visible").toBool());
        EXPECT_TRUE(scene.find("cloudPaySyncHint")->isVisible());
        EXPECT_TRUE(scene.find("cloudPayRelogin")->isVisible());
    });
}

} // namespace
