/*
 * Chooses between centring, moving and keeping from the saved geometry and the display rectangles
 * alone.
 */
#include "window_placement.h"

namespace WindowPlacement {

namespace {

bool contains(const QRectF &r, double x, double y)
{
    // Right and bottom edges are excluded: x = 1920 lies outside a display spanning 0 to 1920 and
    // inside the neighbour starting at 1920.
    return r.left() <= x && x < r.left() + r.width() && r.top() <= y && y < r.top() + r.height();
}

} // namespace

Decision decide(const WindowProps &props, const std::vector<QRectF> &displays)
{
    const double left = props.left.value_or(0);
    const double top = props.top.value_or(0);
    if (left == 0 && top == 0)
        return {Decision::Kind::Center, {}};
    const double right = left + props.width;
    const double bottom = top + props.height;
    for (const auto &display : displays)
        if (contains(display, left, top) || contains(display, right, bottom))
            return {Decision::Kind::Move, QPointF(left, top)};
    return {Decision::Kind::Keep, {}};
}

} // namespace WindowPlacement
