// GlobalState::init runs the initialisation at most once per success: callers share a running
// one, a success is kept, a failure is passed on and the next call starts afresh.
#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/completer.h"
#include "controller/global_state.h"
#include "support/async_test.h"

namespace {

TEST(GlobalStateInit, SharedWhileRunningKeptAfterSuccessRetriedAfterFailure)
{
    GlobalState global;
    int runs = 0;
    bool fail = true;
    Completer<void> gate;
    auto *container = reinterpret_cast<state::ProviderContainer *>(0x1234);
    global.showCrashTest = true;
    global.setInitializer([&](int version) -> QCoro::Task<state::ProviderContainer *> {
        ++runs;
        EXPECT_EQ(version, 7);
        auto wait = gate.future();
        co_await wait;
        if (fail)
            throw AppError("settings unreadable");
        co_return container;
    });

    auto first = global.init(7);
    auto second = global.init(7);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(global.showCrashTest);
    gate.complete();
    EXPECT_THROW(runTask(std::move(first)), AppError);
    EXPECT_THROW(runTask(std::move(second)), AppError);

    fail = false;
    EXPECT_EQ(runTask(global.init(7)), container);
    EXPECT_EQ(runTask(global.init(7)), container);
    EXPECT_EQ(runs, 2);
}

} // namespace
