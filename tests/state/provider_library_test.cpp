#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/scheduler.h"
#include "state/state.h"
#include "support/async_test.h"

using namespace state;
using namespace std::chrono_literals;

namespace {

template<typename T>
struct Holder : Notifier<T>
{
    T build(Ref &) override { return T{}; }
};

enum class Colour { red, green };
struct Point
{
    int x = 0;
    std::string label;
    bool operator==(const Point &) const = default;
};

// Counts the publications a listener sees for one assignment of `next` over `first`.
template<typename T>
int publicationsFor(T first, T next)
{
    NotifierProvider<Holder<T>> p("p", Lifetime::keepAlive);
    ProviderContainer c;
    c.notifier(p).setState(first);
    int seen = 0;
    auto sub = c.listen(p, [&](const T &) { ++seen; });
    c.notifier(p).setState(next);
    return seen;
}

TEST(ProviderLibrary, PublicationRulePerKindOfState)
{
    // Values and records by value; collections only as new objects; NaN is always a change.
    EXPECT_EQ(publicationsFor(true, true), 0);
    EXPECT_EQ(publicationsFor(true, false), 1);
    EXPECT_EQ(publicationsFor(Colour::red, Colour::red), 0);
    EXPECT_EQ(publicationsFor(Colour::red, Colour::green), 1);
    EXPECT_EQ(publicationsFor(7, 7), 0);
    EXPECT_EQ(publicationsFor(std::string("a"), std::string("a")), 0);
    EXPECT_EQ(publicationsFor(std::string("a"), std::string("b")), 1);
    EXPECT_EQ(publicationsFor(Point{1, "a"}, Point{1, "a"}), 0);
    EXPECT_EQ(publicationsFor(Point{1, "a"}, Point{1, "b"}), 1);
    EXPECT_EQ(publicationsFor(1.5, 1.5), 0);
    EXPECT_EQ(publicationsFor(std::nan(""), std::nan("")), 1);
    EXPECT_EQ(publicationsFor(std::optional<int>(), std::optional<int>()), 0);
    EXPECT_EQ(publicationsFor(std::vector<int>{1, 2}, std::vector<int>{1, 2}), 1);
    EXPECT_EQ(publicationsFor(std::vector<int>{}, std::vector<int>{}), 1);
    EXPECT_EQ(publicationsFor(std::set<int>{1}, std::set<int>{1}), 1);
    EXPECT_EQ(publicationsFor(std::map<int, int>{{1, 1}}, std::map<int, int>{{1, 1}}), 1);
}

struct MaybeNotifier : Notifier<int>
{
    int build(Ref &) override { return 5; }
};

TEST(ProviderLibrary, UpdateWithANullResultChangesNothing)
{
    NotifierProvider<MaybeNotifier> p("p", Lifetime::keepAlive);
    ProviderContainer c;
    std::vector<int> seen;
    auto sub = c.listen(p, [&](const int &v) { seen.push_back(v); });
    c.notifier(p).update([](const int &) -> std::optional<int> { return std::nullopt; });
    EXPECT_EQ(c.read(p), 5);
    c.notifier(p).update([](const int &v) -> std::optional<int> { return v + 1; });
    c.notifier(p).update([](const int &v) { return v * 2; });
    EXPECT_EQ(seen, (std::vector<int>{6, 12}));
}

TEST(ProviderLibrary, ListenTellsPreviousAndNextAndFiresImmediatelyOnlyWhenAsked)
{
    NotifierProvider<Holder<int>> p("p", Lifetime::keepAlive);
    ProviderContainer c;
    std::vector<std::pair<std::optional<int>, int>> withImmediate, without;
    auto a = c.listen(p, [&](const std::optional<int> &prev, const int &next) { withImmediate.push_back({prev, next}); }, true);
    auto b = c.listen(p, [&](const std::optional<int> &prev, const int &next) { without.push_back({prev, next}); });
    c.notifier(p).setState(3);
    b.close();
    c.notifier(p).setState(4);
    using Calls = std::vector<std::pair<std::optional<int>, int>>;
    EXPECT_EQ(withImmediate, (Calls{{std::nullopt, 0}, {0, 3}, {3, 4}}));
    EXPECT_EQ(without, (Calls{{0, 3}}));
}

struct Settings
{
    int port = 7890;
    std::string mode = "rule";
    bool operator==(const Settings &) const = default;
};

TEST(ProviderLibrary, ASelectionRecomputesOnlyWhenTheSelectedPartChanges)
{
    NotifierProvider<Holder<Settings>> settings("settings", Lifetime::keepAlive);
    NotifierProvider<Holder<std::optional<qint64>>> runTime("runTime", Lifetime::keepAlive);
    int startBuilds = 0, dependentBuilds = 0;
    Provider<bool> isStart("isStart", [&](Ref &ref) {
        ++startBuilds;
        return ref.watch(runTime, [](const std::optional<qint64> &t) { return t.has_value(); });
    });
    Provider<std::string> dependent("dependent", [&](Ref &ref) {
        ++dependentBuilds;
        return (ref.watch(isStart) ? "on:" : "off:") + ref.watch(settings, [](const Settings &s) { return s.mode; });
    });
    ProviderContainer c;
    std::vector<std::string> seen;
    auto sub = c.listen(dependent, [&](const std::string &v) { seen.push_back(v); });
    for (qint64 t = 0; t < 5000; t += 1000) {
        c.notifier(runTime).setState(t);
        c.flush();
    }
    c.notifier(settings).update([](Settings s) { s.port = 1; return s; });
    c.flush();
    EXPECT_EQ(seen, (std::vector<std::string>{"on:rule"}));
    EXPECT_EQ(startBuilds, 2); // first build, then the first tick; later ticks select the same presence
    EXPECT_EQ(dependentBuilds, 2);
    c.notifier(settings).update([](Settings s) { s.mode = "global"; return s; });
    c.notifier(runTime).setState(std::nullopt);
    c.flush();
    EXPECT_EQ(seen, (std::vector<std::string>{"on:rule", "off:global"}));
    EXPECT_EQ(dependentBuilds, 3);
}

TEST(ProviderLibrary, ADiamondRecomputesOncePerRealChange)
{
    NotifierProvider<Holder<int>> source("source", Lifetime::keepAlive);
    Provider<int> left("left", [&](Ref &ref) { return ref.watch(source) + 1; });
    Provider<int> right("right", [&](Ref &ref) { return ref.watch(source) * 10; });
    int builds = 0;
    Provider<std::pair<int, int>> both("both", [&](Ref &ref) {
        ++builds;
        return std::make_pair(ref.watch(left), ref.watch(right));
    });
    ProviderContainer c;
    std::vector<std::pair<int, int>> seen;
    auto sub = c.listen(both, [&](const std::pair<int, int> &v) { seen.push_back(v); });
    c.notifier(source).setState(1);
    c.notifier(source).setState(2); // two writes before the flush: one recomputation
    c.flush();
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 20}}));
    EXPECT_EQ(builds, 2);
    // A read of a stale provider brings it up to date at once, before any flush.
    c.notifier(source).setState(3);
    EXPECT_EQ(c.read(both), std::make_pair(4, 30));
    c.flush();
    EXPECT_EQ(builds, 3);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(ProviderLibrary, AnEqualRecomputedValueIsNotPublished)
{
    NotifierProvider<Holder<int>> source("source", Lifetime::keepAlive);
    Provider<bool> isEven("isEven", [&](Ref &ref) { return ref.watch(source) % 2 == 0; });
    int downstream = 0;
    Provider<int> counter("counter", [&](Ref &ref) {
        ref.watch(isEven);
        return ++downstream;
    });
    ProviderContainer c;
    auto sub = c.listen(counter, [](const int &) {});
    c.notifier(source).setState(2);
    c.flush();
    EXPECT_EQ(downstream, 1);
    c.notifier(source).setState(3);
    c.flush();
    EXPECT_EQ(downstream, 2);
}

