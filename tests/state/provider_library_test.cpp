/*
 * Checks a container of reactive state: when values are built, published, recomputed and dropped.
 * A notifier's assignment reaches its own listeners at once, while providers that watch it are
 * only marked stale and recompute at the next flush, or earlier when read. Each build records what
 * it watched through its Ref, and those edges decide what runs again and what stays alive.
 * Auto-dispose providers that nobody observes go at a flush. The providers are locals that the
 * builds capture by reference, so each test declares them before its container.
 */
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

// Starts at T{} and takes whatever setState gives it, so a test can use any type as state without
// a notifier class of its own.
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
    // The publication rule compares records by value, which needs this operator; two equal points
    // then count as no change.
    bool operator==(const Point &) const = default;
};

// Counts the publications a listener sees for one assignment of `next` over `first`.
template<typename T>
int publicationsFor(T first, T next)
{
    NotifierProvider<Holder<T>> p("p", Lifetime::keepAlive);
    ProviderContainer c;
    // Assigned before the listener exists, so only the assignment of next can be counted.
    c.notifier(p).setState(first);
    int seen = 0;
    // The subscription ends with its object, so it needs a name that lives until the return. There
    // is no flush: a notifier's listeners are told inside setState.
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
    // NaN differs even from itself, so a comparison by value can only see a change.
    EXPECT_EQ(publicationsFor(std::nan(""), std::nan("")), 1);
    EXPECT_EQ(publicationsFor(std::optional<int>(), std::optional<int>()), 0);
    // The contents are equal, yet this is published: collections are not compared element by
    // element, and an assignment counts as a new object. The empty vectors below follow the same
    // rule.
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
    // An empty optional means "leave the state as it is": nothing is assigned and the listener
    // hears nothing.
    c.notifier(p).update([](const int &) -> std::optional<int> { return std::nullopt; });
    EXPECT_EQ(c.read(p), 5);
    c.notifier(p).update([](const int &v) -> std::optional<int> { return v + 1; });
    // The function may also return a plain value. From 5, the two updates give 5 + 1 = 6 and 6 * 2
    // = 12.
    c.notifier(p).update([](const int &v) { return v * 2; });
    EXPECT_EQ(seen, (std::vector<int>{6, 12}));
}

TEST(ProviderLibrary, ListenTellsPreviousAndNextAndFiresImmediatelyOnlyWhenAsked)
{
    NotifierProvider<Holder<int>> p("p", Lifetime::keepAlive);
    ProviderContainer c;
    std::vector<std::pair<std::optional<int>, int>> withImmediate, without;
    // The final true asks for a call at once with the current value. There is no earlier value
    // then, so the previous one is empty: {nullopt, 0}.
    auto a = c.listen(p, [&](const std::optional<int> &prev, const int &next) { withImmediate.push_back({prev, next}); }, true);
    auto b = c.listen(p, [&](const std::optional<int> &prev, const int &next) { without.push_back({prev, next}); });
    c.notifier(p).setState(3);
    // Closed between the two assignments, so this listener hears of 3 but not of 4.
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
    // Selects only whether a time is set. Ticks that replace one time by another leave the
    // selected value equal, so this provider does not run again.
    Provider<bool> isStart("isStart", [&](Ref &ref) {
        ++startBuilds;
        return ref.watch(runTime, [](const std::optional<qint64> &t) { return t.has_value(); });
    });
    Provider<std::string> dependent("dependent", [&](Ref &ref) {
        ++dependentBuilds;
        // The operands of + may be evaluated in either order; the result does not depend on it, as
        // both watches run in each build.
        return (ref.watch(isStart) ? "on:" : "off:") + ref.watch(settings, [](const Settings &s) { return s.mode; });
    });
    ProviderContainer c;
    std::vector<std::string> seen;
    // Listening builds both providers, giving "off:rule", but does not report that value; only
    // later changes are collected.
    auto sub = c.listen(dependent, [&](const std::string &v) { seen.push_back(v); });
    // Times 0 to 4000 in five ticks. The first already counts as started, because an optional
    // holding 0 has a value; the other four change nothing downstream.
    for (qint64 t = 0; t < 5000; t += 1000) {
        c.notifier(runTime).setState(t);
        c.flush();
    }
    // Changes the settings as a whole but not the mode, so the dependent provider keeps its value
    // and its build count.
    c.notifier(settings).update([](Settings s) { s.port = 1; return s; });
    c.flush();
    EXPECT_EQ(seen, (std::vector<std::string>{"on:rule"}));
    EXPECT_EQ(startBuilds, 2); // first build, then the first tick; later ticks select the same presence
    EXPECT_EQ(dependentBuilds, 2);
    c.notifier(settings).update([](Settings s) { s.mode = "global"; return s; });
    // Two inputs change before one flush. The dependent provider runs once and goes straight to
    // "off:global", with no value in between such as "on:global".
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
    // Reads the source along two paths. Both have to be up to date before this runs, or a mixed
    // pair such as (3, 10) could be published.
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
    // Only the last write counts: 2 + 1 = 3 and 2 * 10 = 20.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 20}}));
    EXPECT_EQ(builds, 2);
    // A read of a stale provider brings it up to date at once, before any flush.
    c.notifier(source).setState(3);
    EXPECT_EQ(c.read(both), std::make_pair(4, 30));
    c.flush();
    // The read already did the work, so the flush does not build again.
    EXPECT_EQ(builds, 3);
    // The value computed by the read is still published, so the listener has (3, 20) and (4, 30).
    EXPECT_EQ(seen.size(), 2u);
}

