#pragma once

#include <utility>

// Records are plain values; an edit is a copy with some fields replaced:
//   auto changed = copyWith(config, [](ClashConfig &c) { c.tun.enable = true; });
template <typename Record, typename Edit>
Record copyWith(const Record &record, Edit &&edit)
{
    Record copy = record;
    std::forward<Edit>(edit)(copy);
    return copy;
}
