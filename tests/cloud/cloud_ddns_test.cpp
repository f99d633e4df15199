/*
 * Checks the client's DDNS map, which gives a domain its pool of addresses. A refresh fetches the
 * map, brings it to one canonical form, compares it with what CloudVersionStorage holds and
 * answers whether the profile has to be written again. The stored map carries over from step to
 * step inside a test, so an expectation depends on the refreshes before it. The client runs on
 * virtual time, which lets the tests step over retry pauses and the five-minute limit while
 * requests still pass through the real event loop.
 */
#include <gtest/gtest.h>

#include "cloud_test_support.h"
#include "common/operator_settings.h"
#include "common/scheduler.h"
#include "controller/global_state.h"

namespace {

using DdnsForm = CloudOperatorStandin::DdnsForm;

// A screen host that keeps every dialog open until the test closes it.
class HoldingScreenHost final : public ScreenHost
{
public:
    bool hasMountedContext() const override { return true; }
    // opened shares the completer with this suspended coroutine, so a test ends a dialog by
    // completing the entry that has the same index as in requests. The caller then gets an empty
    // result.
    QCoro::Task<std::optional<QVariant>> showCommonDialog(CommonDialogRequest request) override
    {
        requests.push_back(request);
        auto open = std::make_shared<Completer<void>>();
        opened.push_back(open);
        auto wait = open->future();
        co_await wait;
        co_return std::optional<QVariant>();
    }
    void showNotifier(const std::string &, const QVariant &) override {}
    void launchUrl(const std::string &) override {}

    std::vector<CommonDialogRequest> requests;
    std::vector<std::shared_ptr<Completer<void>>> opened;
};

class CloudDdnsTest : public CloudFixture
{
protected:
    // Replaces the base fixture's client, so the login state, storage and global state have to be
    // attached again. Members are initialised before this body runs, which means the virtual
    // scheduler is already in place when the client is built.
    CloudDdnsTest()
    {
        client = std::make_unique<CloudRequest>(standinCloudOptionsOnVirtualTime(cloud));
        client->setLoginState(&login);
        client->setVersionStorage(&versionStorage);
        client->setGlobal(&global.state);
        enableDdns(true);
    }

    void enableDdns(bool on)
    {
        // Swaps the whole stored model but leaves the DDNS map alone. The blanks around the
        // address check that the client trims it.
        CloudVersionData data;
        data.enableDdns = on;
        data.ddnsDomainsUrl = "  " + cloud.ddnsUrl() + " ";
        versionStorage.model = CloudVersionModel{data};
    }

    // Runs a task, moving virtual time on so the retry pauses pass.
    template<typename T>
    T drive(QCoro::Task<T> &&task)
    {
        // A round handles real events for up to 5 ms and then moves the virtual clock by 5 ms.
        // Without the first no answer arrives; without the second a retry pause does not end.
        return driveTask(std::move(task), [this] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            time->advance(Millis(5));
        });
    }

    bool refresh() { return drive(client->refreshDdnsDomainMap()); }
    CloudVersionStorage &storage() { return versionStorage; }

    ScopedVirtualScheduler time;
};