TEST(ProviderLibrary, AutoDisposeDropsStateAndRebuildsFromTheOverriddenSeed)
{
    NotifierProvider<Holder<bool>> flag("flag", Lifetime::autoDispose);
    NotifierProvider<Holder<bool>> kept("kept", Lifetime::keepAlive);
    int disposed = 0;
    Provider<bool> derived("derived", [&](Ref &ref) {
        ref.onDispose([&] { ++disposed; });
        return ref.watch(flag);
    });
    ProviderContainer c({flag.overrideWithValue(false)});
    {
        auto sub = c.listen(derived, [](const bool &) {});
        c.notifier(flag).setState(true);
        c.notifier(kept).setState(true);
        c.flush();
        EXPECT_TRUE(c.read(derived));
        c.flush();
        EXPECT_TRUE(c.exists(flag)) << "watched through a listened provider";
    }
    c.flush();
    EXPECT_FALSE(c.exists(flag));
    EXPECT_FALSE(c.exists(derived));
    EXPECT_EQ(disposed, 2) << "one end per run: the rebuild after the change, then the disposal";
    EXPECT_FALSE(c.read(flag));
    EXPECT_TRUE(c.read(kept));
    c.flush();
    EXPECT_FALSE(c.exists(flag)) << "a bare read does not keep an auto-dispose provider";
    EXPECT_TRUE(c.exists(kept));
}

