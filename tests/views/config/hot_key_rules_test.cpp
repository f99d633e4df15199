// Hot-key recording and storing: which held keys become modifiers, the binding text, and when a
// confirmed combination is refused.
#include <gtest/gtest.h>

#include <Qt>

#include "enum/enums.h"
#include "views/config/hot_key_rules.h"

namespace {

using namespace PhysicalKeys;
// The tests call HotKeyRules with plain values, without a window or real key events. physicalKeyOf
// turns Qt's key and the native key code into a USB usage, recordPress combines such a usage with
// the held keys into a HotKeyAction, and the other functions show, judge or store that action.
// Usages have the keyboard page 7 in the upper half and the key in the lower, so 0x0007000E is K.
// An action without a key is an unset binding.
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
    // held is a set, so the order in which keys went down is already lost. Modifiers come out as
    // alt, caps lock, control, fn, meta, shift, and left and right keys give the same modifier.
    // The pressed key is left out of them: with both held, pressing shift records shift with
    // control alone.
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
        // The old key 42 must be overwritten while the action is kept.
        const HotKeyAction recorded = HotKeyRules::recordPress(HotKeyAction{HotAction::mode, 42, {}}, c.key, c.held);
        EXPECT_EQ(recorded.action, HotAction::mode);
        EXPECT_EQ(recorded.key, std::int64_t(c.key));
        EXPECT_EQ(recorded.modifiers, c.modifiers);
    }
}

TEST(HotKeyRules, BindingTextAndConfirmOutcomes)
{
    // Modifiers are separated by spaces and only the key is joined with a plus, hence "CTRL
    // SHIFT+K". Without modifiers no plus appears.
    EXPECT_EQ(HotKeyRules::bindingText(HotKeyAction{HotAction::start, std::nullopt, {}}), "No HotKey");
    EXPECT_EQ(HotKeyRules::bindingText(HotKeyAction{HotAction::start, kKeyK, {KeyboardModifier::control, KeyboardModifier::shift}}),
              "CTRL SHIFT+K");
    EXPECT_EQ(HotKeyRules::bindingText(HotKeyAction{HotAction::start, kKeyK, {}}), "K");

    using Outcome = HotKeyRules::ConfirmOutcome;
    // The first entry lists shift before control, the reverse of the candidate below, so comparing
    // the vectors element by element would miss the conflict.
    const std::vector<HotKeyAction> stored{
        {HotAction::view, kKeyK, {KeyboardModifier::shift, KeyboardModifier::control}},
        {HotAction::mode, std::nullopt, {}},
    };
    // A binding needs both parts: a key without modifiers is invalid, and so are modifiers without
    // a key.
    EXPECT_EQ(HotKeyRules::confirmOutcome(stored, {HotAction::start, kKeyK, {}}), Outcome::invalid);
    EXPECT_EQ(HotKeyRules::confirmOutcome(stored, {HotAction::start, std::nullopt, {KeyboardModifier::alt}}), Outcome::invalid);
    // Modifier sets compare as sets, and the action's own binding counts too.
    EXPECT_EQ(HotKeyRules::confirmOutcome(stored, {HotAction::start, kKeyK, {KeyboardModifier::control, KeyboardModifier::shift}}),
              Outcome::conflict);
    EXPECT_EQ(HotKeyRules::confirmOutcome(stored, stored[0]), Outcome::conflict);
    // A subset is no match: control+K may be stored beside control+shift+K.
    EXPECT_EQ(HotKeyRules::confirmOutcome(stored, {HotAction::start, kKeyK, {KeyboardModifier::control}}), Outcome::store);
}

