/*
 * Runs the hot key manager against a recording backend and checks which bindings reach it, in what
 * order, and what a press changes in the providers. A test creates the manager first and then
 * stores a binding list; the manager answers with a pass that unregisters everything and registers
 * the new list. Passes are asynchronous, so a test has to settle before it reads the finished
 * result. The backend's call log and its list of registered entries are the shared evidence, and
 * the log is cleared wherever only later calls should count.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "manager/hot_key_manager.h"
#include "models/copy_with.h"
#include "plugins/recording_hot_key_backend.h"

namespace {

using M = KeyboardModifier;
constexpr std::uint32_t kKeyA = 0x00070004;
constexpr std::uint32_t kKeyM = 0x00070010;
constexpr std::uint32_t kKeyP = 0x00070013;
constexpr std::uint32_t kKeyT = 0x00070017;
constexpr std::uint32_t kKeyV = 0x00070019;

// An empty key is a valid stored value: the list keeps such a binding, and it is the manager that
// leaves it out when registering.
HotKeyAction bind(HotAction action, std::optional<std::int64_t> key, std::vector<KeyboardModifier> modifiers)
{
    return HotKeyAction{action, key, std::move(modifiers)};
}

struct HotKeyFixture : DesktopFixture
{
    // Replaces the whole list, whatever was stored before. The flush is enough to start the
    // manager's pass but not to finish it, which lets a test look at the backend halfway through.
    void setBindings(std::vector<HotKeyAction> list)
    {
        container->notifier(hotKeyActionsProvider).update([&](const std::vector<HotKeyAction> &) { return list; });
        container->flush();
    }
    // The manager listens before any binding is stored (the bindings' provider lives while
    // something watches it, as the settings page's writes do in the running application).
    void makeManager()
    {
        manager = std::make_unique<HotKeyManager>(*container, &backend, HotKeyManager::controllerActions(*controller));
        settle();
        // Drops whatever creation itself recorded, so expected call lists begin with the first
        // pass the test causes.
        backend.calls.clear();
    }
    void apply(std::vector<HotKeyAction> list)
    {
        setBindings(std::move(list));
        settle();
    }
    // Waits for the manager to finish its passes. A pass held by the backend has to be released
    // before this is called.
    void settle() { runTask(manager->idle()); }
    // The ids are made anew by the manager, so tests compare them between passes or by length, not
    // against fixed text.
    std::vector<std::string> registeredIds() const
    {
        std::vector<std::string> ids;
        for (const auto &entry : backend.registered)
            ids.push_back(entry.key.id);
        return ids;
    }
    std::vector<std::uint32_t> registeredKeys() const
    {
        std::vector<std::uint32_t> keys;
        for (const auto &entry : backend.registered)
            keys.push_back(entry.key.usage);
        return keys;
    }

    // Declared before the manager, which keeps a pointer to it: members are destroyed in reverse
    // order, so the manager goes first.
    RecordingHotKeyBackend backend;
    std::unique_ptr<HotKeyManager> manager;
};

} // namespace

TEST(HotKeyManager, RegistersOnlyBindingsWithAKeyAndAModifier)
{
    HotKeyFixture f;
    f.makeManager();
    f.apply({
        bind(HotAction::start, kKeyA, {}),                  // key without modifier: never system-wide
        bind(HotAction::view, std::nullopt, {M::control}),  // no key
        bind(HotAction::mode, kKeyM, {M::control, M::alt}),
        bind(HotAction::proxy, kKeyP, {M::meta}),
        bind(HotAction::tun, std::nullopt, {}),
    });
    // Of the five bindings only mode and proxy have both a key and a modifier, so the pass is one
    // "unregisterAll" and two registrations, in list order.
    EXPECT_EQ(f.backend.calls,
              (std::vector<std::string>{"unregisterAll", "register " + std::to_string(kKeyM), "register " + std::to_string(kKeyP)}));
    ASSERT_EQ(f.backend.registered.size(), 2u);
    EXPECT_EQ(f.backend.registered[0].key.modifiers, (std::vector<KeyboardModifier>{M::control, M::alt}));
    EXPECT_EQ(f.backend.registered[1].key.modifiers, std::vector<KeyboardModifier>{M::meta});
    EXPECT_NE(f.backend.registered[0].key.id, f.backend.registered[1].key.id);
    EXPECT_EQ(f.backend.registered[0].key.id.size(), 36u) << "a UUID text";
    // The same filter asked directly, with no backend involved: a single binding without modifiers
    // leaves nothing.
    EXPECT_EQ(HotKeyManager::registrable({bind(HotAction::start, kKeyA, {})}).size(), 0u);
}

TEST(HotKeyManager, AnEqualListChangesNothingAndOneChangeReRegistersAllWithNewIds)
{
    HotKeyFixture f;
    const std::vector<HotKeyAction> list{bind(HotAction::mode, kKeyM, {M::control}), bind(HotAction::tun, kKeyT, {M::shift})};
    f.makeManager();
    f.apply(list);
    const auto firstIds = f.registeredIds();
    f.backend.calls.clear();

    f.setBindings(list); // the same bindings saved again (a new list, equal by value)
    f.settle();
    EXPECT_TRUE(f.backend.calls.empty());

    auto changed = list;
    // Only the second binding changes, yet the first is registered again as well, because a pass
    // starts by dropping everything.
    changed[1].modifiers = {M::shift, M::alt};
    f.setBindings(changed);
    f.settle();
    EXPECT_EQ(f.backend.calls, (std::vector<std::string>{"unregisterAll", "register " + std::to_string(kKeyM),
                                                         "register " + std::to_string(kKeyT)}));
    const auto secondIds = f.registeredIds();
    ASSERT_EQ(secondIds.size(), 2u);
    // Holds for the mode binding too, although its key and modifiers are the same in both lists.
    for (const auto &id : secondIds)
        EXPECT_EQ(std::count(firstIds.begin(), firstIds.end(), id), 0) << "a fresh id for every registration";
}

TEST(HotKeyManager, PassesRunOneAfterAnotherAndTheLastListWins)
{
    HotKeyFixture f;
    f.makeManager();
    f.backend.holdNext = true; // this pass waits in its "unregister all"
    f.setBindings({bind(HotAction::mode, kKeyM, {M::control})});
    // The pass is already under way after the flush alone, so the next two lists arrive while it
    // is unfinished.
    ASSERT_TRUE(f.backend.holding());
    f.setBindings({bind(HotAction::proxy, kKeyP, {M::control})});
    f.setBindings({bind(HotAction::tun, kKeyT, {M::alt})});
    EXPECT_EQ(f.backend.calls, std::vector<std::string>{"unregisterAll"}) << "no second pass while one runs";
    f.backend.release();
    f.settle();
    // The first pass ends, then only the newest list is applied; the middle one never is.
    EXPECT_EQ(f.backend.calls, (std::vector<std::string>{"unregisterAll", "register " + std::to_string(kKeyM),
                                                         "unregisterAll", "register " + std::to_string(kKeyT)}));
    // The first pass still registers its own key after the release; the "unregisterAll" of the
    // second pass then removes it, which leaves only the key of the newest list.
    EXPECT_EQ(f.registeredKeys(), std::vector<std::uint32_t>{kKeyT});
}

TEST(HotKeyManager, FailuresStopOrSkipAndReachTheUncaughtHandler)
{
    {
        // Each block has a fixture of its own, so the list of uncaught errors starts empty and a
        // size of 1 means exactly one failure.
        HotKeyFixture f;
        f.makeManager();
        f.backend.failUnregister = true;
        f.apply({bind(HotAction::mode, kKeyM, {M::control})});
        EXPECT_EQ(f.backend.calls, std::vector<std::string>{"unregisterAll"}) << "nothing registered after a failed unregister";
        EXPECT_EQ(f.uncaught.size(), 1u);
    }
    {
        HotKeyFixture f;
        f.makeManager();
        // A refusal concerns one key, unlike a failed unregister, which ends the pass: the first
        // binding is reported and the second still goes through.
        f.backend.refusedUsages = {kKeyM};
        f.apply({bind(HotAction::mode, kKeyM, {M::control}), bind(HotAction::tun, kKeyT, {M::control})});
        EXPECT_EQ(f.registeredKeys(), std::vector<std::uint32_t>{kKeyT}) << "the others are still registered";
        ASSERT_EQ(f.uncaught.size(), 1u);
        EXPECT_NE(f.uncaught.front().find("hot key refused"), std::string::npos);
    }
}

TEST(HotKeyManager, PressedKeysRunTheirActions)
{
    HotKeyFixture f;
    f.makeManager();
    f.apply({
        bind(HotAction::mode, kKeyM, {M::control, M::alt}),
        bind(HotAction::view, kKeyV, {M::control}),
        bind(HotAction::proxy, kKeyP, {M::control}),
        bind(HotAction::tun, kKeyT, {M::control}),
    });

    // Mode: rule -> global -> direct -> rule.
    ASSERT_EQ(f.read(patchClashConfigProvider).mode, Mode::rule);
    std::vector<Mode> modes;
    for (int press = 0; press < 3; ++press) {
        // The modifiers are given in the opposite order to the binding's, so a match must not
        // depend on their order.
        ASSERT_TRUE(f.backend.press(kKeyM, {M::alt, M::control}));
        modes.push_back(f.read(patchClashConfigProvider).mode);
    }
    EXPECT_EQ(modes, (std::vector<Mode>{Mode::global, Mode::direct, Mode::rule}));

    // View: shows the hidden window, hides it on the next press.
    ASSERT_TRUE(f.backend.press(kKeyV, {M::control}));
    // Time is moved on after each press so that the window call is made before the next press
    // decides between showing and hiding.
    f.advance(Millis(10));
    ASSERT_TRUE(f.backend.press(kKeyV, {M::control}));
    f.advance(Millis(10));
    EXPECT_EQ(f.window.calls, (std::vector<std::string>{"show", "hide"}));

    // The old value is read first because the action toggles: the test expects its opposite rather
    // than a fixed value.
    const bool proxyBefore = f.read(networkSettingProvider).systemProxy;
    ASSERT_TRUE(f.backend.press(kKeyP, {M::control}));
    EXPECT_EQ(f.read(networkSettingProvider).systemProxy, !proxyBefore);
    const bool tunBefore = f.read(patchClashConfigProvider).tun.enable;
    ASSERT_TRUE(f.backend.press(kKeyT, {M::control}));
    EXPECT_EQ(f.read(patchClashConfigProvider).tun.enable, !tunBefore);

    // Once the manager is gone its grabs are dropped and a late press runs nothing.
    auto stale = f.backend.registered;
    // The copied entries still hold their callbacks, so calling them now checks that these cope
    // with a destroyed manager.
    f.manager.reset();
    for (const auto &entry : stale)
        entry.onKeyDown();
    // The stale mode callback would have moved rule to global, so reading rule shows that it did
    // nothing.
    EXPECT_EQ(f.read(patchClashConfigProvider).mode, Mode::rule);
    EXPECT_TRUE(f.backend.registered.empty());
}

TEST(HotKeyManager, SuspendingDropsTheGrabsUntilLifted)
{
    HotKeyFixture f;
    f.makeManager();
    f.apply({bind(HotAction::mode, kKeyM, {M::control})});
    f.manager->setSuspended(true);
    f.settle();
    EXPECT_TRUE(f.backend.registered.empty());
    EXPECT_EQ(HotKeyManager::current(), f.manager.get());
    // No list is stored again in between: the key has to come back from the bindings saved before
    // the suspension.
    f.manager->setSuspended(false);
    f.settle();
    EXPECT_EQ(f.registeredKeys(), std::vector<std::uint32_t>{kKeyM});
}