TEST_F(CloudDdnsTest, RefreshStoresTheCanonicalMapAndSaysWhenTheProfileMustChange)
{
    // The first map: a change from nothing, stored in canonical form, also as a preference.
    cloud.publishDdnsMap({{"a.example.com", "2.2.2.2，1.1.1.1"}, {"b.example.com", {"3.3.3.3"}}}, DdnsForm::enciphered);
    EXPECT_TRUE(refresh());
    EXPECT_TRUE(client->lastDdnsFetchSucceeded);
    EXPECT_EQ(storage().ddnsDomainMap, (TextMap{{"a.example.com", "1.1.1.1,2.2.2.2"}, {"b.example.com", "3.3.3.3"}}));
    EXPECT_EQ(Json::parse(*store().getString("ddns_domain_map")),
              Json::parse(R"({"a.example.com":"1.1.1.1,2.2.2.2","b.example.com":"3.3.3.3"})"));
    // The record lists domains whose old pool changed. On the first map there is no old pool, so
    // it stays empty although the refresh returned true.
    EXPECT_TRUE(storage().ddnsMapChanges.empty());

    // The same addresses in another order and form: nothing to do.
    cloud.publishDdnsMap({{"b.example.com", "3.3.3.3"}, {"a.example.com", {"1.1.1.1", "2.2.2.2"}}}, DdnsForm::plainData);
    EXPECT_FALSE(refresh());

    // A changed pool and a new domain: only the change is recorded.
    cloud.publishDdnsMap({{"a.example.com", "1.1.1.1,4.4.4.4"}, {"b.example.com", "3.3.3.3"}, {"c.example.com", "5.5.5.5"}},
                         DdnsForm::domains);
    EXPECT_TRUE(refresh());
    using Record = std::map<std::string, std::map<std::string, std::string>>;
    EXPECT_EQ(storage().ddnsMapChanges,
              (Record{{"a.example.com", {{"old", "1.1.1.1,2.2.2.2"}, {"new", "1.1.1.1,4.4.4.4"}}}}));

    // Unchanged, but a node's assigned address left its pool: rewrite, nothing recorded.
    storage().ddnsNodeAssignedHosts["node"] = "2.2.2.2";
    storage().ddnsNodeDomainBindings["node"] = "A.EXAMPLE.COM";
    EXPECT_TRUE(refresh());
    EXPECT_TRUE(storage().ddnsMapChanges.empty());
    storage().ddnsNodeAssignedHosts["node"] = "4.4.4.4";
    EXPECT_FALSE(refresh());

    // A failing map address: three attempts, false, the map stays.
    const TextMap kept = storage().ddnsDomainMap;
    const int hits = cloud.ddnsHits();
    cloud.setDdnsFailureStatus(503);
    EXPECT_FALSE(refresh());
    EXPECT_FALSE(client->lastDdnsFetchSucceeded);
    EXPECT_EQ(cloud.ddnsHits() - hits, 3);
    EXPECT_EQ(storage().ddnsDomainMap, kept);

    // An answer without a usable map clears the DDNS state: true because something was held.
    cloud.setDdnsFailureStatus(0);
    // An empty data object is taken as the answer; the filled domains key beside it is not used as
    // a substitute.
    cloud.queueDdnsBodies({R"({"data":{},"domains":{"a.example.com":"1.1.1.1"}})"});
    EXPECT_TRUE(refresh());
    EXPECT_TRUE(client->lastDdnsFetchSucceeded);
    EXPECT_FALSE(storage().hasDdnsState());
    EXPECT_FALSE(store().getString("ddns_domain_map"));
    EXPECT_FALSE(refresh());

    // The feature off: no request at all, and the failure flag.
    cloud.publishDdnsMap({{"a.example.com", "1.1.1.1"}});
    EXPECT_TRUE(refresh());
    enableDdns(false);
    const int before = cloud.ddnsHits();
    // False here although a map was held and is dropped, unlike the empty answer above, which
    // returned true.
    EXPECT_FALSE(refresh());
    EXPECT_FALSE(client->lastDdnsFetchSucceeded);
    EXPECT_EQ(cloud.ddnsHits(), before);
    EXPECT_FALSE(storage().hasDdnsState());
}

TEST_F(CloudDdnsTest, TheMapCanChangeBetweenRequestsAndHostileValuesAreDropped)
{
    cloud.queueDdnsBodies({cloud.encodeDdns({{"d.example.com", "1.1.1.1"}}, DdnsForm::enciphered),
                           cloud.encodeDdns({{"d.example.com", "1.2.3.4\n  - evil: x"}, {"e.example.com", "a: b"}},
                                            DdnsForm::plainData)});
    EXPECT_TRUE(refresh());
    EXPECT_EQ(storage().ddnsDomainMap, (TextMap{{"d.example.com", "1.1.1.1"}}));
    EXPECT_TRUE(refresh());
    EXPECT_EQ(storage().ddnsDomainMap, (TextMap{{"d.example.com", "1.2.3.4,x"}, {"e.example.com", "b"}}));
    EXPECT_TRUE(log.contains("dropped unusable candidate of d.example.com: evil:"));
    // The last answer stays.
    EXPECT_FALSE(refresh());
}