// A rebuild keeps the edges its build reads again in the same order and moves the rest: an input
// it stopped reading no longer recomputes it (and is dropped), one it started reading does, and a
// failed build still follows what it read before failing.
TEST(ProviderLibrary, ARebuildFollowsTheInputsItReadThisTime)
{
    NotifierProvider<Holder<bool>> useA("useA", Lifetime::keepAlive);
    NotifierProvider<Holder<int>> a("a", Lifetime::autoDispose);
    NotifierProvider<Holder<int>> b("b", Lifetime::autoDispose);
    NotifierProvider<Holder<int>> scale("scale", Lifetime::keepAlive);
    int builds = 0;
    Provider<int> pick("pick", [&](Ref &ref) {
        ++builds;
        // Only the chosen branch is watched. useA starts false, so the first build reads b, gives
        // 100 and does not create a.
        const int picked = ref.watch(useA) ? ref.watch(a) : ref.watch(b) + 100;
        // Fails before scale is read, so a failed run follows useA and a only. That is enough for
        // the next change of a to start a new build.
        if (picked < 0)
            throw AppError("negative input");
        // Selects 1 for a scale of 0, so a change from 1 to 0 gives the same selected value and no
        // build.
        return picked * ref.watch(scale, [](const int &s) { return s == 0 ? 1 : s; });
    });
    ProviderContainer c;
    std::vector<int> seen;
    auto sub = c.listen(pick, [&](const int &v) { seen.push_back(v); });
    struct Step
    {
        const char *what;
        std::function<void()> change;
        // Running totals, not what one step adds: both the values seen and the builds are counted
        // from the first listen, which is build 1.
        std::vector<int> seen;
        int builds;
        bool aExists, bExists;
    };
    // With b at 2, the value is 102, then 204 at scale 2, then 102 again. The switch to a drops b
    // with its state, so the switch back finds b rebuilt at 0 and gives 100, not 102. The step
    // with -1 adds a build but no value.
    const std::vector<Step> steps = {
        {"the input it reads", [&] { c.notifier(b).setState(2); }, {102}, 2, false, true},
        {"the selected input", [&] { c.notifier(scale).setState(2); }, {102, 204}, 3, false, true},
        {"the selection changes back", [&] { c.notifier(scale).setState(1); }, {102, 204, 102}, 4, false, true},
        {"a change the selection hides", [&] { c.notifier(scale).setState(0); }, {102, 204, 102}, 4, false, true},
        {"switch to a", [&] { c.notifier(useA).setState(true); }, {102, 204, 102, 0}, 5, true, false},
        {"the new input", [&] { c.notifier(a).setState(5); }, {102, 204, 102, 0, 5}, 6, true, false},
        {"a failed build", [&] { c.notifier(a).setState(-1); }, {102, 204, 102, 0, 5}, 7, true, false},
        {"its input after the failure", [&] { c.notifier(a).setState(7); }, {102, 204, 102, 0, 5, 7}, 8, true, false},
        {"switch back to b", [&] { c.notifier(useA).setState(false); }, {102, 204, 102, 0, 5, 7, 100}, 9, false, true},
    };
    for (const auto &step : steps) {
        step.change();
        c.flush();
        c.flush(); // the dropped input goes at the flush after the one that stopped reading it
        EXPECT_EQ(seen, step.seen) << step.what;
        EXPECT_EQ(builds, step.builds) << step.what;
        EXPECT_EQ(c.exists(a), step.aExists) << step.what;
        EXPECT_EQ(c.exists(b), step.bExists) << step.what;
    }
}

