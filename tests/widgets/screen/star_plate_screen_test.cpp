// The star plates behind the empty-state drawings, checked in rendered pixels: the valleys lie
// at the inner radius, rounding is a circular arc tangent to the edges at the given fraction of
// their length, the outline fills the box in its own proportions and squash stretches it over
// the box; and each drawing's plate has its own parameters.
#include <QImage>
#include <QQuickItem>
#include <QtMath>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "screen_kit.h"
#include "shots.h"
#include "theme/qml/theme.h"

namespace {

constexpr int kMargin = 20; // around the 200 x 200 star box
constexpr double kRadius = 100;

// Black star on white, the box at (kMargin, kMargin).
QImage renderStar(double points, double inner, double pointRounding, double valleyRounding, double squash)
{
    ScreenKit::Scene scene({200 + 2 * kMargin, 200 + 2 * kMargin});
    const QByteArray qml = QStringLiteral(R"(
import QtQuick
import Orvane.Controls
Rectangle {
    color: "white"
    StarShape {
        x: %1; y: %1; width: 200; height: 200
        color: "black"
        points: %2; innerRadiusRatio: %3; pointRounding: %4; valleyRounding: %5; squash: %6
    }
}
)")
                               .arg(kMargin)
                               .arg(points)
                               .arg(inner)
                               .arg(pointRounding)
                               .arg(valleyRounding)
                               .arg(squash)
                               .toUtf8();
    if (!scene.loadSource(qml)) {
        ADD_FAILURE() << scene.errors().join('\n').toStdString();
        return {};
    }
    scene.settle(50, 2000);
    return scene.grab().convertToFormat(QImage::Format_RGB32);
}

// How much of a pixel the star covers (black = 1, white = 0; antialiased edges between).
double coverage(const QImage &image, QPointF p, QColor star, QColor ground)
{
    const QPoint at(int(std::floor(p.x())), int(std::floor(p.y())));
    if (!image.rect().contains(at))
        return 0;
    const QColor c = image.pixelColor(at);
    const double span = ground.redF() - star.redF() + ground.greenF() - star.greenF() + ground.blueF() - star.blueF();
    return (ground.redF() - c.redF() + ground.greenF() - c.greenF() + ground.blueF() - c.blueF()) / span;
}

// The distance from `centre` along the ray at `degrees` (0 = right, -90 = up) where the star ends.
double edgeAlong(const QImage &image, QPointF centre, double degrees, QColor star = Qt::black, QColor ground = Qt::white)
{
    const double a = qDegreesToRadians(degrees);
    const QPointF step(std::cos(a), std::sin(a));
    double r = 0;
    while (r < 200 && coverage(image, centre + step * r, star, ground) >= 0.5)
        r += 0.25;
    return r;
}

// The bounds of the star's pixels, relative to the star box.
QRectF filledBounds(const QImage &image, QColor star = Qt::black, QColor ground = Qt::white)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (coverage(image, QPointF(x + 0.5, y + 0.5), star, ground) >= 0.5) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return QRectF(left - kMargin, top - kMargin, right - left + 1, bottom - top + 1);
}

const QPointF kCentre(kMargin + 100, kMargin + 100);

