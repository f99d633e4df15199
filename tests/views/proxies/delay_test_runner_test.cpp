/*
 * Checks how delay tests over proxy groups behave, first against a real core talking to loopback
 * ports and then, for choosing targets, against a scripted core. The core fixture records each
 * call with the delay stored at that moment, so the tests can assert batching, spinners, sampling
 * and restarts from the call list alone. Time stands still until a test advances it, so a test of
 * unreachable nodes must first be driven until the recovery is waiting, then have the clock moved,
 * then be driven to its end.
 */
#include <gtest/gtest.h>

#include "providers/family_providers.h"
#include "views/proxies/delay_test_runner.h"

#include "proxies_fixture.h"
#include "support/controller_wiring.h"

using namespace proxies_test;

namespace {

const std::string kAutoUrl = "http://127.0.0.1/generate_204";

// A missing group is reported by name and yields an empty list. EXPECT is used because the ASSERT
// macros only work in functions returning void.
std::vector<Proxy> proxiesOf(CoreFixture &f, const std::string &group)
{
    auto found = f.group(group);
    EXPECT_TRUE(found.has_value()) << group;
    return found ? found->all.vector() : std::vector<Proxy>{};
}

// With no group address this resolves to the application's own, which is also the key that delays
// are looked up under after a test run with std::nullopt.
std::string appUrl(CoreFixture &f)
{
    return f.controller->proxyGroups().getRealTestUrl(std::nullopt);
}

// Runs a group test whose every result fails: once `tested` results are in, the recovery waits
// its 3 s on the application's clock, which the test moves on; the rest runs to its end.
void runFailingTest(CoreFixture &f, DelayTestRunner &runner, QCoro::Task<void> &&test, int tested)
{
    // Both conditions matter: the results must be in and the recovery must already be waiting, or
    // the clock would move before there is a wait to measure. A failed ASSERT leaves only this
    // helper, not the calling test.
    ASSERT_TRUE(f.driveUntil([&] { return f.core->finished >= tested && runner.recoveryRunning(); }));
    const std::size_t asked = f.core->calls.size();
    // Stops one millisecond short of the wait, at 2999 ms. Processing events then lets anything
    // already due run, so a sample sent too early would show up as an extra call.
    f.time->advance(Millis(DelayTestRunner::kRecoveryWait.count() - 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.core->calls.size(), asked) << "the sample waits 3 s";
    f.time->advance(Millis(1));
    f.drive(std::move(test));
}

} // namespace

// Four listeners serve all 250 nodes. Batching is proved from the records made as each call
// started: how many results were finished and which delay was stored.
TEST(DelayTestOnTheCore, ReachableNodesRunInBatchesOfAHundredEachMarkedWhenItStarts)
{
    LoopbackNodes nodes(4);
    SubscriptionProfile document;
    document.proxyCount = 250;
    document.autoMembers = 0;
    document.ports = nodes.ports;
    CoreFixture f(document.document());
    f.startCore();
    DelayTestRunner runner(*f.controller);
    const auto proxies = proxiesOf(f, "Proxy");
    ASSERT_EQ(proxies.size(), 250u);
    const std::int64_t sortBefore = f.container->read(sortNumProvider);
    // Names count from zero here, so this is the first node of the third batch. Each call records
    // whether this node has a stored value yet, which shows when that batch was marked.
    f.core->probe = SubscriptionProfile::nodeName(200);

    f.drive(runner.delayTest(proxies, std::nullopt));

    // Three batches of 100, 100 and 50: a batch starts only when the one before has finished,
    // and every target of a batch shows its spinner (value 0) when its batch starts, not earlier.
    const auto &calls = f.core->calls;
    ASSERT_EQ(calls.size(), 250u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(calls[i].name);
        EXPECT_EQ(calls[i].name, SubscriptionProfile::nodeName(int(i)));
        // Integer division gives the results that must be in before a call starts: 0 for calls 0
        // to 99, 100 for calls 100 to 199, and 200 for calls 200 to 249.
        EXPECT_EQ(calls[i].finishedBefore, int(i / 100) * 100);
        EXPECT_EQ(calls[i].storedAtStart, std::optional<std::int64_t>(0));
        // The third batch keeps its old (absent) values until the first two have finished.
        EXPECT_EQ(calls[i].probeStored, i >= 200);
    }
    const std::string url = appUrl(f);
    for (int i = 0; i < 250; ++i) {
        const auto value = f.delayOf(url, SubscriptionProfile::nodeName(i));
        ASSERT_TRUE(value.has_value());
        EXPECT_GT(*value, 0) << SubscriptionProfile::nodeName(i);
    }
    // The sort counter moves once for the whole test, not once per batch.
    EXPECT_EQ(f.container->read(sortNumProvider), sortBefore + 1);
    EXPECT_EQ(f.core->preloads, 0);
    EXPECT_FALSE(runner.recoveryRunning());
}

// Follows one complete failure through sample, restart and re-test, then repeats it inside and
// after the hold-off. The ports stay closed throughout, so each round fails in full.
TEST(DelayTestOnTheCore, WhenEveryNodeIsDownTheRecoverySamplesRestartsOnceAndHoldsOffForAMinute)
{
    SubscriptionProfile document;
    document.proxyCount = 7;
    document.autoMembers = 0;
    document.ports = LoopbackNodes::closedPorts(7);
    CoreFixture f(document.document());
    f.startCore();
    DelayTestRunner runner(*f.controller);
    const auto proxies = proxiesOf(f, "Proxy");
    const std::string url = appUrl(f);
    const std::int64_t sortBefore = f.container->read(sortNumProvider);

    const qint64 started = scheduler().monotonicMs();
    runFailingTest(f, runner, runner.delayTest(proxies, std::nullopt), 7);
    // A copy, so the records survive the clearing of the fixture's list further down.
    const auto calls = f.core->calls;
    // 7 marked tests, a sample of three (first, middle, last) without spinners after the 3 s
    // wait, then a core restart and 7 marked tests again.
    ASSERT_EQ(calls.size(), 17u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(calls[std::size_t(i)].storedAtStart, std::optional<std::int64_t>(0));
    const std::vector<std::string> sample{calls[7].name, calls[8].name, calls[9].name};
    EXPECT_EQ(sample, (std::vector<std::string>{"node-0001", "node-0004", "node-0007"}));
    // The sample still sees the -1 left by the failed first round. A 0 here would mean that
    // sampling had marked the nodes as being tested.
    for (int i = 7; i < 10; ++i)
        EXPECT_EQ(calls[std::size_t(i)].storedAtStart, std::optional<std::int64_t>(-1)) << "sampled with a spinner";
    for (int i = 10; i < 17; ++i)
        EXPECT_EQ(calls[std::size_t(i)].storedAtStart, std::optional<std::int64_t>(0));
    EXPECT_EQ(f.core->preloads, 1);
    ASSERT_TRUE(runner.lastFailedRecoveryAt().has_value());
    EXPECT_GE(*runner.lastFailedRecoveryAt() - started, DelayTestRunner::kRecoveryWait.count());
    // One bump after the test, one after the re-test.
    EXPECT_EQ(f.container->read(sortNumProvider), sortBefore + 2);
    EXPECT_EQ(f.delayOf(url, "node-0007"), std::optional<std::int64_t>(-1));

    // Another complete failure within the minute: tested, no recovery, no restart.
    f.core->calls.clear();
    // Driven directly and without touching the clock, because with the gate closed there is no
    // recovery wait to get through.
    f.drive(runner.delayTest(proxies, std::nullopt));
    EXPECT_EQ(f.core->calls.size(), 7u);
    EXPECT_EQ(f.core->preloads, 1);

    // A minute after the failed sample the gate opens again.
    f.time->advance(Millis(DelayTestRunner::kRecoveryGate.count()));
    f.core->calls.clear();
    // The helper waits for at least 7 finished results. The count left from the earlier rounds
    // would satisfy that at once, before this round had produced any.
    f.core->finished = 0;
    runFailingTest(f, runner, runner.delayTest(proxies, std::nullopt), 7);
    EXPECT_EQ(f.core->calls.size(), 17u);
    // The restart count is never reset, so 2 means one restart in the first round and one in this
    // round.
    EXPECT_EQ(f.core->preloads, 2);
}

// The helper for failing tests is not used, since a node has to come up between the full failure
// and the end of the wait.
TEST(DelayTestOnTheCore, ASampleThatAnswersEndsTheRecoveryWithoutARestart)
{
    // Node 4 (the middle of seven) comes up while the recovery waits.
    std::vector<int> ports = LoopbackNodes::closedPorts(7);
    SubscriptionProfile document;
    document.proxyCount = 7;
    document.autoMembers = 0;
    document.ports = ports;
    CoreFixture f(document.document());
    f.startCore();
    DelayTestRunner runner(*f.controller);
    const auto proxies = proxiesOf(f, "Proxy");
    const std::int64_t sortBefore = f.container->read(sortNumProvider);

    auto test = runner.delayTest(proxies, std::nullopt);
    ASSERT_TRUE(f.driveUntil([&] { return f.core->finished == 7 && runner.recoveryRunning(); }));
    QTcpServer revived;
    // Index 3 is node-0004, the one the sample takes as its middle: 7 / 2 = 3. Reviving a node
    // outside the sample, such as node-0002, would still leave the sample failing.
    ASSERT_TRUE(revived.listen(QHostAddress::LocalHost, quint16(ports[3])));
    f.time->advance(DelayTestRunner::kRecoveryWait);
    f.drive(std::move(test));

    // 7 tests plus 3 samples; an answering sample means no re-test of the whole group.
    EXPECT_EQ(f.core->calls.size(), 10u);
    EXPECT_EQ(f.core->preloads, 0);
    // The time is kept only for a failed sample, so this recovery leaves nothing for the
    // one-minute gate to count from.
    EXPECT_FALSE(runner.lastFailedRecoveryAt().has_value());
    // One step after the test and one after the sample, although no re-test followed.
    EXPECT_EQ(f.container->read(sortNumProvider), sortBefore + 2);
    EXPECT_GT(f.delayOf(appUrl(f), "node-0004").value_or(-1), 0);
}

// Both tests are started before either is driven to its end, so their failures overlap. The second
// group is tested with an address of its own.
TEST(DelayTestOnTheCore, TwoCompleteFailuresAtOnceShareOneRecovery)
{
    SubscriptionProfile document;
    document.proxyCount = 3;
    document.autoMembers = 3;
    document.ports = LoopbackNodes::closedPorts(3);
    CoreFixture f(document.document());
    f.startCore();
    DelayTestRunner runner(*f.controller);
    auto first = runner.delayTest(proxiesOf(f, "Proxy"), std::nullopt);
    auto second = runner.delayTest(proxiesOf(f, "Auto"), kAutoUrl);
    // Exactly 6 results, 3 from each group, so both have failed completely before the clock moves.
    // One advance then serves both tests, as they wait on the same recovery.
    ASSERT_TRUE(f.driveUntil([&] { return f.core->finished == 6 && runner.recoveryRunning(); }));
    f.time->advance(DelayTestRunner::kRecoveryWait);
    f.drive(std::move(first));
    f.drive(std::move(second));
    EXPECT_EQ(f.core->preloads, 1);
    EXPECT_FALSE(runner.recoveryRunning());
}

// One reachable and one closed node show that a single failure stores -1 like a group test does,
// but neither starts a recovery nor moves the sort counter.
TEST(DelayTestOnTheCore, ASingleProxyTestMarksAndStoresWithoutSortOrRecovery)
{
    LoopbackNodes nodes(1);
    SubscriptionProfile document;
    document.proxyCount = 2;
    document.autoMembers = 0;
    document.ports = {nodes.ports[0], LoopbackNodes::closedPorts(1)[0]};
    CoreFixture f(document.document());
    f.startCore();
    DelayTestRunner runner(*f.controller);
    const std::int64_t sortBefore = f.container->read(sortNumProvider);
    const auto proxies = proxiesOf(f, "Proxy");

    f.drive(runner.proxyDelayTest(proxies[0], std::nullopt));
    f.drive(runner.proxyDelayTest(proxies[1], std::nullopt));
    ASSERT_EQ(f.core->calls.size(), 2u);
    EXPECT_EQ(f.core->calls[0].storedAtStart, std::optional<std::int64_t>(0));
    EXPECT_GT(f.delayOf(appUrl(f), "node-0001").value_or(-1), 0);
    EXPECT_EQ(f.delayOf(appUrl(f), "node-0002"), std::optional<std::int64_t>(-1));
    EXPECT_EQ(f.container->read(sortNumProvider), sortBefore);
    EXPECT_EQ(f.core->preloads, 0);
    EXPECT_FALSE(runner.recoveryRunning());
}

// Target resolution on a scripted core: nested selections, test addresses and duplicates.
TEST(DelayTestTargets, NamesResolveThroughSelectionsToTheirTestAddresses)
{
    // Declared first and so destroyed last, after the controller and runner. The database and
    // paths likewise precede the container, which is handed their addresses.
    ScopedVirtualScheduler time;
    ScopedTempAppPath env;
    Database db{env.paths()};
    state::ProviderContainer container({databaseProvider.overrideWithValue(&db), appPathProvider.overrideWithValue(&env.paths())});
    container.keepAlive(configProvider);
    AppController::Dependencies deps;
    deps.core = std::make_shared<ScriptedCore>();
    deps.stores = providerStores(container);
    deps.global = std::make_shared<RecordingGlobal>();
    AppController controller(withInstalledPreferences(std::move(deps)));
    DelayTestRunner runner(controller);

    auto proxy = [](std::string name, std::string type = "Shadowsocks") { return Proxy{std::move(name), std::move(type), {}, {}}; };
    // The spaces around the address are deliberate: the expected targets hold it trimmed.
    Group inner{GroupType::Selector, {proxy("a"), proxy("b")}, std::string("b"), {}, std::string(" http://inner.test/ "), "", "Inner"};
    Group bare{GroupType::Selector, {proxy("c")}, std::string("c"), {}, std::nullopt, "", "Bare"};
    // Members that are groups appear only by name, so their selections are found through the
    // groups stored below. "a" is listed twice to show that duplicates collapse.
    Group outer{GroupType::Selector, {proxy("Inner", "Selector"), proxy("Bare", "Selector"), proxy("a"), proxy("a")},
                std::string("a"), {}, std::string("http://outer.test/"), "", "Outer"};
    container.notifier(groupsProvider).setState({outer, inner, bare});

    struct Case
    {
        const char *what;
        std::string appUrl;
        std::optional<std::string> groupUrl;
        std::vector<DelayTestRunner::Target> expected;
    };
    // In the first case Inner leads to its selection b with Inner's own address. Bare leads to c,
    // which falls back to the outer address, and the two entries for a become one, so four members
    // give three targets in member order.
    const std::vector<Case> cases{
        {"nested groups use their own address, else the group's", "http://app.test/", std::string("http://outer.test/"),
         {{"b", "http://inner.test/"}, {"c", "http://outer.test/"}, {"a", "http://outer.test/"}}},
        {"without a group address the application's", "http://app.test/", std::nullopt,
         {{"b", "http://inner.test/"}, {"c", "http://app.test/"}, {"a", "http://app.test/"}}},
        {"with neither, the empty address", "", std::nullopt,
         {{"b", "http://inner.test/"}, {"c", ""}, {"a", ""}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        container.notifier(appSettingProvider).update([&](const AppSettingProps &p) {
            auto next = p;
            next.testUrl = c.appUrl;
            return next;
        });
        EXPECT_EQ(runner.groupTargets(outer.all, c.groupUrl), c.expected);
    }

    // Samples: everything below four, else first, middle and last.
    auto targets = [](int n) {
        std::vector<DelayTestRunner::Target> list;
        for (int i = 0; i < n; ++i)
            list.push_back({std::to_string(i), ""});
        return list;
    };
    // The middle is index n / 2 rounded down: 4 gives 2, 5 gives 2 and 10 gives 5. Four is the
    // smallest count at which a node is left out.
    const std::vector<std::pair<int, std::vector<std::string>>> samples{
        {0, {}}, {3, {"0", "1", "2"}}, {4, {"0", "2", "3"}}, {5, {"0", "2", "4"}}, {10, {"0", "5", "9"}}};
    for (const auto &[n, expected] : samples) {
        std::vector<std::string> names;
        for (const auto &t : DelayTestRunner::sampleTargets(targets(n)))
            names.push_back(t.name);
        EXPECT_EQ(names, expected) << n;
    }

    // An empty group asks nothing, still bumps the sort counter, and recovers nothing.
    const std::int64_t sortBefore = container.read(sortNumProvider);
    // With no targets there is no result that could count as a complete failure, so the task ends
    // without any clock movement.
    runTask(runner.delayTest({}, std::nullopt));
    EXPECT_EQ(container.read(sortNumProvider), sortBefore + 1);
    EXPECT_FALSE(runner.recoveryRunning());
}