// Listeners told of a change may close others or themselves, open new ones and assign again: the
// ones there when telling began are told in order, skipping the ones closed meanwhile; a new one
// hears from the next change on; an assignment from a listener is told to everyone at once.
TEST(ProviderLibrary, ListenersChangingTheListWhileBeingToldSeeOneOrder)
{
    NotifierProvider<Holder<int>> p("p", Lifetime::keepAlive);
    ProviderContainer c;
    std::vector<std::string> log;
    // Declared before the listeners so that these can close and assign them by reference, and
    // after the container so that they end before it.
    Subscription first, second, third, fourth;
    auto logger = [&](std::string name) {
        // The name is copied because the returned function outlives the parameter; the log is
        // shared by reference.
        return [&log, name](const int &v) { log.push_back(name + ":" + std::to_string(v)); };
    };
    first = c.listen(p, [&](const int &v) {
        log.push_back("first:" + std::to_string(v));
        // Closes a listener whose turn has not come and opens a new one, both while 1 is being
        // told: "third" must not hear 1 any more, and "fourth" not yet.
        if (v == 1) {
            third.close();
            fourth = c.listen(p, logger("fourth"));
        }
    });
    second = c.listen(p, [&](const int &v) {
        log.push_back("second:" + std::to_string(v));
        // Assigns from inside the telling of 1. The value 2 goes to all current listeners before
        // this call returns, "fourth" included, which is why no entry for 1 follows.
        if (v == 1)
            c.notifier(p).setState(2);
        // Closes itself during its own call: it has logged 3, the listener after it still hears 3,
        // and only the others hear 4.
        if (v == 3)
            second.close();
    });
    third = c.listen(p, logger("third"));
    c.notifier(p).setState(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "second:1", "first:2", "second:2", "fourth:2"}));
    log.clear();
    c.notifier(p).setState(3);
    c.notifier(p).setState(4);
    EXPECT_EQ(log, (std::vector<std::string>{"first:3", "second:3", "fourth:3", "first:4", "fourth:4"}));
}

// A flush run by a listener (here directly; in the application a nested event loop) while the
// last listeners of an auto-dispose provider close must not drop the provider under the listener
// being told: it goes at the next flush.
TEST(ProviderLibrary, AProviderIsNotDroppedWhileItsListenersAreBeingTold)
{
    NotifierProvider<Holder<int>> p("p", Lifetime::autoDispose);
    ProviderContainer c;
    std::vector<std::string> log;
    Subscription first, second;
    first = c.listen(p, [&](const int &v) {
        // Made before the closes, while the listener is still open.
        const std::string tag = "first:" + std::to_string(v);
        first.close();
        second.close();
        // At this point the provider has no open listener left and would normally be dropped by a
        // flush, but its telling is not over.
        c.flush();
        log.push_back(tag + (c.exists(p) ? " kept" : " dropped"));
    });
    second = c.listen(p, [&](const int &) { log.push_back("second"); });
    c.notifier(p).setState(1);
    // There is no "second" entry, because that listener was closed before its turn.
    EXPECT_EQ(log, (std::vector<std::string>{"first:1 kept"}));
    c.flush();
    EXPECT_FALSE(c.exists(p));
}

