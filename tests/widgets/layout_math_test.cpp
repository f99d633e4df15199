// The numeric rules behind the grid, the charts and the container transform.
#include <QPainterPath>

#include <cmath>

#include <gtest/gtest.h>

#include "widgets/chart_geometry.h"
#include "widgets/flippable_tween_sequence.h"
#include "widgets/grid_placement.h"

namespace {

using GridPlacement::Origin;

// Compares layout, animation and chart calculations with numbers worked out by hand, without
// drawing anything. The grid tests go from the search for a free place to whole layouts built on
// it, with fixed() supplying children whose height ignores the width they are offered. The tween
// tests check that closing mirrors opening unless a running flight is reversed. The chart tests
// cover interpolation between two data sets and the arcs and paths made from them.
GridPlacement::Child fixed(int span, double height)
{
    return {span, [height](double) { return height; }};
}

// The origin is a column and a height: the run of adjacent columns where the child can lie
// highest, the leftmost on a tie. For heights 10, 90, 20, 20 and span 2 the runs start at 90, 90
// and 20, so column 2 wins. Columns that differ by half a unit count as level, and the lower
// height, 100 and not 100.5, is returned.
TEST(GridPlacement, OriginSearch)
{
    // Marks a child that fits nowhere, as no finite height could.
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char *name;
        std::vector<double> heights;
        int span;
        Origin origin;
    } cases[] = {
        {"empty grid", {0, 0, 0}, 1, {0, 0}},
        {"lowest column", {100, 50, 80}, 1, {1, 50}},
        {"ties go left", {60, 40, 40}, 1, {1, 40}},
        {"span needs adjacent free columns", {0, 100, 0}, 2, {0, 100}},
        {"nearly level counts as level", {100, 100.5}, 2, {0, 100}},
        {"span of all columns sits on the tallest", {10, 30, 20}, 3, {0, 30}},
        {"leftmost run", {50, 10, 10, 10}, 2, {1, 10}},
        {"run after a tall column", {10, 90, 20, 20}, 2, {2, 20}},
        {"too wide for the grid", {0, 0}, 3, {0, inf}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GridPlacement::origin(c.heights, c.span), c.origin) << c.name;
}

TEST(GridPlacement, LayoutOfMixedSpans)
{
    // Twelve columns, spans 8, 4, 4, 8: the third card goes under the second, the fourth under
    // the first (the lowest free run of eight columns starts at column 0).
    const auto layout = GridPlacement::layout(1200, 12, 8, 8,
                                              {fixed(8, 100), fixed(4, 60), fixed(4, 60), fixed(8, 50)});
    // A column with its spacing: the extra 8 stands for the gap the last column does not have.
    // That makes about 100.67, and a child of span 8 is 8 units less one gap, about 797.33 wide.
    const double unit = (1200 + 8) / 12.0;
    ASSERT_EQ(layout.children.size(), 4u);
    EXPECT_EQ(layout.children[0].position, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(layout.children[0].size.width(), 8 * unit - 8);
    EXPECT_EQ(layout.children[1].position, QPointF(8 * unit, 0));
    // 60 for the card above plus 8 spacing. In the same way the fourth card starts at 100 + 8 =
    // 108 and ends at 158, the content height.
    EXPECT_EQ(layout.children[2].position, QPointF(8 * unit, 68));
    EXPECT_EQ(layout.children[3].position, QPointF(0, 108));
    EXPECT_DOUBLE_EQ(layout.contentSize.height(), 158) << "no trailing spacing";

    // Three columns, spacing 15: unit 105, one-column children 90 wide at 0, 105, 210.
    const auto spaced = GridPlacement::layout(300, 3, 0, 15, {fixed(1, 10), fixed(1, 10), fixed(1, 10), fixed(5, 10)});
    EXPECT_DOUBLE_EQ(spaced.children[0].size.width(), 90);
    EXPECT_DOUBLE_EQ(spaced.children[1].position.x(), 105);
    EXPECT_DOUBLE_EQ(spaced.children[2].position.x(), 210);
    EXPECT_DOUBLE_EQ(spaced.children[3].size.width(), 300) << "a span beyond the columns takes the full width";

    // The height is the tallest column less one spacing, because each child adds the spacing after
    // itself. Without children that is 0 - 12.
    const auto empty = GridPlacement::layout(300, 3, 12, 0, {});
    EXPECT_DOUBLE_EQ(empty.contentSize.height(), -12) << "constrained to 0 by the item";

    const auto masonry = GridPlacement::layout(300, 3, 0, 0, {fixed(1, 100), fixed(1, 50), fixed(1, 80), fixed(1, 40)});
    // The columns stand at 100, 50 and 80, so the second is lowest, and without spacing it begins
    // at x 100.
    EXPECT_EQ(masonry.children[3].position, QPointF(100, 50)) << "the fourth child goes under the second";
}

// The opening weights are 0.2, 0.2 and 0.6: at 0.3 half of the middle part has passed, which gives
// 0.5. Flipping reverses the weights to 0.6, 0.2, 0.2, so the fade lies between 0.6 and 0.8 and
// 0.7 gives 0.5.
TEST(FlippableTweenSequence, WeightsInBothDirections)
{
    const auto open = FlippableTweenSequence::openOpacity();
    const auto &flipped = open.flipped();
    EXPECT_EQ(&flipped, &open.flipped()) << "computed once";
    const struct
    {
        double t, forward, back;
    } cases[] = {
        // Opening: hidden until 0.2, fading in until 0.4, then shown.
        // Flipped (closing, t running back from 1): shown until 0.8, fading until 0.6, then gone.
        {0.0, 0, 0}, {0.1, 0, 0}, {0.2, 0, 0}, {0.3, 0.5, 0}, {0.4, 1, 0}, {0.5, 1, 0},
        {0.6, 1, 0}, {0.7, 1, 0.5}, {0.8, 1, 1}, {0.9, 1, 1}, {1.0, 1, 1},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(open.transform(c.t), c.forward, 1e-9) << c.t;
        EXPECT_NEAR(flipped.transform(c.t), c.back, 1e-9) << c.t;
    }
    const std::vector<double> weights{0.6, 0.2, 0.2};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(flipped.items()[i].weight, weights[i]);
    // Only the weights change places. The first tween still ends at 0, so the value rises with t
    // in both sequences.
    EXPECT_DOUBLE_EQ(flipped.items()[0].end, 0) << "the tweens keep their order";

    using namespace ContainerTransform;
    // Closing after a finished opening is no interruption; turning back while the opening still
    // runs is one.
    EXPECT_FALSE(interrupted(Status::completed, Status::reverse));
    EXPECT_TRUE(interrupted(Status::forward, Status::reverse));
    EXPECT_TRUE(useFlipped(Status::reverse, false));
    EXPECT_FALSE(useFlipped(Status::reverse, true)) << "a reversed flight keeps the opening's sequences";
    EXPECT_FALSE(useFlipped(Status::forward, false));
    EXPECT_NEAR(curvedRect(0.5, Status::forward, false) + curvedRect(0.5, Status::reverse, false), 1.0, 1e-6)
        << "the closing curve is the opening curve flipped";
    // An interrupted flight runs back along the curve it came on, so the rectangle does not jump
    // at the moment of turning.
    EXPECT_DOUBLE_EQ(curvedRect(0.3, Status::reverse, true), curvedRect(0.3, Status::forward, false));
}

// Values are interpolated by their logarithm and then raised by one: halfway between 10 and 1000
// lies 100, which gives 101. The added one is there at both ends of the animation too, but not
// when the lengths differ, where the current values pass through untouched.
TEST(DonutChart, LogSpaceInterpolation)
{
    using DonutChartGeometry::Segment;
    const QColor a(Qt::red), b(Qt::blue);
    const struct
    {
        const char *name;
        std::vector<Segment> previous, current;
        double t;
        std::vector<double> values;
    } cases[] = {
        {"end values gain one", {{10, a}, {100, b}}, {{1000, a}, {1, b}}, 1.0, {1001, 2}},
        {"start values gain one", {{10, a}, {100, b}}, {{1000, a}, {1, b}}, 0.0, {11, 101}},
        {"halfway in log space", {{10, a}}, {{1000, a}}, 0.5, {101}},
        {"below 0.1 maps to 1", {{0.05, a}, {0, b}}, {{0.01, a}, {0.09, b}}, 0.5, {1, 1}},
        {"lengths differ: current as is", {{10, a}}, {{5, a}, {7, b}}, 0.5, {5, 7}},
        {"empty current", {{10, a}}, {}, 0.5, {}},
    };
    for (const auto &c : cases) {
        const auto out = DonutChartGeometry::interpolate(c.previous, c.current, c.t);
        ASSERT_EQ(out.size(), c.values.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i].value, c.values[i], 1e-9) << c.name << " #" << i;
    }
    EXPECT_EQ(DonutChartGeometry::interpolate({{1, a}}, {{2, b}}, 1)[0].color, b) << "the colour is the current one";
}

// With two segments there are two gaps and two equal shares of the rest of the ring. The circle is
// 100 - 10 = 90 wide, so the height of 200 plays no part.
TEST(DonutChart, ArcsShareTheRingWithGapsAndFitTheNarrowSide)
{
    using DonutChartGeometry::Segment;
    const auto arcs = DonutChartGeometry::arcs({{1, Qt::red}, {1, Qt::blue}}, QSizeF(100, 200));
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_DOUBLE_EQ(arcs[0].circle.width(), 90) << "diameter from the narrower side minus the stroke";
    // About 0.267 radians, which leaves each half a sweep of about 2.874.
    const double gap = 2 * std::asin(10.0 / 90) * 1.2;
    // The ring begins at the top, at minus a quarter turn, and half a gap in, so that the first
    // gap is centred there.
    EXPECT_NEAR(arcs[0].startRadians, gap / 2 - M_PI / 2, 1e-12);
    EXPECT_NEAR(arcs[0].sweepRadians, (2 * M_PI - 2 * gap) / 2, 1e-12);
    EXPECT_NEAR(arcs[1].startRadians, arcs[0].startRadians + arcs[0].sweepRadians + gap, 1e-12);
    EXPECT_TRUE(DonutChartGeometry::arcs({{0, Qt::red}}, QSizeF(100, 100)).empty()) << "sum not above 0";
    const auto skipped = DonutChartGeometry::arcs({{0, Qt::red}, {3, Qt::blue}}, QSizeF(100, 100));
    ASSERT_EQ(skipped.size(), 1u);
    // The same start as for a first segment, although the zero entry comes before it.
    EXPECT_NEAR(skipped[0].startRadians, 2 * std::asin(10.0 / 90) * 1.2 / 2 - M_PI / 2, 1e-12)
        << "a zero segment does not advance the angle";
}

// Points are scaled to the range 0 to 1 on both axes: for x from 2 to 6 and y from 0 to 10, the
// point (4, 10) becomes (0.5, 1). Fewer than two points give an empty result.
TEST(LineChart, RenderPointsInterpolationAndPath)
{
    using namespace LineChartGeometry;
    EXPECT_TRUE(renderPoints({}).empty());
    EXPECT_TRUE(renderPoints({{1, 1}}).empty());
    EXPECT_EQ(renderPoints({{0, 5}, {10, 5}}), (std::vector<QPointF>{{0, 0}, {1, 0}})) << "equal values map to 0";
    EXPECT_EQ(renderPoints({{2, 0}, {4, 10}, {6, 5}}), (std::vector<QPointF>{{0, 0}, {0.5, 1}, {1, 0.5}}));
    // The first point moves halfway from (0, 0) to (1, 1). The second has no earlier partner.
    EXPECT_EQ(interpolate({{0, 0}}, {{1, 1}, {0.5, 0.5}}, 0.5), (std::vector<QPointF>{{0.5, 0.5}, {0.5, 0.5}}))
        << "extra points stay at their final place";

    const QSizeF size(200, 100);
    const QPainterPath two = linePath({{0, 0}, {1, 1}}, size);
    EXPECT_EQ(two.elementCount(), 2) << "two points: a straight line";
    // Heights use the upper 70 % with y pointing down: value 0 lies at 70 and value 1 at 0.
    EXPECT_EQ(QPointF(two.elementAt(0)), QPointF(0, 70)) << "the lowest value lies at 70 % of the height";
    EXPECT_EQ(QPointF(two.elementAt(1)), QPointF(200, 0));
    const QPainterPath three = linePath({{0, 0}, {0.5, 1}, {1, 0}}, size);
    // Qt stores the quadratic segment as a cubic: its first control point lies two thirds of the
    // way towards the middle point (100, 0); it ends at the midpoint of the next two points.
    ASSERT_EQ(three.elementAt(1).type, QPainterPath::CurveToElement);
    // Two thirds of the way from (0, 70) to (100, 0) is (66.7, 23.3).
    EXPECT_NEAR(three.elementAt(1).x, 200.0 / 3, 1e-9);
    EXPECT_NEAR(three.elementAt(1).y, 70.0 / 3, 1e-9);
    // The curve takes elements 1 to 3, its end being the last of them, so the closing line is
    // element 4.
    EXPECT_EQ(QPointF(three.elementAt(3)), QPointF(150, 35));
    EXPECT_EQ(QPointF(three.elementAt(4)), QPointF(200, 70)) << "a straight last segment";
    const QPainterPath fill = fillPath(two, size);
    // The filled area reaches below the 100-unit chart, so a point at y 103 is still inside.
    EXPECT_TRUE(fill.contains(QPointF(100, 103)));
}

} // namespace
