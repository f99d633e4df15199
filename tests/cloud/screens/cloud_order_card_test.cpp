// The order list's card texts from order records as the server sends them: the amounts (cents
// under one unit included), the plan price picked by period, the optional lines, the status
// labels and the 24-hour time.
#include <gtest/gtest.h>

#include <QDateTime>

#include "cloud/screens/cloud_order_card.h"

namespace {

// Records go through the real fromJson, so parsing is covered along with the card text. The
// defaults make a waiting monthly order without a plan. The update replaces whole top-level keys,
// so a plan given in fields arrives exactly as the test wrote it, and a null given there replaces
// the default.
cloud_order_model::Data order(const Json &fields)
{
    Json json = {{"trade_no", "T1"}, {"period", "month_price"}, {"status", 0}, {"updated_at", 0}};
    json.update(fields);
    return cloud_order_model::Data::fromJson(json);
}

TEST(CloudOrderCardTest, AmountsKeepTheirCentsAtEveryLength)
{
    // Amounts are whole cents. The case -50 matters because its whole part is 0, so the minus sign
    // has to survive on its own to give -0.50.
    const struct
    {
        long long amount;
        const char *text;
    } cases[] = {
        {0, "0.00"}, {5, "0.05"}, {50, "0.50"}, {99, "0.99"}, {100, "1.00"}, {1500, "15.00"}, {12345, "123.45"},
        {123456, "1234.56"}, {-50, "-0.50"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(CloudOrderCardText::cents(c.amount), QString::fromLatin1(c.text));
        // The order amount line goes through the same text, so 50 shows 0.50 there too.
        const auto card = CloudOrderCardText::card(
            order({{"total_amount", c.amount}, {"plan", {{"name", "P"}, {"month_price", c.amount}}}}));
        EXPECT_EQ(card.lines.at(2), QStringLiteral("订单金额：￥") + QString::fromLatin1(c.text));
        EXPECT_EQ(card.lines.last(), QStringLiteral("支付金额：￥") + QString::fromLatin1(c.text));
    }
}

TEST(CloudOrderCardTest, OrderPriceIsThePlanPriceOfThePeriod)
{
    const Json plan = {{"name", "Pro"},           {"month_price", 1000},       {"quarter_price", 2700},
                       {"half_year_price", 5000}, {"year_price", 9000},        {"two_year_price", 17000},
                       {"three_year_price", 24000}, {"onetime_price", 30000}};
    // The plan has no reset_price and no weekly entry, so both periods must give 0 and not fall
    // back to another period's price.
    const struct
    {
        const char *period;
        long long price;
    } cases[] = {
        {"month_price", 1000},       {"quarter_price", 2700},     {"half_year_price", 5000},
        {"year_price", 9000},        {"two_year_price", 17000},   {"three_year_price", 24000},
        {"onetime_price", 30000},    {"reset_price", 0},          {"weekly", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.period);
        EXPECT_EQ(CloudOrderCardText::orderPrice(order({{"period", c.period}, {"plan", plan}})), c.price);
    }
    // Without a plan, and with a plan lacking the order's month_price, the price is 0 and parsing
    // does not fail.
    EXPECT_EQ(CloudOrderCardText::orderPrice(order(Json::object())), 0);
    EXPECT_EQ(CloudOrderCardText::orderPrice(order({{"plan", {{"name", "NoPrice"}}}})), 0);
}

TEST(CloudOrderCardTest, StatusDecidesLabelAndActions)
{
    // A null status is shown as waiting but cannot be paid, so payable has to be read separately
    // from the status. Statuses 1 and 3 share one label.
    const struct
    {
        Json status;
        CloudOrderStatus expected;
        const char *label;
        bool payable;
    } cases[] = {
        {0, CloudOrderStatus::waiting, "待支付", true},
        {nullptr, CloudOrderStatus::waiting, "待支付", false},
        {2, CloudOrderStatus::cancelled, "已取消", false},
        {1, CloudOrderStatus::completed, "已完成", false},
        {3, CloudOrderStatus::completed, "已完成", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status.dump());
        Json fields = Json::object();
        fields["status"] = c.status;
        const auto card = CloudOrderCardText::card(order(fields));
        EXPECT_EQ(card.status, c.expected);
        EXPECT_EQ(card.statusLabel, QString::fromUtf8(c.label));
        EXPECT_EQ(card.payable, c.payable);
    }
}

TEST(CloudOrderCardTest, LinesShowOnlyTheAmountsAboveZeroAndTheAfternoonHour)
{
    // The moment is built in local time and turned into epoch seconds, so the expected text does
    // not depend on the machine's time zone. An hour of 15 would read 03 on a 12-hour clock.
    const QDateTime afternoon(QDate(2026, 3, 4), QTime(15, 30, 5));
    const auto card = CloudOrderCardText::card(order({{"trade_no", "2026031500001"},
                                                      {"updated_at", afternoon.toSecsSinceEpoch()},
                                                      {"discount_amount", 250},
                                                      {"surplus_amount", 0},
                                                      {"balance_amount", 80},
                                                      {"total_amount", 670},
                                                      {"plan", {{"name", "Basic"}, {"month_price", 1000}}}}));
    EXPECT_EQ(card.planName, QStringLiteral("Basic"));
    // Comparing the whole list pins the order of the lines and the absence of the zero surplus.
    // The order amount is the plan's 1000 cents, while the payment line takes total_amount, 670.
    EXPECT_EQ(card.lines, (QStringList{QStringLiteral("订单号：2026031500001"),
                                       QStringLiteral("下单时间：2026-03-04 15:30:05"),
                                       QStringLiteral("订单金额：￥10.00"),
                                       QStringLiteral("优惠金额(优惠券)：￥2.50"),
                                       QStringLiteral("余额：￥0.80"),
                                       QStringLiteral("支付金额：￥6.70")}));
}

} // namespace
