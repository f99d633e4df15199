#include <gtest/gtest.h>

#include <QUrlQuery>

#include "cloud/cloud_errors.h"
#include "cloud_test_support.h"

namespace {

// Every call against the stand-in's operator API, signed in as the demo account.
class CloudApiTest : public CloudFixture
{
protected:
    CloudApiTest()
    {
        signInDemo();
        client->baseUrl = origin(0);
    }

    // The stand-in's own answer to a request, as the client's record must write it back.
    Json serverBody(const std::string &method, const std::string &path, std::map<std::string, std::string> query = {},
                    const std::string &body = {})
    {
        // The handler is called directly, past HTTP and the client, so the expected JSON doesn't
        // go through the code under test. The token is looked up on the server side for the same
        // demo account.
        const auto auth = cloud.api().account(CloudOperatorApi::kDemoEmail)["auth_data"].get<std::string>();
        return Json::parse(cloud.api().handle(method, path, query, body, auth, origin(0)).body);
    }

    // Goes through all recorded hits and keeps the latest one for the path. The result refers to
    // m_last, so another call changes what an earlier reference shows; check one request before
    // asking for the next.
    const CloudStandin::Hit &lastHit(const std::string &path)
    {
        static CloudStandin::Hit none;
        for (const auto &hit : cloud.origin(0).hits())
            if (hit.path == path)
                m_last = hit;
        return m_last.path.empty() ? none : m_last;
    }

private:
    CloudStandin::Hit m_last;
};

TEST_F(CloudApiTest, PassportCallsSendTheirFieldsInTheQueryWithoutABody)
{
    const std::string email = "new+user@orvane.net";
    EXPECT_TRUE(runTask(client->sendEmail(email)));
    const auto &sent = lastHit("/api/v1/passport/comm/sendEmailVerify");
    EXPECT_EQ(sent.method, "POST");
    // The plus sign is percent-encoded on the wire and arrives intact.
    EXPECT_EQ(sent.query, "email=new%2Buser%40orvane.net");
    EXPECT_TRUE(sent.body.empty());
    // The fixture is signed in, yet this call must go out without the account's token.
    EXPECT_TRUE(sent.authorization.empty());

    // Reads the code on the server side, in place of the mail a user would open.
    const std::string code = cloud.api().lastEmailCode(email);
    const CloudLoginModel registered = runTask(client->register_(code, email, "", "Secret-pass-9"));
    EXPECT_EQ(registered.status, "success");
    // Stops the test here, because data is dereferenced again below for the token comparison.
    ASSERT_TRUE(registered.data && registered.data->auth_data);
    // An empty invite code still travels, empty.
    EXPECT_EQ(lastHit("/api/v1/passport/auth/register").query,
              "email=new%2Buser%40orvane.net&password=Secret-pass-9&email_code=" + code + "&invite_code=");

    const CloudLoginModel login = runTask(client->login(email, "Secret-pass-9"));
    EXPECT_EQ(login.data->token, registered.data->token);
    EXPECT_EQ(login.data->is_admin, 0);

    // A refused sign-in is a 400 with the operator's message.
    const auto refused = failureOf(client->login(email, "wrong"));
    EXPECT_EQ(CloudRequest::errorMessage(refused), "邮箱或密码错误");
    // No second sendEmail comes before this; the reset uses the code the server last holds for the
    // address. The sign-in after it proves that the new password took effect.
    EXPECT_TRUE(runTask(client->resetPwd(cloud.api().lastEmailCode(email), email, "Another-pass-9")));
    EXPECT_EQ(runTask(client->login(email, "Another-pass-9")).status, "success");
}

// An empty body has no single meaning across the calls: sendEmail reads it as false, login as a
// default model, and getSubscribe throws. Data of the wrong kind throws for both passport calls.
TEST_F(CloudApiTest, FlagAndEmptyAnswersOfThePassportCalls)
{
    const std::string path = "/api/v1/passport/comm/sendEmailVerify";
    cloud.origin(0).setResponse(path, answer(""));
    EXPECT_FALSE(runTask(client->sendEmail("a@b.c")));
    // The quoted "true" is a JSON string, and the client doesn't take it for the flag.
    cloud.origin(0).setResponse(path, answer(R"({"data":"true"})"));
    EXPECT_THROW(runTask(client->sendEmail("a@b.c")), CloudParseError);
    cloud.origin(0).setResponse("/api/v1/passport/auth/login", answer(""));
    EXPECT_EQ(runTask(client->login("a@b.c", "x")), CloudLoginModel{});
    cloud.origin(0).setResponse("/api/v1/passport/auth/login", answer(R"({"data":[]})"));
    EXPECT_THROW(runTask(client->login("a@b.c", "x")), CloudParseError);
    cloud.origin(0).setResponse("/api/v1/user/getSubscribe", answer(""));
    EXPECT_THROW(runTask(client->getSubscribe()), CloudParseError);
}

TEST_F(CloudApiTest, RecordsWriteBackExactlyWhatTheServerSent)
{
    struct Case
    {
        const char *name;
        // Held as a function so that the request runs inside the loop, where SCOPED_TRACE names
        // the case if it fails. The server bodies, in contrast, are all computed while the array
        // is built.
        std::function<Json()> call;
        Json server;
    };
    const Case cases[] = {
        {"subscription", [&] { return runTask(client->getSubscribe()).toJson(); },
         serverBody("GET", "/api/v1/user/getSubscribe")},
        {"plans", [&] { return runTask(client->getGoodsList()).toJson(); }, serverBody("GET", "/api/v1/user/plan/fetch")},
        {"plan", [&] { return runTask(client->getGoodsDetails(2)).toJson(); },
         serverBody("GET", "/api/v1/user/plan/fetch", {{"id", "2"}})},
        {"payment methods", [&] { return runTask(client->getPayMethod()).toJson(); },
         serverBody("GET", "/api/v1/user/order/getPaymentMethod")},
        {"orders", [&] { return runTask(client->getOrderList()).toJson(); }, serverBody("GET", "/api/v1/user/order/fetch")},
        {"commission records", [&] { return runTask(client->getInviteUsers()).toJson(); },
         serverBody("GET", "/api/v1/user/invite/details")},
        {"coupon", [&] { return runTask(client->checkCoupon("SAVE10", 1)).toJson(); },
         serverBody("POST", "/api/v1/user/coupon/check", {{"code", "SAVE10"}, {"plan_id", "1"}})},
        {"referral", [&] { return runTask(client->getInviteWelfare()).toJson(); },
         serverBody("GET", "/api/v1/user/invite/fetch")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, since the cases are const and the referral expectation has to be adjusted.
        Json server = c.server;
        if (std::string(c.name) == "referral")
            server["data"]["invite_code"] = nullptr; // written even when the server had none
        // Compares the written text rather than the values: as JSON values 1 and 1.0 are equal,
        // but their dumps differ.
        EXPECT_EQ(c.call().dump(), server.dump());
    }
    // Reals stay reals, integers integers.
    const auto methods = runTask(client->getPayMethod());
    EXPECT_EQ((*methods.data)[1].handling_fee_percent->dump(), "1.5");
    EXPECT_TRUE((*methods.data)[1].handling_fee_fixed->is_number_integer());
}

// Follows one purchase through server state: the trade number from the order leads to the payment
// page, and opening that page's success link changes the subscription. The steps can't be
// reordered.
TEST_F(CloudApiTest, BuyingAPlanFromOrderToPaymentPage)
{
    EXPECT_TRUE(runTask(client->cancelOrder("2024110100030003")));
    const std::string tradeNo = runTask(client->getTradeNo("quarter_price", 2, "SAVE10"));
    ASSERT_FALSE(tradeNo.empty());
    EXPECT_EQ(lastHit("/api/v1/user/order/save").query, "plan_id=2&period=quarter_price&coupon_code=SAVE10");
    const auto details = runTask(client->getOrderDetails(tradeNo));
    // SAVE10 takes a tenth off: 8490 - 849 leaves 7641.
    EXPECT_EQ(details.data->total_amount, Json(8490 - 849));
    EXPECT_EQ(details.data->plan->name, "高级套餐");

    const CloudPayModel pay = runTask(client->getPayUrl(tradeNo, "1"));
    // An order paid without a page would have no address for the lines below to open.
    ASSERT_FALSE(pay.isPaidWithoutPage());
    const QUrl page(QString::fromStdString(pay.payUrl()));
    EXPECT_EQ(page.path().toStdString(), "/pay/" + tradeNo);

    // The payment page's success link redirects to an address that reports the trade.
    HttpClient browser(HttpClient::Options{});
    // A separate client plays the browser. The url of its response is the address reached after
    // the redirect, not the one asked for.
    const HttpResponse paid = runTask(browser.get(QUrl(page.toString() + "/success")));
    EXPECT_TRUE(paid.url.toString().contains("trade_status=TRADE_SUCCES"));
    // Opening the success link settled the order on the server: the plan bought is now the
    // subscribed one, and the order at the front of the list has status 3.
    const auto subscription = runTask(client->getSubscribe());
    EXPECT_EQ(subscription.data->plan_id, Json(2));
    EXPECT_EQ(runTask(client->getOrderList()).data->front().status, Json(3));

    // Without a coupon only two parameters travel.
    runTask(client->getTradeNo("month_price", 1, ""));
    EXPECT_EQ(lastHit("/api/v1/user/order/save").query, "plan_id=1&period=month_price");
    // The trade number wasn't kept from the call above, so it's taken from the front of the order
    // list.
    const HttpResponse failed = runTask(browser.get(QUrl(QString::fromStdString(
        origin(0) + "/pay/" + runTask(client->getOrderList()).data->front().trade_no + "/fail"))));
    EXPECT_TRUE(failed.url.toString().contains("trade_status=TRADE_FAILED"));
}

// Covers odd answers that some calls turn into an ordinary result and others into an exception. A
// caller of the first kind has to check the value, as nothing is thrown.
TEST_F(CloudApiTest, AnswersOfTheOrderCallsThatTheCallerJudges)
{
    // A success without data gives an empty trade number, so the caller must test for it before
    // going on to payment.
    cloud.origin(0).setResponse("/api/v1/user/order/save", answer(R"({"status":"success","data":null})"));
    EXPECT_EQ(runTask(client->getTradeNo("month_price", 1, "")), "");
    cloud.origin(0).setResponse("/api/v1/user/order/cancel", answer(""));
    EXPECT_FALSE(runTask(client->cancelOrder("x")));
    cloud.origin(0).setResponse("/api/v1/user/coupon/check", answer(""));
    EXPECT_EQ(runTask(client->checkCoupon("x", 1)), CloudCouponModel{});
    // This answer has no status field and is refused, although its data is a list.
    cloud.origin(0).setResponse("/api/v1/user/order/fetch", answer(R"({"message":"m","data":[]})"));
    EXPECT_THROW(runTask(client->getOrderList()), CloudParseError);
    // Both plan calls read this path and so get the same answer. The details call turns the quoted
    // "1990" into a number and puts up with a numeric status; the list call throws.
    cloud.origin(0).setResponse("/api/v1/user/plan/fetch", answer(R"({"data":{"month_price":"1990"},"status":1})"));
    EXPECT_EQ(runTask(client->getGoodsDetails(1)).data->month_price, Json(1990));
    EXPECT_THROW(runTask(client->getGoodsList()), CloudParseError);
    cloud.origin(0).setResponse("/api/v1/user/plan/fetch", answer("not json"));
    // Unlike the calls that throw, this one reports a body it can't parse inside the model,
    // through status and message.
    const auto broken = runTask(client->getGoodsDetails(1));
    EXPECT_EQ(broken.status, "error");
    EXPECT_EQ(broken.message, "商品详情解析失败");
}

TEST_F(CloudApiTest, ReferralCommissionAndBalance)
{
    EXPECT_EQ(runTask(client->getUserBalance()), 1250);
    EXPECT_EQ(runTask(client->getUserCommissionBalance()), 3600);
    EXPECT_TRUE(runTask(client->transferCommissionToBalance(600)));
    const auto &sent = lastHit("/api/v1/user/transfer");
    // The amount travels as a JSON body, unlike the passport calls, which put their fields in the
    // query.
    EXPECT_EQ(sent.body, R"({"transfer_amount":600})");
    EXPECT_EQ(sent.contentType, "application/json");
    // 1250 from before plus the 600 transferred.
    EXPECT_EQ(runTask(client->getUserBalance()), 1850);
    // More than there is: the server refuses with a 400, passed on without retry.
    EXPECT_EQ(CloudRequest::errorMessage(failureOf(client->transferCommissionToBalance(100000))), "推广佣金余额不足");
    // One accepted transfer and one refused; a retry of the refusal would make it three.
    EXPECT_EQ(cloud.origin(0).hitCount("/api/v1/user/transfer"), 2);

    // Counted before and after, so the check doesn't depend on how many codes the demo account
    // starts with.
    const int codes = static_cast<int>(runTask(client->getInviteWelfare()).data->codes->size());
    EXPECT_TRUE(runTask(client->createInviteCode()));
    EXPECT_EQ(static_cast<int>(runTask(client->getInviteWelfare()).data->codes->size()), codes + 1);

    struct Case
    {
        const char *info;
        double balance;
    };
    // A number sent as text is converted. Text that isn't a number, null, data of the wrong kind
    // and an empty body all give 0 instead of an exception.
    const Case cases[] = {{R"({"data":{"commission_balance":"1250"}})", 1250},
                          {R"({"data":{"commission_balance":"abc"}})", 0},
                          {R"({"data":{"commission_balance":null}})", 0},
                          {R"({"data":[]})", 0},
                          {"", 0}};
    for (const auto &c : cases) {
        // Replaces the working answer at this path, so the checks of real balances have to come
        // before this loop.
        cloud.origin(0).setResponse("/api/v1/user/info", answer(c.info));
        EXPECT_EQ(runTask(client->getUserCommissionBalance()), c.balance) << c.info;
    }
}

TEST_F(CloudApiTest, TicketsOpenAnswerAndClose)
{
    const int before = cloud.api().ticketCount(CloudOperatorApi::kDemoEmail);
    EXPECT_TRUE(runTask(client->createTicket(2, "节点很慢", "【客户端-Windows】6.6.0 速度")));
    // The call takes level, message, subject, while the body starts with the subject; swapped
    // texts would show here. The body is compared as text, so field order and spacing count too.
    EXPECT_EQ(lastHit("/api/v1/user/ticket/save").body,
              R"({"subject":"【客户端-Windows】6.6.0 速度","level":2,"message":"节点很慢"})");
    const auto list = runTask(client->getTicketList());
    // Must hold before back() is used: the list can't be empty then, and the new ticket is
    // expected as its last entry.
    ASSERT_EQ(static_cast<int>(list.data.size()), before + 1);
    const Json id = *list.data.back().id;
    EXPECT_TRUE(runTask(client->replyTicket(id, "补充信息")));
    const auto detail = runTask(client->getTicketDetail(id));
    ASSERT_TRUE(detail.isSuccess());
    // The opening message and the reply, with the reply last and marked as the user's own.
    EXPECT_EQ(detail.data->message->size(), 2u);
    EXPECT_TRUE(detail.data->message->back().is_me);
    EXPECT_TRUE(runTask(client->closeTicket(id)));
    EXPECT_TRUE(runTask(client->getTicketDetail(id)).data->isClosed());
    // The ticket was closed just above, so the server turns the same call that worked before into
    // an error.
    EXPECT_EQ(CloudRequest::errorMessage(failureOf(client->replyTicket(id, "again"))), "工单已关闭");

    // A refusal without a message in a success-shaped answer.
    cloud.origin(0).setResponse("/api/v1/user/ticket/save", answer(R"({"status":"fail"})"));
    // A "fail" status becomes an exception even though the answer itself arrived normally. Without
    // a message the client supplies its general text; with one, as below, the server's words are
    // passed on.
    EXPECT_EQ(CloudRequest::errorMessage(failureOf(client->createTicket(0, "m", "s"))), "请求失败");
    cloud.origin(0).setResponse("/api/v1/user/ticket/save", answer(R"({"status":"fail","message":"太频繁"})"));
    EXPECT_EQ(CloudRequest::errorMessage(failureOf(client->createTicket(0, "m", "s"))), "太频繁");
}

} // namespace
