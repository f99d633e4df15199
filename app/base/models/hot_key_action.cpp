/*
 * Reads, writes, prints and hashes a hot key record; the reader also drops repeated modifiers.
 */
#include "models/hot_key_action.h"

#include <algorithm>

#include "models/json_writer.h"
#include "models/record_hash.h"
#include "models/record_text.h"

template <>
HotKeyAction fromJson<HotKeyAction>(const Json &json)
{
    const Json &object = JsonRead::object(json, "HotKeyAction");
    HotKeyAction hotKey;
    JsonRead::require(object, "action", hotKey.action);
    JsonRead::get(object, "key", hotKey.key);
    std::vector<KeyboardModifier> modifiers;
    JsonRead::get(object, "modifiers", modifiers);
    // The first occurrence of each modifier stays, so a list A, B, A becomes A, B. Equality
    // compares the vectors in order, so A, B and B, A are different records.
    for (KeyboardModifier modifier : modifiers)
        if (std::find(hotKey.modifiers.begin(), hotKey.modifiers.end(), modifier) == hotKey.modifiers.end())
            hotKey.modifiers.push_back(modifier);
    return hotKey;
}

Json toJson(const HotKeyAction &a)
{
    using JsonWrite::value;
    // An unassigned key is written as null, which the reader takes as no key.
    return {{"action", value(a.action)}, {"key", value(a.key)}, {"modifiers", value(a.modifiers)}};
}

std::string toString(const HotKeyAction &a)
{
    return RecordText::Builder("HotKeyAction")
        .field("action", a.action)
        .field("key", a.key)
        .field("modifiers", a.modifiers)
        .str();
}

std::size_t std::hash<HotKeyAction>::operator()(const HotKeyAction &a) const noexcept
{
    return RecordHash::of(a.action, a.key, a.modifiers);
}