// A build may keep its Ref past its run (an async build does, across its awaits): the copy tells
// that the run is over and adds no dependency, while the next run gets a fresh record.
TEST(ProviderLibrary, ARefKeptPastItsRunKnowsItIsOver)
{
    NotifierProvider<Holder<int>> source("source", Lifetime::keepAlive);
    NotifierProvider<Holder<int>> other("other", Lifetime::keepAlive);
    std::vector<Ref> kept;
    int builds = 0;
    Provider<int> p("p", [&](Ref &ref) {
        ++builds;
        // Stores a copy, which outlives the call; the reference itself is only good during the
        // build.
        kept.push_back(ref);
        return ref.watch(source);
    });
    ProviderContainer c;
    auto sub = c.listen(p, [](const int &) {});
    // The build runs inside listen, so the first Ref is already there without a flush.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].mounted());
    c.notifier(source).setState(1);
    c.flush();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_FALSE(kept[0].mounted());
    EXPECT_TRUE(kept[1].mounted());
    // The ended run can still read the value through watch, here the initial 0; what it no longer
    // does is add an edge.
    EXPECT_EQ(kept[0].watch(other), 0);
    c.notifier(other).setState(1);
    c.flush();
    EXPECT_EQ(builds, 2) << "a watch through an ended run adds no dependency";
    // Moving a Ref keeps its tie to the current run.
    Ref moved = std::move(kept[1]);
    EXPECT_TRUE(moved.mounted());
}

TEST(ProviderLibrary, AnEqualRecomputedValueIsNotPublished)
{
    NotifierProvider<Holder<int>> source("source", Lifetime::keepAlive);
    Provider<bool> isEven("isEven", [&](Ref &ref) { return ref.watch(source) % 2 == 0; });
    int downstream = 0;
    // Ignores the watched value and returns a new number on each run, so the number tells how
    // often the change got through.
    Provider<int> counter("counter", [&](Ref &ref) {
        ref.watch(isEven);
        return ++downstream;
    });
    ProviderContainer c;
    auto sub = c.listen(counter, [](const int &) {});
    c.notifier(source).setState(2);
    c.flush();
    // 0 to 2 recomputes isEven, but true stays true, so the change stops there. The step to 3
    // gives false and goes on.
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
        // Registered anew by each run and called once when that run ends, whether by a rebuild or
        // by the disposal.
        ref.onDispose([&] { ++disposed; });
        return ref.watch(flag);
    });
    ProviderContainer c({flag.overrideWithValue(false)});
    {
        auto sub = c.listen(derived, [](const bool &) {});
        c.notifier(flag).setState(true);
        c.notifier(kept).setState(true);
        c.flush();
        // A read of a provider that is already listened to must not start its disposal; the flush
        // after it would show that.
        EXPECT_TRUE(c.read(derived));
        c.flush();
        EXPECT_TRUE(c.exists(flag)) << "watched through a listened provider";
    }
    // Closing the last listener drops nothing by itself. The flush does, and it takes the watched
    // flag together with the provider that watched it.
    c.flush();
    EXPECT_FALSE(c.exists(flag));
    EXPECT_FALSE(c.exists(derived));
    EXPECT_EQ(disposed, 2) << "one end per run: the rebuild after the change, then the disposal";
    // The earlier true went with the dropped element; this read builds the flag again from the
    // override.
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
        // Nothing listens, yet the assigned value is still there: an unobserved element lives
        // until the flush, so the round's number plus 1 comes back.
        EXPECT_EQ(c.read(derived), round + 1);
        EXPECT_EQ(c.read(derived), round + 1);
        c.read(leaf);
        c.flush();
        EXPECT_FALSE(c.exists(derived));
        EXPECT_FALSE(c.exists(leaf));
        // One more end per round, although the provider was read twice: the second read used the
        // value of the first.
        EXPECT_EQ(disposed, round + 1);
    }
}

