// The order list against the operator stand-in's demo account: the first load, cancelling a
// waiting order (then reloaded in place), the server's refusals and the empty trade number.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "cloud/screens/orders/cloud_order_list_view_model.h"
#include "cloud_screens_support.h"

namespace {

// Requests to this path are counted, which tells a refusal by the server from one made before
// anything is sent.
constexpr const char *kCancelPath = "/api/v1/user/order/cancel";

class CloudOrderListViewModelTest : public CloudScreensFixture
{
protected:
    // Gives an empty string when no card is payable. Callers should rule that out first, since an
    // empty trade number takes its own path in cancelTask and pay.
    static QString firstWaiting(const CloudOrderListViewModel &list)
    {
        for (const auto &card : list.cards()) {
            const auto map = card.toMap();
            if (map.value("payable").toBool())
                return map.value("tradeNo").toString();
        }
        return {};
    }
    // An order that is not in the list gives an empty label, so comparing with a real label also
    // proves that the order is still there.
    static QString labelOf(const CloudOrderListViewModel &list, const QString &tradeNo)
    {
        for (const auto &card : list.cards()) {
            const auto map = card.toMap();
            if (map.value("tradeNo").toString() == tradeNo)
                return map.value("statusLabel").toString();
        }
        return {};
    }
};

TEST_F(CloudOrderListViewModelTest, LoadsTheAccountsOrdersAndEndsLoadingOnce)
{
    signInDemo();
    CloudOrderListViewModel list;
    // The list is already loading when it is constructed, before the spy is attached, so the one
    // signal counted at the end is the change to false.
    QSignalSpy loadingSpy(&list, &CloudOrderListViewModel::loadingChanged);
    EXPECT_TRUE(list.loading());
    runTask(list.loadTask());
    EXPECT_FALSE(list.loading());
    ASSERT_FALSE(list.orders().empty());
    QStringList labels;
    for (const auto &card : list.cards())
        labels << card.toMap().value("statusLabel").toString();
    EXPECT_TRUE(labels.contains(QStringLiteral("待支付"))) << labels.join(',').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("已取消"))) << labels.join(',').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("已完成"))) << labels.join(',').toStdString();

    // Loading again keeps the flag down: a second rise and fall would bring the count to 3.
    runTask(list.loadTask());
    EXPECT_EQ(loadingSpy.count(), 1);
}

TEST_F(CloudOrderListViewModelTest, AFailedLoadShowsANoticeAndStillEndsLoading)
{
    // Not signed in: the server refuses the list.
    CloudOrderListViewModel list;
    runTask(list.loadTask());
    EXPECT_FALSE(list.loading());
    EXPECT_TRUE(list.orders().empty());
    EXPECT_FALSE(notice().empty());
}

TEST_F(CloudOrderListViewModelTest, CancelTurnsTheWaitingOrderCancelledAndRefusalsAreNoticed)
{
    signInDemo();
    CloudOrderListViewModel list;
    runTask(list.loadTask());
    const QString waiting = firstWaiting(list);
    ASSERT_FALSE(waiting.isEmpty());

    // No loadTask is run after this, so the new label read below can only come from the reload
    // that cancelling does itself.
    runTask(list.cancelTask(waiting));
    EXPECT_EQ(notice(), "订单取消成功");
    EXPECT_EQ(labelOf(list, waiting), QStringLiteral("已取消"));
    EXPECT_FALSE(list.busy());

    // The first row repeats the order cancelled just above, which the server no longer accepts.
    // The second number is unknown to the server. The empty one is refused locally, with the same
    // text but no request.
    const struct
    {
        QString tradeNo;
        std::string notice;
        int requests;
    } refusals[] = {
        {waiting, "只可以取消待支付订单", 1},
        {QStringLiteral("999999999999"), "订单不存在", 1},
        {QString(), "订单不存在", 0},
    };
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.tradeNo.toStdString());
        // The counter keeps running over the whole test, so each row compares against its own
        // starting value.
        const int before = hits(kCancelPath);
        runTask(list.cancelTask(c.tradeNo));
        EXPECT_NE(notice().find(c.notice), std::string::npos) << notice();
        EXPECT_EQ(hits(kCancelPath) - before, c.requests);
        EXPECT_FALSE(list.busy());
        EXPECT_FALSE(toast.loadingVisible());
    }
}

