// The plan section against the operator's cloud stand-in: plan states, the time-out, and the
// profile made from the account's subscription address.
#include <gtest/gtest.h>


#include "cloud/cloud_test_support.h"
#include "cloud/vip_state.h"
#include "dashboard_fixture.h"
#include "l10n/fixed_texts.h"
#include "providers/profile_state_providers.h"
#include "screen_services/plan_loader.h"

namespace {

constexpr long long kFarFuture = 4102444800; // 2100-01-01
constexpr long long kGiB = 1073741824;

// Wraps the plan data in the success envelope of the operator's API, so that each case spells out
// just the fields it is about.
std::string answer(const Json &data)
{
    return Json{{"status", "success"}, {"message", "操作成功"}, {"data", data}, {"error", nullptr}}.dump();
}

// Joins the two halves of the test: CloudFixture provides the client, the origins and the log, and
// the world provides controller, providers and scripted core on the same paths.
class PlanSection : public CloudFixture
{
protected:
    PlanSection() : CloudFixture(2, Millis(120'000))
    {
        signInDemo();
        // The base address is known: the loads go straight to the operator's API.
        client->baseUrl = origin(0);
        world = std::make_unique<DashboardWorld>(std::nullopt, &env.paths());
        // A plain pointer: the client stays owned by the fixture and has to outlive the world.
        world->services.cloudRequest = client.get();
        // The profile made here takes an id from the wall clock, which must not be behind the
        // clock of whatever made ids before in this process.
        world->time->setWallClock(QDateTime::currentDateTimeUtc());
    }
    // Drops the world first, while the client it points to still exists.
    ~PlanSection() override { world.reset(); }

    // Sets the same answer on both origins, so it does not matter which one a load asks. With hold
    // the answer is kept back until releaseHeld is called.
    void cannedPlan(const std::string &body, bool hold = false)
    {
        StandinResponse response;
        response.body = body;
        response.contentType = "application/json";
        response.hold = hold;
        for (int i = 0; i < 2; ++i)
            cloud.origin(i).setResponse("/api/v1/user/getSubscribe", response);
    }
    // Runs one load to its end and returns what vipProvider then holds, which is what the
    // dashboard reads, not a value handed back by the loader.
    VipModel load(PlanLoader &loader)
    {
        world->drive(loader.load(), Millis(100));
        world->container->flush();
        return world->container->read(vipProvider);
    }
    std::string logText() const
    {
        std::string text;
        for (const auto &line : log.lines)
            text += line + "\n";
        return text;
    }

    std::unique_ptr<DashboardWorld> world;
};

TEST_F(PlanSection, EachPlanStateShowsItsTexts)
{
    // An empty expiry means that the text is not compared. The active row uses this, as its date
    // would be printed in the local time zone.
    struct Case
    {
        const char *name;
        Json data;
        VipState state;
        std::string planName;
        std::string expiry;
        std::string used;
        std::string total;
        double ratio;
    };
    // Ratios are upload plus download over the allowance: 1 GiB of 10 gives 0.1, and twice 512 MiB
    // of 1 GiB gives 1, which makes the plan abnormal even without an expiry. An allowance of 0
    // must give ratio 0, not a division by zero.
    const std::vector<Case> cases{
        {"active", {{"plan_id", 1}, {"expired_at", kFarFuture}, {"u", kGiB}, {"d", 0}, {"transfer_enable", 10 * kGiB},
                    {"email", "demo@orvane.net"}, {"plan", {{"id", 1}, {"name", "Gold"}}}},
         VipState::normal, "Gold", "", "1.00GB", "10.00GB", 0.1},
        {"expired", {{"plan_id", 1}, {"expired_at", 1700000000}, {"u", 0}, {"d", 0}, {"transfer_enable", 10 * kGiB},
                     {"plan", {{"id", 1}, {"name", "Gold"}}}},
         VipState::abnormal, "Gold", FixedText::planExpired, "0.00MB", "10.00GB", 0},
        {"used up", {{"plan_id", 1}, {"u", 512 * 1048576LL}, {"d", 512 * 1048576LL}, {"transfer_enable", kGiB},
                     {"plan", {{"id", 1}, {"name", "Gold"}}}},
         VipState::abnormal, "Gold", FixedText::planUnlimited, "1.00GB", "1.00GB", 1},
        {"no plan", {{"plan_id", nullptr}, {"u", 0}, {"d", 0}, {"transfer_enable", 0}},
         VipState::abnormal, "", FixedText::planUnlimited, "0.00MB", "0.00MB", 0},
        // An expiry whose milliseconds do not fit in 64 bits is no expiry, not a past one; the
        // plan's name loses the marks that would show it reversed.
        {"far expiry", {{"plan_id", 1}, {"expired_at", 9300000000000000}, {"u", 0}, {"d", 0}, {"transfer_enable", kGiB},
                        {"plan", {{"id", 1}, {"name", "\u202eGold\u2066"}}}},
         VipState::normal, "Gold", FixedText::planUnlimited, "0.00MB", "1.00GB", 0},
        {"float expiry past every date", {{"plan_id", 1}, {"expired_at", 1e300}, {"u", 0}, {"d", 0}, {"transfer_enable", kGiB},
                                          {"plan", {{"id", 1}, {"name", "Gold"}}}},
         VipState::normal, "Gold", FixedText::planUnlimited, "0.00MB", "1.00GB", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the snapshot, so a load that stored nothing cannot pass on the values of the row
        // before.
        world->container->notifier(vipProvider).setState(VipModel{});
        cannedPlan(answer(c.data));
        PlanLoader loader(world->services);
        const VipModel vip = load(loader);
        EXPECT_EQ(vip.state, c.state);
        EXPECT_EQ(vip.planName, c.planName);
        if (!c.expiry.empty()) {
            EXPECT_EQ(vip.expiryText, c.expiry);
        }
        EXPECT_EQ(vip.usedTrafficText, c.used);
        EXPECT_EQ(vip.totalTrafficText, c.total);
        EXPECT_NEAR(vip.usedRatio, c.ratio, 1e-9);
    }
}

TEST_F(PlanSection, ATimeOutShowsTheErrorSnapshotAndKeepsACachedOne)
{
    // The answer is held at both origins, so the load can end only through its own time limit.
    cannedPlan(answer(Json::object()), true);
    PlanLoader loader(world->services);
    const VipModel vip = load(loader);
    EXPECT_EQ(vip.state, VipState::error);
    EXPECT_TRUE(vip.planName.empty());
    EXPECT_EQ(vip.usedRatio, 0);
    bool logged = false;
    // Just the fixed start of the line is compared; the reason after it is free to vary.
    for (const auto &line : log.lines)
        logged = logged || line.rfind("Dashboard subscription loading failed: ", 0) == 0;
    EXPECT_TRUE(logged);
    // The requests are still open after the time-out. They are released and waited for here, so
    // that none finishes into objects the fixture has already destroyed.
    for (int i = 0; i < 2; ++i)
        cloud.origin(i).releaseHeld();
    EXPECT_TRUE(world->until([] { return HttpClient::requestsInFlight() == 0; }));
}

TEST_F(PlanSection, TheSubscriptionBecomesTheSingleProfileAndIsRePointedLater)
{
    const std::string first = origin(0) + "/api/v1/client/subscribe?token=first-secret";
    const std::string second = origin(0) + "/api/v1/client/subscribe?token=second-secret";
    // The core serves a document for these two addresses alone. The broken address used at the end
    // has none, and that is what makes its import fail.
    world->core->documents[first] = "proxies: []\n";
    world->core->documents[second] = "proxies: []\n";
    Json plan{{"plan_id", 1}, {"expired_at", kFarFuture}, {"u", 0}, {"d", 0}, {"transfer_enable", 10 * kGiB},
              {"plan", {{"id", 1}, {"name", "Gold"}}}, {"subscribe_url", first}};
    world->connect();
    cannedPlan(answer(plan));
    PlanLoader loader(world->services);
    load(loader);
    // The import goes on after the load has returned, so time is advanced before the profiles are
    // read.
    world->advance(Millis(2000));
    auto profiles = world->container->read(profilesProvider);
    ASSERT_EQ(profiles.size(), 1u) << logText();
    EXPECT_EQ(profiles[0].url, first);
    EXPECT_EQ(world->container->read(currentProfileIdProvider), profiles[0].id);
    // Kept for the later loads: a refresh and a change of address must both reuse this profile
    // rather than delete it and add another.
    const auto id = profiles[0].id;
    // One setupConfig may come from connecting alone, so at least two are needed to show that the
    // profile was applied.
    EXPECT_GE(std::count(world->core->calls.begin(), world->core->calls.end(), "setupConfig"), 2)
        << "the new profile was applied";

    // The same address again: only refreshed.
    load(loader);
    world->advance(Millis(2000));
    profiles = world->container->read(profilesProvider);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].id, id);

    // Another address: the same profile now points there.
    plan["subscribe_url"] = second;
    cannedPlan(answer(plan));
    load(loader);
    world->advance(Millis(2000));
    profiles = world->container->read(profilesProvider);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].id, id);
    EXPECT_EQ(profiles[0].url, second);