TEST(ProviderLibrary, ASubscriptionDroppedAndTakenAgainInOneTurnKeepsTheState)
{
    NotifierProvider<Holder<int>> p("p", Lifetime::autoDispose);
    ProviderContainer c;
    // Held by pointer so that the test can end the subscription at a chosen moment without closing
    // it by hand.
    auto first = std::make_unique<Subscription>(c.listen(p, [](const int &) {}));
    c.notifier(p).setState(9);
    first.reset();
    // Between the two listeners nobody observes the provider, but there is no flush in that gap.
    // Whether it is still unobserved is decided at the flush, so 9 stays; a rebuild would give 0.
    auto second = c.listen(p, [](const int &) {});
    c.flush();
    EXPECT_EQ(c.read(p), 9);
}

struct Adder : Notifier<int>
{
    int build(Ref &) override { return 100; }
    // Returns the value from before the addition, so a test can see both the seed and the new
    // state.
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
    // Replaces only the starting value: add() still comes from the class, so it returns 0 and
    // leaves 1, where the class's own build gives 100.
    ProviderContainer seeded({p.overrideWithBuild([](Ref &) { return 0; })});
    EXPECT_EQ(plain.read(p), 100);
    EXPECT_EQ(seeded.notifier(p).add(), 0);
    EXPECT_EQ(seeded.read(p), 1);
    ASSERT_EQ(seeded.overrides().size(), 1u);
    EXPECT_EQ(seeded.overrides()[0].providerName(), "p");
}

struct Flag : FamilyNotifier<bool, std::string>
{
    // The argument is what tells the members of a family apart, so the same build gives true for
    // "on" and false for "y".
    bool build(Ref &) override { return arg() == "on"; }
};

TEST(ProviderLibrary, FamiliesGiveOneMemberPerArgument)
{
    NotifierFamily<Flag> flags("flags", Lifetime::autoDispose);
    // The optional argument makes null a member of its own, with the value -1, next to the
    // numbers.
    ProviderFamily<int, std::optional<qint64>> twice("twice", [](Ref &, const std::optional<qint64> &v) {
        return v ? int(*v * 2) : -1;
    });
    ProviderContainer c;
    auto a = c.listen(flags("x"), [](const bool &) {});
    // Each call of flags("x") makes a new provider object. They reach the same state because the
    // container goes by the key, not by the object.
    c.notifier(flags("x")).setState(true);
    EXPECT_TRUE(c.read(flags("x")));
    EXPECT_FALSE(c.read(flags("y")));
    EXPECT_TRUE(c.read(flags("on")));
    EXPECT_EQ(flags("x").key(), flags("x").key());
    EXPECT_NE(flags("x").key(), flags("y").key());
    EXPECT_EQ(flags("x").name(), "flags(x)");
    EXPECT_EQ(twice(std::nullopt).name(), "twice(null)");
    // Only the name is asked for. It shows all 64 bits, so the argument is not narrowed to int on
    // the way; reading this member would double it far past the range of int.
    EXPECT_EQ(twice(qint64(1) << 60).name(), "twice(1152921504606846976)");
    // Null and 0 must not share a key, or one would get the value built for the other.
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
        // Listens without depending: a change of the source calls this function but does not run
        // the build again. Only the trigger does that.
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
    // One more call, not two. Had the first run's listener stayed open, this change would have
    // been counted twice.
    EXPECT_EQ(heard, 2);
}

