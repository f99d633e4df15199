/*
 * Paints two animated charts from lists given by QML. A setter converts the new list, keeps the
 * list before it as the start of a move and restarts a progress value from 0 to 1. Each step of
 * the animation stores the progress and asks for a repaint, and paint() blends both lists at that
 * progress before it draws. The first list has nothing to move from, so both ends hold the same
 * list. Shapes and blending come from LineChartGeometry and DonutChartGeometry; the classes here
 * keep the state and the painting.
 */
#include "widgets/qml/charts.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

#include <cmath>
#include <numbers>

namespace {

// An entry that is neither a point nor a list of at least two values is dropped, so the result may
// be shorter than the input: [[0, 1], [2]] gives one point.
std::vector<QPointF> toPoints(const QVariantList &list)
{
    std::vector<QPointF> out;
    for (const QVariant &v : list) {
        // A list goes to the pair branch even where a conversion to QPointF exists for it, so [3,
        // 5] is read by index as x 3 and y 5.
        if (v.canConvert<QPointF>() && v.typeId() != QMetaType::QVariantList) {
            out.push_back(v.toPointF());
        } else {
            const QVariantList pair = v.toList();
            if (pair.size() >= 2)
                out.emplace_back(pair[0].toDouble(), pair[1].toDouble());
        }
    }
    return out;
}

// Keeps one segment per entry, in order. A missing value becomes 0 and a missing colour an invalid
// QColor.
std::vector<DonutChartGeometry::Segment> toSegments(const QVariantList &list)
{
    std::vector<DonutChartGeometry::Segment> out;
    for (const QVariant &v : list) {
        const QVariantMap m = v.toMap();
        out.push_back({m.value(QStringLiteral("value")).toDouble(), m.value(QStringLiteral("color")).value<QColor>()});
    }
    return out;
}

// Both charts move from the previous list to the new one as the animation's value runs 0 to 1.
void driveProgress(QQuickPaintedItem *chart, QVariantAnimation &animation, qreal &progress)
{
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    // `progress` is captured by reference and written at each step, so it must live as long as the
    // chart. The chart is also the context object, which ends the connection when it is destroyed.
    QObject::connect(&animation, &QVariantAnimation::valueChanged, chart, [chart, &progress](const QVariant &v) {
        progress = v.toReal();
        chart->update();
    });
}

// Restarts the move towards the new list; without a duration the new list shows at once.
void restartProgress(QVariantAnimation &animation, int duration, qreal &progress)
{
    // Stopped first in both cases: a run still going would overwrite the progress set below.
    animation.stop();
    if (duration > 0) {
        // Set before the start, so that a paint ahead of the first step shows the old list and not
        // the new one.
        progress = 0;
        animation.setDuration(duration);
        animation.start();
    } else {
        progress = 1;
    }
}

} // namespace

LineChart::LineChart(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    driveProgress(this, m_animation, m_progress);
}

void LineChart::setPoints(const QVariantList &points)
{
    m_points = points;
    const auto render = LineChartGeometry::renderPoints(toPoints(points));
    if (!m_shown) {
        m_shown = true;
        m_previous = m_current = render;
        m_progress = 1;
    } else {
        // The move starts at the last target, whatever the progress was when the new list came.
        m_previous = m_current;
        m_current = render;
        restartProgress(m_animation, m_duration, m_progress);
    }
    emit pointsChanged();
    update();
}

void LineChart::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void LineChart::setDuration(int ms)
{
    // Takes effect with the next list; a move already running keeps its duration.
    if (m_duration == ms)
        return;
    m_duration = ms;
    emit durationChanged();
}

void LineChart::setBottomCornerRadius(qreal radius)
{
    if (m_bottomCornerRadius == radius)
        return;
    m_bottomCornerRadius = radius;
    emit bottomCornerRadiusChanged();
    update();
}

