// The cloud sign-in inside the running application: what start-up restores from the stored keys
// (sign-in state, the navigation's test-account entry, the cached base address), and a logout
// from the application services while proxying, with its clean-up on the real controller, state
// and database.
#include <algorithm>

#include <gtest/gtest.h>

#include "cloud/cloud_logout.h"
#include "cloud/cloud_request.h"
#include "cloud/login_state.h"
#include "common/preference_file_store.h"
#include "e2e_support.h"
#include "harness.h"
#include "providers/database_providers.h"
#include "providers/navigation_state_providers.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"
#include "support/subscription_profile.h"

namespace {

bool offersProfilesPage(Harness &h)
{
    const auto items = h.read(navigationItemsStateProvider).value;
    return std::any_of(items.begin(), items.end(), [](const NavigationItem &i) { return i.label == PageLabel::profiles; });
}

void store(Harness &h, const std::string &key, const std::optional<std::string> &value)
{
    auto prefs = h.drive(h.app().preferences().getInstance());
    ASSERT_TRUE(prefs);
    if (value)
        prefs->setString(key, *value);
}

} // namespace

struct RestoreCase
{
    const char *name;
    std::optional<std::string> token, authData, email;
    bool signedIn;
    std::string expectedEmail;
    bool testAccount;
};

void PrintTo(const RestoreCase &c, std::ostream *out)
{
    *out << c.name;
}

// Each case starts with a cloud client of its own (the services' own): the client keeps its base
// address for as long as it lives, and the start-up primes it only when it is empty.
class CloudSessionRestore : public testing::TestWithParam<RestoreCase>
{
};

TEST_P(CloudSessionRestore, StartUpRestoresTheStoredSignInWithoutAskingTheServer)
{
    const RestoreCase &c = GetParam();
    Harness h;
    store(h, "token", c.token);
    store(h, "authData", c.authData);
    store(h, "accountEmail", c.email);
    store(h, "baseUrl", h.cloud().baseUrl());
    h.load();
    EXPECT_EQ(h.app().loginState().value(), c.signedIn);
    EXPECT_EQ(h.app().loginState().accountEmail(), c.expectedEmail);
    EXPECT_EQ(h.read(isCloudTestAccountProvider), c.testAccount);
    EXPECT_EQ(offersProfilesPage(h), c.testAccount);
    EXPECT_EQ(h.app().cloudRequest().baseUrl, h.cloud().baseUrl()) << "the cached base address is primed";
    EXPECT_TRUE(h.cloud().hits().empty()) << "no server is asked at start-up";
    // The flag follows later sign-ins.
    h.app().loginState().setAccountEmail(c.testAccount ? "someone@example.com" : "test@orvane.net");
    EXPECT_EQ(h.read(isCloudTestAccountProvider), !c.testAccount);
    EXPECT_EQ(offersProfilesPage(h), !c.testAccount);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CloudSessionRestore,
    testing::Values(RestoreCase{"TestAccount", "tok", "Bearer x", " QA@Orvane.net ", true, "qa@orvane.net", true},
                    RestoreCase{"OrdinaryAccount", "tok", "Bearer x", "Someone@Example.com", true, "someone@example.com", false},
                    RestoreCase{"TokenOnly", "tok", std::nullopt, "qa@orvane.net", false, "qa@orvane.net", true},
                    RestoreCase{"EmptyAuthData", "tok", "", "qa@orvane.net", false, "qa@orvane.net", true},
                    RestoreCase{"NothingStored", std::nullopt, std::nullopt, std::nullopt, false, "", false}),
    [](const testing::TestParamInfo<RestoreCase> &info) { return std::string(info.param.name); });

TEST(CloudSession, LogoutWhileProxyingSignsOutAtOnceThenStopsAndRemovesTheProfiles)
{
    Harness h;
    const std::string document = SubscriptionProfile{}.document();
    const Profile profile = seedStoredProfile(h, h.serveSubscription("/sub", document), document);
    store(h, "token", std::string("tok"));
    store(h, "authData", std::string("Bearer x"));
    store(h, "accountEmail", std::string("qa@orvane.net"));
    h.boot();
    ASSERT_TRUE(h.app().loginState().value());
    ASSERT_TRUE(offersProfilesPage(h));
    h.drive(h.controller().updateStatus(true));
    ASSERT_TRUE(h.until([&] { return h.read(isStartProvider); }));
    ASSERT_EQ(h.read(profilesProvider).size(), 1u);

    h.drive(h.app().logout());
    // Signed out before the clean-up has done anything.
    EXPECT_FALSE(h.app().loginState().value());
    EXPECT_FALSE(h.read(isCloudTestAccountProvider));
    EXPECT_FALSE(offersProfilesPage(h));
    auto prefs = h.drive(h.app().preferences().getInstance());
    EXPECT_EQ(prefs->getString("token"), "");
    EXPECT_EQ(prefs->getString("authData"), "");

    h.drive(waitForCloudLogoutCleanup());
    EXPECT_FALSE(h.read(isStartProvider));
    EXPECT_TRUE(h.read(profilesProvider).empty());
    EXPECT_EQ(h.read(currentProfileIdProvider), std::nullopt);
    EXPECT_TRUE(h.drive(h.app().database().profilesDao().all().get()).empty()) << "the row left the database";
    EXPECT_FALSE(prefs->contains("config"));
    const QString file = h.drive(appPath().getProfilePath(QString::number(profile.id)));
    EXPECT_TRUE(h.until([&] { return !QFile::exists(file); })) << "the stored document is deleted";
    h.exit();
}
