#pragma once

#include <QPointF>
#include <QSizeF>

// Placement of a popup beside its anchor button so that it stays inside the window.
namespace PopupLayout {

inline constexpr double kEdgeGap = 16.0;
inline constexpr double kAnchorDx = 48.0;
inline constexpr double kAnchorDy = -8.0;

// The target point of an anchor at `anchorTopLeft` (plus the opening's extra offset): 48 pixels
// right of it and 8 up. The popup's top-right corner goes there.
QPointF target(QPointF anchorTopLeft, QPointF offset = {});
// The popup's top-left corner: x = target.x - w in 0 .. W - 16 - w, y = target.y in 0 .. H - 16 - h.
// A popup too big for the window on an axis starts at 0 on that axis.
QPointF place(QSizeF area, QSizeF popup, QPointF target);
// A context menu's top-left corner at `point` (a press in the text), moved left to stay 16 pixels
// inside the right edge, and opened upwards from the point when there is no room below it.
QPointF placeAt(QSizeF area, QSizeF popup, QPointF point);

} // namespace PopupLayout