void LineChart::paint(QPainter *painter)
{
    if (m_current.empty())
        return;
    const QSizeF size(width(), height());
    const auto points = LineChartGeometry::interpolate(m_previous, m_current, m_progress);
    const QPainterPath line = LineChartGeometry::linePath(points, size);
    const QPainterPath fill = LineChartGeometry::fillPath(line, size);
    // The default QSizeF is -1 by -1, so the first paint of an item with a real size builds the
    // gradient. Both ends share one x, so the colour changes with the height only.
    if (m_gradientSize != size || m_gradientColor != m_color) {
        m_gradient = QLinearGradient(QPointF(size.width() / 2, 0),
                                     QPointF(size.width() / 2, size.height() + LineChartGeometry::kFillOverhang));
        QColor top = m_color;
        top.setAlpha(LineChartGeometry::kTopAlpha);
        QColor bottom = m_color;
        bottom.setAlpha(LineChartGeometry::kBottomAlpha);
        m_gradient.setColorAt(0, top);
        m_gradient.setColorAt(1, bottom);
        m_gradientSize = size;
        m_gradientColor = m_color;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_bottomCornerRadius <= 0) {
        painter->fillPath(fill, m_gradient);
        painter->strokePath(line, QPen(m_color, 2));
        return;
    }
    // Cut geometrically, not by a clip: a clip path is not antialiased, and the corners would be
    // jagged. Rounded at the bottom only: the top corners of this shape lie above the item.
    QPainterPath inside;
    const qreal r = m_bottomCornerRadius;
    // With radius 12 and height 100 the shape runs from y -12 to 100: its upper curves end at y 0,
    // where it has the full width again.
    inside.addRoundedRect(QRectF(0, -r, size.width(), size.height() + r), r, r);
    // The stroke is turned into an outline because only an area can be cut with `inside`; the line
    // itself encloses none that matches its 2 wide stroke.
    QPainterPathStroker stroker(QPen(m_color, 2));
    painter->fillPath(fill.intersected(inside), m_gradient);
    painter->fillPath(stroker.createStroke(line).intersected(inside), m_color);
}

DonutChart::DonutChart(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    driveProgress(this, m_animation, m_progress);
}

void DonutChart::setSegments(const QVariantList &segments)
{
    m_segments = segments;
    auto next = toSegments(segments);
    if (!m_shown) {
        // Shown as given, without animating (the controller rests at 0 on the same list).
        m_shown = true;
        // Copied before the move below, which leaves `next` without its contents.
        m_previous = next;
        m_current = std::move(next);
        m_progress = 0;
    } else {
        m_previous = m_current;
        m_current = std::move(next);
        restartProgress(m_animation, m_duration, m_progress);
    }
    // The cache knows its progress but not its lists, so a new list must clear it. The animation
    // stays within 0 to 1 and can't match -1.
    m_cacheProgress = -1;
    emit segmentsChanged();
    update();
}

void DonutChart::setDuration(int ms)
{
    if (m_duration == ms)
        return;
    m_duration = ms;
    emit durationChanged();
}

void DonutChart::setStrokeWidth(qreal width)
{
    if (qFuzzyCompare(m_strokeWidth, width))
        return;
    m_strokeWidth = width;
    emit strokeWidthChanged();
    update();
}

// The reference points into m_cache, so its contents change with the next call at another
// progress.
const std::vector<DonutChartGeometry::Segment> &DonutChart::interpolated()
{
    if (m_cacheProgress != m_progress) {
        m_cache = DonutChartGeometry::interpolate(m_previous, m_current, m_progress);
        m_cacheProgress = m_progress;
    }
    return m_cache;
}

void DonutChart::paint(QPainter *painter)
{
    const auto arcs = DonutChartGeometry::arcs(interpolated(), QSizeF(width(), height()), m_strokeWidth);
    painter->setRenderHint(QPainter::Antialiasing);
    for (const auto &arc : arcs) {
        QPen pen(arc.color, m_strokeWidth);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        // Qt measures angles counter-clockwise in 1/16 degree; ours grow clockwise on screen.
        const double toSixteenth = 180.0 / std::numbers::pi * 16.0;
        // A quarter turn clockwise, a sweep of pi / 2, becomes -1440: 90 degrees times 16, negated
        // for Qt's direction.
        painter->drawArc(arc.circle, static_cast<int>(std::lround(-arc.startRadians * toSixteenth)),
                         static_cast<int>(std::lround(-arc.sweepRadians * toSixteenth)));
    }
}