TEST(ProviderLibrary, InvalidateSelfRecomputes)
{
    int runs = 0;
    Provider<int> p("p", [&](Ref &ref) {
        ++runs;
        // Only the first run asks for another; without the condition each run would ask again and
        // the provider would not settle.
        if (runs == 1)
            ref.invalidateSelf();
        return runs;
    });
    ProviderContainer c;
    std::vector<int> seen;
    auto sub = c.listen(p, [&](const int &v) { seen.push_back(v); });
    c.flush();
    // The 1 of the first run was built by listen, which does not report it, so the recomputed 2 is
    // the only value heard.
    EXPECT_EQ(seen, (std::vector<int>{2}));
}

TEST(ProviderLibrary, AStaleAsyncResultIsDropped)
{
    // Time moves only when the test advances it, so the order in which the runs answer is fixed
    // and nothing really waits.
    ScopedVirtualScheduler clock;
    NotifierProvider<Holder<int>> input("input", Lifetime::keepAlive);
    // Takes the Ref by value: the coroutine goes on after its caller returned, and a reference
    // would dangle across the await.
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
    // The second run starts at 50 ms and answers at 150 ms; the first answers at 1000 ms. The long
    // advance below passes both, so a late 10 would have overwritten the 20 if it were let in.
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
    // Loading and data can hold at the same time, so code that asks for loading first would hide a
    // value that is still usable.
    EXPECT_EQ(*c.read(slow).valueOrNull(), 20);
    clock->advance(100ms);
    EXPECT_EQ(seen.back(), "30");
}

TEST(ProviderLibrary, AnAsyncBuildAwaitsAStreamAndFailsWithIt)
{
    // Shared with the provider, so the test can feed the stream and ask for its listeners even
    // after the provider is gone.
    auto source = std::make_shared<StreamController<std::vector<int>>>();
    StreamProvider<std::vector<int>> numbers("numbers", [source](Ref &) { return source; });
    AsyncProvider<int> sum("sum", [&numbers](Ref ref) -> QCoro::Task<int> {
        // Suspends until the stream first delivers and also makes the sum depend on it: each later
        // delivery starts the sum again.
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
    // Counted from after the first delivery. The same {1, 2} again counts as one, then {4} as the
    // other, though no flush ran between them.
    EXPECT_EQ(deliveries, 2);
    EXPECT_EQ(*c.read(sum).valueOrNull(), 4);
    source->addError(std::make_exception_ptr(AppError("table gone")));
    c.flush();
    EXPECT_TRUE(c.read(numbers).hasError());
    EXPECT_EQ(*c.read(numbers).valueOrNull(), std::vector<int>{4}) << "an error keeps the previous data";
    // The error is thrown again at the await, so the sum ends with the same text and needs no
    // handling of its own.
    EXPECT_EQ(c.read(sum).errorText(), "table gone");
    sub.close();
    // Both have to close: the sum's listener held the stream provider through the watch, and this
    // one held it directly.
    counting.close();
    c.flush();
    EXPECT_EQ(source->listenerCount(), 0u) << "disposal stops listening to the stream";
}

TEST(ProviderLibrary, KeepAliveHoldsAnAutoDisposeProviderForTheContainersLife)
{
    NotifierProvider<Holder<int>> part("part", Lifetime::autoDispose);
    Provider<int> whole("whole", [&](Ref &ref) { return ref.watch(part) + 1; });
    ProviderContainer c;
    // Stands in for a listener. It also holds what the provider watches, so part survives the
    // flush with its 41; otherwise the flush would drop both.
    c.keepAlive(whole);
    c.notifier(part).setState(41);
    c.flush();
    EXPECT_TRUE(c.exists(part));
    EXPECT_EQ(c.read(whole), 42);
}

TEST(ProviderLibrary, ACircularDependencyIsAnError)
{
    // A build cannot be handed its own provider while that is being constructed, so it goes
    // through a pointer that is set afterwards. It is read only when the build runs, which is at
    // the read.
    const Provider<int> *self = nullptr;
    Provider<int> loop("loop", [&](Ref &ref) { return ref.watch(*self) + 1; });
    self = &loop;
    ProviderContainer c;
    // The build reaches itself while still running; this has to end in an exception and not in
    // endless recursion.
    EXPECT_THROW(c.read(loop), AppError);
}

} // namespace
