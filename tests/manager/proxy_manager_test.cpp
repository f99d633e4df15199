/*
 * Checks when the system-proxy manager calls the platform and with which arguments, using a
 * platform that records calls as text. A test edits the network, kernel or run-time provider
 * through the fixture, which flushes at once, and then takes the calls recorded since the last
 * look. The platform can hold its answers, which shows how changes queue up behind an unanswered
 * call, or refuse or throw, which shows where errors end up. The platform is installed globally,
 * so it must be in place before a manager is created and removed before it is destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/common_print.h"
#include "common/uncaught_errors.h"
#include "manager/proxy_manager.h"
#include "plugins/proxy_platform.h"
#include "plugins/recording_proxy_platform.h"
#include "providers/app_container.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/settings_providers.h"

using state::ProviderContainer;

namespace {

const std::vector<std::string> kBypass = {"localhost", "127.*"};

// The recorded form of a start, so 7891 gives "StartProxy(7891, localhost, 127.*)". It fits only
// while the bypass list is kBypass; steps that change the list spell the text out.
std::string startCall(int port)
{
    return "StartProxy(" + std::to_string(port) + ", localhost, 127.*)";
}

// Real providers (profiles fixed, no database) and the recording platform behind the real facade.
struct Fixture
{
    Fixture() : container(createAppContainer({profilesProvider.overrideWithValue(std::vector<Profile>{})})), c(*container)
    {
        setProxyPlatform(&platform);
        network([](NetworkProps &n) { n.bypassDomain = kBypass; });
    }
    // The body runs before the members are destroyed, so the global pointer is cleared while the
    // platform still exists.
    ~Fixture() { setProxyPlatform(nullptr); }

    // The edit works on a copy that then becomes the new state. After the flush the manager has
    // reacted, so take() can follow directly.
    void network(const std::function<void(NetworkProps &)> &edit)
    {
        c.notifier(networkSettingProvider).update([&](NetworkProps n) {
            edit(n);
            return n;
        });
        c.flush();
    }
    void kernel(const std::function<void(ClashConfig &)> &edit)
    {
        c.notifier(patchClashConfigProvider).update([&](ClashConfig k) {
            edit(k);
            return k;
        });
        c.flush();
    }
    // No value means stopped; a number means running, and 0 counts as running too.
    void runTime(std::optional<std::int64_t> ms)
    {
        c.notifier(runTimeProvider).setState(ms);
        c.flush();
    }
    // The calls recorded since the last look.
    std::vector<std::string> take()
    {
        auto calls = std::move(platform.calls);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before new
        // calls are recorded.
        platform.calls.clear();
        return calls;
    }

    RecordingProxyPlatform platform;
    // Must stay above the reference, which the constructor binds to the object this pointer owns.
    std::unique_ptr<ProviderContainer> container;
    ProviderContainer &c;
};

using Calls = std::vector<std::string>;

} // namespace

TEST(ProxyManager, FollowsStartStopAndTheSwitchAndIgnoresEverythingElse)
{
    Fixture f;
    f.network([](NetworkProps &n) { n.systemProxy = true; });
    f.kernel([](ClashConfig &k) { k.mixedPort = 7891; });

    ProxyManager manager(f.c);
    EXPECT_EQ(f.take(), Calls{"StopProxy()"}) << "a proxy left by an earlier run is cleared at creation";

    struct Step
    {
        const char *what;
        std::function<void(Fixture &)> act;
        Calls expected;
    };
    // The steps share one fixture and build on each other, so their order matters: port 7900 and
    // the list "*.lan" show up again in later starts. What counts is whether the proxy's own state
    // changed, not whether the call would differ, so "switch off while stopped" repeats
    // StopProxy(). Ticks from 1000 to 5000 leave the state at running and cause no call.
    const std::vector<Step> steps = {
        {"start", [](Fixture &x) { x.runTime(0); }, {startCall(7891)}},
        {"run-time ticks", [](Fixture &x) { for (int s = 1; s <= 5; ++s) x.runTime(s * 1000); }, {}},
        {"TUN on", [](Fixture &x) { x.kernel([](ClashConfig &k) { k.tun.enable = true; }); }, {}},
        {"unrelated network setting", [](Fixture &x) { x.network([](NetworkProps &n) { n.routeMode = RouteMode::bypassPrivate; }); }, {}},
        {"port change while on", [](Fixture &x) { x.kernel([](ClashConfig &k) { k.mixedPort = 7900; }); }, {startCall(7900)}},
        {"bypass list change while on", [](Fixture &x) { x.network([](NetworkProps &n) { n.bypassDomain = {"*.lan"}; }); },
         {"StartProxy(7900, *.lan)"}},
        {"switch off", [](Fixture &x) { x.network([](NetworkProps &n) { n.systemProxy = false; }); }, {"StopProxy()"}},
        {"ticks while switched off", [](Fixture &x) { x.runTime(9000); }, {}},
        {"switch on", [](Fixture &x) { x.network([](NetworkProps &n) { n.systemProxy = true; }); }, {"StartProxy(7900, *.lan)"}},
        {"stop", [](Fixture &x) { x.runTime(std::nullopt); }, {"StopProxy()"}},
        {"switch off while stopped", [](Fixture &x) { x.network([](NetworkProps &n) { n.systemProxy = false; }); }, {"StopProxy()"}},
        {"start with the switch off: a new state, cleared again", [](Fixture &x) { x.runTime(0); }, {"StopProxy()"}},
    };
    for (const auto &step : steps) {
        step.act(f);
        // Taking the calls also empties the log, so each step is compared with its own calls only.
        EXPECT_EQ(f.take(), step.expected) << step.what;
    }
}

TEST(ProxyManager, ABurstWhileTheSystemAnswersEndsWithTheLastState)
{
    struct Case
    {
        const char *name;
        std::vector<std::optional<std::int64_t>> runTimes; // after the first start, within one tick
        Calls afterRelease;
        // The port the platform is left with at the end, or no value when the proxy is cleared.
        std::optional<int> applied;
    };
    const std::vector<Case> cases = {
        {"start, stop, start", {std::nullopt, 0}, {startCall(7890)}, 7890},
        {"start, stop", {std::nullopt}, {"StopProxy()"}, std::nullopt},
        {"start, stop, start, stop", {std::nullopt, 0, std::nullopt}, {"StopProxy()"}, std::nullopt},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.network([](NetworkProps &n) { n.systemProxy = true; });
        ProxyManager manager(f.c);
        // Discards the clearing made at creation. Holding starts only afterwards, so that first
        // call has already been answered and blocks nothing.
        f.take();
        f.platform.hold = true;
        f.runTime(0);
        for (const auto &runTime : c.runTimes)
            f.runTime(runTime);
        EXPECT_EQ(f.take(), Calls{startCall(7890)}) << c.name << ": later states wait for the answer";
        EXPECT_EQ(f.platform.heldCalls(), 1u) << c.name;
        // Answers the first start, whereupon the manager sends the newest waiting state. That call
        // is held as well, which is why a second release follows. For "start, stop, start" it is
        // another start with 7890: the stop in between is never sent.
        f.platform.release();
        EXPECT_EQ(f.take(), c.afterRelease) << c.name << ": only the newest waiting state is applied";
        f.platform.release();
        EXPECT_EQ(f.platform.heldCalls(), 0u) << c.name;
        EXPECT_EQ(f.platform.applied, c.applied) << c.name;
        EXPECT_EQ(f.take(), Calls{}) << c.name;

        // The chain is free again: the next change is applied at once.
        f.platform.hold = false;
        // Picks the opposite of the final state so that a call is due: a stop if a port is
        // applied, otherwise a start.
        f.runTime(c.applied ? std::nullopt : std::optional<std::int64_t>(0));
        EXPECT_EQ(f.take(), Calls{c.applied ? "StopProxy()" : startCall(7890)}) << c.name;
    }
}

TEST(ProxyManager, StartedWithTheSwitchOnSetsTheProxyAtOnce)
{
    Fixture f;
    // Switch and run time are set before the manager exists, so its first call is the start
    // itself, with no clearing ahead of it. The port is the configuration's default.
    f.network([](NetworkProps &n) { n.systemProxy = true; });
    f.runTime(0);
    ProxyManager manager(f.c);
    EXPECT_EQ(f.take(), Calls{startCall(7890)});
}

TEST(ProxyManager, RefusalAndFailureAreLoggedNotRetriedAndNoFacadeDoesNothing)
{
    std::vector<std::string> lines;
    // The sink refers to the local vector, so the previous one is kept and put back at the end.
    auto previousSink = commonPrint().setSink([&](const std::string &line) { lines.push_back(line); });

    Fixture f;
    f.network([](NetworkProps &n) { n.systemProxy = true; });
    f.platform.answer = false;
    ProxyManager manager(f.c);
    f.runTime(0);
    // The refused clearing does not block the start after it: both calls reach the platform.
    EXPECT_EQ(f.take(), (Calls{"StopProxy()", startCall(7890)}));
    f.runTime(1000);
    EXPECT_EQ(f.take(), Calls{}) << "a refusal is not retried";
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("refused"), std::string::npos) << lines.back();

    // A platform that throws: the error stays inside the manager's own call and reaches the
    // handler of uncaught errors.
    struct Throwing final : ProxyPlatform
    {
        QCoro::Task<std::optional<bool>> startProxy(int, std::vector<std::string>) override
        {
            throw std::runtime_error("no settings daemon");
            // Never reached, but it makes the function a coroutine. The exception is therefore
            // stored in the task and appears when the task is awaited, not at the call.
            co_return std::nullopt;
        }
        QCoro::Task<std::optional<bool>> stopProxy() override
        {
            throw std::runtime_error("no settings daemon");
            co_return std::nullopt;
        }
    } throwing;
    std::vector<std::string> uncaught;
    UncaughtErrors::setWriter([&](const std::string &error, const std::string &) { uncaught.push_back(error); });
    setProxyPlatform(&throwing);
    // The manager was created with the other platform installed, yet this change reaches the
    // throwing one: the platform is looked up when a call is made.
    f.runTime(std::nullopt);
    EXPECT_NE(lines.back().find("no settings daemon"), std::string::npos) << lines.back();
    ASSERT_EQ(uncaught.size(), 1u);
    EXPECT_NE(uncaught.front().find("no settings daemon"), std::string::npos);
    // The writer refers to a local vector, so it is removed before that goes out of scope.
    UncaughtErrors::setWriter({});
    setProxyPlatform(&f.platform);

    // Shares the container with the first manager, so both see the next start. The single recorded
    // call also shows that creating this one cleared nothing.
    ProxyManager headless(f.c, nullptr);
    f.runTime(0);
    EXPECT_EQ(f.take(), Calls{startCall(7890)}) << "only the manager with a facade acted";
    commonPrint().setSink(previousSink);
}
