#include <gtest/gtest.h>

#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <yaml-cpp/yaml.h>

#include "support/async_test.h"
#include "cloud/cloud_request.h"
#include "remote_config/cloud_version_storage.h"
#include "common/preference_file_store.h"
#include "common/preferences.h"
#include "ddns/ddns_smart_detection.h"
#include "operator_standin.h"
#include "request/http_client.h"
#include "request/request_test_support.h"
#include "support/standin_cloud_options.h"

#include "controller_fixture.h"

namespace {

using Form = CloudOperatorStandin::DdnsForm;

const std::string kSubscriptionUrl = "https://sub.example.com/s?token=abc";
const std::string kDocument = "proxies:\n"
                              "  - {name: a, type: ss, server: a.example.com, port: 443, cipher: aes-128-gcm, password: p}\n"
                              "  - {name: b, type: ss, server: b.example.com, port: 443, cipher: aes-128-gcm, password: p}\n"
                              "proxy-groups:\n"
                              "  - {name: Proxy, type: select, proxies: [a, b]}\n";
const Json kMap = {{"a.example.com", "1.1.1.1,2.2.2.2"}, {"b.example.com", "3.3.3.3"}};

// The operator's cloud on loopback (the map at the stand-in's address) and a cloud client on it:
// made before the controller, which takes the client as its map's source, and gone after it.
struct DdnsCloud
{
    DdnsCloud()
    {
        cloud.start();
        client = std::make_unique<CloudRequest>(standinCloudOptionsOnVirtualTime(cloud));
    }
    CloudOperatorStandin cloud{1};
    std::unique_ptr<CloudRequest> client;
};

// The controller on that cloud, a stored subscription profile and the smart-detection loop, all on
// virtual time.
struct DdnsFixture : DdnsCloud, ControllerFixture
{
    ScopedSecureStore secrets;
    Preferences prefs{paths.paths()};
    std::shared_ptr<DdnsSmartDetection> loop;
    bool foreground = true;
    bool network = true;
    std::vector<std::string> prompts;
    std::vector<std::string> notices;
    Profile profile = Profile::normal("mine", kSubscriptionUrl);
    LogCapture log;

    DdnsFixture() : ControllerFixture(client.get())
    {
        ProfileCipher::forgetKey();
        PreferenceFileStore::resetCache();
        setPreferences(&prefs);
        client->setVersionStorage(&cloudVersion);
        enableDdns(true);
        cloud.publishDdnsMap(kMap, Form::enciphered);

        core->documents[kSubscriptionUrl] = kDocument;
        store->profile = profile;
        drive(core->storeDocument(profile, kDocument));
        store->groupList = {Group{GroupType::Selector,
                                  {Proxy{"a", "Shadowsocks", std::nullopt, std::nullopt},
                                   Proxy{"b", "Shadowsocks", std::nullopt, std::nullopt}},
                                  "a", std::nullopt, std::nullopt, "", "Proxy"}};
        // A re-applied profile refreshes the groups from the core: the same ones.
        core->groups = store->groupList;

        DdnsSmartDetection::Environment env;
        env.isMounted = [] { return true; };
        env.isForeground = [this] { return foreground; };
        env.hasNetwork = [this]() -> QCoro::Task<bool> { co_return network; };
        env.showPrompt = [this](std::string title, std::string text, std::string confirm) {
            prompts.push_back(title + "|" + text + "|" + confirm);
        };
        env.showNotice = [this](std::string text) { notices.push_back(text); };
        loop = std::make_shared<DdnsSmartDetection>(controller->ddns(), env);
    }
    ~DdnsFixture()
    {
        // Before the loop goes: a re-apply may still be on a worker.
        settleWorkers();
        loop->dispose();
        setPreferences(nullptr);
        PreferenceFileStore::resetCache();
        ProfileCipher::forgetKey();
    }

