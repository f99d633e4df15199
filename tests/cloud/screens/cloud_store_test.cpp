// The plan store and the plan details page against the operator stand-in's demo account: the
// cached plan list, the coupon preview, the purchase with its unpaid-order redirect, the
// confirmation amounts, and the checkout through the payment window, the browser fallback and
// the order settled without a payment page.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "cloud/screens/orders/cloud_order_list_view_model.h"
#include "cloud/screens/store/cloud_goods_details_view_model.h"
#include "cloud/screens/store/cloud_vip_store_view_model.h"
#include "cloud_screens_support.h"

namespace {

// Stores without the plan state (the account card is not looked at here).
state::ProviderContainer *const kNoAccount = nullptr;
constexpr const char *kPlanPath = "/api/v1/user/plan/fetch";
constexpr const char *kCouponPath = "/api/v1/user/coupon/check";
constexpr const char *kSavePath = "/api/v1/user/order/save";
constexpr const char *kCheckoutPath = "/api/v1/user/order/checkout";

class CloudStoreTest : public CloudScreensFixture
{
protected:
    CloudStoreTest()
    {
        setWebViewWindowPlugin(&plugin);
        setUrlLauncher(&launcher);
    }
    ~CloudStoreTest() override
    {
        setWebViewWindowPlugin(nullptr);
        setUrlLauncher(nullptr);
    }

    // The demo account's waiting order, cancelled so that a purchase can go ahead.
    void cancelWaitingOrders()
    {
        CloudOrderListViewModel list;
        runTask(list.loadTask());
        for (const auto &card : list.cards()) {
            if (card.toMap().value("payable").toBool())
                runTask(list.cancelTask(card.toMap().value("tradeNo").toString()));
        }
    }
    // A details page opened on a plan, loaded.
    std::unique_ptr<CloudGoodsDetailsViewModel> details(int id)
    {
        auto page = std::make_unique<CloudGoodsDetailsViewModel>();
        page->setGoodsId(id);
        runTask(page->loadTask());
        runTask(page->loadMethodTask());
        return page;
    }
    static QStringList rows(const CloudGoodsDetailsViewModel &page)
    {
        QStringList list;
        for (const auto &row : page.confirmRows())
            list << row.toMap().value("label").toString() + "=" + row.toMap().value("amount").toString();
        return list;
    }

