// A plan bought in the running application: the plan details and checkout on the operator
// stand-in, the payment window's success address, the succeeded page's refresh importing the
// account's subscription through the application's own services, and proxying started on the real
// stand-in core with the plan's profile.
#include <algorithm>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "cloud/cloud_request.h"
#include "cloud/login_state.h"
#include "cloud/screens/orders/cloud_order_list_view_model.h"
#include "cloud/screens/orders/cloud_pay_succeed_view_model.h"
#include "cloud/screens/store/cloud_goods_details_view_model.h"
#include "controller/global_state.h"
#include "e2e_support.h"
#include "harness.h"
#include "operator_standin.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"
#include "sample_subscription.h"
#include "support/payment_window.h"
#include "support/standin_cloud_options.h"

namespace {

// The operator's cloud with the demo account signed in; the application's cloud client is made
// on it (clientOptions) and starts on its first origin.
struct SignedInCloud
{
    SignedInCloud()
    {
        cloud.start();
        setWebViewWindowPlugin(&window);
    }
    ~SignedInCloud() { setWebViewWindowPlugin(nullptr); }
    CloudRequest::Options clientOptions() const { return standinCloudOptions(cloud); }
    // The sign-in keys as the sign-in page stores them, before the application loads.
    void signIn(Harness &h)
    {
        const auto account = cloud.api().account(CloudOperatorApi::kDemoEmail);
        auto prefs = h.drive(h.app().preferences().getInstance());
        ASSERT_TRUE(prefs);
        prefs->setString("token", account["token"].get<std::string>());
        prefs->setString("authData", account["auth_data"].get<std::string>());
        prefs->setString("accountEmail", CloudOperatorApi::kDemoEmail);
        prefs->setString("baseUrl", cloud.origin(0).baseUrl());
        h.app().cloudRequest().baseUrl = cloud.origin(0).baseUrl();
    }

    CloudOperatorStandin cloud{1};
    RecordingPlugin window;
};

std::vector<std::string> memberNames(const Group &group)
{
    std::vector<std::string> names;
    for (const auto &proxy : group.all)
        names.push_back(proxy.name);
    return names;
}

} // namespace

TEST(CloudPurchase, APlanBoughtInTheStoreRunsOnTheStandInCore)
{
    SignedInCloud operatorCloud;
    CloudOperatorStandin &cloud = operatorCloud.cloud;
    // The plan's nodes point at a live loopback listener, so the core has something real to reach.
    EchoServer echo;
    cloud.api().setSubscriptionDocument(sampleSubscriptionDocument(echo.port()), kSampleSubscriptionUserinfo);
    RecordingScreenHost screen;
    Harness h(Harness::Clock::virtualTime, operatorCloud.clientOptions());
    operatorCloud.signIn(h);
    h.load();
    h.app().global().setScreenHost(&screen);
    h.start();
    ASSERT_TRUE(h.app().loginState().value());
    ASSERT_TRUE(h.read(profilesProvider).empty()) << "a new customer has no profile yet";
    ASSERT_TRUE(h.until([&] { return h.read(coreStatusProvider) == CoreStatus::connected; }));
    const auto hasLines = [&] {
        const auto groups = h.read(groupsProvider);
        return std::any_of(groups.begin(), groups.end(), [](const Group &g) { return g.name == "Lines"; });
    };
    ASSERT_FALSE(hasLines());

    // The demo account's unpaid order is cancelled first, so that the purchase goes ahead.
    CloudOrderListViewModel orders;
    h.drive(orders.loadTask());
    for (const auto &card : orders.cards())
        if (card.toMap().value("payable").toBool())
            h.drive(orders.cancelTask(card.toMap().value("tradeNo").toString()));

    // The yearly period of the basic plan with a percentage coupon, bought and paid in the window.
    CloudGoodsDetailsViewModel details;
    details.setGoodsId(1);
    h.drive(details.loadTask());
    h.drive(details.loadMethodTask());
    details.selectPeriod("year_price");
    h.drive(details.checkCouponTask("SAVE10"));
    ASSERT_TRUE(details.discounted());
    EXPECT_EQ(details.payableText(), "179.10");
    QSignalSpy confirm(&details, &CloudGoodsDetailsViewModel::confirmRequested);
    h.drive(details.buyTask("SAVE10"));
    ASSERT_EQ(confirm.count(), 1);
    QSignalSpy navigate(&details, &CloudGoodsDetailsViewModel::navigate);
    h.drive(details.payNowTask());
    ASSERT_EQ(operatorCloud.window.views.size(), 1u);
    auto view = operatorCloud.window.views[0];
    view->callback(pressPaymentButton(view->loaded.at(0), "success"));
    ASSERT_EQ(navigate.count(), 1);
    EXPECT_EQ(navigate[0][0].toString(), CloudGoodsDetailsViewModel::kSucceedPage);

    // The succeeded page on the application's own services: the server confirms the order, and
    // the account's subscription becomes the one profile, current and applied.
    CloudPaySucceedViewModel succeeded;
    succeeded.setTradeNo(navigate[0][1].toMap().value("tradeNo").toString());
    h.drive(succeeded.refreshTask());
    EXPECT_TRUE(succeeded.confirmed());
    EXPECT_FALSE(succeeded.syncHint());
    const auto profiles = h.read(profilesProvider);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_NE(profiles[0].url.find(CloudOperatorApi::kSubscriptionPath), std::string::npos);
    EXPECT_EQ(h.read(currentProfileIdProvider), profiles[0].id);
    ASSERT_TRUE(profiles[0].subscriptionInfo.has_value()) << "the plan's usage figures came with it";
    EXPECT_EQ(profiles[0].subscriptionInfo->total, 10737418240);

    // Start: the stand-in core runs the plan's nodes and group.
    h.drive(h.controller().updateStatus(true));
    ASSERT_TRUE(h.until([&] { return h.read(isStartProvider); }));
    ASSERT_TRUE(h.until(hasLines));
    const auto groups = h.read(groupsProvider);
    const auto lines = std::find_if(groups.begin(), groups.end(), [](const Group &g) { return g.name == "Lines"; });
    EXPECT_EQ(memberNames(*lines), (std::vector<std::string>{"Sample A", "Sample B", "DIRECT"}));
    EXPECT_TRUE(screen.notices.empty()) << screen.notices.front();

    h.drive(h.controller().updateStatus(false));
    h.exit();
    h.app().global().setScreenHost(nullptr);
}
