#pragma once

#include <QPointF>
#include <QSizeF>

#include <functional>
#include <limits>
#include <vector>

// The masonry placement of the card grid: cards of equal column width and differing heights,
// each at the highest free place where its span of columns fits.
namespace GridPlacement {

inline constexpr double kLevelTolerance = 1.0000000001;

struct Origin
{
    int column = 0;
    double y = std::numeric_limits<double>::infinity();
    friend bool operator==(const Origin &, const Origin &) = default;
};

// The lowest level (at least the tolerance below the previous best, ties to the earlier
// candidate) at which `span` adjacent columns are free, at the leftmost such run.
Origin origin(const std::vector<double> &columnHeights, int span);

struct Child
{
    int span = 1;
    // The child's height when laid out at the given width.
    std::function<double(double width)> heightFor;
};

struct Placement
{
    QPointF position;
    QSizeF size;
};

struct Layout
{
    std::vector<Placement> children;
    // Content size: the width, and the tallest column minus one main-axis spacing.
    QSizeF contentSize;
};

Layout layout(double width, int columns, double mainAxisSpacing, double crossAxisSpacing,
              const std::vector<Child> &children);

} // namespace GridPlacement
