// Hot-key recording and storing: which held keys become modifiers, the binding text, and when a
// confirmed combination is refused.
#include <gtest/gtest.h>

#include <Qt>

#include "enum/enums.h"
#include "views/config/hot_key_rules.h"

namespace {

using namespace PhysicalKeys;
constexpr std::uint32_t kKeyK = 0x0007000E;
constexpr std::uint32_t kKeyA = 0x00070004;

TEST(HotKeyRules, ThePressedKeyIsTheKeyAndEveryOtherHeldModifierAModifierInFixedOrder)
{
    struct Case
    {
        const char *name;
        std::uint32_t key;
        std::set<std::uint32_t> held;
        std::vector<KeyboardModifier> modifiers;
    };
    const std::vector<Case> cases{
        {"control then shift then K", kKeyK, {controlLeft, shiftLeft, kKeyK}, {KeyboardModifier::control, KeyboardModifier::shift}},
        {"shift then control then K: order is fixed", kKeyK, {shiftRight, controlRight, kKeyK},
         {KeyboardModifier::control, KeyboardModifier::shift}},
        {"control alone records itself", controlLeft, {controlLeft}, {}},
        {"shift while control is held", shiftLeft, {controlLeft, shiftLeft}, {KeyboardModifier::control}},
        {"caps lock and fn count", kKeyA, {capsLock, fn, kKeyA}, {KeyboardModifier::capsLock, KeyboardModifier::fn}},
        {"all six", kKeyA, {altLeft, capsLock, controlLeft, fn, metaRight, shiftLeft},
         {KeyboardModifier::alt, KeyboardModifier::capsLock, KeyboardModifier::control, KeyboardModifier::fn,
          KeyboardModifier::meta, KeyboardModifier::shift}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HotKeyAction recorded = HotKeyRules::recordPress(HotKeyAction{HotAction::mode, 42, {}}, c.key, c.held);
        EXPECT_EQ(recorded.action, HotAction::mode);
        EXPECT_EQ(recorded.key, std::int64_t(c.key));
        EXPECT_EQ(recorded.modifiers, c.modifiers);
    }
}

TEST(HotKeyRules, BindingTextAndConfirmOutcomes)
{
    EXPECT_EQ(HotKeyRules::bindingText(HotKeyAction{HotAction::start, std::nullopt, {}}), "No HotKey");
    EXPECT_EQ(HotKeyRules::bindingText(HotKeyAction{HotAction::start, kKeyK, {KeyboardModifier::control, KeyboardModifier::shift}}),
              "CTRL SHIFT+K");
    EXPECT_EQ(HotKeyRules::bindingText(HotKeyAction{HotAction::start, kKeyK, {}}), "K");

    using Outcome = HotKeyRules::ConfirmOutcome;
    const std::vector<HotKeyAction> stored{
        {HotAction::view, kKeyK, {KeyboardModifier::shift, KeyboardModifier::control}},
        {HotAction::mode, std::nullopt, {}},
    };
    EXPECT_EQ(HotKeyRules::confirmOutcome(stored, {HotAction::start, kKeyK, {}}), Outcome::invalid);
    EXPECT_EQ(HotKeyRules::confirmOutcome(stored, {HotAction::start, std::nullopt, {KeyboardModifier::alt}}), Outcome::invalid);
    // Modifier sets compare as sets, and the action's own binding counts too.
    EXPECT_EQ(HotKeyRules::confirmOutcome(stored, {HotAction::start, kKeyK, {KeyboardModifier::control, KeyboardModifier::shift}}),
              Outcome::conflict);
    EXPECT_EQ(HotKeyRules::confirmOutcome(stored, stored[0]), Outcome::conflict);
    EXPECT_EQ(HotKeyRules::confirmOutcome(stored, {HotAction::start, kKeyK, {KeyboardModifier::control}}), Outcome::store);
}

TEST(HotKeyRules, UpdateOrAddReplacesTheFirstEntryOfTheActionOrAppends)
{
    std::vector<HotKeyAction> list{{HotAction::view, kKeyA, {KeyboardModifier::alt}}, {HotAction::view, kKeyK, {}}};
    list = HotKeyRules::updateOrAdd(list, {HotAction::view, std::nullopt, {}});
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (HotKeyAction{HotAction::view, std::nullopt, {}}));
    list = HotKeyRules::updateOrAdd(list, {HotAction::tun, std::nullopt, {}});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].action, HotAction::tun);
    EXPECT_EQ(HotKeyRules::bindingOf(list, HotAction::start), (HotKeyAction{HotAction::start, std::nullopt, {}}));
}

TEST(HotKeyRules, QtKeysMapToUsbUsagesWithTheSideOfModifiersFromTheKeyCode)
{
    EXPECT_EQ(HotKeyRules::physicalKeyOf(Qt::Key_K, 0), kKeyK);
    EXPECT_EQ(HotKeyRules::physicalKeyOf(Qt::Key_F12, 0), 0x00070045u);
    EXPECT_EQ(HotKeyRules::physicalKeyOf(Qt::Key_Control, 0), controlLeft);
    EXPECT_EQ(HotKeyRules::physicalKeyOf(Qt::Key_Control, 105), controlRight);
    EXPECT_EQ(HotKeyRules::physicalKeyOf(Qt::Key_Shift, 62), shiftRight);
    EXPECT_EQ(HotKeyRules::physicalKeyOf(Qt::Key_CapsLock, 66), capsLock);
    EXPECT_EQ(HotKeyRules::physicalKeyOf(Qt::Key_unknown, 0), std::nullopt);
}

} // namespace