// Every bare read and notifier lookup of an unobserved provider asks for its disposal; however
// often that happens in one turn, the element is dropped once (a second drop touched freed memory).
TEST(ProviderLibrary, AnUnobservedProviderUsedSeveralTimesInOneTurnIsDroppedOnce)
{
    NotifierProvider<Holder<int>> leaf("leaf", Lifetime::autoDispose);
    int disposed = 0;
    Provider<int> derived("derived", [&](Ref &ref) {
        ref.onDispose([&] { ++disposed; });
        return ref.watch(leaf) + 1;
    });
    ProviderContainer c;
    for (int round = 0; round < 3; ++round) {
        c.notifier(leaf).setState(round);
        EXPECT_EQ(c.read(derived), round + 1);
        EXPECT_EQ(c.read(derived), round + 1);
        c.read(leaf);
        c.flush();
        EXPECT_FALSE(c.exists(derived));
        EXPECT_FALSE(c.exists(leaf));
        EXPECT_EQ(disposed, round + 1);
    }
}

TEST(ProviderLibrary, ASubscriptionDroppedAndTakenAgainInOneTurnKeepsTheState)
{
    NotifierProvider<Holder<int>> p("p", Lifetime::autoDispose);
    ProviderContainer c;
    auto first = std::make_unique<Subscription>(c.listen(p, [](const int &) {}));
    c.notifier(p).setState(9);
    first.reset();
    auto second = c.listen(p, [](const int &) {});
    c.flush();
    EXPECT_EQ(c.read(p), 9);
}

struct Adder : Notifier<int>
{
    int build(Ref &) override { return 100; }
    int add()
    {
        const int before = state();
        setState(before + 1);
        return before;
    }
};

TEST(ProviderLibrary, AnOverrideKeepsTheNotifierClassAndReplacesOnlyItsBuild)
{
    NotifierProvider<Adder> p("p", Lifetime::keepAlive);
    ProviderContainer plain;
    ProviderContainer seeded({p.overrideWithBuild([](Ref &) { return 0; })});
    EXPECT_EQ(plain.read(p), 100);
    EXPECT_EQ(seeded.notifier(p).add(), 0);
    EXPECT_EQ(seeded.read(p), 1);
    ASSERT_EQ(seeded.overrides().size(), 1u);
    EXPECT_EQ(seeded.overrides()[0].providerName(), "p");
}

struct Flag : FamilyNotifier<bool, std::string>
{
    bool build(Ref &) override { return arg() == "on"; }
};

TEST(ProviderLibrary, FamiliesGiveOneMemberPerArgument)
{
    NotifierFamily<Flag> flags("flags", Lifetime::autoDispose);
    ProviderFamily<int, std::optional<qint64>> twice("twice", [](Ref &, const std::optional<qint64> &v) {
        return v ? int(*v * 2) : -1;
    });
    ProviderContainer c;
    auto a = c.listen(flags("x"), [](const bool &) {});
    c.notifier(flags("x")).setState(true);
    EXPECT_TRUE(c.read(flags("x")));
    EXPECT_FALSE(c.read(flags("y")));
    EXPECT_TRUE(c.read(flags("on")));
    EXPECT_EQ(flags("x").key(), flags("x").key());
    EXPECT_NE(flags("x").key(), flags("y").key());
    EXPECT_EQ(flags("x").name(), "flags(x)");
    EXPECT_EQ(twice(std::nullopt).name(), "twice(null)");
    EXPECT_EQ(twice(qint64(1) << 60).name(), "twice(1152921504606846976)");
    EXPECT_NE(twice(std::nullopt).key(), twice(0).key());
    EXPECT_EQ(c.read(twice(std::nullopt)), -1);
    EXPECT_EQ(c.read(twice(21)), 42);
}

TEST(ProviderLibrary, ListenersOpenedByABuildEndWithIt)
{
    NotifierProvider<Holder<int>> source("source", Lifetime::keepAlive);
    NotifierProvider<Holder<int>> trigger("trigger", Lifetime::keepAlive);
    int heard = 0, ended = 0;
    Provider<int> p("p", [&](Ref &ref) {
        ref.listen(source, [&](const int &) { ++heard; });
        ref.onDispose([&] { ++ended; });
        return ref.watch(trigger);
    });
    ProviderContainer c;
    auto sub = c.listen(p, [](const int &) {});
    c.notifier(source).setState(1);
    EXPECT_EQ(heard, 1);
    c.notifier(trigger).setState(1); // second run: the first run's listener is closed
    c.flush();
    EXPECT_EQ(ended, 1);
    c.notifier(source).setState(2);
    EXPECT_EQ(heard, 2);
}

