// The payment-succeeded page's refresh against the operator stand-in and the real controller:
// the order confirmed by the server, the subscription imported into the single profile and
// applied, and the sync hint whenever the payment or the plan is not confirmed.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "cloud/cloud_test_support.h"
#include "cloud/screens/cloud_pay_refresh.h"
#include "cloud/screens/orders/cloud_pay_succeed_view_model.h"
#include "dashboard_fixture.h"
#include "providers/profile_state_providers.h"
#include "screen_services/plan_loader.h"

namespace {

class PayRefresh : public CloudFixture
{
protected:
    PayRefresh() : CloudFixture(2, Millis(120'000))
    {
        signInDemo();
        client->baseUrl = origin(0);
        world = std::make_unique<DashboardWorld>(std::nullopt, &env.paths());
        world->time->setWallClock(QDateTime::currentDateTimeUtc());
        world->services.cloudRequest = client.get();
    }
    ~PayRefresh() override { world.reset(); }

    // The demo account's order that waits for payment, and its subscription address (served to
    // the controller's download as an empty profile).
    std::string waitingOrder()
    {
        const CloudOrderModel orders = world->drive(client->getOrderList());
        for (const auto &order : orders.data.value_or(std::vector<cloud_order_model::Data>{}))
            if (order.status && order.status->get<int>() == 0)
                return order.trade_no;
        return {};
    }
    std::string subscriptionUrl()
    {
        const CloudSubscribeModel answer = world->drive(client->getSubscribe());
        return answer.data && answer.data->subscribe_url ? *answer.data->subscribe_url : std::string();
    }
    // Pays on the stand-in's payment page, as its success button does.
    void pay(const std::string &tradeNo)
    {
        const auto reply = cloud.api().handle("GET", "/pay/" + tradeNo + "/success", {}, "", "", origin(0));
        ASSERT_EQ(reply.status, 302);
    }
    std::unique_ptr<CloudPaySucceedViewModel> page(const std::string &tradeNo)
    {
        auto state = std::make_unique<CloudPaySucceedViewModel>(world->services, [this]() -> QCoro::Task<void> {
            ++logouts;
            co_return;
        });
        state->setTradeNo(QString::fromStdString(tradeNo));
        return state;
    }

    std::unique_ptr<DashboardWorld> world;
    int logouts = 0;
};

TEST_F(PayRefresh, APaidOrderBringsThePlanAndTheProfile)
{
    const std::string tradeNo = waitingOrder();
    ASSERT_FALSE(tradeNo.empty());
    const std::string address = subscriptionUrl();
    world->core->documents[address] = "proxies: []\n";
    world->connect();
    pay(tradeNo);

    auto state = page(tradeNo);
    EXPECT_TRUE(state->refreshing()) << "the spinner shows from the first frame";
    world->drive(state->refreshTask());
    EXPECT_FALSE(state->refreshing());
    EXPECT_TRUE(state->confirmed());
    EXPECT_FALSE(state->syncHint());
    world->advance(Millis(2000));
    const auto profiles = world->container->read(profilesProvider);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].url, address);
    EXPECT_EQ(world->container->read(currentProfileIdProvider), profiles[0].id);
    EXPECT_GE(std::count(world->core->calls.begin(), world->core->calls.end(), "setupConfig"), 1);

    // Back to the dashboard refreshes again (the same profile) before leaving.
    QSignalSpy left(state.get(), &CloudPaySucceedViewModel::popToFirst);
    world->drive(state->backToDashboardTask());
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(world->container->read(profilesProvider).size(), 1u);
}

// A payment the provider confirms only while the page waits for the order: the plan the dashboard
// shows afterwards is the one bought, not the account's state from before the confirmation.
TEST_F(PayRefresh, APaymentConfirmedLaterBringsTheBoughtPlanToTheDashboard)
{
    const auto account = cloud.api().account(CloudOperatorApi::kNewcomerEmail);
    store().setString("token", account["token"].get<std::string>());
    store().setString("authData", account["auth_data"].get<std::string>());
    PlanLoader dashboard(world->services);
    dashboard.registerWithLoginState();
    const std::string tradeNo = world->drive(client->getTradeNo("month_price", Json(2), ""));
    ASSERT_FALSE(tradeNo.empty());
    ASSERT_EQ(cloud.api().handle("GET", "/pay/" + tradeNo + "/later", {}, "", "", origin(0)).status, 302);
    world->core->documents[subscriptionUrl()] = "proxies: []\n";
    world->connect();

    auto state = page(tradeNo);
    bool confirmed = false;
    driveTask(state->refreshTask(), [&] {
        world->turn(Millis(50));
        if (!confirmed && cloud.api().heldDetails() > 0)
            confirmed = cloud.api().handle("GET", "/pay/" + tradeNo + "/confirm", {}, "", "", origin(0)).status == 200;
    });
    ASSERT_TRUE(confirmed) << "the page never waited for the order";
    EXPECT_TRUE(state->confirmed());
    EXPECT_FALSE(state->syncHint());
    const VipModel plan = world->container->read(vipProvider);
    EXPECT_EQ(plan.state, VipState::normal);
    EXPECT_EQ(plan.planName, "高级套餐");
}

TEST_F(PayRefresh, WithoutTheServersWordThePageStaysPendingWithTheHint)
{
    // A success address reached without a payment: the order still waits.
    const std::string tradeNo = waitingOrder();
    world->core->documents[subscriptionUrl()] = "proxies: []\n";
    auto state = page(tradeNo);
    world->drive(state->refreshTask());
    EXPECT_FALSE(state->confirmed());
    EXPECT_TRUE(state->syncHint());
    state->relogin();
    EXPECT_TRUE(world->until([&] { return logouts == 1; }));

    // No order at all.
    auto unknown = page("");
    world->drive(unknown->refreshTask());
    EXPECT_FALSE(unknown->confirmed());
    EXPECT_TRUE(unknown->syncHint());
}

TEST_F(PayRefresh, APlanIsReportedOnlyWithAnIdAndAnEndNotPast)
{
    const qint64 now = 1'800'000'000'000;
    struct Case
    {
        const char *name;
        Json data;
        bool synced;
    };
    const std::vector<Case> cases{
        {"current", {{"plan_id", 1}, {"expired_at", 1'900'000'000}}, true},
        {"without end", {{"plan_id", 1}, {"expired_at", nullptr}}, true},
        {"ended", {{"plan_id", 1}, {"expired_at", 1'700'000'000}}, false},
        {"no plan", {{"plan_id", nullptr}, {"expired_at", 1'900'000'000}}, false},
        {"no data", nullptr, false},
    };
    for (const auto &c : cases) {
        const Json body{{"status", "success"}, {"message", ""}, {"data", c.data}, {"error", nullptr}};
        EXPECT_EQ(CloudPayRefresh::planSynced(CloudSubscribeModel::fromJson(body), now), c.synced) << c.name;
    }
}

} // namespace
