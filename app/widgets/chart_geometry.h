#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

// The geometry of the two painted charts, kept apart from painting so it can be checked by value.
namespace LineChartGeometry {

// The line uses the top 70 % of the height.
inline constexpr double kDrawHeightShare = 0.7;
// The fill reaches 4 pixels below the bottom edge.
inline constexpr double kFillOverhang = 4.0;
inline constexpr int kTopAlpha = 97;
inline constexpr int kBottomAlpha = 15;

// Points normalised to 0..1 on both axes; fewer than two points give none, and an axis whose
// values are all equal maps to 0.
std::vector<QPointF> renderPoints(const std::vector<QPointF> &points);
// Each current point moved from the previous point of the same index by t; extra points stay.
std::vector<QPointF> interpolate(const std::vector<QPointF> &previous, const std::vector<QPointF> &current, double t);
// The smoothed line: quadratic segments through the midpoints, a straight last segment.
QPainterPath linePath(const std::vector<QPointF> &normalised, QSizeF size);
// The line continued down to (W, H + 4) and (0, H + 4), closed.
QPainterPath fillPath(const QPainterPath &line, QSizeF size);

} // namespace LineChartGeometry

namespace DonutChartGeometry {

struct Segment
{
    double value = 0;
    QColor color;
    friend bool operator==(const Segment &, const Segment &) = default;
};

struct Arc
{
    QRectF circle; // the bounding square of the arc's circle
    double startRadians = 0;
    double sweepRadians = 0;
    QColor color;
};

inline constexpr double kStrokeWidth = 10.0;

// Values interpolated in log space: g(v) = log10(v) + 1 for v >= 0.1, else 0; s moves linearly
// from g(previous) to g(current) and the value is 10^(s - 1) + 1 (or 1 when s is not above 0).
// Lists of different lengths, or an empty current list, give the current list unchanged.
std::vector<Segment> interpolate(const std::vector<Segment> &previous, const std::vector<Segment> &current, double t);
// The arcs of a ring of width `strokeWidth` in a canvas of `size`, clockwise from just right of
// the top, with a gap the round caps take plus 20 %. Nothing when the sum is not above 0.
std::vector<Arc> arcs(const std::vector<Segment> &segments, QSizeF size, double strokeWidth = kStrokeWidth);

} // namespace DonutChartGeometry