TEST(StarPlate, SharpStarsHaveTheirValleysAtTheInnerRadiusOfTheirTips)
{
    // Point counts that put tips on both axes: the outline's bounds are the tips' circle, which
    // fills the box, so the tips reach 100 px and the valleys ratio x 100.
    const struct
    {
        int points;
        double inner;
    } cases[] = {{4, 0.3}, {8, 0.6}, {12, 0.8}, {8, 0.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, inner " << c.inner);
        const QImage image = renderStar(c.points, c.inner, 0, 0, 0);
        // The first tip points up; the valleys sit half a step beside the tips.
        for (int i : {0, 1, c.points - 1}) {
            const double tip = -90 + i * 360.0 / c.points;
            EXPECT_NEAR(edgeAlong(image, kCentre, tip), kRadius, 2.5) << "tip " << i;
            EXPECT_NEAR(edgeAlong(image, kCentre, tip + 180.0 / c.points), c.inner * kRadius, 1.5) << "valley " << i;
        }
    }
}

TEST(StarPlate, RoundingIsAnArcTangentToTheEdgesAtTheGivenFraction)
{
    // Four tips with the valleys at sqrt(1/2) of the radius lie on the straight sides of a
    // diamond. Rounding its corners by the fraction p touches the sides at p times the half
    // side (sqrt(1/2) R): the arc's radius equals that reach, and a tip comes in by
    // p (1 - sqrt(1/2)) R. The rounded outline is then scaled to fill the box again, so the
    // sides' middles end at sqrt(1/2) / (1 - p (1 - sqrt(1/2))) of the box's half. At p = 1 the
    // arcs meet at the sides' middles: a circle filling the box.
    const double inner = std::sqrt(0.5);
    for (const double p : {0.25, 0.5, 1.0}) {
        SCOPED_TRACE(p);
        const QImage image = renderStar(4, inner, p, 0, 0);
        const double side = kRadius * inner / (1 - p * (1 - inner));
        for (const double degrees : {-90.0, 0.0, 90.0, 180.0}) {
            EXPECT_NEAR(edgeAlong(image, kCentre, degrees), kRadius, 1.5) << "tip at " << degrees;
            EXPECT_NEAR(edgeAlong(image, kCentre, degrees + 45), side, 1.5) << "side at " << degrees + 45;
        }
        if (p == 1.0) {
            for (double degrees = 0; degrees < 360; degrees += 15)
                EXPECT_NEAR(edgeAlong(image, kCentre, degrees), kRadius, 1.5) << "circle at " << degrees;
        }
    }
    // Valley rounding fills the notches: the valleys come out as it grows, the tips stay.
    double previous = 0;
    for (const double v : {0.0, 0.3, 0.6}) {
        SCOPED_TRACE(v);
        const QImage image = renderStar(8, 0.5, 0, v, 0);
        const double valley = edgeAlong(image, kCentre, -90 + 22.5);
        EXPECT_GT(valley, previous + 2);
        EXPECT_LT(valley, kRadius * 0.9);
        EXPECT_NEAR(edgeAlong(image, kCentre, -90), kRadius, 2.5);
        previous = valley;
    }
}

TEST(StarPlate, SquashStretchesTheOutlineFromItsOwnProportionsOverTheBox)
{
    // A sharp three-pointed star (tips at -90, 30 and 150 degrees) is sqrt 3 R wide and 1.5 R
    // high. Unsquashed it keeps that shape, as wide as the box and centred; squash blends its
    // vertical scale up to the box's.
    const double wide = 200 / std::sqrt(3.0), tall = 200 / 1.5; // the box over the outline, per R
    for (const double squash : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(squash);
        const QRectF bounds = filledBounds(renderStar(3, 0.5, 0, 0, squash));
        const double height = 1.5 * (wide + (tall - wide) * squash);
        EXPECT_NEAR(bounds.width(), 200, 2.0);
        EXPECT_NEAR(bounds.height(), height, 2.0);
        EXPECT_NEAR(bounds.top(), (200 - height) / 2, 1.5);
    }
}

TEST(StarPlate, EachDrawingHasItsOwnPlate)
{
    const struct
    {
        const char *kind;
        double points, inner, pointRounding, valleyRounding, squash;
    } plates[] = {
        {"proxy", 12, 0.8, 0.5, 0.4, 0.6}, {"data", 3, 1.0, 0.3, 0.5, 0.2},  {"profile", 8, 0.6, 1.0, 0, 1.0},
        {"script", 3, 0.6, 0.6, 0.2, 0.1}, {"rule", 7, 0.3, 0.9, 0.1, 0},
    };
    Theme::instance()->setAnimationDuration(0);
    Theme::instance()->setThemeMode(QStringLiteral("light"));
    const QColor plateColour = Theme::instance()->property("secondaryContainer").value<QColor>();
    for (const auto &p : plates) {
        SCOPED_TRACE(p.kind);
        ScreenKit::WarningTrap trap;
        ScreenKit::Scene scene({200 + 2 * kMargin, 200 + 2 * kMargin});
        ASSERT_TRUE(scene.loadSource(QStringLiteral(R"(
import QtQuick
import Orvane.Widgets
Rectangle {
    color: "white"
    EmptyIllustration { x: %1; y: %1; kind: "%2" }
}
)")
                                         .arg(kMargin)
                                         .arg(QLatin1String(p.kind))
                                         .toUtf8()))
            << scene.errors().join('\n').toStdString();
        scene.settle(50, 2000);
        QQuickItem *plate = scene.find(QStringLiteral("plate"));
        ASSERT_TRUE(plate);
        EXPECT_EQ(plate->property("points").toDouble(), p.points);
        EXPECT_EQ(plate->property("innerRadiusRatio").toDouble(), p.inner);
        EXPECT_EQ(plate->property("pointRounding").toDouble(), p.pointRounding);
        EXPECT_EQ(plate->property("valleyRounding").toDouble(), p.valleyRounding);
        EXPECT_EQ(plate->property("squash").toDouble(), p.squash);
        EXPECT_EQ(plate->property("color").value<QColor>(), plateColour);

        // The drawing on top hides most of the plate; look at the plate alone.
        scene.find(QStringLiteral("ThemeAwareSvg"))->setVisible(false);
        scene.settle(50, 2000);
        const QImage image = scene.grab().convertToFormat(QImage::Format_RGB32);
        const QRectF bounds = filledBounds(image, plateColour, Qt::white);
        // Centred, touching the box on its tighter axis; fully squashed it fills the box.
        EXPECT_NEAR(bounds.center().x(), 100, 1.5);
        EXPECT_NEAR(bounds.center().y(), 100, 1.5);
        EXPECT_NEAR(std::max(bounds.width(), bounds.height()), 200, 1.5);
        if (p.squash == 1.0) {
            EXPECT_NEAR(bounds.width(), 200, 1.5);
            EXPECT_NEAR(bounds.height(), 200, 1.5);
        }
        ASSERT_TRUE(scene.save(shot(QStringLiteral("illustrations/plate-%1").arg(QLatin1String(p.kind)))));
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
    }
}

} // namespace