TEST_F(CloudDdnsTest, TheProxiesViewRefreshesAtMostOncePerFiveMinutesAndJoinsARunningOne)
{
    cloud.publishDdnsMap({{"a.example.com", "1.1.1.1"}});
    StandinFault hold;
    hold.pathPrefix = CloudOperatorStandin::kDdnsPath;
    hold.hold = true;
    hold.remaining = 1;
    cloud.mirrors().setFault(hold);
    bool firstDone = false, secondDone = false;
    auto first = [&]() -> QCoro::Task<void> {
        auto fetch = client->fetchDdnsAfterProxyLinesDisplayed();
        co_await std::move(fetch);
        firstDone = true;
    };
    auto second = [&]() -> QCoro::Task<void> {
        auto fetch = client->fetchDdnsAfterProxyLinesDisplayed();
        co_await std::move(fetch);
        secondDone = true;
    };
    auto firstTask = first();
    ASSERT_TRUE(waitUntil([&] { return cloud.mirrors().inFlight() == 1; }));
    // Started once the first request is held, so this call finds a refresh running and waits for
    // it. The single hit below shows that it sent nothing itself.
    auto secondTask = second();
    QCoreApplication::processEvents();
    EXPECT_FALSE(secondDone);
    cloud.mirrors().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return firstDone && secondDone; }));
    EXPECT_EQ(cloud.ddnsHits(), 1);

    // Within 300 s nothing starts; afterwards one more.
    time->advance(Millis(299'000));
    drive(client->fetchDdnsAfterProxyLinesDisplayed());
    EXPECT_EQ(cloud.ddnsHits(), 1);
    // 299 s plus 1 s reaches the 300 s limit, and the boundary itself already allows a new
    // request.
    time->advance(Millis(1'000));
    drive(client->fetchDdnsAfterProxyLinesDisplayed());
    EXPECT_EQ(cloud.ddnsHits(), 2);
}

TEST_F(CloudDdnsTest, TestAccountsSeeOneDebugDialogUpdatedInPlace)
{
    HoldingScreenHost host;
    global.state.setScreenHost(&host);
    login.setAccountEmail(operatorSettings().value("testAccountEmails")[0].get<std::string>());
    cloud.queueDdnsBodies({cloud.encodeDdns({{"d", "1.1.1.1"}}, DdnsForm::domains),
                           cloud.encodeDdns({{"d", "2.2.2.2"}}, DdnsForm::domains),
                           cloud.encodeDdns({{"d", "3.3.3.3"}, {"e", "4.4.4.4"}}, DdnsForm::domains)});
    EXPECT_TRUE(runTask(client->refreshDdnsDomainMap())); // new domains only: no report
    EXPECT_TRUE(host.requests.empty());
    time->advance(Millis(45'000));
    EXPECT_TRUE(runTask(client->refreshDdnsDomainMap()));
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].component, CloudRequest::kDdnsDebugDialog);
    EXPECT_EQ(host.requests[0].properties["title"].toString(), "[DDNS_TEST] ddns map changed");
    // The dialog is given an object with a text property instead of fixed text, so a later report
    // can change what an open dialog shows without asking the host for a second one.
    auto *source = host.requests[0].properties["textSource"].value<QObject *>();
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->property("text").toString().startsWith("entries: 1\nchanged: 1\ninterval: first\n"));
    // 187 s is 3 min 7 s, counted from the previous report. The 45 s before the first report do
    // not show, since there was no earlier report to count from.
    time->advance(Millis(187'000));
    EXPECT_TRUE(runTask(client->refreshDdnsDomainMap()));
    EXPECT_EQ(host.requests.size(), 1u);
    EXPECT_TRUE(source->property("text").toString().startsWith("entries: 2\nchanged: 1\ninterval: 3m 7s\n"));
    EXPECT_TRUE(client->ddnsDebugDialogOpen());
    host.opened[0]->complete();
    QCoreApplication::processEvents();
    EXPECT_FALSE(client->ddnsDebugDialogOpen());
    EXPECT_FALSE(client->ddnsDebugText());
    global.state.setScreenHost(nullptr);
}

} // namespace
