#include <gtest/gtest.h>

#include "common/completer.h"
#include "common/scheduler.h"
#include "providers/app_state_providers.h"
#include "providers/network_detection.h"

using namespace std::chrono_literals;
using state::ProviderContainer;

namespace {

// Each lookup waits until the test answers it.
class NetworkDetectionTest : public ::testing::Test
{
protected:
    struct Call
    {
        CancelToken token;
        Completer<Result<IpInfo>> answer;
    };
    void SetUp() override
    {
        saved = NetworkDetection::checkIp();
        NetworkDetection::checkIp() = [this](CancelToken token) -> QCoro::Task<Result<IpInfo>> {
            calls.push_back(std::make_shared<Call>(Call{token, {}}));
            auto future = calls.back()->answer.future();
            co_return co_await future;
        };
        c.notifier(initProvider).setState(true);
        sub = c.listen(networkDetectionProvider, [this](const NetworkDetectionState &s) { states.push_back(s); });
    }
    void TearDown() override { NetworkDetection::checkIp() = saved; }

    void check()
    {
        c.notifier(networkDetectionProvider).startCheck();
        clock->advance(NetworkDetection::kDebounce);
    }
    static Result<IpInfo> address(std::string ip) { return Result<IpInfo>::success(IpInfo{std::move(ip), "HK"}); }
    static NetworkDetectionState loading() { return {true, std::nullopt}; }
    static NetworkDetectionState known(std::string ip) { return {false, IpInfo{std::move(ip), "HK"}}; }

    ScopedVirtualScheduler clock;
    NetworkDetection::CheckIp saved;
    std::vector<std::shared_ptr<Call>> calls;
    std::vector<NetworkDetectionState> states;
    ProviderContainer c;
    state::Subscription sub;
};

TEST_F(NetworkDetectionTest, ABurstOfRequestsRunsOneCheckAfterTheLast)
{
    for (int i = 0; i < 5; ++i) {
        c.notifier(networkDetectionProvider).startCheck();
        clock->advance(50ms);
    }
    EXPECT_TRUE(calls.empty());
    clock->advance(249ms);
    EXPECT_TRUE(calls.empty());
    clock->advance(1ms);
    ASSERT_EQ(calls.size(), 1u);
    calls[0]->answer.complete(address("1.1.1.1"));
    EXPECT_EQ(c.read(networkDetectionProvider), known("1.1.1.1"));
}

TEST_F(NetworkDetectionTest, NothingBeforeInitialisation)
{
    c.notifier(initProvider).setState(false);
    check();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(c.read(networkDetectionProvider), loading());
}

TEST_F(NetworkDetectionTest, TheNewestCheckWinsAndTheOlderIsCancelled)
{
    check();
    check();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0]->token.isCancelled());
    calls[1]->answer.complete(address("2.2.2.2"));
    calls[0]->answer.complete(Result<IpInfo>::error("cancelled"));
    EXPECT_EQ(c.read(networkDetectionProvider), known("2.2.2.2"));
    EXPECT_EQ(states.back(), known("2.2.2.2"));
}

TEST_F(NetworkDetectionTest, StoppedProxyReusesAKnownAddressAfterOneLookup)
{
    check(); // first check: always runs (stopped)
    calls.back()->answer.complete(address("1.1.1.1"));
    check(); // stopped again with an address: nothing
    EXPECT_EQ(calls.size(), 1u);

    c.notifier(runTimeProvider).setState(1000); // started: always runs
    check();
    ASSERT_EQ(calls.size(), 2u);
    calls.back()->answer.complete(address("1.1.1.1"));
    c.notifier(runTimeProvider).setState(std::nullopt); // first check after stopping runs
    check();
    ASSERT_EQ(calls.size(), 3u);
    // Every service failed: no address.
    calls.back()->answer.complete(Result<IpInfo>{});
    EXPECT_EQ(c.read(networkDetectionProvider), (NetworkDetectionState{false, std::nullopt}));
    // Two checks with the same answer still publish loading and then the address each time (the
    // very first loading equals the first state and is not published again).
    const std::vector<NetworkDetectionState> expected = {known("1.1.1.1"), loading(), known("1.1.1.1"), loading(),
                                                         (NetworkDetectionState{false, std::nullopt})};
    EXPECT_EQ(states, expected);
}

} // namespace
