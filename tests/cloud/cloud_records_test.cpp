/*
 * Pins down how the cloud's JSON answers become records and go back to JSON. Reading differs by
 * record and field: some refuse a wrong kind and fail the whole read with CloudParseError, others
 * convert the value, skip it or leave it empty. Writing has to keep key order and number form, so
 * round trips are compared as text as well as by equality. Two tables at the end cover the helpers
 * that take benefit lines out of a plan description and build the addresses to try for a
 * subscription.
 */
#include <gtest/gtest.h>

#include <functional>

#include "cloud/cloud_errors.h"
#include "cloud/model/cloud_goods_model.h"
#include "cloud/model/cloud_invite_model.h"
#include "cloud/model/cloud_login_model.h"
#include "cloud/model/cloud_order_model.h"
#include "cloud/model/cloud_subscribe_model.h"
#include "cloud/model/cloud_ticket_model.h"

namespace {

// Hides the record type behind one function type so that different records fit in one table. The
// record itself is thrown away; whether the read throws is the result.
template<typename R>
std::function<void(const Json &)> reader()
{
    return [](const Json &json) { (void)R::fromJson(json); };
}

TEST(CloudRecords, StrictKindsFailTheWholeRead)
{
    struct Case
    {
        const char *name;
        std::function<void(const Json &)> read;
        const char *json;
        bool fails;
    };
    // Strictness belongs to the field within its record, not to the field name. A quoted
    // month_price fails in a plan list but passes in a subscription's plan, where quarter_price
    // still has to be a number, and plan details take both a text price and a numeric name. An
    // order needs status and trade_no, but not id. A wrong kind under data fails for plan lists,
    // sign-in and coupons, while an invite answer accepts a string and a ticket list accepts an
    // object.
    const Case cases[] = {
        {"plan list price as string", reader<CloudGoodsModel>(), R"({"data":[{"month_price":"1990"}]})", true},
        {"plan list data not a list", reader<CloudGoodsModel>(), R"({"data":{"id":1}})", true},
        {"plan list element not object", reader<CloudGoodsModel>(), R"({"data":[1]})", true},
        {"plan list name as number", reader<CloudGoodsModel>(), R"({"data":[{"name":5}]})", true},
        {"plan list fine", reader<CloudGoodsModel>(), R"({"data":[{"month_price":1990,"speed_limit":"x"}]})", false},
        {"login data as array", reader<CloudLoginModel>(), R"({"data":[]})", true},
        {"login is_admin real", reader<CloudLoginModel>(), R"({"data":{"is_admin":1.5}})", true},
        {"login token number", reader<CloudLoginModel>(), R"({"data":{"token":1}})", true},
        {"subscribe not an object", reader<CloudSubscribeModel>(), "[]", true},
        {"subscribe u as string", reader<CloudSubscribeModel>(), R"({"data":{"u":"1"}})", true},
        {"subscribe plan price string", reader<CloudSubscribeModel>(), R"({"data":{"plan":{"month_price":"x"}}})", false},
        {"subscribe plan quarter string", reader<CloudSubscribeModel>(), R"({"data":{"plan":{"quarter_price":"x"}}})", true},
        {"order list without status", reader<CloudOrderModel>(), R"({"message":"","data":[]})", true},
        {"order without trade_no", reader<CloudOrderModel>(),
         R"({"status":"s","message":"m","data":[{"period":"month_price","trade_no":null}]})", true},
        {"order without id", reader<CloudOrderModel>(),
         R"({"status":"s","message":"m","data":[{"period":"month_price","trade_no":"1"}]})", false},
        {"order surplus ids not numbers", reader<CloudOrderModel>(),
         R"({"status":"s","message":"m","data":[{"period":"p","trade_no":"1","surplus_order_ids":["a"]}]})", true},
        {"coupon data as array", reader<CloudCouponModel>(), R"({"data":[]})", true},
        {"trade number not a string", reader<CloudTradeNo>(), R"({"data":5})", true},
        {"cancel data not a flag", reader<CloudCancelOrderModel>(), R"({"data":"true"})", true},
        {"order details surplus not objects", reader<CloudOrderDetailsModel>(), R"({"data":{"surplus_orders":[1]}})", true},
        {"invite code number", reader<CloudInviteWelfareModel>(), R"({"data":{"invite_code":5}})", true},
        {"invite stat not a list", reader<CloudInviteWelfareModel>(), R"({"data":{"stat":"x"}})", true},
        {"invite codes pv string", reader<CloudInviteWelfareModel>(), R"({"data":{"codes":{"pv":"x"}}})", true},
        {"invite data a string", reader<CloudInviteWelfareModel>(), R"({"data":"x"})", false},
        {"commission element not object", reader<CloudInviteUsersModel>(), R"({"data":[3]})", true},
        {"commission trade_no number", reader<CloudInviteUsersModel>(), R"({"data":[{"trade_no":3}]})", true},
        {"ticket level string", reader<CloudTicketListModel>(), R"({"data":[{"level":"1"}]})", true},
        {"ticket message id string", reader<CloudTicketDetailModel>(), R"({"data":{"message":[{"ticket_id":"x"}]}})", true},
        {"ticket list data object", reader<CloudTicketListModel>(), R"({"data":{"id":1}})", false},
        {"details anything", reader<CloudGoodsDetailsModel>(), R"({"data":{"month_price":"abc","name":3}})", false},
    };
    for (const auto &c : cases) {
        if (c.fails)
            EXPECT_THROW(c.read(Json::parse(c.json)), CloudParseError) << c.name;
        else
            EXPECT_NO_THROW(c.read(Json::parse(c.json))) << c.name;
    }
}

TEST(CloudRecords, LenientKindsConvert)
{
    // data is a list here, and its element is taken as the plan. Prices given as text become
    // numbers with blanks trimmed, so " 19.90 " is written as 19.9; abc is no number and leaves
    // the field empty. Text fields accept numbers, and 1.0 becomes "1.0", not "1". capacity_limit
    // keeps the JSON value it was given.
    const auto details = CloudGoodsDetailsModel::fromJson(Json::parse(
        R"({"status":1,"data":[{"month_price":"1990","quarter_price":" 19.90 ","year_price":"abc","name":12,)"
        R"("capacity_limit":"x","content":1.0}]})"));
    EXPECT_EQ(details.status, "1");
    ASSERT_TRUE(details.data);
    EXPECT_EQ(details.data->month_price->dump(), "1990");
    EXPECT_EQ(details.data->quarter_price->dump(), "19.9");
    EXPECT_FALSE(details.data->year_price);
    EXPECT_EQ(details.data->name, "12");
    EXPECT_EQ(details.data->content, "1.0");
    EXPECT_EQ(details.data->capacity_limit, Json("x"));
    for (const char *data : {"[]", "\"x\"", "5"})
        EXPECT_FALSE(CloudGoodsDetailsModel::fromJson(Json::parse(std::string(R"({"data":)") + data + "}")).data) << data;

    // Elements that are not objects, the 3 among the tickets and the 7 among the messages, are
    // passed over, which leaves two of each. is_me is true for the JSON value true and not for the
    // string "true". A ticket without message keeps the list absent, not empty.
    const auto tickets = CloudTicketListModel::fromJson(Json::parse(
        R"({"status":1.0,"data":[{"id":1,"status":1,"subject":5,"message":[{"is_me":"true"},7,{"is_me":true}]},3,{"id":2}]})"));
    EXPECT_EQ(tickets.status, "1.0");
    ASSERT_EQ(tickets.data.size(), 2u);
    EXPECT_TRUE(tickets.data[0].isClosed());
    EXPECT_EQ(tickets.data[0].subject, "5");
    ASSERT_EQ(tickets.data[0].message->size(), 2u);
    EXPECT_FALSE((*tickets.data[0].message)[0].is_me);
    EXPECT_TRUE((*tickets.data[0].message)[1].is_me);
    EXPECT_FALSE(tickets.data[1].message);
    // Success is decided by data being there: with a ticket present, even the status error counts
    // as success.
    EXPECT_TRUE(CloudTicketDetailModel::fromJson(Json::parse(R"({"status":"error","data":{"id":1}})")).isSuccess());
    EXPECT_FALSE(CloudTicketDetailModel::fromJson(Json::parse(R"({"status":"error"})")).isSuccess());

    // The invitation code is looked up under invite_code, then inviteCode, then code, and a null
    // moves on to the next name. ABC is therefore taken before Z.
    const auto welfare = CloudInviteWelfareModel::fromJson(Json::parse(
        R"({"data":{"codes":[{"code":123},4],"invite_code":null,"inviteCode":"ABC","code":"Z"}})"));
    ASSERT_EQ(welfare.data->codes->size(), 1u);
    EXPECT_EQ((*welfare.data->codes)[0].code, "123");
    EXPECT_EQ(welfare.data->invite_code, "ABC");
    // An empty string counts as a value and ends the lookup, so Z is not used.
    EXPECT_EQ(CloudInviteWelfareModel::fromJson(Json::parse(R"({"data":{"invite_code":"","code":"Z"}})")).data->invite_code, "");
    const auto single = CloudInviteWelfareModel::fromJson(Json::parse(R"({"data":{"codes":{"code":"A"}}})"));
    EXPECT_EQ(single.data->codes->size(), 1u);
    const auto stringData = CloudInviteWelfareModel::fromJson(Json::parse(R"({"data":"x"})"));
    EXPECT_FALSE(stringData.data->codes);
    EXPECT_TRUE(stringData.data->stat.empty());
    EXPECT_FALSE(stringData.data->invite_code);
    // Written back under invite_code, whichever key it came from.
    EXPECT_EQ(welfare.toJson()["data"]["invite_code"], "ABC");
}

TEST(CloudRecords, WrittenRecordsReadBackEqualWithNumbersAndOrderKept)
{
    // Mixes the forms that are easily lost on the way: a quoted price, integers, a real without a
    // fraction such as 19900.0, nulls, and an object as capacity_limit.
    const char *plan = R"({"id":1,"group_id":2,"transfer_enable":100,"name":"基础","speed_limit":1.5,"show":1,"sort":0,)"
                       R"("renew":1,"content":"①a","month_price":"1990","quarter_price":5490,"half_year_price":null,)"
                       R"("year_price":19900.0,"two_year_price":null,"three_year_price":null,"onetime_price":null,)"
                       R"("reset_price":500,"reset_traffic_method":null,"capacity_limit":{"a":1},"created_at":1,"updated_at":2})";
    const std::string subscribe = std::string(R"({"status":"success","message":"ok","data":{"plan_id":1,"token":"t",)") +
                                  R"("expired_at":null,"u":1,"d":2.5,"transfer_enable":3,"balance":0,"email":"e","uuid":"u","plan":)" +
                                  plan + R"(,"subscribe_url":"https://s","reset_day":7},"error":null})";
    const auto model = CloudSubscribeModel::fromJson(Json::parse(subscribe));
    // Comparing dumps catches what equality of values can miss: 19900.0 turned into 19900 is equal
    // as a number but not as text, and a changed key order shows too. The expected side is parsed
    // first, so spacing in the literal plays no part.
    EXPECT_EQ(model.toJson().dump(), Json::parse(subscribe).dump());
    EXPECT_EQ(CloudSubscribeModel::fromJson(model.toJson()), model);
    // A month price kept as the string it was.
    EXPECT_EQ(model.data->plan->month_price, Json("1990"));

    const auto goods = CloudGoodsModel::fromJson(Json::parse(R"({"status":"s","message":null,"error":null})"));
    EXPECT_FALSE(goods.data);
    EXPECT_FALSE(goods.toJson().contains("data"));
    // A list order does not keep its id, so the id is gone from the written form, yet the reread
    // record still equals this one. Missing surplus_order_ids are written as an empty list, while
    // a missing plan stays missing.
    const auto order = CloudOrderModel::fromJson(Json::parse(
        R"({"status":"s","message":"m","data":[{"id":9,"user_id":3,"period":"month_price","trade_no":"1","total_amount":1990}]})"));
    const Json written = order.toJson();
    EXPECT_FALSE(written["data"][0].contains("id"));
    EXPECT_EQ(written["data"][0]["surplus_order_ids"], Json::array());
    EXPECT_FALSE(written["data"][0].contains("plan"));
    EXPECT_EQ(CloudOrderModel::fromJson(written), order);
    const auto details = CloudOrderDetailsModel::fromJson(Json::parse(R"({"data":{"surplus_orders":[{"id":1}]}})"));
    // The same field has two shapes: inside surplus_orders a missing surplus_order_ids stays
    // absent, while on the order itself it becomes an empty list.
    EXPECT_EQ((*details.data->surplus_orders)[0].surplus_order_ids, std::nullopt);
    EXPECT_TRUE(details.data->surplus_order_ids.empty());
    EXPECT_EQ(CloudOrderDetailsModel::fromJson(details.toJson()), details);

    // Type -1 with data true is an order settled without a payment page; with type 1, data is the
    // address to open.
    const auto pay = CloudPayModel::fromJson(Json::parse(R"({"type":-1,"data":true})"));
    EXPECT_TRUE(pay.isPaidWithoutPage());
    const auto page = CloudPayModel::fromJson(Json::parse(R"({"type":1,"data":"https://pay"})"));
    EXPECT_FALSE(page.isPaidWithoutPage());
    EXPECT_EQ(page.payUrl(), "https://pay");
}

// Every key of each record, in the order it is written: reading and writing again gives the same
// text, so a stored or re-sent record keeps its form.
TEST(CloudRecords, EveryRecordIsWrittenBackInTheFormItWasRead)
{
    const std::string plan = R"({"id":1,"group_id":2,"transfer_enable":100,"name":"n","speed_limit":1.5,"show":1,)"
                             R"("sort":0,"renew":1,"content":"c","month_price":"1990","quarter_price":5490,)"
                             R"("half_year_price":null,"year_price":19900.0,"two_year_price":null,"three_year_price":1,)"
                             R"("onetime_price":null,"reset_price":500,"reset_traffic_method":null,"capacity_limit":{"a":1},)"
                             R"("created_at":1,"updated_at":2})";
    // An order list's plan has numbers for every price.
    std::string orderPlan = plan;
    // Replaces the six characters of "1990", quotes included, by the bare number. The plan text
    // has to keep that quoted value: if find() met nothing, replace() would throw for a position
    // past the end.
    orderPlan.replace(orderPlan.find(R"("1990")"), 6, "1990");
    // The text stops after the plan with its own object still open, so the details case below can
    // append its further keys and the closing brace.
    const std::string orderHead = R"({"id":1,"invite_user_id":null,"user_id":3,"plan_id":4,"coupon_id":"c","payment_id":5,)"
                                  R"("type":1,"period":"month_price","trade_no":"T","callback_no":null,"total_amount":1990,)"
                                  R"("handling_amount":0,"discount_amount":0.5,"surplus_amount":0,"refund_amount":0,)"
                                  R"("balance_amount":0,"surplus_order_ids":[7,8],"status":0,"commission_status":0,)"
                                  R"("commission_balance":0,"actual_commission_balance":null,"paid_at":null,"created_at":1,)"
                                  R"("updated_at":2,"plan":)" + plan;
    const std::string surplus = R"({"id":1,"invite_user_id":null,"user_id":3,"plan_id":4,"coupon_id":null,"payment_id":5,)"
                                R"("type":1,"period":"p","trade_no":"t","callback_no":"cb","total_amount":1,"handling_amount":2,)"
                                R"("discount_amount":3,"surplus_amount":4,"refund_amount":5,"balance_amount":6,)"
                                R"("surplus_order_ids":"1,2","status":1,"commission_status":0,"commission_balance":0,)"
                                R"("actual_commission_balance":0,"paid_at":9,"created_at":1,"updated_at":2})";
    // Adds the outer keys in the order the records write them. The pay and invite users cases have
    // a different outer shape and are given as whole texts.
    auto envelope = [](const std::string &data) {
        return R"({"status":"success","message":"ok","data":)" + data + R"(,"error":null})";
    };
    struct Case
    {
        const char *record;
        std::function<Json(const Json &)> roundTrip;
        std::string text;
    };
    // The list case leaves out id, because a list order does not write it and the texts would then
    // differ.
    const Case cases[] = {
        {"order details", [](const Json &j) { return CloudOrderDetailsModel::fromJson(j).toJson(); },
         envelope(orderHead + R"(,"try_out_plan_id":null,"surplus_orders":[)" + surplus + "]}")},
        {"order list", [](const Json &j) { return CloudOrderModel::fromJson(j).toJson(); },
         envelope(R"([{"invite_user_id":1,"plan_id":4,"coupon_id":null,"payment_id":5,"type":1,"period":"month_price",)"
                  R"("trade_no":"T","callback_no":"cb","total_amount":1990,"handling_amount":0,"discount_amount":0,)"
                  R"("surplus_amount":0,"refund_amount":0,"balance_amount":0,"surplus_order_ids":[],"status":2,)"
                  R"("commission_status":0,"commission_balance":0,"actual_commission_balance":"1","paid_at":3,)"
                  R"("created_at":1,"updated_at":2,"plan":)" + orderPlan + "}]")},
        {"coupon", [](const Json &j) { return CloudCouponModel::fromJson(j).toJson(); },
         envelope(R"({"id":1,"code":"C","name":"n","type":1,"value":10,"show":1,"limit_use":null,"limit_use_with_user":2,)"
                  R"("limit_plan_ids":null,"limit_period":"p","started_at":1,"ended_at":2,"created_at":3,"updated_at":4})")},
        {"pay methods", [](const Json &j) { return CloudGoodsPayMethod::fromJson(j).toJson(); },
         envelope(R"([{"id":1,"name":"n","payment":"p","icon":null,"handling_fee_fixed":"1","handling_fee_percent":2.5}])")},
        {"pay", [](const Json &j) { return CloudPayModel::fromJson(j).toJson(); }, R"({"type":-1,"data":true})"},
        {"sign-in", [](const Json &j) { return CloudLoginModel::fromJson(j).toJson(); },
         envelope(R"({"token":"t","is_admin":1,"auth_data":"a"})")},
        {"invite users", [](const Json &j) { return CloudInviteUsersModel::fromJson(j).toJson(); },
         R"({"data":[{"id":1,"order_amount":2,"trade_no":"t","get_amount":3.5,"created_at":4}],"total":1})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(c.roundTrip(Json::parse(c.text)).dump(), Json::parse(c.text).dump());
    }
}

TEST(CloudRecords, BenefitLinesOfAPlanDescription)
{
    using Lines = std::vector<std::string>;
    struct Case
    {
        const char *content;
        Lines lines;
    };
    // The description is cut at lower-case br tags, with or without slash and blanks; a piece is
    // trimmed and kept if it begins with a circled number. ⑨ still counts, ⑩ does not. An
    // upper-case tag does not cut, so the row starting with x stays one piece without a leading
    // number and gives nothing. Line feeds are removed without cutting, and the entity for the
    // check mark becomes ✅.
    const Case cases[] = {
        {"①一<br>②二<br/>无编号<br  />③三", Lines{"①一", "②二", "③三"}},
        {"①&#x2714;解锁", Lines{"①✅解锁"}},
        {"无<br>编号", Lines{}},
        {"①一<BR>②二", Lines{"①一<BR>②二"}},
        {"x<BR>②二", Lines{}},
        {"①一\n②二", Lines{"①一②二"}},
        {"⑩十<br> ⑨九 ", Lines{"⑨九"}},
        {"", Lines{}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parsedContentList(std::optional<std::string>(c.content)), c.lines) << c.content;
    EXPECT_TRUE(parsedContentList(std::optional<std::string>()).empty());
}

TEST(CloudRecords, SubscriptionAddressesRebasedOntoTheConfiguredBase)
{
    using Urls = std::vector<std::string>;
    struct Case
    {
        const char *base;
        const char *subscription;
        Urls urls;
    };
    // The rebased address comes first and the original second. Rebasing joins the two paths with
    // one slash: /api/ and /s/abc give /api/s/abc. The subscription's query goes along; where it
    // has none, the base's query stays, as with x=1. Equal results are returned once. An empty or
    // unreadable base leaves just the original, normalised: O.Example becomes lower case and the
    // default ports 443 and 80 are dropped. An ftp address or one without a host gives an empty
    // list.
    const Case cases[] = {
        {"https://cdn.example/api/", "https://other.example/s/abc?token=1",
         Urls{"https://cdn.example/api/s/abc?token=1", "https://other.example/s/abc?token=1"}},
        {"https://cdn.example/", "https://other.example/s/abc", Urls{"https://cdn.example/s/abc", "https://other.example/s/abc"}},
        {"https://cdn.example/api", "https://o.example/s/abc", Urls{"https://cdn.example/api/s/abc", "https://o.example/s/abc"}},
        {"https://cdn.example/api?x=1", "https://o.example/s", Urls{"https://cdn.example/api/s?x=1", "https://o.example/s"}},
        {"https://cdn.example", "ftp://o.example/s", Urls{}},
        {"https://cdn.example", "https:///s", Urls{}},
        {"", "HTTPS://O.Example:443/s", Urls{"https://o.example/s"}},
        {"https://o.example/", "https://o.example/s", Urls{"https://o.example/s"}},
        {"not a url", "http://o.example:80/s", Urls{"http://o.example/s"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolveSubscribeProfileUrls(c.base, c.subscription), c.urls) << c.base << " + " << c.subscription;
}

} // namespace
