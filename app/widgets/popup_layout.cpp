/*
 * Computes the top-left corner of a popup within an area; target gives the anchor point that place
 * expects, while placeAt works directly from a pressed point.
 */
#include "widgets/popup_layout.h"

#include <algorithm>

namespace PopupLayout {

QPointF target(QPointF anchorTopLeft, QPointF offset)
{
    return anchorTopLeft + offset + QPointF(kAnchorDx, kAnchorDy);
}

namespace {
// std::clamp with an empty range is undefined; an oversized popup starts at the near edge.
double clampAxis(double value, double high) { return std::max(0.0, std::min(value, high)); }
} // namespace

QPointF place(QSizeF area, QSizeF popup, QPointF target)
{
    // In an 800 wide area a 200 wide popup with target x 790 would start at 590 and is held at
    // 584.
    const double x = clampAxis(target.x() - popup.width(), area.width() - kEdgeGap - popup.width());
    const double y = clampAxis(target.y(), area.height() - kEdgeGap - popup.height());
    return {x, y};
}

QPointF placeAt(QSizeF area, QSizeF popup, QPointF point)
{
    const double x = clampAxis(point.x(), area.width() - kEdgeGap - popup.width());
    const bool roomBelow = point.y() + popup.height() <= area.height() - kEdgeGap;
    // With height 600, popup height 200 and y 500, the bottom would be 700, past 584, so the popup
    // opens upwards from 300.
    const double y = roomBelow ? point.y() : clampAxis(point.y() - popup.height(), area.height() - kEdgeGap - popup.height());
    return {x, y};
}

} // namespace PopupLayout
