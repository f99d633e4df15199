/*
 * Places children one after another, with `heights` holding the next free y of each column. For
 * each child, layout measures it at its span's width, asks origin for a place and then raises the
 * columns it covers. Each placement depends on the earlier ones, so the order of the children
 * shapes the result.
 */
#include "widgets/grid_placement.h"

#include <algorithm>
#include <cmath>

namespace GridPlacement {

Origin origin(const std::vector<double> &h, int span)
{
    const int n = static_cast<int>(h.size());
    Origin best;
    for (int i = 0; i < n; ++i) {
        const double v = h[static_cast<std::size_t>(i)];
        // The infinite starting y lets the first level through; later ones must be lower by at
        // least the tolerance.
        if (v > best.y || std::abs(best.y - v) < kLevelTolerance)
            continue;
        int start = 0;
        int run = 0;
        bool found = false;
        // Looks for adjacent columns no higher than v. With heights 100, 0, 50 and span 2, level
        // 100 fits at column 0, level 0 fits nowhere and level 50 wins at column 1.
        for (int j = 0; j < n; ++j) {
            if (n - j < span - run)
                break;
            const double hj = h[static_cast<std::size_t>(j)];
            if (hj < v || std::abs(hj - v) < kLevelTolerance) {
                if (run == 0)
                    start = j;
                if (++run == span) {
                    found = true;
                    break;
                }
            } else {
                run = 0;
            }
        }
        if (found)
            best = {start, v};
    }
    return best;
}

Layout layout(double width, int columns, double mainAxisSpacing, double crossAxisSpacing,
              const std::vector<Child> &children)
{
    columns = std::max(1, columns);
    // One unit is a column plus its gap: width 310, 3 columns and spacing 5 give 105, so a child
    // is 100 wide, or 205 over two columns.
    const double unit = (width + crossAxisSpacing) / columns;
    std::vector<double> heights(static_cast<std::size_t>(columns), 0.0);
    Layout out;
    for (const auto &child : children) {
        const int span = std::clamp(child.span, 1, columns);
        const double childWidth = span * unit - crossAxisSpacing;
        const double childHeight = child.heightFor ? child.heightFor(childWidth) : 0.0;
        const Origin o = origin(heights, span);
        out.children.push_back({QPointF(o.column * unit, o.y), QSizeF(childWidth, childHeight)});
        for (int c = o.column; c < o.column + span; ++c)
            heights[static_cast<std::size_t>(c)] = o.y + childHeight + mainAxisSpacing;
    }
    const double tallest = *std::max_element(heights.begin(), heights.end());
    out.contentSize = QSizeF(width, tallest - mainAxisSpacing);
    return out;
}

} // namespace GridPlacement
