// A fractional point count morphs the star continuously: the tips are evenly spaced at whole
// counts, a new tip grows out of a valley as the count moves on, and the outline never jumps,
// neither just past a whole count nor just before the next one.
#include <QDir>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <limits>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "theme/controls/star_shape.h"

namespace {

constexpr qreal kBox = 100;

qreal angleOf(QPointF p)
{
    return std::atan2(p.y(), p.x());
}

// The difference of two angles folded into (-pi, pi].
qreal turn(qreal from, qreal to)
{
    qreal d = std::fmod(to - from, 2 * M_PI);
    if (d <= -M_PI)
        d += 2 * M_PI;
    if (d > M_PI)
        d -= 2 * M_PI;
    return d;
}

qreal distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const qreal lengthSquared = QPointF::dotProduct(ab, ab);
    const qreal t = lengthSquared > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0) : 0.0;
    return QLineF(p, a + ab * t).length();
}

// Points along an outline, on its lines and curves (not on a flattened copy): `perPiece` of
// them on each line and each cubic.
QPolygonF samples(const QPainterPath &path, int perPiece)
{
    QPolygonF points;
    QPointF last;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            last = e;
            points << last;
        } else if (e.isLineTo()) {
            for (int k = 1; k <= perPiece; ++k)
                points << last + (QPointF(e) - last) * (qreal(k) / perPiece);
            last = e;
        } else if (e.isCurveTo()) {
            const QPointF p0 = last, p1 = e, p2 = path.elementAt(i + 1), p3 = path.elementAt(i + 2);
            for (int k = 1; k <= perPiece; ++k) {
                const qreal t = qreal(k) / perPiece, u = 1 - t;
                points << p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
            }
            last = p3;
            i += 2;
        }
    }
    return points;
}

// How far apart two outlines are: the farthest any point of either lies from the other
// (symmetric Hausdorff distance), over `perPiece` points of each piece of each.
qreal outlineDistance(const QPainterPath &a, const QPainterPath &b, int perPiece)
{
    const QPolygonF pa = samples(a, perPiece), pb = samples(b, perPiece);
    const auto oneWay = [](const QPolygonF &from, const QPolygonF &to) {
        qreal worst = 0;
        for (const QPointF &p : from) {
            qreal nearest = std::numeric_limits<qreal>::max();
            for (qsizetype i = 0; i + 1 < to.size(); ++i)
                nearest = std::min(nearest, distanceToSegment(p, to[i], to[i + 1]));
            worst = std::max(worst, nearest);
        }
        return worst;
    };
    return std::max(oneWay(pa, pb), oneWay(pb, pa));
}

StarGeometry star(qreal points, qreal inner, qreal pointRounding, qreal valleyRounding, qreal squash)
{
    StarGeometry g;
    g.points = points;
    g.innerRadiusRatio = inner;
    g.pointRounding = pointRounding;
    g.valleyRounding = valleyRounding;
    g.squash = squash;
    return g;
}

