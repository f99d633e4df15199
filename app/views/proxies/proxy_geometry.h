#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "enum/enums.h"
#include "models/group.h"

// One-line heights of the text styles the proxies screen is measured with, at the current text
// scale. Cards and headers have fixed extents computed from these, so no list entry is ever
// measured during layout.
struct ProxyTextMetrics
{
    double bodyMedium = 14 * 1.43;
    double bodySmall = 12 * 1.33;
    double labelSmall = 11 * 1.45;
    double titleMedium = 16 * 1.5;
    bool operator==(const ProxyTextMetrics &) const = default;

    // The Material type scale at a text scale factor.
    static ProxyTextMetrics material(double textScale = 1.0);
};

namespace ProxyGeometry {

// Gap between cards, rows and list entries.
constexpr double kSpacing = 8;

// Height of one proxy card of that type.
double itemHeight(ProxyCardType type, const ProxyTextMetrics &metrics);
// Height of a group header of the list layout.
double listHeaderHeight(const ProxyTextMetrics &metrics);
// Position of the first proxy with that name, 0 when there is none.
int selectedIndex(const std::vector<Proxy> &proxies, const std::string &selectedName);
// Offset of the selected card's row within a grid: row x height + (row - 1) x spacing (row 0 gives
// -spacing; callers add their own padding).
double scrollToSelectedOffset(const std::vector<Proxy> &proxies, const std::string &selectedName, int columns,
                              double itemHeight);

// The pinned header of the list layout at scroll offset x: which group's header is pinned (-1
// for none) and how far the next header has pushed it up.
struct PinnedHeader
{
    double offset = 0;
    int currentIndex = -1;
    bool operator==(const PinnedHeader &) const = default;
};
PinnedHeader pinnedHeader(const std::vector<double> &headerOffsets, double x, double headerHeight);

// Where to jump so a header at [start, end) shows in a view of height viewport scrolled to
// position; nothing when it already shows.
std::optional<double> scrollToMakeVisible(double position, double start, double end, double viewport);

// The latency label: what it reads and its tone. Values: none = never tested, 0 = testing,
// negative = failed, positive = milliseconds. The label shows the measured milliseconds.
enum class DelayTone { none, testing, failed, good, slow };
DelayTone delayTone(std::optional<std::int64_t> value);
std::string delayText(std::optional<std::int64_t> value);
// Latency from which the label turns amber.
constexpr std::int64_t kSlowDelayMs = 600;

} // namespace ProxyGeometry
