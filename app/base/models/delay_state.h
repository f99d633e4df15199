#pragma once

#include <cstdint>

// One proxy's latency for sorting: measured proxies first, fastest first; then untested ones
// (delay 0); then failed ones (below 0), by ascending value. `group` takes no part.
struct DelayState
{
    std::int64_t delay = 0;
    // The proxy name was resolved through a group.
    bool group = false;

    bool operator==(const DelayState &) const = default;

    // Negative, 0 or positive.
    int compareTo(const DelayState &other) const;
    bool operator<(const DelayState &other) const { return compareTo(other) < 0; }
};
