#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "enum/enums.h"
#include "models/json_reader.h"

// One global hot key: what it does, the physical key (a USB HID usage code; none when no key is
// assigned) and the modifiers held with it. The modifiers are a set kept in insertion order.
struct HotKeyAction
{
    HotAction action = HotAction::start;
    std::optional<std::int64_t> key;
    std::vector<KeyboardModifier> modifiers;

    bool operator==(const HotKeyAction &) const = default;
};

// fromJson<HotKeyAction>: "action" is required; modifier names outside the six fail the read.
Json toJson(const HotKeyAction &action);
std::string toString(const HotKeyAction &action);

template <>
struct std::hash<HotKeyAction>
{
    std::size_t operator()(const HotKeyAction &action) const noexcept;
};