    RecordingPlugin plugin;
    RecordingLauncher launcher;
};

TEST_F(CloudStoreTest, ThePlanListIsCachedAndOnlyTheRefreshAsksAgain)
{
    signInDemo();
    {
        CloudVipStoreViewModel shop(kNoAccount);
        QSignalSpy loading(&shop, &CloudVipStoreViewModel::loadingChanged);
        runTask(shop.loadTask());
        EXPECT_EQ(loading.count(), 2);
        // The one-time traffic pack at 9.90 is not worth listing.
        ASSERT_EQ(shop.plans().size(), 2);
        const auto first = shop.plans()[0].toMap();
        EXPECT_EQ(first.value("name").toString(), QStringLiteral("基础套餐"));
        EXPECT_EQ(first.value("headline").toString(), "19.90");
        EXPECT_FALSE(first.value("badge").toBool());
        EXPECT_EQ(first.value("benefits").toStringList().size(), 3);
        EXPECT_EQ(first.value("more").toString(), QStringLiteral("还有 1 项权益，点击查看详情"));
        EXPECT_EQ(shop.plans()[1].toMap().value("more").toString(), QStringLiteral("还有 2 项权益，点击查看详情"));
    }
    EXPECT_EQ(hits(kPlanPath), 1);
    EXPECT_FALSE(store().getString("vip_list").value_or("").empty());

    // A second visit: the cached list, no request, until the refresh.
    CloudVipStoreViewModel again(kNoAccount);
    runTask(again.loadTask());
    EXPECT_EQ(again.plans().size(), 2);
    EXPECT_EQ(hits(kPlanPath), 1);
    runTask(again.loadTask(true));
    EXPECT_EQ(hits(kPlanPath), 2);

    // A cache that is not an object, or not JSON, leads to the server.
    for (const char *cached : {"[]", "{broken"}) {
        store().setString("vip_list", cached);
        CloudVipStoreViewModel fresh(kNoAccount);
        runTask(fresh.loadTask());
        EXPECT_EQ(fresh.plans().size(), 2) << cached;
    }
    EXPECT_EQ(hits(kPlanPath), 4);

    // A card opens the details of its plan; a plan without a positive id opens nothing.
    QSignalSpy navigate(&again, &CloudVipStoreViewModel::navigate);
    again.openPlan(1);
    ASSERT_EQ(navigate.count(), 1);
    EXPECT_EQ(navigate[0][1].toMap().value("goodsId").toLongLong(), 2);
    CloudGoodsModel noId;
    noId.status = "success";
    noId.data = std::vector<cloud_goods_model::Data>{cloud_goods_model::Data::fromJson(Json{{"id", 0}, {"month_price", 1990}})};
    again.setGoodsList(noId);
    again.openPlan(0);
    EXPECT_EQ(navigate.count(), 1);
}

TEST_F(CloudStoreTest, ARefusedListKeepsThePlansAndTheCache)
{
    // Not signed in: the server refuses, nothing is listed or cached.
    CloudVipStoreViewModel shop(kNoAccount);
    runTask(shop.loadTask());
    EXPECT_FALSE(shop.loading());
    EXPECT_TRUE(shop.plans().isEmpty());
    EXPECT_FALSE(notice().empty());
    EXPECT_TRUE(store().getString("vip_list").value_or("").empty());
}

TEST_F(CloudStoreTest, PeriodsAndTheCouponPreviewFollowTheChosenPeriod)
{
    signInDemo();
    auto page = details(1);
    EXPECT_EQ(page->name(), QStringLiteral("基础套餐"));
    EXPECT_EQ(page->selectedKey(), "month_price");
    EXPECT_EQ(page->priceText(), "19.90");
    EXPECT_EQ(page->periods().size(), 3);
    EXPECT_EQ(page->contentLines().size(), 4);
    EXPECT_EQ(page->methodId(), "2") << "the last payment method";

    // Blanks only: no request.
    runTask(page->checkCouponTask("   "));
    EXPECT_EQ(notice(), texts().cloudCouponEnterRequired());
    EXPECT_EQ(hits(kCouponPath), 0);

    runTask(page->checkCouponTask("SAVE10"));
    EXPECT_EQ(notice(), texts().cloudCouponVerifySuccess());
    EXPECT_TRUE(page->discounted());
    EXPECT_EQ(page->payableText(), "17.91");
    page->selectPeriod("year_price");
    EXPECT_EQ(page->priceText(), "199.00");
    EXPECT_EQ(page->payableText(), "179.10");

    // A later refused check removes the discount (the server refuses with its message).
    runTask(page->checkCouponTask("NOPE"));
    EXPECT_EQ(notice(), "优惠券无效");
    EXPECT_FALSE(page->discounted());
    EXPECT_EQ(page->payableText(), "199.00");
    EXPECT_EQ(hits(kCouponPath), 2);
}

TEST_F(CloudStoreTest, ACouponAnsweredWithoutSuccessIsDroppedWithTheCatalogText)
{
    signInDemo();
    auto page = details(1);
    runTask(page->checkCouponTask("SAVE10"));
    ASSERT_TRUE(page->discounted());

    // The server answers, but not with success: its own message is not shown, the catalog's is;
    // the coupon is gone for every period, not only the one on screen.
    for (int i = 0; i < cloud.originCount(); ++i)
        cloud.origin(i).setResponse(kCouponPath, jsonResponse(200, R"({"status":"fail","message":"优惠券已过期","data":null})"));
    runTask(page->checkCouponTask("SAVE10"));
    EXPECT_EQ(notice(), texts().cloudCouponVerifyFailed());
    EXPECT_EQ(notice(), "Verification failed");
    EXPECT_FALSE(page->discounted());
    EXPECT_EQ(page->payableText(), "19.90");
    page->selectPeriod("year_price");
    EXPECT_FALSE(page->discounted());
    EXPECT_EQ(page->payableText(), "199.00");
    EXPECT_EQ(hits(kCouponPath), 2);
}

TEST_F(CloudStoreTest, AnUnpaidOrderLeadsToTheOrderListAndCreatesNothing)
{
    signInDemo();
    auto page = details(1);
    const int before = cloud.api().orderCount(CloudOperatorApi::kDemoEmail);
    QSignalSpy unpaid(page.get(), &CloudGoodsDetailsViewModel::unpaidOrderFound);
    QSignalSpy confirm(page.get(), &CloudGoodsDetailsViewModel::confirmRequested);
    runTask(page->buyTask(""));
    EXPECT_EQ(unpaid.count(), 1);
    EXPECT_EQ(confirm.count(), 0);
    EXPECT_EQ(hits(kSavePath), 0);
    EXPECT_EQ(cloud.api().orderCount(CloudOperatorApi::kDemoEmail), before);
    // Buy now stays taken until the order list closes.
    EXPECT_TRUE(page->purchasing());
    runTask(page->buyTask(""));
    EXPECT_EQ(unpaid.count(), 1);
    page->ordersClosed();
    EXPECT_FALSE(page->purchasing());
}

TEST_F(CloudStoreTest, APurchaseShowsTheServersAmountsAndPaysInTheWindow)
{
    signInDemo();
    cancelWaitingOrders();
    auto page = details(2);
    runTask(page->checkCouponTask("SAVE10"));
    QSignalSpy confirm(page.get(), &CloudGoodsDetailsViewModel::confirmRequested);
    runTask(page->buyTask("SAVE10"));
    ASSERT_EQ(confirm.count(), 1) << notice();
    EXPECT_FALSE(page->purchasing());
    EXPECT_EQ(rows(*page), (QStringList{"Order amount=29.90", "Coupon discount=2.99", "Payable amount=26.91"}));

    QSignalSpy navigate(page.get(), &CloudGoodsDetailsViewModel::navigate);
    runTask(page->payNowTask());
    EXPECT_EQ(hits(kCheckoutPath), 1);
    ASSERT_EQ(plugin.views.size(), 1u);
    EXPECT_EQ(plugin.created[0].title, QStringLiteral("支付"));
    const QUrl payPage = plugin.views[0]->loaded.at(0);
    EXPECT_TRUE(payPage.path().startsWith("/pay/")) << payPage.toString().toStdString();

    // Resources of the page change nothing; the success address closes the window once.
    plugin.views[0]->callback(payPage.toString() + "/logo.png");
    EXPECT_EQ(navigate.count(), 0);
    const QString back = pressPaymentButton(payPage, "success");
    ASSERT_TRUE(back.contains("trade_status=TRADE_SUCCESS")) << back.toStdString();
    plugin.views[0]->callback(back);
    plugin.views[0]->callback(back);
    EXPECT_FALSE(plugin.views[0]->open);
    ASSERT_EQ(navigate.count(), 1);
    EXPECT_EQ(navigate[0][0].toString(), CloudGoodsDetailsViewModel::kSucceedPage);
    EXPECT_EQ(navigate[0][1].toMap().value("tradeNo").toString(), page->tradeNo());
}

// The payment window reports the addresses it loads only through its handle: the checkout keeps
// it while the page lives, so the success address still reaches the page after the checkout has
// returned, and lets it go with the page (the window stays for the user).
TEST_F(CloudStoreTest, ThePaymentWindowReportsToThePageAfterTheCheckoutReturned)
{
    plugin.keepViews = false;
    signInDemo();
    cancelWaitingOrders();
    auto page = details(1);
    runTask(page->buyTask(QString()));
    QSignalSpy navigate(page.get(), &CloudGoodsDetailsViewModel::navigate);
    runTask(page->payNowTask());
    ASSERT_EQ(plugin.handedOut.size(), 1u);
    auto view = plugin.handedOut[0].lock();
    ASSERT_TRUE(view) << "the window's handle was dropped with the checkout";
    const QString back = pressPaymentButton(view->loaded.at(0), "success");
    view->callback(back);
    EXPECT_FALSE(view->open);
    ASSERT_EQ(navigate.count(), 1);
    EXPECT_EQ(navigate[0][0].toString(), CloudGoodsDetailsViewModel::kSucceedPage);
    view.reset();
    page.reset();
    EXPECT_TRUE(plugin.handedOut[0].expired()) << "the handle outlives the page";
}

TEST_F(CloudStoreTest, CheckoutWithoutAWindowAndWithoutAPaymentPage)
{
    signInDemo();
    cancelWaitingOrders();

    // No web-view runtime: the browser gets the payment page.
    plugin.available = false;
    auto page = details(1);
    runTask(page->buyTask(""));
    runTask(page->payNowTask());
    EXPECT_TRUE(plugin.views.empty());
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_TRUE(launcher.launched[0].path().startsWith("/pay/"));
    cancelWaitingOrders();

    // A free order is settled at checkout: success without any window.
    plugin.available = true;
    auto free = details(1);
    runTask(free->checkCouponTask("FREE100"));
    EXPECT_EQ(free->payableText(), "0.00");
    QSignalSpy navigate(free.get(), &CloudGoodsDetailsViewModel::navigate);
    runTask(free->buyTask("FREE100"));
    runTask(free->payNowTask());
    EXPECT_TRUE(plugin.views.empty());
    ASSERT_EQ(navigate.count(), 1);
    EXPECT_EQ(navigate[0][0].toString(), CloudGoodsDetailsViewModel::kSucceedPage);

    // No order to pay: nothing is sent.
    CloudGoodsDetailsViewModel none;
    runTask(none.payNowTask());
    EXPECT_EQ(notice(), texts().cloudOrderCreateFailed());
}

TEST_F(CloudStoreTest, ARefusedOrderShowsTheServersMessage)
{
    signInDemo();
    cancelWaitingOrders();
    auto page = details(1);
    // A coupon the server does not know refuses the order with its message.
    runTask(page->buyTask("UNKNOWN"));
    EXPECT_EQ(notice(), "优惠券无效");
    EXPECT_FALSE(page->purchasing());

    // A refusal without a message in its body.
    StandinResponse plain;
    plain.status = 422;
    plain.body = "refused";
    plain.contentType = "text/plain";
    for (int i = 0; i < cloud.originCount(); ++i)
        cloud.origin(i).setResponse(kSavePath, plain);
    runTask(page->buyTask(""));
    EXPECT_EQ(notice(), texts().cloudInviteDataError());
}

} // namespace