    void enableDdns(bool on)
    {
        CloudVersionData data;
        data.enableDdns = on;
        data.ddnsDomainsUrl = cloud.ddnsUrl();
        cloudVersion.model = CloudVersionModel{data};
    }
    // Runs a task on virtual time. The clock stands still while a real party works for the task
    // (a loopback answer on its way, work on a worker thread), so the tick's 45 s bound is as far
    // away as it is for the application however busy the machine is; otherwise it moves on, and
    // the waits of the task (retry pauses, timers) pass at once.
    template<typename T>
    T paced(QCoro::Task<T> &&task)
    {
        return driveTask(std::move(task), [&] { turn(); });
    }
    void turn(Millis step = Millis(50))
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (HttpClient::requestsInFlight() > 0 || QThreadPool::globalInstance()->activeThreadCount() > 0) {
            QThread::msleep(1);
            return;
        }
        time->advance(step);
    }
    void tick() { paced(loop->_runDdnsTestTick()); }
    QString path() { return runTask(appPath().getProfilePath(QString::number(profile.id))); }
    std::string stored() { return runTask(ProfileStorage::readProfile(path())); }
    QByteArray storedBytes()
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::vector<std::string> servers()
    {
        std::vector<std::string> list;
        for (const auto &proxy : YAML::Load(stored())["proxies"])
            list.push_back(proxy["server"].as<std::string>());
        return list;
    }
    // Lets a running tick end.
    void settleTick()
    {
        ASSERT_TRUE(waitUntil([&] {
            turn();
            return !loop->tickRunning();
        }));
    }
    // Moves virtual time on in small steps (loopback answers arrive between them).
    void advance(Millis total, Millis step = Millis(50))
    {
        for (Millis done{0}; done < total; done += step) {
            waitForEvents(std::chrono::milliseconds(1));
            time->advance(step);
        }
    }
};

} // namespace

TEST(DdnsSmartDetection, FirstSuccessForcesOneUpdateAndOneRotatedRewriteThenOnlyChangesRewrite)
{
    DdnsFixture f;
    f.tick();
    EXPECT_EQ(f.core->profileUpdates.size(), 1u);
    ASSERT_EQ(f.core->validatedTexts.size(), 1u);
    EXPECT_EQ(f.servers(), (std::vector<std::string>{"1.1.1.1", "3.3.3.3"}));
    EXPECT_EQ(f.store->ddns.second, "智能检测模式已自动开启");
    EXPECT_EQ(f.store->ddns.first, DdnsDetectionStatus::success);
    EXPECT_TRUE(f.controller->ddns().ddnsSilentTestPending());
    EXPECT_TRUE(f.log.contains("[DDNS_TEST] profile rewritten with ddns map, profile=" + std::to_string(f.profile.id)));

    // Nothing changed and the profile uses the map: no download, no rewrite.
    f.tick();
    EXPECT_EQ(f.core->profileUpdates.size(), 1u);
    EXPECT_EQ(f.core->validatedTexts.size(), 1u);

    // The operator moves b: one rewrite, announced while it is applied.
    f.cloud.publishDdnsMap({{"a.example.com", "2.2.2.2,1.1.1.1"}, {"b.example.com", "4.4.4.4"}}, Form::plainData);
    f.tick();
    EXPECT_EQ(f.core->profileUpdates.size(), 1u);
    EXPECT_EQ(f.core->validatedTexts.size(), 2u);
    EXPECT_EQ(f.servers(), (std::vector<std::string>{"1.1.1.1", "4.4.4.4"}));
    EXPECT_NE(std::find(f.store->ddnsHistory.begin(), f.store->ddnsHistory.end(), "正在应用新的 DDNS IP"),
              f.store->ddnsHistory.end());
    EXPECT_EQ(f.store->ddns.first, DdnsDetectionStatus::success);
}

TEST(DdnsSmartDetection, SixFailedRequestsFallBackOnceAndASuccessStartsOver)
{
    DdnsFixture f;
    f.tick();
    ASSERT_EQ(f.core->profileUpdates.size(), 1u);
    f.cloud.setDdnsFailureStatus(503);
    for (int i = 1; i <= 5; ++i)
        f.tick();
    EXPECT_EQ(f.loop->failureCount(), 5);
    EXPECT_EQ(f.store->ddns.second, "DDNS 接口请求失败");
    EXPECT_EQ(f.core->profileUpdates.size(), 1u);
    EXPECT_FALSE(f.cloudVersion.ddnsDomainMap.empty());

    f.tick();
    EXPECT_EQ(f.core->profileUpdates.size(), 2u);
    EXPECT_FALSE(f.cloudVersion.hasDdnsState());
    EXPECT_TRUE(f.log.contains("[DDNS_TEST] ddns连续失败6次，清理状态并触发一次订阅兜底更新"));
    f.tick();
    EXPECT_EQ(f.core->profileUpdates.size(), 2u);
    EXPECT_EQ(f.loop->failureCount(), 7);

    // One success re-arms the fallback; the previous failure makes it rewrite.
    f.cloud.setDdnsFailureStatus(0);
    f.tick();
    EXPECT_EQ(f.loop->failureCount(), 0);
    EXPECT_EQ(f.servers(), (std::vector<std::string>{"1.1.1.1", "3.3.3.3"}));
    f.cloud.setDdnsFailureStatus(503);
    for (int i = 1; i <= 6; ++i)
        f.tick();
    EXPECT_EQ(f.core->profileUpdates.size(), 3u);
}

