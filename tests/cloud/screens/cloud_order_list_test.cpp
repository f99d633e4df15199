// The order list against the operator stand-in's demo account: the first load, cancelling a
// waiting order (then reloaded in place), the server's refusals and the empty trade number.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "cloud/screens/cloud_order_list.h"
#include "cloud_screens_support.h"

namespace {

constexpr const char *kCancelPath = "/api/v1/user/order/cancel";

class CloudOrderListTest : public CloudScreensFixture
{
protected:
    static QString firstWaiting(const CloudOrderList &list)
    {
        for (const auto &card : list.cards()) {
            const auto map = card.toMap();
            if (map.value("payable").toBool())
                return map.value("tradeNo").toString();
        }
        return {};
    }
    static QString labelOf(const CloudOrderList &list, const QString &tradeNo)
    {
        for (const auto &card : list.cards()) {
            const auto map = card.toMap();
            if (map.value("tradeNo").toString() == tradeNo)
                return map.value("statusLabel").toString();
        }
        return {};
    }
};

TEST_F(CloudOrderListTest, LoadsTheAccountsOrdersAndEndsLoadingOnce)
{
    signInDemo();
    CloudOrderList list;
    QSignalSpy loadingSpy(&list, &CloudOrderList::loadingChanged);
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

    runTask(list.loadTask());
    EXPECT_EQ(loadingSpy.count(), 1);
}

TEST_F(CloudOrderListTest, AFailedLoadShowsANoticeAndStillEndsLoading)
{
    // Not signed in: the server refuses the list.
    CloudOrderList list;
    runTask(list.loadTask());
    EXPECT_FALSE(list.loading());
    EXPECT_TRUE(list.orders().empty());
    EXPECT_FALSE(notice().empty());
}

TEST_F(CloudOrderListTest, CancelTurnsTheWaitingOrderCancelledAndRefusalsAreNoticed)
{
    signInDemo();
    CloudOrderList list;
    runTask(list.loadTask());
    const QString waiting = firstWaiting(list);
    ASSERT_FALSE(waiting.isEmpty());

    runTask(list.cancelTask(waiting));
    EXPECT_EQ(notice(), "订单取消成功");
    EXPECT_EQ(labelOf(list, waiting), QStringLiteral("已取消"));
    EXPECT_FALSE(list.busy());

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
        const int before = hits(kCancelPath);
        runTask(list.cancelTask(c.tradeNo));
        EXPECT_NE(notice().find(c.notice), std::string::npos) << notice();
        EXPECT_EQ(hits(kCancelPath) - before, c.requests);
        EXPECT_FALSE(list.busy());
        EXPECT_FALSE(CloudToast::instance().loadingVisible());
    }
}

} // namespace