TEST(HotKeyRules, UpdateOrAddReplacesTheFirstEntryOfTheActionOrAppends)
{
    // Two entries for the same action show that only a first match is replaced: the size stays 2
    // and the new value is at index 0.
    std::vector<HotKeyAction> list{{HotAction::view, kKeyA, {KeyboardModifier::alt}}, {HotAction::view, kKeyK, {}}};
    list = HotKeyRules::updateOrAdd(list, {HotAction::view, std::nullopt, {}});
    EXPECT_EQ(list.size(), 2u);
    // Clearing a binding keeps its entry, with no key, instead of removing it.
    EXPECT_EQ(list[0], (HotKeyAction{HotAction::view, std::nullopt, {}}));
    list = HotKeyRules::updateOrAdd(list, {HotAction::tun, std::nullopt, {}});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].action, HotAction::tun);
    // An action without an entry yields an unset binding for that action, so callers need no
    // separate "not found" case.
    EXPECT_EQ(HotKeyRules::bindingOf(list, HotAction::start), (HotKeyAction{HotAction::start, std::nullopt, {}}));
}

TEST(HotKeyRules, QtKeysMapToUsbUsagesWithTheSideOfModifiersFromTheKeyCode)
{
    EXPECT_EQ(HotKeyRules::physicalKeyOf(Qt::Key_K, 0), kKeyK);
    EXPECT_EQ(HotKeyRules::physicalKeyOf(Qt::Key_F12, 0), 0x00070045u);
    // Qt uses one key value for both sides, so only the key code can tell them apart. With code 0,
    // meaning unknown, the left key is assumed; 105 gives the right one.
    EXPECT_EQ(HotKeyRules::physicalKeyOf(Qt::Key_Control, 0), controlLeft);
    EXPECT_EQ(HotKeyRules::physicalKeyOf(Qt::Key_Control, 105), controlRight);
    EXPECT_EQ(HotKeyRules::physicalKeyOf(Qt::Key_Shift, 62), shiftRight);
    EXPECT_EQ(HotKeyRules::physicalKeyOf(Qt::Key_CapsLock, 66), capsLock);
    EXPECT_EQ(HotKeyRules::physicalKeyOf(Qt::Key_unknown, 0), std::nullopt);
}

// Ctrl+Shift+1 is the 1 key, whatever symbol Shift or the layout gives it: by the X11 key code
// when it is known, else by the US layout's shifted symbols.
TEST(HotKeyRules, TheKeysPlaceIsRecordedNotItsSymbol)
{
    // A known key code wins over the symbol: Key_Y with code 52 gives 0x0007001D, the usage of Z.
    // With code 0 the symbol is looked up instead, so a right parenthesis gives the 0 key,
    // 0x00070027.
    const struct
    {
        const char *name;
        int qtKey;
        std::uint32_t keyCode;
        std::uint32_t usage;
    } cases[] = {
        {"Shift+1 on X11", Qt::Key_Exclam, 10, 0x0007001E},
        {"Shift+1 without a key code", Qt::Key_Exclam, 0, 0x0007001E},
        {"Shift+0 without a key code", Qt::Key_ParenRight, 0, 0x00070027},
        {"Shift+2 on a German layout", Qt::Key_QuoteDbl, 11, 0x0007001F},
        {"the Y key of a German layout (Z's place)", Qt::Key_Y, 52, 0x0007001D},
        {"a Russian letter on Q's place", 0x0439, 24, 0x00070014},
        {"Shift+- on X11", Qt::Key_Underscore, 20, 0x0007002D},
        {"Shift+/ on X11", Qt::Key_Question, 61, 0x00070038},
        {"F5 keeps its table entry", Qt::Key_F5, 71, 0x0007003E},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HotKeyRules::physicalKeyOf(c.qtKey, c.keyCode), std::optional<std::uint32_t>(c.usage)) << c.name;
    // Ties recording and display together: the usage found for Shift+1 must read as "1" in the
    // binding text, not as an exclamation mark.
    const HotKeyAction recorded = HotKeyRules::recordPress({HotAction::start, std::nullopt, {}}, 0x0007001E,
                                                           {controlLeft, shiftLeft, 0x0007001E});
    EXPECT_EQ(HotKeyRules::bindingText(recorded), "CTRL SHIFT+1");
}

} // namespace
