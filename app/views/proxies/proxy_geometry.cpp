/*
 * Turns text line heights into the fixed sizes and scroll offsets of the proxies lists, and
 * latency values into label text and tone. These are pure calculations that keep no state, so
 * results depend on the arguments and the theme alone. Heights from the metrics feed the offset
 * functions, which must be given the same heights the view lays out with.
 */
#include "views/proxies/proxy_geometry.h"

#include <algorithm>
#include <cmath>

#include "common/list_ext.h"
#include "theme/text_theme.h"

ProxyTextMetrics ProxyTextMetrics::material(double textScale)
{
    const TextTheme theme = TextTheme::material2021();
    return ProxyTextMetrics{theme.bodyMedium.lineHeight() * textScale, theme.bodySmall.lineHeight() * textScale,
                            theme.labelSmall.lineHeight() * textScale, theme.titleMedium.lineHeight() * textScale};
}

namespace ProxyGeometry {

double itemHeight(ProxyCardType type, const ProxyTextMetrics &m)
{
    // With the header's default metrics this is 40.04 + 16 + 15.96 + 12 = 84; expand gives 105.95
    // and min 63.98.
    const double base = 2 * m.bodyMedium + 16 + m.bodySmall + 8 + 4;
    switch (type) {
    case ProxyCardType::expand:
        return base + m.labelSmall + 6;
    case ProxyCardType::shrink:
        return base;
    case ProxyCardType::min:
        return base - m.bodyMedium;
    }
    return base;
}

double listHeaderHeight(const ProxyTextMetrics &m)
{
    return m.titleMedium + 20 + 4 + m.bodyMedium + 2;
}

int selectedIndex(const std::vector<Proxy> &proxies, const std::string &selectedName)
{
    const auto it = std::find_if(proxies.begin(), proxies.end(), [&](const Proxy &p) { return p.name == selectedName; });
    return it == proxies.end() ? 0 : int(it - proxies.begin());
}

double scrollToSelectedOffset(const std::vector<Proxy> &proxies, const std::string &selectedName, int columns,
                              double itemHeight)
{
    // Integer division finds the row: index 7 in 3 columns is row 2, so a height of 84 gives 168 +
    // 8 = 176. The max keeps zero columns from dividing by zero.
    const int row = selectedIndex(proxies, selectedName) / std::max(1, columns);
    return row * itemHeight + (row - 1) * kSpacing;
}

PinnedHeader pinnedHeader(const std::vector<double> &headerOffsets, double x, double headerHeight)
{
    PinnedHeader state;
    state.currentIndex = DoubleListExt::findInterval(headerOffsets, x);
    const std::size_t next = std::size_t(state.currentIndex + 1);
    if (next < headerOffsets.size()) {
        const double nextOffset = headerOffsets[next];
        // The push starts one header height plus the gap before the next header. With that header
        // at 300 and a height of 50 the zone starts at 242, so x = 250 gives an offset of 8.
        const double zoneStart = nextOffset - headerHeight - kSpacing;
        if (zoneStart < x && x < nextOffset)
            state.offset = x - zoneStart;
    }
    return state;
}

std::optional<double> scrollToMakeVisible(double position, double start, double end, double viewport)
{
    if (start >= position && end <= position + viewport)
        return std::nullopt;
    if (end > position) {
        const double bottomAligned = end - viewport + 24;
        if (start >= position + viewport)
            return bottomAligned;
        // The header is cut off at an edge or taller than the view. At position 100 with viewport
        // 400, a header at 480 to 530 compares 430 with 20 and goes to 154; one at 80 to 130
        // compares 30 with 420 and goes to 80.
        return std::abs(end - position) >= std::abs(position + viewport - start) ? bottomAligned : start;
    }
    return start;
}

DelayTone delayTone(std::optional<std::int64_t> value)
{
    if (!value)
        return DelayTone::none;
    if (*value == 0)
        return DelayTone::testing;
    if (*value < 0)
        return DelayTone::failed;
    return *value < kSlowDelayMs ? DelayTone::good : DelayTone::slow;
}

std::string delayText(std::optional<std::int64_t> value)
{
    if (!value || *value == 0)
        return {};
    if (*value < 0)
        return "Timeout";
    return std::to_string(*value) + " ms";
}

} // namespace ProxyGeometry
