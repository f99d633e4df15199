/*
 * Turns key presses into physical USB usages and works out hot-key bindings from them.
 * physicalKeyOf tries three sources in a fixed order: the right-hand modifiers, the typing keys by
 * place, then the Qt table. Its result has the form recordPress takes as the pressed key and in
 * `held`. The remaining functions take bindings as values and return new ones, a text or a
 * verdict, so storing is left to the caller. The two lookup tables are the shared state, built on
 * first use and constant from then on.
 */
#include "views/config/hot_key_rules.h"

#include <algorithm>
#include <map>

#include <Qt>

#include "common/keyboard_key_ext.h"
#include "enum/enum_traits.h"
#include "enum/enums.h"
#include "l10n/app_localizations.h"

namespace HotKeyRules {

namespace {

// Or-ed with a usage to give the full code: the letter A is usage 0x04, so it becomes 0x00070004.
constexpr std::uint32_t kKeyboardPage = 0x00070000;

// Compared as sets because order and repeats carry no meaning: control+shift and shift+control are
// the same binding, which comparing the vectors directly would miss.
bool sameModifierSet(const std::vector<KeyboardModifier> &a, const std::vector<KeyboardModifier> &b)
{
    return std::set<KeyboardModifier>(a.begin(), a.end()) == std::set<KeyboardModifier>(b.begin(), b.end());
}

const std::map<int, std::uint32_t> &qtKeyTable()
{
    // Filled on the first call and constant afterwards, so the returned reference stays valid.
    // emplace keeps the first entry for a Qt key; a second add of the same key would change
    // nothing.
    static const std::map<int, std::uint32_t> table = [] {
        std::map<int, std::uint32_t> t;
        auto add = [&](int qtKey, std::uint32_t usage) { t.emplace(qtKey, kKeyboardPage | usage); };
        for (int i = 0; i < 26; ++i)
            add(Qt::Key_A + i, 0x04 + std::uint32_t(i));
        // HID places 1 to 9 before 0: Key_1 gets 0x1E and Key_9 gets 0x26. Qt has 0 first, so it
        // is added apart, at 0x27.
        for (int i = 1; i <= 9; ++i)
            add(Qt::Key_0 + i, 0x1E + std::uint32_t(i - 1));
        add(Qt::Key_0, 0x27);
        // The digits' shifted symbols of the US layout, when the key code is not known.
        const int shiftedDigits[] = {Qt::Key_Exclam,      Qt::Key_At,       Qt::Key_NumberSign, Qt::Key_Dollar,
                                     Qt::Key_Percent,     Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                     Qt::Key_ParenLeft,   Qt::Key_ParenRight};
        // The array must stay in the order of the keys 1 ... 9, 0: ")" at index 9 gives 0x1E + 9 =
        // 0x27, the usage of the 0 key.
        for (int i = 0; i < 10; ++i)
            add(shiftedDigits[i], 0x1E + std::uint32_t(i));
        add(Qt::Key_Return, 0x28);
        add(Qt::Key_Enter, 0x28);
        add(Qt::Key_Escape, 0x29);
        add(Qt::Key_Backspace, 0x2A);
        add(Qt::Key_Tab, 0x2B);
        // Qt reports Shift+Tab as Key_Backtab, so without this entry the press would have no
        // physical key.
        add(Qt::Key_Backtab, 0x2B);
        add(Qt::Key_Space, 0x2C);
        add(Qt::Key_Minus, 0x2D);
        add(Qt::Key_Underscore, 0x2D);
        add(Qt::Key_Equal, 0x2E);
        add(Qt::Key_Plus, 0x2E);
        add(Qt::Key_BracketLeft, 0x2F);
        add(Qt::Key_BraceLeft, 0x2F);
        add(Qt::Key_BracketRight, 0x30);
        add(Qt::Key_BraceRight, 0x30);
        add(Qt::Key_Backslash, 0x31);
        add(Qt::Key_Bar, 0x31);
        add(Qt::Key_Semicolon, 0x33);
        add(Qt::Key_Colon, 0x33);
        add(Qt::Key_Apostrophe, 0x34);
        add(Qt::Key_QuoteDbl, 0x34);
        add(Qt::Key_QuoteLeft, 0x35);
        add(Qt::Key_AsciiTilde, 0x35);
        add(Qt::Key_Comma, 0x36);
        add(Qt::Key_Less, 0x36);
        add(Qt::Key_Period, 0x37);
        add(Qt::Key_Greater, 0x37);
        add(Qt::Key_Slash, 0x38);
        add(Qt::Key_Question, 0x38);
        add(Qt::Key_CapsLock, 0x39);
        // F1 to F12 run on in both numberings, 0x3A to 0x45. Later function keys have no entry and
        // give no physical key.
        for (int i = 0; i < 12; ++i)
            add(Qt::Key_F1 + i, 0x3A + std::uint32_t(i));
        add(Qt::Key_Print, 0x46);
        add(Qt::Key_ScrollLock, 0x47);
        add(Qt::Key_Pause, 0x48);
        add(Qt::Key_Insert, 0x49);
        add(Qt::Key_Home, 0x4A);
        add(Qt::Key_PageUp, 0x4B);
        add(Qt::Key_Delete, 0x4C);
        add(Qt::Key_End, 0x4D);
        add(Qt::Key_PageDown, 0x4E);
        add(Qt::Key_Right, 0x4F);
        add(Qt::Key_Left, 0x50);
        add(Qt::Key_Down, 0x51);
        add(Qt::Key_Up, 0x52);
        // Qt's code does not tell the side, so the left key stands for both; physicalKeyOf asks
        // rightHandModifier before it gets here.
        t.emplace(Qt::Key_Control, PhysicalKeys::controlLeft);
        t.emplace(Qt::Key_Shift, PhysicalKeys::shiftLeft);
        t.emplace(Qt::Key_Alt, PhysicalKeys::altLeft);
        // AltGr is not among the Qt keys physicalKeyOf checks for a right-hand code, so its side
        // is settled here.
        t.emplace(Qt::Key_AltGr, PhysicalKeys::altRight);
        t.emplace(Qt::Key_Meta, PhysicalKeys::metaLeft);
        t.emplace(Qt::Key_Super_L, PhysicalKeys::metaLeft);
        t.emplace(Qt::Key_Super_R, PhysicalKeys::metaRight);
        return t;
    }();
    return table;
}

// X11 key codes (evdev + 8) of the keys whose symbol depends on the layout and on Shift: the
// digit row, the letters and the punctuation keys, by their place on the keyboard.
std::optional<std::uint32_t> typingKeyOf(std::uint32_t nativeScanCode)
{
    static const std::map<std::uint32_t, std::uint32_t> table = [] {
        std::map<std::uint32_t, std::uint32_t> t;
        for (std::uint32_t i = 0; i < 10; ++i) // 1 ... 9, 0
            t.emplace(10 + i, kKeyboardPage | (0x1E + i));
        const char *rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        const std::uint32_t firstCode[] = {24, 38, 52};
        // The letters of a row have consecutive key codes, while their usages follow the alphabet.
        // Q has code 24 and is 16 letters after A, so it maps to 0x04 + 16 = 0x14. The inner loop
        // stops at the string's closing zero.
        for (int row = 0; row < 3; ++row) {
            for (std::uint32_t i = 0; rows[row][i]; ++i)
                t.emplace(firstCode[row] + i, kKeyboardPage | (0x04 + std::uint32_t(rows[row][i] - 'A')));
        }
        // Pairs of key code and usage; these keys follow no common step, so they are listed
        // singly.
        const std::pair<std::uint32_t, std::uint32_t> punctuation[] = {
            {20, 0x2D}, {21, 0x2E}, {34, 0x2F}, {35, 0x30}, {51, 0x31}, {47, 0x33},
            {48, 0x34}, {49, 0x35}, {59, 0x36}, {60, 0x37}, {61, 0x38}};
        for (const auto &[code, usage] : punctuation)
            t.emplace(code, kKeyboardPage | usage);
        return t;
    }();
    // Code 0, the unknown key, is not in the table and so ends in nullopt, which sends the caller
    // on to the Qt table.
    auto it = table.find(nativeScanCode);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

// X11 key codes (evdev + 8) of the right-hand modifiers.
std::optional<std::uint32_t> rightHandModifier(std::uint32_t nativeScanCode)
{
    // Left-hand modifiers and code 0 fall to the default; physicalKeyOf then finds the left key in
    // its table.
    switch (nativeScanCode) {
    case 105:
        return PhysicalKeys::controlRight;
    case 62:
        return PhysicalKeys::shiftRight;
    case 108:
        return PhysicalKeys::altRight;
    case 134:
        return PhysicalKeys::metaRight;
    default:
        return std::nullopt;
    }
}

} // namespace

HotKeyAction recordPress(const HotKeyAction &current, std::uint32_t key, const std::set<std::uint32_t> &held)
{
    // Just the action is carried over: the former key and modifiers are dropped, so a press starts
    // the binding afresh.
    HotKeyAction next{current.action, std::int64_t(key), {}};
    for (KeyboardModifier modifier : enumValues<KeyboardModifier>()) {
        const auto keys = modifierPhysicalKeys(modifier);
        // The modifier that owns the pressed key is skipped whole. Pressing Shift alone records
        // Shift as the key, not as its own modifier too, even when `held` already contains it.
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        // One held key is enough, and with both sides down the modifier is still added once.
        if (std::any_of(keys.begin(), keys.end(), [&](std::uint32_t k) { return held.count(k) > 0; }))
            next.modifiers.push_back(modifier);
    }
    return next;
}

std::string bindingText(const HotKeyAction &binding)
{
    if (!binding.key)
        return appLocalizations().noHotKey();
    std::string text;
    for (std::size_t i = 0; i < binding.modifiers.size(); ++i) {
        if (i > 0)
            text += ' ';
        // A binding does not store which side was held, so the modifier is named by its first
        // physical key. That list must not be empty.
        text += KeyboardKeyExt::label(modifierPhysicalKeys(binding.modifiers[i]).front());
    }
    if (!binding.modifiers.empty())
        text += '+';
    text += KeyboardKeyExt::label(std::uint32_t(*binding.key));
    return text;
}

ConfirmOutcome confirmOutcome(const std::vector<HotKeyAction> &stored, const HotKeyAction &recorded)
{
    // Must come before the search: two empty keys compare equal, so an unbound recording could
    // otherwise match an unbound stored entry.
    if (!recorded.key || recorded.modifiers.empty())
        return ConfirmOutcome::invalid;
    for (const HotKeyAction &binding : stored) {
        if (binding.key == recorded.key && sameModifierSet(binding.modifiers, recorded.modifiers))
            return ConfirmOutcome::conflict;
    }
    return ConfirmOutcome::store;
}

std::vector<HotKeyAction> updateOrAdd(std::vector<HotKeyAction> list, const HotKeyAction &value)
{
    // Later entries of the same action stay as they are; bindingOf also takes the first match, so
    // it reads back what was written here.
    auto it = std::find_if(list.begin(), list.end(), [&](const HotKeyAction &a) { return a.action == value.action; });
    if (it != list.end())
        *it = value;
    else
        list.push_back(value);
    return list;
}

HotKeyAction bindingOf(const std::vector<HotKeyAction> &list, HotAction action)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const HotKeyAction &a) { return a.action == action; });
    return it != list.end() ? *it : HotKeyAction{action, std::nullopt, {}};
}

std::optional<std::uint32_t> physicalKeyOf(int qtKey, std::uint32_t nativeScanCode)
{
    // Qt gives both sides the same code, so the native code has to be asked before the table,
    // which would answer with the left key.
    if (qtKey == Qt::Key_Control || qtKey == Qt::Key_Shift || qtKey == Qt::Key_Alt || qtKey == Qt::Key_Meta) {
        if (auto right = rightHandModifier(nativeScanCode))
            return right;
    }
    // The key's place, not its symbol: Shift+1 gives "!" and another layout other letters.
    if (auto typing = typingKeyOf(nativeScanCode))
        return typing;
    // Reached by keys outside the typing block, such as arrows, and by events without a known key
    // code. "!" with code 0 still gives the usage of the 1 key.
    const auto &table = qtKeyTable();
    auto it = table.find(qtKey);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

} // namespace HotKeyRules
