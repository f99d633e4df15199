/*
 * Turns chart data into shapes ready for painting, with no state between calls. For the line
 * chart, renderPoints scales the data to 0..1, interpolate blends two such lists for an animation
 * step, linePath maps the result to pixels and fillPath closes it into an area. For the donut
 * chart, interpolate blends segment values and arcs lays them out as angles.
 */
#include "widgets/chart_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace LineChartGeometry {

std::vector<QPointF> renderPoints(const std::vector<QPointF> &points)
{
    if (points.size() < 2)
        return {};
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const auto &p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    auto norm = [](double v, double lo, double hi) {
        const double r = (v - lo) / (hi - lo);
        // An axis with equal values divides 0 by 0, and the resulting NaN becomes 0, a flat line
        // at the bottom of the drawing area.
        return std::isnan(r) ? 0.0 : r;
    };
    std::vector<QPointF> out;
    out.reserve(points.size());
    for (const auto &p : points)
        out.emplace_back(norm(p.x(), minX, maxX), norm(p.y(), minY, maxY));
    return out;
}

// The result has the length of the current list, so surplus previous points vanish at once. A
// point going from 0.2 to 0.6 is at 0.4 when t is 0.5.
std::vector<QPointF> interpolate(const std::vector<QPointF> &previous, const std::vector<QPointF> &current, double t)
{
    std::vector<QPointF> out;
    out.reserve(current.size());
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (i < previous.size())
            out.push_back(previous[i] + (current[i] - previous[i]) * t);
        else
            out.push_back(current[i]);
    }
    return out;
}

QPainterPath linePath(const std::vector<QPointF> &normalised, QSizeF size)
{
    QPainterPath path;
    if (normalised.empty())
        return path;
    const double w = size.width();
    const double h = size.height() * kDrawHeightShare;
    // Painter coordinates grow downwards, so y is flipped: 1 lands on the top edge and 0 at 70 %
    // of the height.
    auto map = [&](const QPointF &p) { return QPointF(p.x() * w, (1.0 - p.y()) * h); };
    path.moveTo(map(normalised.front()));
    // Inner points act as control points, so the curve bends towards them without passing through.
    // For a, b, c, d it runs from a to the middle of b and c, then to the middle of c and d, and
    // ends straight at d.
    for (std::size_t i = 1; i + 1 < normalised.size(); ++i) {
        const QPointF control = map(normalised[i]);
        const QPointF end = (control + map(normalised[i + 1])) / 2.0;
        path.quadTo(control, end);
    }
    if (normalised.size() > 1)
        path.lineTo(map(normalised.back()));
    return path;
}

QPainterPath fillPath(const QPainterPath &line, QSizeF size)
{
    QPainterPath fill = line;
    fill.lineTo(size.width(), size.height() + kFillOverhang);
    fill.lineTo(0, size.height() + kFillOverhang);
    fill.closeSubpath();
    return fill;
}

} // namespace LineChartGeometry

namespace DonutChartGeometry {

namespace {
// The two branches meet at 0.1, where log10 + 1 is 0, so there is no jump and log10 never sees 0.
// 1 maps to 1, and 100 to 3.
double logMapped(double v) { return v >= 0.1 ? std::log10(v) + 1.0 : 0.0; }
} // namespace

std::vector<Segment> interpolate(const std::vector<Segment> &previous, const std::vector<Segment> &current, double t)
{
    if (current.empty() || current.size() != previous.size())
        return current;
    std::vector<Segment> out;
    out.reserve(current.size());
    for (std::size_t i = 0; i < current.size(); ++i) {
        const double from = logMapped(previous[i].value);
        // Going from 1 to 100, s runs from 1 to 3; halfway it is 2, which gives 10 and is stored
        // as 11.
        const double s = from + (logMapped(current[i].value) - from) * t;
        const double value = s > 0 ? std::pow(10.0, s - 1.0) : 0.0;
        // The added 1 keeps a segment of value 0 visible as a small arc.
        out.push_back({value + 1.0, current[i].color});
    }
    return out;
}

std::vector<Arc> arcs(const std::vector<Segment> &segments, QSizeF size, double strokeWidth)
{
    double sum = 0;
    for (const auto &s : segments)
        sum += s.value;
    // Written as a negation so that a NaN sum is caught as well.
    if (segments.empty() || !(sum > 0))
        return {};
    const double pi = std::numbers::pi;
    const QPointF centre(size.width() / 2, size.height() / 2);
    const double limit = std::min(size.width() / 2, size.height() / 2);
    // The circle is the middle line of the stroke, so half the stroke stays inside the canvas: 100
    // x 100 with width 10 gives 90.
    const double diameter = 2 * (limit - strokeWidth / 2);
    if (!(diameter > 0))
        return {};
    // For width 10 on diameter 90 the gap is about 0.267 radians. The cap at 1 keeps asin defined
    // when the stroke is wider than the circle.
    const double gap = 2 * std::asin(std::min(1.0, strokeWidth / diameter)) * 1.2;
    // Can drop to 0 or below with very many segments; then each sweep fails the test below and the
    // result is empty.
    const double available = 2 * pi - static_cast<double>(segments.size()) * gap;
    // -pi/2 is the top; starting half a gap after it centres the closing gap there.
    double angle = gap / 2 - pi / 2;
    const QRectF circle(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    std::vector<Arc> out;
    for (const auto &s : segments) {
        const double sweep = s.value / sum * available;
        if (!(sweep > 0))
            continue;
        out.push_back({circle, angle, sweep, s.color});
        angle += sweep + gap;
    }
    return out;
}

} // namespace DonutChartGeometry
