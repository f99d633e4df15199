#include "star_shape.h"

#include <QPainter>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Below this the valleys would meet in the centre and the edges' angles degenerate.
constexpr qreal kMinInnerRadiusRatio = 0.002;

qreal length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// The corners of the star around the origin, tips of radius 1 first: tip, valley, tip, ...
QVector<QPointF> corners(qreal points, qreal inner)
{
    // A fractional count spreads ceil(points) tips over the turn, the last one grown by the
    // fraction from the valleys' radius.
    const int tips = std::max(2, int(std::ceil(points - 1e-9)));
    const qreal fraction = points - std::floor(points);
    const qreal step = 2 * M_PI / tips;
    QVector<QPointF> result;
    result.reserve(2 * tips);
    for (int i = 0; i < tips; ++i) {
        qreal tipRadius = 1;
        if (fraction > 1e-9 && i == tips - 1)
            tipRadius = inner + (1 - inner) * fraction;
        const qreal a = -M_PI / 2 + i * step;
        result << QPointF(std::cos(a), std::sin(a)) * tipRadius;
        const qreal v = a + step / 2;
        result << QPointF(std::cos(v), std::sin(v)) * inner;
    }
    return result;
}

} // namespace

QPainterPath StarGeometry::path(QSizeF size) const
{
    const qreal inner = std::clamp(innerRadiusRatio, kMinInnerRadiusRatio, 1.0);
    qreal tipRounding = std::clamp(pointRounding, 0.0, 1.0);
    qreal valleyRound = std::clamp(valleyRounding, 0.0, 1.0);
    // An edge joins a tip and a valley: the two roundings share it and must not overlap.
    if (tipRounding + valleyRound > 1) {
        const qreal total = tipRounding + valleyRound;
        tipRounding /= total;
        valleyRound /= total;
    }

    const QVector<QPointF> vertex = corners(points, inner);
    const int n = int(vertex.size());
    QPainterPath outline;
    for (int i = 0; i < n; ++i) {
        const QPointF corner = vertex[i];
        const QPointF toPrev = vertex[(i + n - 1) % n] - corner;
        const QPointF toNext = vertex[(i + 1) % n] - corner;
        const qreal rounding = (i % 2 == 0) ? tipRounding : valleyRound;
        const QPointF uPrev = toPrev / length(toPrev), uNext = toNext / length(toNext);
        const qreal reach = rounding * std::min(length(toPrev), length(toNext));
        const QPointF enter = corner + uPrev * reach;
        const QPointF leave = corner + uNext * reach;
        if (i == 0)
            outline.moveTo(enter);
        else
            outline.lineTo(enter);
        const qreal phi = std::acos(std::clamp(QPointF::dotProduct(uPrev, uNext), -1.0, 1.0));
        if (reach <= 1e-12 || M_PI - phi < 1e-9) {
            // Sharp, or no corner at all (the edges run straight on).
            outline.lineTo(corner);
            continue;
        }
        // The circle tangent to both edges at `reach` from the corner: the angle between the
        // edges is phi, the arc turns by pi - phi; a cubic with handles of 4/3 tan(turn / 4)
        // times the radius follows it to well under a pixel at any size we draw.
        const qreal radius = reach * std::tan(phi / 2);
        const qreal handle = 4.0 / 3.0 * std::tan((M_PI - phi) / 4) * radius;
        outline.cubicTo(enter - uPrev * handle, leave - uNext * handle, leave);
    }
    outline.closeSubpath();

    // The outline's bounds are scaled into the box about their centre: unsquashed uniformly (the
    // star keeps its proportions and touches the box on its tighter axis), squashed fully
    // stretched over the box on both axes; `squash` blends the two scales.
    const QRectF bounds = outline.boundingRect();
    const qreal fitX = size.width() / bounds.width(), fitY = size.height() / bounds.height();
    const qreal uniform = std::min(fitX, fitY);
    const qreal blend = std::clamp(squash, 0.0, 1.0);
    QTransform map = QTransform::fromTranslate(size.width() / 2, size.height() / 2);
    map.scale(uniform + (fitX - uniform) * blend, uniform + (fitY - uniform) * blend);
    map.translate(-bounds.center().x(), -bounds.center().y());
    return map.map(outline);
}

StarShape::StarShape(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void StarShape::setField(qreal &field, qreal value)
{
    if (qFuzzyCompare(field, value))
        return;
    field = value;
    emit shapeChanged();
    update();
}

void StarShape::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void StarShape::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawPath(m_geometry.path(size()));
}
