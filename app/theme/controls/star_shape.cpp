#include "star_shape.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

constexpr qreal kInnerRadiusRatio = 0.8;
constexpr qreal kPointRounding = 0.5;
constexpr qreal kValleyRounding = 0.1;
constexpr qreal kSquash = 0.5;

} // namespace

StarShape::StarShape(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void StarShape::setPoints(qreal points)
{
    if (qFuzzyCompare(points, m_points))
        return;
    m_points = points;
    emit pointsChanged();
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

QPainterPath StarShape::starPath(QSizeF size, qreal points)
{
    // A fractional count spreads ceil(points) tips over the turn, the last one shrunk by the
    // fraction, so the outline changes continuously with the count.
    const int tips = std::max(3, int(std::ceil(points - 1e-9)));
    const qreal fraction = points - std::floor(points);
    const QPointF centre(size.width() / 2, size.height() / 2);
    const qreal outer = std::min(size.width(), size.height()) / 2;
    // Squash pulls the valleys towards the centre in proportion to the spread of the tips.
    const qreal inner = outer * (kInnerRadiusRatio - kSquash * (1.0 - kInnerRadiusRatio) * 0.5);
    const qreal step = 2 * M_PI / tips;

    QVector<QPointF> vertices;
    for (int i = 0; i < tips; ++i) {
        qreal tipRadius = outer;
        if (fraction > 1e-9 && i == tips - 1)
            tipRadius = inner + (outer - inner) * fraction;
        const qreal a = -M_PI / 2 + i * step;
        vertices << centre + QPointF(std::cos(a), std::sin(a)) * tipRadius;
        const qreal v = a + step / 2;
        vertices << centre + QPointF(std::cos(v), std::sin(v)) * inner;
    }
    // Round every corner with a quadratic curve: tips by 0.5 and valleys by 0.1 of the distance
    // to their neighbours' midpoints.
    QPainterPath path;
    const int n = int(vertices.size());
    for (int i = 0; i < n; ++i) {
        const QPointF prev = vertices[(i + n - 1) % n], cur = vertices[i], next = vertices[(i + 1) % n];
        const qreal rounding = (i % 2 == 0) ? kPointRounding : kValleyRounding;
        const QPointF in = cur + (prev - cur) * (rounding / 2);
        const QPointF out = cur + (next - cur) * (rounding / 2);
        if (i == 0)
            path.moveTo(in);
        else
            path.lineTo(in);
        path.quadTo(cur, out);
    }
    path.closeSubpath();
    return path;
}

void StarShape::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawPath(starPath(size(), m_points));
}
