// The operator stand-in's payment page: a payment settled at once, one the provider confirms only
// later (its order details wait for the confirmation), and one whose confirmation never comes.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "operator_api.h"

namespace {

using Json = CloudOperatorApi::Json;
using namespace std::chrono_literals;

// Calls the API object directly, without a socket. Each test gets a new fixture object and so
// fresh orders, which lets one test pay or cancel an order without changing another.
class OperatorPaymentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto login = api.handle("POST", "/api/v1/passport/auth/login",
                                      {{"email", CloudOperatorApi::kShopperEmail},
                                       {"password", CloudOperatorApi::kShopperPassword}},
                                      "", "", kOrigin);
        // A fatal failure in SetUp skips the test body, so no test runs with an empty token.
        ASSERT_EQ(login.status, 200) << login.body;
        auth = Json::parse(login.body)["data"]["auth_data"].get<std::string>();
    }
    CloudOperatorApi::Reply call(const std::string &method, const std::string &path,
                                 std::map<std::string, std::string> query = {})
    {
        return api.handle(method, path, query, "", auth, kOrigin);
    }
    Json order(const std::string &tradeNo)
    {
        // This call can block: after a "later" payment the details do not return until the
        // confirmation.
        return Json::parse(call("GET", "/api/v1/user/order/detail", {{"trade_no", tradeNo}}).body)["data"];
    }
    // The shopper's order still waiting for payment.
    std::string waitingOrder()
    {
        const Json orders = Json::parse(call("GET", "/api/v1/user/order/fetch").body)["data"];
        for (const auto &o : orders) {
            // One order has no status. The null default keeps value() from throwing and does not
            // equal 0, so that order is passed over.
            if (o.value("status", Json(nullptr)) == 0)
                return o["trade_no"].get<std::string>();
        }
        return {};
    }

    static constexpr const char *kOrigin = "http://127.0.0.1:1";
    CloudOperatorApi api;
    std::string auth;
};

TEST_F(OperatorPaymentTest, TheShopperHasOrdersInEveryState)
{
    const Json orders = Json::parse(call("GET", "/api/v1/user/order/fetch").body)["data"];
    ASSERT_EQ(orders.size(), 3u);
    int waiting = 0, paid = 0, withoutStatus = 0;
    for (const auto &o : orders) {
        if (!o.contains("status"))
            ++withoutStatus;
        else if (o["status"] == 0)
            ++waiting;
        else if (o["status"] == 3)
            ++paid;
        EXPECT_TRUE(o.contains("plan")) << o.dump();
    }
    EXPECT_EQ(waiting, 1);
    EXPECT_EQ(paid, 1);
    // The third order lacks the field altogether, which differs from a status of 0.
    EXPECT_EQ(withoutStatus, 1);
    // No plan yet; it becomes 2 once the waiting order is paid and confirmed.
    EXPECT_TRUE(Json::parse(call("GET", "/api/v1/user/info").body)["data"]["plan_id"].is_null());
}

TEST_F(OperatorPaymentTest, APaymentConfirmedLaterHoldsItsDetailsUntilTheConfirmation)
{
    const std::string tradeNo = waitingOrder();
    ASSERT_FALSE(tradeNo.empty());
    const auto page = call("GET", "/pay/" + tradeNo);
    EXPECT_NE(page.body.find("/pay/" + tradeNo + "/later"), std::string::npos);
    EXPECT_NE(page.body.find("/pay/" + tradeNo + "/unconfirmed"), std::string::npos);

    const auto back = call("GET", "/pay/" + tradeNo + "/later");
    EXPECT_EQ(back.status, 302);
    // The redirect already reports success although the provider has not confirmed, so a client
    // cannot take it as proof of payment.
    EXPECT_NE(back.location.find("trade_status=TRADE_SUCCESS"), std::string::npos);

    // Runs on its own thread because the call waits for the confirmation made below. The future's
    // destructor waits for that thread as well, so tradeNo, declared earlier, outlives its use by
    // reference.
    auto details = std::async(std::launch::async, [&] { return order(tradeNo); });
    // A timeout is the expected result here: after 300 ms the details are still held back.
    EXPECT_EQ(details.wait_for(300ms), std::future_status::timeout) << "the details wait for the confirmation";
    const auto confirmed = call("GET", "/pay/" + tradeNo + "/confirm");
    EXPECT_EQ(confirmed.status, 200);
    ASSERT_EQ(details.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(details.get()["status"], 3);
    EXPECT_EQ(Json::parse(call("GET", "/api/v1/user/info").body)["data"]["plan_id"], 2);
    // The first confirmation used up the pending payment, so a repeat is a conflict and not a
    // second success.
    EXPECT_EQ(call("GET", "/pay/" + tradeNo + "/confirm").status, 409) << "confirmed once";
}

TEST_F(OperatorPaymentTest, APaymentNeverConfirmedStaysWaiting)
{
    const std::string tradeNo = waitingOrder();
    const auto back = call("GET", "/pay/" + tradeNo + "/unconfirmed");
    EXPECT_NE(back.location.find("trade_status=TRADE_SUCCESS"), std::string::npos);
    // The details return at once here, still waiting for payment, though the redirect looked the
    // same as for a payment confirmed later.
    EXPECT_EQ(order(tradeNo)["status"], 0);
    // Nothing is pending for this order, so there is nothing to confirm.
    EXPECT_EQ(call("GET", "/pay/" + tradeNo + "/confirm").status, 409);
    EXPECT_EQ(call("POST", "/api/v1/user/order/cancel", {{"trade_no", tradeNo}}).status, 200);
    // An unpaid order can still be cancelled after the shopper came back from the payment page;
    // its status goes from 0 to 2.
    EXPECT_EQ(order(tradeNo)["status"], 2);
}

} // namespace
