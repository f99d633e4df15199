#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "models/hot_key_action.h"

// What the hot-key settings do with key presses and bindings, apart from any screen.
namespace HotKeyRules {

// A key press while `held` are down (the pressed key included or not): the pressed key becomes
// the key, every modifier (tested alt, capsLock, control, fn, meta, shift) with a held key that is
// not the pressed key becomes a modifier.
HotKeyAction recordPress(const HotKeyAction &current, std::uint32_t key, const std::set<std::uint32_t> &held);

// "No HotKey" when unbound, else the modifiers' labels joined by a space, "+" and the key's label.
std::string bindingText(const HotKeyAction &binding);

enum class ConfirmOutcome { invalid, conflict, store };
// Invalid without a key or without a modifier; a conflict when any stored binding (the edited
// action's own included) has the same key and the same modifier set.
ConfirmOutcome confirmOutcome(const std::vector<HotKeyAction> &stored, const HotKeyAction &recorded);

// The list with the first entry of the same action replaced, or the value appended.
std::vector<HotKeyAction> updateOrAdd(std::vector<HotKeyAction> list, const HotKeyAction &value);

// The stored binding of an action, or an unbound one.
HotKeyAction bindingOf(const std::vector<HotKeyAction> &list, HotAction action);

// A Qt key event's physical key as a USB HID usage (page in the upper 16 bits). The X11 key code,
// when it is known (0 otherwise), gives the place of a typing key whatever the layout and Shift,
// and tells left from right modifiers; without it our own table of Qt keys serves, the digits'
// shifted symbols of the US layout included.
std::optional<std::uint32_t> physicalKeyOf(int qtKey, std::uint32_t nativeScanCode);

} // namespace HotKeyRules
