#include "star_shape.h"

#include <QPainter>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Below this the valleys would meet in the centre and the edges' angles degenerate.
constexpr qreal kMinInnerRadiusRatio = 0.002;

qreal length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

QPointF lerp(QPointF a, QPointF b, qreal t)
{
    return a + (b - a) * t;
}

// A rounded corner: the straight edge arrives at `enter`, a cubic runs through c1 and c2 to
// `leave`, where the next edge starts. A sharp corner has all four at the corner.
struct Corner
{
    QPointF enter, c1, c2, leave;

    static Corner lerp(const Corner &a, const Corner &b, qreal t)
    {
        return {::lerp(a.enter, b.enter, t), ::lerp(a.c1, b.c1, t), ::lerp(a.c2, b.c2, t), ::lerp(a.leave, b.leave, t)};
    }
    // The cubic cut into three at thirds of its parameter (de Casteljau).
    std::array<Corner, 3> thirds() const
    {
        const auto split = [](const Corner &c, qreal t) {
            const QPointF ab = ::lerp(c.enter, c.c1, t), bc = ::lerp(c.c1, c.c2, t), cd = ::lerp(c.c2, c.leave, t);
            const QPointF abc = ::lerp(ab, bc, t), bcd = ::lerp(bc, cd, t), mid = ::lerp(abc, bcd, t);
            return std::pair{Corner{c.enter, ab, abc, mid}, Corner{mid, bcd, cd, c.leave}};
        };
        const auto [first, rest] = split(*this, 1.0 / 3);
        const auto [second, third] = split(rest, 0.5);
        return {first, second, third};
    }
};

// The corners of the star around the origin, tips of radius 1: tip, valley, tip, valley, ...
//
// A count p = n + f spreads the turn over n whole tips and one new tip of weight f: each tip
// has a sector of 2 pi / p times its weight, with the tip in its middle and valleys on the
// sector's edges, and the new tip's radius grows from the valleys' to the full one with f. So
// the spacing changes smoothly and at f = 0 the new tip and its two valleys are one valley of
// the n-pointed star, at f = 1 the (n + 1)-pointed star is evenly spaced.
struct Corners
{
    QVector<QPointF> vertex;
    // Index of the new tip, or -1 at a whole count.
    int newTip = -1;
    qreal fraction = 0;
};

Corners cornersOf(qreal points, qreal inner)
{
    const qreal p = std::max(points, 2.0);
    int whole = int(std::floor(p + 1e-9));
    qreal fraction = p - whole;
    if (fraction < 1e-9)
        fraction = 0;
    const qreal sector = 2 * M_PI / p;
    Corners result;
    result.vertex.reserve(2 * whole + 2);
    const auto at = [](qreal angle, qreal radius) { return QPointF(std::cos(angle), std::sin(angle)) * radius; };
    for (int i = 0; i < whole; ++i) {
        const qreal a = -M_PI / 2 + i * sector;
        result.vertex << at(a, 1) << at(a + sector / 2, inner);
    }
    if (fraction > 0) {
        // The last whole tip's valley is the new tip's first; its second is the first tip's.
        const qreal a = -M_PI / 2 + (whole - 0.5 + fraction / 2) * sector;
        result.newTip = int(result.vertex.size());
        result.fraction = fraction;
        result.vertex << at(a, inner + (1 - inner) * fraction) << at(a + fraction * sector / 2, inner);
    }
    return result;
}

// The rounded corner at `corner` between the edges from `prev` and to `next`: a circular arc
// tangent to both edges at `rounding` of the shorter edge from the corner.
Corner rounded(QPointF prev, QPointF corner, QPointF next, qreal rounding)
{
    const QPointF toPrev = prev - corner, toNext = next - corner;
    const qreal lengthPrev = length(toPrev), lengthNext = length(toNext);
    if (lengthPrev < 1e-12 || lengthNext < 1e-12)
        return {corner, corner, corner, corner};
    const QPointF uPrev = toPrev / lengthPrev, uNext = toNext / lengthNext;
    const qreal reach = rounding * std::min(lengthPrev, lengthNext);
    const qreal phi = std::acos(std::clamp(QPointF::dotProduct(uPrev, uNext), -1.0, 1.0));
    if (reach <= 1e-12 || M_PI - phi < 1e-9) {
        // Sharp, or no corner at all (the edges run straight on).
        return {corner, corner, corner, corner};
    }
    // The circle tangent to both edges at `reach` from the corner: the angle between the edges
    // is phi, the arc turns by pi - phi; a cubic with handles of 4/3 tan(turn / 4) times the
    // radius follows it to well under a pixel at any size we draw.
    const QPointF enter = corner + uPrev * reach, leave = corner + uNext * reach;
    const qreal radius = reach * std::tan(phi / 2);
    const qreal handle = 4.0 / 3.0 * std::tan((M_PI - phi) / 4) * radius;
    return {enter, enter - uPrev * handle, leave - uNext * handle, leave};
}

} // namespace

QVector<QPointF> StarGeometry::corners() const
{
    return cornersOf(points, std::clamp(innerRadiusRatio, kMinInnerRadiusRatio, 1.0)).vertex;
}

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

    const Corners star = cornersOf(points, inner);
    const QVector<QPointF> &vertex = star.vertex;
    const int n = int(vertex.size());
    QVector<Corner> corner(n);
    for (int i = 0; i < n; ++i)
        corner[i] = rounded(vertex[(i + n - 1) % n], vertex[i], vertex[(i + 1) % n],
                            i % 2 == 0 ? tipRounding : valleyRound);
    if (star.newTip >= 0) {
        // Just past a whole count the new tip's two valleys are a hair apart, and each can only
        // be rounded within its short edge to the tip, while the one valley they split from was
        // rounded over its whole edges: taken as they are, a rounded valley would turn sharp at
        // once. So the three corners start as the thirds of that one valley's curve (a valley
        // under the new tip) and turn into their own as the fraction grows: the tip rises out
        // of the rounded valley.
        const int before = star.newTip - 1, after = (star.newTip + 1) % n;
        const QPointF tipBefore = vertex[(before + n - 1) % n], tipAfter = vertex[(after + 1) % n];
        const QPointF tip = vertex[star.newTip];
        const QPointF valley = tip / length(tip) * inner;
        const std::array<Corner, 3> merged = rounded(tipBefore, valley, tipAfter, valleyRound).thirds();
        const qreal t = star.fraction;
        const qreal weight = t * t * (3 - 2 * t);
        const int cluster[3] = {before, star.newTip, after};
        for (int k = 0; k < 3; ++k)
            corner[cluster[k]] = Corner::lerp(merged[std::size_t(k)], corner[cluster[k]], weight);
    }

    QPainterPath outline;
    for (int i = 0; i < n; ++i) {
        if (i == 0)
            outline.moveTo(corner[i].enter);
        else
            outline.lineTo(corner[i].enter);
        if (corner[i].enter == corner[i].leave && corner[i].c1 == corner[i].enter)
            continue;
        outline.cubicTo(corner[i].c1, corner[i].c2, corner[i].leave);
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