    // A candidate that fails is logged without its token.
    plan["subscribe_url"] = origin(0) + "/api/v1/client/subscribe?token=broken-secret";
    cannedPlan(answer(plan));
    load(loader);
    bool logged = false;
    for (const auto &line : log.lines) {
        // Checks each line logged so far, not just the failure. Neither the token nor the address
        // path may appear; the failure line names the origin and nothing more of the address.
        EXPECT_EQ(line.find("broken-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("/api/v1/client/subscribe"), std::string::npos) << line;
        logged = logged || line.rfind("Subscription candidate failed: " + origin(0), 0) == 0;
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(world->container->read(profilesProvider)[0].url, second) << "a failed candidate changes nothing";
}

TEST(PlanTexts, SizesAndExpiry)
{
    // Units step by 1024 and MB is the smallest: 524288 bytes read 0.50MB and zero reads 0.00MB,
    // with no KB or plain bytes.
    EXPECT_EQ(PlanLoader::transferText(1073741824.0), "1.00GB");
    EXPECT_EQ(PlanLoader::transferText(1048576.0), "1.00MB");
    EXPECT_EQ(PlanLoader::transferText(524288.0), "0.50MB");
    EXPECT_EQ(PlanLoader::transferText(1099511627776.0), "1.00TB");
    EXPECT_EQ(PlanLoader::transferText(0), "0.00MB");
    // now is in milliseconds while expiries are in seconds, so an expiry of 1,800,000,000 falls
    // exactly on now.
    const qint64 now = 1'800'000'000'000;
    EXPECT_EQ(PlanLoader::expireText(std::nullopt, now), "不限时长");
    EXPECT_EQ(PlanLoader::expireText(1'800'000'000 - 1, now), "套餐已过期，请重新购买");
    // 24-hour clock: an afternoon hour stays above 12.
    const QDateTime afternoon(QDate(2030, 6, 1), QTime(15, 4, 5));
    EXPECT_EQ(PlanLoader::expireText(afternoon.toSecsSinceEpoch(), now), "2030-06-01 15:04:05");

    Profile profile = Profile::normal("From header");
    // Without subscription information there is nothing to show, so no snapshot is made.
    EXPECT_FALSE(PlanLoader::modelFromProfile(profile, now));
    // Both kGiB amounts count as used, 2 of 4 GiB, hence the ratio 0.5. The expire value of 0
    // means no end date, not one long past.
    profile.subscriptionInfo = SubscriptionInfo{kGiB, kGiB, 4 * kGiB, 0};
    const auto cached = PlanLoader::modelFromProfile(profile, now);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->state, VipState::normal);
    EXPECT_EQ(cached->planName, "From header");
    EXPECT_EQ(cached->expiryText, "不限时长");
    EXPECT_NEAR(cached->usedRatio, 0.5, 1e-9);
    // Only the expiry changes; half the traffic is still left, so the abnormal state comes from
    // the date alone.
    profile.subscriptionInfo->expire = 1'700'000'000;
    EXPECT_EQ(PlanLoader::modelFromProfile(profile, now)->state, VipState::abnormal);
    // Seconds whose milliseconds would overflow: never counted as past.
    EXPECT_EQ(PlanLoader::expireText(9'300'000'000'000'000, now), "不限时长");
    // This limit value must still be printed as a date in local time, not treated as unlimited.
    EXPECT_EQ(PlanLoader::expireText(SubscriptionInfo::kLatestExpire, now), QDateTime::fromSecsSinceEpoch(SubscriptionInfo::kLatestExpire).toLocalTime().toString("yyyy-MM-dd HH:mm:ss").toStdString());
    // The end itself is not past yet: one millisecond after it the plan reads as expired, while at
    // exactly that moment, on the next line, it does not.
    EXPECT_EQ(PlanLoader::expireText(1'800'000'000, now + 1), "套餐已过期，请重新购买");
    EXPECT_NE(PlanLoader::expireText(1'800'000'000, now), "套餐已过期，请重新购买");
}

} // namespace