TEST(ProviderLibrary, InvalidateSelfRecomputes)
{
    int runs = 0;
    Provider<int> p("p", [&](Ref &ref) {
        ++runs;
        if (runs == 1)
            ref.invalidateSelf();
        return runs;
    });
    ProviderContainer c;
    std::vector<int> seen;
    auto sub = c.listen(p, [&](const int &v) { seen.push_back(v); });
    c.flush();
    EXPECT_EQ(seen, (std::vector<int>{2}));
}

TEST(ProviderLibrary, AStaleAsyncResultIsDropped)
{
    ScopedVirtualScheduler clock;
    NotifierProvider<Holder<int>> input("input", Lifetime::keepAlive);
    AsyncProvider<int> slow("slow", [&](Ref ref) -> QCoro::Task<int> {
        const int v = ref.watch(input);
        co_await sleepFor(v == 1 ? 1000ms : 100ms); // the first run answers last
        co_return v * 10;
    });
    ProviderContainer c;
    c.notifier(input).setState(1);
    std::vector<std::string> seen;
    auto sub = c.listen(slow, [&](const AsyncValue<int> &v) {
        seen.push_back(v.hasData() ? std::to_string(*v.valueOrNull()) : v.isLoading() ? "loading" : "error");
    });
    EXPECT_TRUE(c.read(slow).isLoading());
    clock->advance(50ms);
    c.notifier(input).setState(2);
    c.flush();
    clock->advance(2000ms);
    EXPECT_EQ(seen, (std::vector<std::string>{"20"}));
    EXPECT_EQ(*c.read(slow).valueOrNull(), 20);
    // The next run keeps the data while it loads, then replaces it.
    c.notifier(input).setState(3);
    c.flush();
    EXPECT_TRUE(c.read(slow).isLoading());
    EXPECT_EQ(*c.read(slow).valueOrNull(), 20);
    clock->advance(100ms);
    EXPECT_EQ(seen.back(), "30");
}

TEST(ProviderLibrary, AnAsyncBuildAwaitsAStreamAndFailsWithIt)
{
    auto source = std::make_shared<StreamController<std::vector<int>>>();
    StreamProvider<std::vector<int>> numbers("numbers", [source](Ref &) { return source; });
    AsyncProvider<int> sum("sum", [&numbers](Ref ref) -> QCoro::Task<int> {
        const auto list = co_await ref.future(numbers);
        int total = 0;
        for (int n : list)
            total += n;
        co_return total;
    });
    ProviderContainer c;
    std::vector<AsyncValue<int>> seen;
    auto sub = c.listen(sum, [&](const AsyncValue<int> &v) { seen.push_back(v); });
    EXPECT_TRUE(c.read(sum).isLoading());
    source->add({1, 2});
    c.flush();
    ASSERT_TRUE(c.read(sum).hasData());
    EXPECT_EQ(*c.read(sum).valueOrNull(), 3);
    // Each delivery is a new list and is published, even when equal.
    int deliveries = 0;
    auto counting = c.listen(numbers, [&](const AsyncValue<std::vector<int>> &) { ++deliveries; });
    source->add({1, 2});
    source->add({4});
    c.flush();
    EXPECT_EQ(deliveries, 2);
    EXPECT_EQ(*c.read(sum).valueOrNull(), 4);
    source->addError(std::make_exception_ptr(AppError("table gone")));
    c.flush();
    EXPECT_TRUE(c.read(numbers).hasError());
    EXPECT_EQ(*c.read(numbers).valueOrNull(), std::vector<int>{4}) << "an error keeps the previous data";
    EXPECT_EQ(c.read(sum).errorText(), "table gone");
    sub.close();
    counting.close();
    c.flush();
    EXPECT_EQ(source->listenerCount(), 0u) << "disposal stops listening to the stream";
}

TEST(ProviderLibrary, KeepAliveHoldsAnAutoDisposeProviderForTheContainersLife)
{
    NotifierProvider<Holder<int>> part("part", Lifetime::autoDispose);
    Provider<int> whole("whole", [&](Ref &ref) { return ref.watch(part) + 1; });
    ProviderContainer c;
    c.keepAlive(whole);
    c.notifier(part).setState(41);
    c.flush();
    EXPECT_TRUE(c.exists(part));
    EXPECT_EQ(c.read(whole), 42);
}

TEST(ProviderLibrary, ACircularDependencyIsAnError)
{
    const Provider<int> *self = nullptr;
    Provider<int> loop("loop", [&](Ref &ref) { return ref.watch(*self) + 1; });
    self = &loop;
    ProviderContainer c;
    EXPECT_THROW(c.read(loop), AppError);
}

} // namespace
