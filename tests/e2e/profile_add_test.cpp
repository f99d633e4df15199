// Adding a subscription while proxying runs, through the whole application: the new profile
// replaces the single stored one, the running core takes it over, the old files go; a failing add
// shows its dialog and leaves the running profile alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "controller/global_state.h"
#include "core/core_client.h"
#include "e2e_support.h"
#include "harness.h"
#include "providers/database_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"
#include "support/subscription_profile.h"

namespace {

// Whether the running core reports exactly these proxies (groups aside).
bool coreHasNodes(Harness &h, int count)
{
    const ProxiesData data = h.drive(h.app().coreClient().getProxies());
    int found = 0;
    for (const auto &name : data.all)
        found += name.rfind("node-", 0) == 0 ? 1 : 0;
    return found == count;
}

struct ProfileAdd : ::testing::Test
{
    void SetUp() override
    {
        const std::string document = SubscriptionProfile::plainNodes(3);
        old = seedStoredProfile(h, h.serveSubscription("/old", document), document);
        h.editSettings([](Config &c) { c.networkProps.systemProxy = true; });
        h.load();
        h.app().global().setScreenHost(&screen);
        h.start();
        h.drive(h.controller().updateStatus(true));
        ASSERT_TRUE(h.until([&] { return h.read(isStartProvider); }));
        ASSERT_TRUE(coreHasNodes(h, 3));
        oldFile = h.drive(appPath().getProfilePath(QString::number(old.id)));
        oldProviders = h.drive(appPath().getProvidersDirPath(QString::number(old.id)));
        ASSERT_TRUE(QDir().mkpath(oldProviders + "/proxies"));
        startCalls = h.proxyPlatform.calls.size();
    }

    RecordingScreenHost screen;
    Harness h;
    Profile old;
    QString oldFile;
    QString oldProviders;
    std::size_t startCalls = 0;
};

} // namespace

TEST_F(ProfileAdd, ANewSubscriptionReplacesTheRunningProfileAndItsFiles)
{
    StandinResponse served;
    served.body = SubscriptionProfile::plainNodes(7);
    served.userinfo = SubscriptionProfile::userinfo(1024, 2048, 1 << 30, 1900000000);
    served.contentDisposition = "attachment; filename=\"Tokyo.yaml\"";
    h.cloud().setResponse("/new", served);

    h.drive(h.controller().profileList().addProfileFormURL(h.cloud().baseUrl() + "/new"));

    const auto current = h.read(currentProfileProvider);
    ASSERT_TRUE(current.has_value());
    EXPECT_NE(current->id, old.id);
    EXPECT_EQ(current->label, "Tokyo.yaml");
    EXPECT_EQ(current->subscriptionInfo, (SubscriptionInfo{1024, 2048, 1 << 30, 1900000000}));
    EXPECT_EQ(h.read(profilesProvider).size(), 1u);
    // The database keeps the one profile; the old document and provider folder are gone.
    ASSERT_TRUE(h.until([&] {
        const auto rows = h.drive(h.app().database().profilesDao().all().get());
        return rows.size() == 1 && rows.front().id == current->id;
    }));
    EXPECT_TRUE(h.until([&] { return !QFile::exists(oldFile) && !QDir(oldProviders).exists(); }));
    // The running core took the new profile over; proxying went on and the system proxy was left as it was.
    EXPECT_TRUE(h.until([&] { return coreHasNodes(h, 7); }));
    EXPECT_TRUE(h.read(isStartProvider));
    EXPECT_EQ(h.proxyPlatform.calls.size(), startCalls);
    EXPECT_TRUE(screen.dialogs.empty());
}

TEST_F(ProfileAdd, AFailingAddShowsItsDialogAndTheRunningProfileStays)
{
    StandinResponse missing;
    missing.status = 404;
    h.cloud().setResponse("/gone", missing);

    h.drive(h.controller().profileList().addProfileFormURL(h.cloud().baseUrl() + "/gone?token=secret"));

    ASSERT_EQ(screen.dialogs.size(), 1u);
    EXPECT_EQ(screen.dialogs[0].properties.value("title").toString(), "Add Profile");
    const QString message = screen.dialogs[0].properties.value("message").toString();
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(message.contains("secret")) << "the address's token stays out of the text";
    EXPECT_EQ(h.read(currentProfileIdProvider), old.id);
    EXPECT_TRUE(QFile::exists(oldFile));
    h.advance(std::chrono::seconds(2));
    EXPECT_TRUE(coreHasNodes(h, 3));
    EXPECT_TRUE(h.read(isStartProvider));
}
