// What the plan store and the plan details page compute from plan records: which plans are
// listed, the headline price, the chips, the masked e-mail, the billing periods and the coupon
// preview with its rounding and cap.
#include <gtest/gtest.h>

#include "cloud/screens/cloud_plan_text.h"
#include "cloud/screens/store/cloud_goods_details_view_model.h"
#include "cloud_screens_support.h"

namespace {

// Only the prices a case names are present in the record, so the missing ones are tested as absent
// and not as 0.
cloud_goods_model::Data goods(const Json &prices)
{
    Json plan{{"id", 1}, {"name", "Plan"}};
    plan.update(prices);
    return cloud_goods_model::Data::fromJson(plan);
}

TEST(CloudPlanText, ListingHeadlineBadgeAndChips)
{
    struct Case
    {
        const char *name;
        Json prices;
        bool listed;
        const char *headline;
        QStringList chips;
    };
    // Prices are in cents, and one price of at least 1000 is enough to list a plan: 990 is not,
    // while 30000 beside 900 is. The headline prefers the one-time price, yet its chip comes last.
    // Two-year and three-year prices count for listing and headline but get no chip. A fractional
    // 5490.7 is cut to 5490 and shown as 54.90.
    const std::vector<Case> cases{
        {"below ten everywhere", {{"month_price", 990}}, false, "9.90", {"月付 ￥9.90"}},
        {"one-time of exactly ten", {{"onetime_price", 1000}}, true, "10.00", {"一次性 ￥10.00"}},
        {"long terms only", {{"two_year_price", 30000}, {"three_year_price", 900}}, true, "300.00", {}},
        {"first positive, not the smallest", {{"month_price", 1990}, {"year_price", 19900}}, true, "19.90",
         {"月付 ￥19.90", "年付 ￥199.00"}},
        {"one-time first whatever the others", {{"onetime_price", 30000}, {"month_price", 1000}}, true, "300.00",
         {"月付 ￥10.00", "一次性 ￥300.00"}},
        {"real prices cut", {{"quarter_price", 5490.7}, {"half_year_price", nullptr}}, true, "54.90", {"季付 ￥54.90"}},
        {"nothing", Json::object(), false, "0.00", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = goods(c.prices);
        EXPECT_EQ(CloudPlanText::listed(plan), c.listed);
        EXPECT_EQ(CloudPlanText::headlinePrice(plan), QString::fromUtf8(c.headline));
        EXPECT_EQ(CloudPlanText::priceChips(plan), c.chips);
    }
}

TEST(CloudPlanText, EmailMasking)
{
    // The first three characters stay, and four stars replace the rest of the name together with
    // the at sign. Names of three characters or fewer, and texts without exactly one at sign, come
    // back unchanged. The last case shows that characters are counted, not UTF-8 bytes.
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"demo@orvane.net", "dem****orvane.net"},
        {"abc@orvane.net", "abc@orvane.net"},
        {"no-at-sign", "no-at-sign"},
        {"two@at@signs", "two@at@signs"},
        {"用户名字@例子.中国", "用户名****例子.中国"},
    };
    for (const auto &[email, shown] : cases)
        EXPECT_EQ(CloudPlanText::maskEmail(QString::fromUtf8(email)), QString::fromUtf8(shown)) << email;
}

TEST(CloudPlanText, PeriodsKeepTheirFixedOrder)
{
    // The period labels are localized, so the language is fixed before they are compared with
    // English text.
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    // Joining key and label lets one list comparison check which periods appear, what they are
    // called and in what order.
    auto keys = [](const Json &prices) {
        Json plan{{"id", 1}};
        plan.update(prices);
        QStringList list;
        for (const auto &period : CloudPlanText::periods(cloud_goods_details_model::Data::fromJson(plan)))
            list << QString::fromStdString(period.key) + "=" + period.label;
        return list;
    };
    EXPECT_EQ(keys({{"year_price", 19900}, {"month_price", 1990}}),
              (QStringList{"month_price=Monthly", "year_price=Yearly"}));
    // One-time leads here, unlike in the chips. A price of 0 drops its period, while a single cent
    // is enough to keep it.
    EXPECT_EQ(keys({{"month_price", 1500}, {"onetime_price", 9900}, {"three_year_price", 1}, {"quarter_price", 0}}),
              (QStringList{"onetime_price=One-time", "month_price=Monthly", "three_year_price=Three-year"}));
    EXPECT_TRUE(keys({{"month_price", 0}}).isEmpty());
}

TEST(CloudPlanText, CouponDiscountRoundsHalvesAwayAndIsCapped)
{
    struct Case
    {
        long long price;
        Json type;
        Json value;
        long long discount;
    };
    // Type 1 takes the value as cents and type 2 as a percentage of the price. So 15 percent of
    // 1999 is 299.85 and becomes 300, and 150 percent of 3000 would be 4500 but stops at 3000. A
    // coupon with neither type nor value gives no discount.
    const std::vector<Case> cases{
        {1999, 2, 15, 300},       // 299.85 to the nearest cent
        {1990, 2, 10, 199},
        {10, 2, 5, 1},            // 0.5 goes up
        {3000, 1, 250.5, 251},
        {3000, 1, 5000, 3000},    // never above the price
        {3000, 1, 500, 500},
        {3000, 1, -200, 0},       // never below 0
        {3000, 2, 150, 3000},
        {0, 1, 500, 0},           // nothing to discount
        {3000, nullptr, nullptr, 0},
    };
    for (const auto &c : cases) {
        Json coupon{{"type", c.type}, {"value", c.value}};
        EXPECT_EQ(CloudPlanText::couponDiscount(c.price, cloud_coupon_model::Data::fromJson(coupon)), c.discount)
            << c.price << " " << coupon.dump();
    }
}

TEST(CloudPlanText, DetailsContentLinesAreCleanedTwice)
{
    // Three spellings of the break tag split the text, and the newline before the last one must
    // not stay in its line. The numeric entity turns into the check mark emoji, and the last line,
    // which has no circled number, is left out.
    EXPECT_EQ(CloudGoodsDetailsViewModel::contentOf("①不限速<br>②全球节点<br/>③&#x2714;流媒体解锁<br />④多设备在线\n<br>普通行"),
              (QStringList{"①不限速", "②全球节点", "③✅流媒体解锁", "④多设备在线"}));
    EXPECT_TRUE(CloudGoodsDetailsViewModel::contentOf("").isEmpty());
}

} // namespace