TEST(DdnsSmartDetection, TheFeatureSwitchedOffRestoresOnceAndEndsTheLoop)
{
    DdnsFixture f;
    f.loop->_startDdnsTestTask();
    f.settleTick();
    ASSERT_TRUE(f.loop->active());
    ASSERT_EQ(f.core->profileUpdates.size(), 1u);
    const int hits = f.cloud.ddnsHits();
    f.advance(Millis(10'000));
    f.settleTick();
    EXPECT_EQ(f.cloud.ddnsHits(), hits + 1);

    f.enableDdns(false);
    f.advance(Millis(10'000));
    f.settleTick();
    EXPECT_FALSE(f.loop->active());
    EXPECT_EQ(f.core->profileUpdates.size(), 2u);
    // The map address is no longer asked, and nothing is restored again.
    f.advance(Millis(60'000));
    EXPECT_EQ(f.core->profileUpdates.size(), 2u);
    EXPECT_EQ(f.cloud.ddnsHits(), hits + 1);
    EXPECT_TRUE(f.notices.empty());
}

TEST(DdnsSmartDetection, ARefusedOrUnansweredValidationLeavesTheStoredFileByteIdentical)
{
    DdnsFixture f;
    // The first tick downloads the subscription (a new file), then its rewrite is refused.
    f.core->validateAnswer = "proxy 0: unsupported type";
    f.tick();
    for (const bool unanswered : {false, true}) {
        SCOPED_TRACE(unanswered);
        const QByteArray before = f.storedBytes();
        f.core->validateThrows = unanswered;
        f.tick();
        EXPECT_EQ(f.store->ddns.second, "替换后的配置校验失败");
        EXPECT_EQ(f.store->ddns.first, DdnsDetectionStatus::failed);
        EXPECT_EQ(f.storedBytes(), before);
        EXPECT_EQ(f.stored(), kDocument);
        EXPECT_FALSE(f.controller->ddns().ddnsSilentTestPending());
    }
    EXPECT_EQ(f.core->validatedTexts.size(), 3u);
    // The next tick tries again, since the status is not a success.
    f.core->validateAnswer.clear();
    f.core->validateThrows = false;
    f.tick();
    EXPECT_EQ(f.servers(), (std::vector<std::string>{"1.1.1.1", "3.3.3.3"}));
    EXPECT_EQ(f.store->ddns.first, DdnsDetectionStatus::success);
}

TEST(DdnsSmartDetection, ThePromptAppearsOnceAfterFifteenMinutesOfFailureInTheForeground)
{
    DdnsFixture f;
    f.store->setDdnsDetection(DdnsDetectionStatus::failed, "DDNS 接口请求失败");
    f.loop->_handleDdnsFailurePrompt(DdnsDetectionStatus::failed);
    f.time->advance(Millis(899'000));
    f.loop->_handleDdnsFailurePrompt(DdnsDetectionStatus::failed);
    EXPECT_TRUE(f.prompts.empty());
    f.time->advance(Millis(1'000));
    ASSERT_EQ(f.prompts.size(), 1u);
    EXPECT_EQ(f.prompts[0], "智能检测提示|智能检测已长时间未生效，可能会影响您的线路使用，建议重启客户端后重试|关闭");
    // Shown once until the next success.
    f.loop->_handleDdnsFailurePrompt(DdnsDetectionStatus::failed);
    f.time->advance(Millis(2'000'000));
    EXPECT_EQ(f.prompts.size(), 1u);

    // After a success it may come again, but not while the app is in the background, and a
    // machine without any network re-arms it instead.
    f.loop->_handleDdnsFailurePrompt(DdnsDetectionStatus::success);
    f.loop->_handleDdnsFailurePrompt(DdnsDetectionStatus::failed);
    f.foreground = false;
    f.time->advance(Millis(900'000));
    EXPECT_EQ(f.prompts.size(), 1u);
    EXPECT_FALSE(f.loop->promptPending());
    f.foreground = true;
    f.network = false;
    f.loop->_handleDdnsFailurePrompt(DdnsDetectionStatus::failed);
    f.time->advance(Millis(900'000));
    EXPECT_EQ(f.prompts.size(), 1u);
    EXPECT_TRUE(f.loop->promptPending());
    f.network = true;
    f.time->advance(Millis(900'000));
    EXPECT_EQ(f.prompts.size(), 2u);
    // Another status before expiry disarms it.
    f.loop->_handleDdnsFailurePrompt(DdnsDetectionStatus::success);
    f.loop->_handleDdnsFailurePrompt(DdnsDetectionStatus::failed);
    f.loop->_handleDdnsFailurePrompt(DdnsDetectionStatus::checking);
    f.time->advance(Millis(1'000'000));
    EXPECT_EQ(f.prompts.size(), 2u);
}

TEST(DdnsSmartDetection, AHostileMapValueNeverReachesTheProfile)
{
    DdnsFixture f;
    f.cloud.publishDdnsMap({{"a.example.com", "1.2.3.4\n  - evil: x"}, {"b.example.com", "a: b"}}, Form::plainData);
    f.tick();
    const std::string text = f.stored();
    EXPECT_EQ(text.find("evil"), std::string::npos) << text;
    EXPECT_EQ(text.find("a: b"), std::string::npos) << text;
    const YAML::Node root = YAML::Load(text);
    ASSERT_EQ(root["proxies"].size(), 2u);
    for (const auto &proxy : root["proxies"]) {
        EXPECT_EQ(proxy.size(), 6u);
        const std::string server = proxy["server"].as<std::string>();
        EXPECT_TRUE(server == "1.2.3.4" || server == "x" || server == "b") << server;
    }
    EXPECT_EQ(root["proxy-groups"].size(), 1u);
}

TEST(DdnsSilentTest, ARewriteTestsTheSelectedAndChangedProxiesEightSecondsLaterInBatchesOfEight)
{
    DdnsFixture f;
    // Ten proxies behind one domain, all in the group; "a" is selected.
    std::string document = "proxies:\n";
    std::vector<Proxy> members;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "p" + std::to_string(i);
        document += "  - {name: " + name + ", type: ss, server: n.example.com, port: 443, cipher: aes-128-gcm, password: p}\n";
        members.push_back(Proxy{name, "Shadowsocks", std::nullopt, std::nullopt});
    }
    f.core->documents[kSubscriptionUrl] = document;
    f.drive(f.core->storeDocument(f.profile, document));
    f.store->groupList = {Group{GroupType::Selector, members, "p3", std::nullopt, std::nullopt, "", "Proxy"},
                          Group{GroupType::URLTest, {members[3], members[4]}, "p4", std::nullopt,
                                std::string("https://probe.example.com/204"), "", "Auto"}};
    f.cloud.publishDdnsMap({{"n.example.com", "5.5.5.5"}}, Form::domains);
    f.core->delayLatency = Millis(100);
    f.core->groups = f.store->groupList;
    // The virtual clock moves while the tick waits, so the moment of the rewrite is taken when it
    // is logged, not when the tick ends.
    qint64 rewrittenAt = -1;
    CommonPrint::Sink logged;
    logged = commonPrint().setSink([&](const std::string &line) {
        if (line.find("profile rewritten with ddns map") != std::string::npos)
            rewrittenAt = f.time->monotonicMs();
        logged(line);
    });
    f.tick();
    commonPrint().setSink(logged);
    ASSERT_TRUE(f.controller->ddns().ddnsSilentTestPending());
    ASSERT_GE(rewrittenAt, 0);
    f.advance(Millis(rewrittenAt + 7'950 - f.time->monotonicMs()), Millis(50));
    EXPECT_TRUE(f.core->delayTests.empty());
    f.advance(Millis(500), Millis(50));
    // The 10 changed proxies at the settings' test address, and p3 and p4 again at the URL test's
    // own address: 12 jobs, 8 then 4. Selected: p3 (the select group) and p4 (the URL test).
    ASSERT_EQ(f.core->delayTests.size(), 12u);
    // Eight seconds after the rewrite (the clock moves in steps of 50 ms).
    EXPECT_GE(f.core->delayTestTimes[0] - rewrittenAt, 8'000);
    EXPECT_LT(f.core->delayTestTimes[0] - rewrittenAt, 8'050);
    EXPECT_EQ(f.core->delayTestTimes[7], f.core->delayTestTimes[0]);
    EXPECT_EQ(f.core->delayTestTimes[8] - f.core->delayTestTimes[0], 100);
    EXPECT_NE(std::find(f.core->delayTests.begin(), f.core->delayTests.end(), "https://probe.example.com/204::p4"),
              f.core->delayTests.end());
    EXPECT_EQ(f.store->delays[f.store->app.testUrl]["p0"], 120);
    EXPECT_EQ(f.store->sortNum, 1);
    EXPECT_TRUE(f.log.contains("[DDNS_TEST] silent delay test done, count=12, updated=12, changed=10, selected=2, "
                               "selectedTimeout=0/4"));
}

TEST(DdnsSilentTest, AllSelectedTimingOutRescuesAtMostTwiceInTwoMinutes)
{
    DdnsFixture f;
    f.tick();
    ASSERT_EQ(f.core->validatedTexts.size(), 1u);
    ASSERT_EQ(f.servers(), (std::vector<std::string>{"1.1.1.1", "3.3.3.3"}));
    // The rewrite happened during the tick, at most a few seconds of virtual time before its end.
    const qint64 start = f.time->monotonicMs();
    auto advanceTo = [&](qint64 offset) { f.advance(Millis(start + offset - f.time->monotonicMs())); };
    f.core->timeouts = {"a"};
    // First test 8 s after the rewrite: "a" (selected) times out, the rescue rotates only "a".
    advanceTo(9'000);
    // The rescue has ended when its own test is pending.
    ASSERT_TRUE(waitUntil(
        [&] { return f.core->validatedTexts.size() == 2 && f.controller->ddns().ddnsSilentTestPending(); }));
    EXPECT_EQ(f.controller->ddns().ddnsRescueCount(), 1);
    EXPECT_EQ(f.servers(), (std::vector<std::string>{"2.2.2.2", "3.3.3.3"}));
    EXPECT_TRUE(f.log.contains("[DDNS_TEST] selected proxies all timeout (1), trigger rescue replace #1, targets=1"));
    // The rescue's own test waits for the 38 s spacing after the first test, then rescues again.
    const std::size_t firstTests = f.core->delayTests.size();
    advanceTo(40'000);
    EXPECT_EQ(f.core->delayTests.size(), firstTests);
    EXPECT_EQ(f.controller->ddns().ddnsRescueCount(), 1);
    advanceTo(47'000);
    ASSERT_TRUE(waitUntil(
        [&] { return f.core->validatedTexts.size() == 3 && f.controller->ddns().ddnsSilentTestPending(); }));
    EXPECT_EQ(f.controller->ddns().ddnsRescueCount(), 2);
    EXPECT_EQ(f.servers(), (std::vector<std::string>{"1.1.1.1", "3.3.3.3"}));
    // The third test, 38 s later, is still inside the 120 s window: no third rescue.
    const std::size_t tests = f.core->delayTests.size();
    advanceTo(87'000);
    ASSERT_TRUE(waitUntil([&] { return f.core->delayTests.size() > tests; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.controller->ddns().ddnsRescueCount(), 2);
    EXPECT_EQ(f.core->validatedTexts.size(), 3u);
}

TEST(DdnsSmartDetection, RewritesWaitForTheManualSubscriptionWindow)
{
    DdnsFixture f;
    f.tick();
    ASSERT_EQ(f.core->validatedTexts.size(), 1u);
    f.cloud.publishDdnsMap({{"a.example.com", "6.6.6.6"}, {"b.example.com", "3.3.3.3"}});
    f.paced(f.client->refreshDdnsDomainMap());
    f.controller->ddns()._scheduleManualSubscriptionLikeDdnsPauseWindow();
    EXPECT_TRUE(f.controller->ddns().isDdnsReplacePausedForManualSubscription());
    f.paced(f.controller->ddns().replaceCurrentProfileByDdnsForTest());
    EXPECT_EQ(f.core->validatedTexts.size(), 1u);
    f.time->advance(Millis(60'000));
    EXPECT_FALSE(f.controller->ddns().isDdnsReplacePausedForManualSubscription());
    f.paced(f.controller->ddns().replaceCurrentProfileByDdnsForTest());
    EXPECT_EQ(f.core->validatedTexts.size(), 2u);
    EXPECT_EQ(f.servers(), (std::vector<std::string>{"6.6.6.6", "3.3.3.3"}));
}