TEST(StarMorph, TipsAreEvenAtWholeCountsAndANewTipGrowsOutOfAValleyBetween)
{
    constexpr qreal kInner = 0.5;
    const struct
    {
        qreal points;
        int tips;          // corners that are tips
        qreal newTip;      // radius of the last tip (1 when every tip is whole)
        qreal newSector;   // the last tip's share of a whole tip's spacing
    } cases[] = {
        {4.0, 4, 1.0, 1.0},   {4.25, 5, kInner + 0.25 * (1 - kInner), 0.25},
        {4.5, 5, kInner + 0.5 * (1 - kInner), 0.5},  {4.99, 5, kInner + 0.99 * (1 - kInner), 0.99},
        {5.0, 5, 1.0, 1.0},   {3.0, 3, 1.0, 1.0}, {8.75, 9, kInner + 0.75 * (1 - kInner), 0.75},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.points);
        const QVector<QPointF> corners = star(c.points, kInner, 0, 0, 0).corners();
        ASSERT_EQ(corners.size(), 2 * c.tips);
        const qreal whole = 2 * M_PI / c.points; // the spacing of two whole tips
        EXPECT_NEAR(angleOf(corners[0]), -M_PI / 2, 1e-9) << "the first tip points up";
        for (int i = 0; i < c.tips; ++i) {
            const QPointF tip = corners[2 * i], valley = corners[2 * i + 1];
            const bool last = i == c.tips - 1;
            EXPECT_NEAR(QLineF({}, tip).length(), last ? c.newTip : 1.0, 1e-9) << "tip " << i;
            EXPECT_NEAR(QLineF({}, valley).length(), kInner, 1e-9) << "valley " << i;
            // Each tip stands in the middle of its sector, with a valley on either edge.
            const qreal sector = (last ? c.newSector : 1.0) * whole;
            EXPECT_NEAR(turn(angleOf(tip), angleOf(valley)), sector / 2, 1e-9) << "tip " << i;
            const QPointF valleyBefore = corners[(2 * i + 2 * c.tips - 1) % (2 * c.tips)];
            EXPECT_NEAR(turn(angleOf(valleyBefore), angleOf(tip)), sector / 2, 1e-9) << "tip " << i;
        }
    }
}

TEST(StarMorph, TheOutlineNeverJumpsAsTheCountMoves)
{
    const struct
    {
        const char *name;
        StarGeometry shape;
    } shapes[] = {
        {"sharp", star(0, 0.5, 0, 0, 0)},
        // The loading star's own parameters.
        {"loading", star(0, 0.8, 0.5, 0.1, 0.5)},
        {"deep and round", star(0, 0.35, 0.3, 0.6, 0)},
    };
    for (const auto &s : shapes) {
        SCOPED_TRACE(s.name);
        StarGeometry g = s.shape;
        const auto at = [&](qreal points) {
            g.points = points;
            return g.path({kBox, kBox});
        };
        // Around each whole count: the outline just before and just after it is the whole
        // count's own outline.
        for (const qreal whole : {3.0, 4.0, 5.0, 8.0}) {
            SCOPED_TRACE(whole);
            const QPainterPath exact = at(whole);
            EXPECT_LT(outlineDistance(at(whole - 1e-4), exact, 64), 0.05);
            EXPECT_LT(outlineDistance(at(whole + 1e-4), exact, 64), 0.05);
        }
        // And in small steps over the loading star's whole range, no step moves the outline
        // far (a tip respaced at once would move by a good part of the radius).
        QPainterPath previous = at(3.0);
        qreal worst = 0, worstAt = 3.0;
        for (int step = 1; step <= 300; ++step) {
            const qreal points = 3.0 + step * 0.02;
            QPainterPath next = at(points);
            const qreal moved = outlineDistance(previous, next, 12);
            if (moved > worst) {
                worst = moved;
                worstAt = points;
            }
            previous = next;
        }
        EXPECT_LT(worst, 0.02 * kBox) << "at " << worstAt;
    }
}

// For people to look at: the loading star's outline from four to five points.
TEST(StarMorph, Strip)
{
    const qreal counts[] = {4.0, 4.05, 4.25, 4.5, 4.75, 4.99, 5.0};
    constexpr int kCell = 96;
    QImage image(kCell * int(std::size(counts)), kCell, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x67, 0x50, 0xa4));
    StarGeometry g = star(0, 0.8, 0.5, 0.1, 0.5);
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        g.points = counts[i];
        painter.save();
        painter.translate(qreal(i) * kCell + 8, 8);
        painter.drawPath(g.path({kCell - 16, kCell - 16}));
        painter.restore();
    }
    painter.end();
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", QDir::tempPath() + QStringLiteral("/orvane-screenshots"));
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(image.save(dir + QStringLiteral("/star-morph-4-to-5.png")));
}

} // namespace