// Adds a recorded payment window and a recorded external launcher to the order list tests, so a
// checkout can be followed without opening anything real.
class CloudOrderPayTest : public CloudOrderListViewModelTest
{
protected:
    CloudOrderPayTest()
    {
        setWebViewWindowPlugin(&plugin);
        setUrlLauncher(&launcher);
    }
    // The hooks are global and point at members of this fixture. The destructor body runs before
    // the members are destroyed, so clearing them here leaves no dangling pointer for the next
    // test.
    ~CloudOrderPayTest() override
    {
        setWebViewWindowPlugin(nullptr);
        setUrlLauncher(nullptr);
    }
    RecordingPlugin plugin;
    RecordingLauncher launcher;
};

TEST_F(CloudOrderPayTest, PayingChoosesAMethodAndTheWindowsReturnOpensTheResult)
{
    signInDemo();
    CloudOrderListViewModel list;
    runTask(list.loadTask());
    runTask(list.loadMethodsTask());
    ASSERT_EQ(list.methods().size(), 2);
    EXPECT_EQ(list.chosenMethodId(), "2") << "the last method is chosen";
    const QString waiting = firstWaiting(list);

    // With methods the sheet comes first; without a trade number only the notice.
    QSignalSpy sheet(&list, &CloudOrderListViewModel::methodSheetRequested);
    // With methods loaded, pay only asks for the sheet and passes the trade number along. The
    // checkout itself is started separately below, after a method is chosen.
    list.pay(waiting);
    ASSERT_EQ(sheet.count(), 1);
    EXPECT_EQ(sheet[0][0].toString(), waiting);
    list.pay(QString());
    EXPECT_EQ(notice(), "订单不存在");
    EXPECT_EQ(sheet.count(), 1);

    list.setChosenMethodId("1");
    QSignalSpy navigate(&list, &CloudOrderListViewModel::navigate);
    // The task ends once the payment window is open, not when the payment is finished, so busy is
    // already false while the window is still showing.
    runTask(list.checkoutTask(waiting));
    EXPECT_FALSE(list.busy());
    ASSERT_EQ(plugin.views.size(), 1u);
    const QUrl payPage = plugin.views[0]->loaded.at(0);
    EXPECT_EQ(payPage.path(), "/pay/" + waiting);

    // The failure button: the window closes on the failed trade and the failed page opens.
    const QString failed = pressPaymentButton(payPage, "fail");
    ASSERT_TRUE(failed.contains("trade_status=TRADE_FAILED")) << failed.toStdString();
    // The test plays the window's part by handing over the address that the payment page returned
    // to. The trade status in that address decides between the failed and the succeeded page.
    plugin.views[0]->callback(failed);
    EXPECT_FALSE(plugin.views[0]->open);
    ASSERT_EQ(navigate.count(), 1);
    EXPECT_EQ(navigate[0][0].toString(), CloudOrderListViewModel::kFailedPage);

    // Paid on a second try: the succeeded page for this order.
    runTask(list.checkoutTask(waiting));
    // Each checkout opens a new window, and the closed one stays in the record, so the second try
    // is at index 1. The first payment page address can be used again because it is for the same
    // order.
    ASSERT_EQ(plugin.views.size(), 2u);
    plugin.views[1]->callback(pressPaymentButton(payPage, "success"));
    ASSERT_EQ(navigate.count(), 2);
    EXPECT_EQ(navigate[1][0].toString(), CloudOrderListViewModel::kSucceedPage);
    EXPECT_EQ(navigate[1][1].toMap().value("tradeNo").toString(), waiting);
    // The list is not reloaded after a payment.
    EXPECT_EQ(labelOf(list, waiting), QStringLiteral("待支付"));
}

TEST_F(CloudOrderPayTest, WithoutMethodsOrWindowTheCheckoutStillRuns)
{
    signInDemo();
    CloudOrderListViewModel list;
    runTask(list.loadTask());
    const QString waiting = firstWaiting(list);
    // This test never loads the methods, and it also makes the window unavailable. That way pay
    // has to skip the sheet, start the checkout directly and send the payment page to the
    // launcher.
    plugin.available = false;
    QSignalSpy sheet(&list, &CloudOrderListViewModel::methodSheetRequested);
    list.pay(waiting);
    // Here pay starts the checkout itself and gives the test no task to run, so both the launch
    // and the end of busy have to be waited for.
    EXPECT_TRUE(waitUntil([&] { return !launcher.launched.empty(); }));
    EXPECT_EQ(sheet.count(), 0);
    EXPECT_TRUE(waitUntil([&] { return !list.busy(); }));
    EXPECT_EQ(launcher.launched[0].path(), "/pay/" + waiting);

    // A refused checkout ends busy with the server's message.
    runTask(list.checkoutTask("999999999999"));
    EXPECT_NE(notice().find("订单不存在"), std::string::npos) << notice();
    EXPECT_FALSE(list.busy());
    EXPECT_FALSE(toast.loadingVisible());
}

} // namespace
