// Popup menus, charts and the masonry grid in a real window.
#include <QImage>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "screen_kit.h"
#include "shots.h"
#include "theme/qml/theme.h"
#include "widgets/qml/base_navigator.h"

namespace {

// Loads small QML pages into windows of fixed size, lets them settle, and then measures item
// rectangles, grabbed pixels or a dump of the item tree. The menu test also drives its page with
// the mouse: menuItem finds a visible row by its label, click aims at its centre through
// sceneRect, and the page's log property records which actions ran. The tests share one Theme
// instance, so SetUp fixes its animation duration before each of them. Every test creates its
// warning trap before its scene, so QML warnings from loading count too, and ends by expecting
// none.
class ComponentsScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed locale keeps localized text, and so the saved shots, independent of the
        // machine's language.
        AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
        Theme::instance()->setAnimationDuration(0);
    }
};

QRectF sceneRect(const QQuickItem *item)
{
    // Starts from the item's own box at (0, 0), so offsets and transforms of all its ancestors are
    // included. The result can be compared with window positions directly.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

const QByteArray kMenuPage = R"(
import QtQuick
import Orvane.Widgets
import Orvane.Controls
Item {
    id: root
    property var log: []
    BaseNavigator {
        id: nav
        objectName: "navigator"
        anchors.fill: parent
        initialPage: Component {
            CommonScaffold {
                title: "Menus"
                CommonPopupBox {
                    id: box
                    objectName: "box"
                    x: parent.width - 48
                    y: 8
                    items: [
                        { label: "Edit", icon: "edit", action: () => root.log = root.log.concat(["edit"]) },
                        { label: "Disabled" },
                        { label: "More", subItems: [ { label: "Deep", action: () => root.log = root.log.concat(["deep"]) } ] },
                        { label: "Delete", danger: true, action: () => root.log = root.log.concat(["delete"]) }
                    ]
                    IconButton { objectName: "more"; iconName: "more_vert"; onClicked: box.open() }
                }
            }
        }
    }
}
)";

// The visible menu item with this label (walks the visual tree: delegates are not QObject children).
QQuickItem *findItem(QQuickItem *root, const QString &label)
{
    // isVisible also reflects the ancestors' state, so a hidden item's whole subtree can be
    // skipped. This keeps rows that exist but are not shown from being clicked.
    if (!root->isVisible())
        return nullptr;
    if (root->objectName() == QStringLiteral("PopupMenuItem") && root->property("text").toString() == label)
        return root;
    // Depth first, in child order: when two visible rows share a label, the first one reached
    // wins.
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, label))
            return found;
    }
    return nullptr;
}

QQuickItem *menuItem(ScreenKit::Scene &scene, const QString &label)
{
    QQuickItem *item = findItem(scene.window()->contentItem(), label);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. A
    // missing row is reported here by its label, then null is returned and click ignores it.
    EXPECT_TRUE(item) << label.toStdString();
    return item;
}

void click(ScreenKit::Scene &scene, QQuickItem *item)
{
    if (!item)
        return;
    QTest::mouseClick(scene.window(), Qt::LeftButton, {}, sceneRect(item).center().toPoint());
}

TEST_F(ComponentsScreen, PopupMenuNearTheRightEdgeStaysInsideAndItsItemsBehave)
{
    for (const char *mode : {"light", "dark"}) {
        ScreenKit::WarningTrap trap;
        // Set before the scene is built, so the page is created in this mode. Each pass also gets
        // a new page, and with it an empty log.
        Theme::instance()->setThemeMode(QString::fromLatin1(mode));
        ScreenKit::Scene scene({700, 500});
        ASSERT_TRUE(scene.loadSource(kMenuPage)) << scene.errors().join('\n').toStdString();
        scene.settle();
        QQuickItem *more = scene.find(QStringLiteral("more"));
        ASSERT_TRUE(more);
        click(scene, more);
        auto *nav = qobject_cast<BaseNavigator *>(scene.find(QStringLiteral("navigator")));
        // The popup is a route on the navigator: depth 2 is the initial page plus the open menu.
        // The null test comes first because the cast gives null if the item is absent or of
        // another type.
        ASSERT_TRUE(nav && nav->depth() == 2);
        // Waits for the opening transition to finish, since the menu's rectangle is measured below
        // and could still be changing before that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->currentRoute()->progress() >= 1.0; }, 15000));
        scene.settle();
        ASSERT_TRUE(scene.save(shot(QStringLiteral("popup/menu-right-edge-") + QLatin1String(mode))));
        QQuickItem *menu = scene.find(QStringLiteral("CommonPopupMenu"));
        ASSERT_TRUE(menu);
        const QRectF r = sceneRect(menu);
        EXPECT_GE(r.width(), 200);
        // The button's box starts at 700 - 48 = 652, so a menu at least 200 wide cannot begin
        // there and fit. Its right edge must end at 684.
        EXPECT_DOUBLE_EQ(r.right(), 700 - 16) << "pushed left to keep 16 pixels free on the right";
        EXPECT_DOUBLE_EQ(r.top(), 56) << "8 above the button's top (56 + 8)";

        // A disabled item does nothing and the popup stays.
        click(scene, menuItem(scene, QStringLiteral("Disabled")));
        scene.settle();
        EXPECT_TRUE(scene.find(QStringLiteral("CommonPopupMenu")));
        // A sub-menu slides in within the same popup, with a back row.
        click(scene, menuItem(scene, QStringLiteral("More")));
        scene.settle();
        EXPECT_EQ(scene.find(QStringLiteral("subMenuTitle"))->property("text").toString(), QStringLiteral("More"));
        ASSERT_TRUE(scene.save(shot(QStringLiteral("popup/sub-menu-") + QLatin1String(mode))));
        click(scene, menuItem(scene, QStringLiteral("Deep")));
        scene.settle();
        EXPECT_FALSE(scene.find(QStringLiteral("CommonPopupMenu"))) << "a leaf closes the popup";
        // Comparing the whole list also proves that the clicks on "Disabled" and "More" logged
        // nothing.
        EXPECT_EQ(scene.page()->property("log").toStringList(), QStringList{QStringLiteral("deep")});

        // Dismissed outside: nothing runs.
        click(scene, more);
        scene.settle();
        QTest::mouseClick(scene.window(), Qt::LeftButton, {}, QPoint(50, 400));
        scene.settle();
        EXPECT_FALSE(scene.find(QStringLiteral("CommonPopupMenu")));
        // The log still holds "deep" from the first opening, so the expected size is 1, not 0.
        EXPECT_EQ(scene.page()->property("log").toStringList().size(), 1);
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
    }
    Theme::instance()->setThemeMode(QStringLiteral("light"));
}

TEST_F(ComponentsScreen, ChartsDrawTheirCurveAndArcs)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({420, 220});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Widgets
Rectangle {
    color: "white"
    LineChart {
        objectName: "line"
        x: 10; y: 10; width: 200; height: 100
        color: "#0000ff"
        points: [[0, 0], [1, 10]]
    }
    DonutChart {
        objectName: "donut"
        x: 250; y: 10; width: 150; height: 150
        segments: [ { value: 1, color: "#ff0000" }, { value: 1, color: "#00ff00" } ]
    }
}
)")) << scene.errors().join('\n').toStdString();
    scene.settle();
    const QImage image = scene.grab().convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(scene.save(shot(QStringLiteral("charts/line-and-donut"))));
    const qreal dpr = image.devicePixelRatio();
    // Takes logical coordinates and scales them to image pixels: with a ratio of 2, (110, 45)
    // reads pixel (220, 90). QColor drops the alpha of a QRgb, so results compare equal to opaque
    // white.
    auto at = [&](double x, double y) { return QColor(image.pixel(int(x * dpr), int(y * dpr))); };
    // The line runs from (0, 70) to (200, 0) of the chart: its middle at (100, 35).
    EXPECT_LT(at(10 + 100, 10 + 35).red(), 90) << "the stroke is blue";
    EXPECT_GT(at(10 + 100, 10 + 35).blue(), 200);
    // Below the line the gradient tints the white; above it stays white.
    const QColor fill = at(10 + 150, 10 + 60);
    // At x = 150 the line is at y = 70 - 0.35 * 150 = 17.5, so this sample at y = 60 lies well
    // under the stroke. Blue above red shows a tint of the line's colour, not just a darker grey.
    EXPECT_LT(fill.red(), 250);
    EXPECT_GT(fill.blue(), fill.red());
    EXPECT_EQ(at(10 + 20, 10 + 10), QColor(Qt::white));
    // Two equal segments: red on the right half of the ring, green on the left half.
    const double cx = 250 + 75, cy = 10 + 75, radius = 75 - 5;
    // The centre is (325, 85) and the radius 70, which puts the samples 5 pixels inside the
    // chart's edge, at x = 395 and x = 255.
    EXPECT_GT(at(cx + radius, cy).red(), 200);
    EXPECT_LT(at(cx + radius, cy).green(), 80);
    EXPECT_GT(at(cx - radius, cy).green(), 200);
    EXPECT_EQ(at(cx, cy), QColor(Qt::white)) << "no centre wedge";
    EXPECT_EQ(at(cx, cy - radius), QColor(Qt::white)) << "the gap just right of the top";
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

TEST_F(ComponentsScreen, ALineChartInACardsCornersKeepsItsFillInsideThem)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({300, 200});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Widgets
Rectangle {
    color: "white"
    LineChart {
        x: 10; y: 10; width: 200; height: 100
        color: "#0000ff"
        bottomCornerRadius: 20
        points: [[0, 10], [1, 10]]
    }
}
)")) << scene.errors().join('\n').toStdString();
    scene.settle();
    const QImage image = scene.grab().convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(scene.save(shot(QStringLiteral("charts/line-rounded"))));
    const qreal dpr = image.devicePixelRatio();
    auto at = [&](double x, double y) { return QColor(image.pixel(int(x * dpr), int(y * dpr))); };
    // The corner points themselves lie outside the rounding; the bottom edge between is filled.
    EXPECT_EQ(at(10 + 1, 10 + 98), QColor(Qt::white));
    EXPECT_EQ(at(10 + 198, 10 + 98), QColor(Qt::white));
    EXPECT_GT(at(10 + 100, 10 + 98).blue(), at(10 + 100, 10 + 98).red());
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

TEST_F(ComponentsScreen, MasonryGridPlacesMixedSpans)
{
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({1000, 400});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Widgets
Item {
    MasonryGrid {
        objectName: "grid"
        width: 1000
        crossAxisCount: 12
        mainAxisSpacing: 10
        crossAxisSpacing: 10
        Rectangle { objectName: "a"; MasonryGrid.crossAxisCellCount: 8; implicitHeight: 120; color: "#c0c0ff" }
        Rectangle { objectName: "b"; MasonryGrid.crossAxisCellCount: 4; implicitHeight: 50; color: "#c0ffc0" }
        Rectangle { objectName: "c"; MasonryGrid.crossAxisCellCount: 4; implicitHeight: 50; color: "#ffc0c0" }
        Rectangle { objectName: "d"; MasonryGrid.crossAxisCellCount: 8; implicitHeight: 60; color: "#ffffc0" }
    }
}
)")) << scene.errors().join('\n').toStdString();
    scene.settle();
    ASSERT_TRUE(scene.save(shot(QStringLiteral("grid/spans-8-4-4-8"))));
    const QJsonObject tree = scene.dump();
    auto rect = [&](const char *name) {
        // A name absent from the dump gives an empty object, whose fields read as 0, so the
        // comparison below fails with a zero rectangle.
        const QJsonObject o = ScreenKit::findInDump(tree, QString::fromLatin1(name));
        return QRectF(o[QStringLiteral("x")].toDouble(), o[QStringLiteral("y")].toDouble(),
                      o[QStringLiteral("width")].toDouble(), o[QStringLiteral("height")].toDouble());
    };
    // One column with its gap. Adding one gap to the width makes all twelve equal: 1010 / 12 =
    // 84.17, so a span of 8 is 8 * 84.17 - 10 = 663.33 wide and the next item starts at 673.33.
    const double unit = (1000 + 10) / 12.0;
    EXPECT_EQ(rect("a"), QRectF(0, 0, 8 * unit - 10, 120));
    EXPECT_EQ(rect("b"), QRectF(8 * unit, 0, 4 * unit - 10, 50));
    // Columns 8 to 11 are free from 50 + 10 = 60, while those under a are free only from 130.
    EXPECT_EQ(rect("c"), QRectF(8 * unit, 60, 4 * unit - 10, 50)) << "under b: the lowest free run of four";
    // Any run of eight columns includes some under a, so d cannot start above 120 + 10 = 130; the
    // leftmost such run is taken.
    EXPECT_EQ(rect("d"), QRectF(0, 130, 8 * unit - 10, 60)) << "under a";
    // The bottom of d, 130 + 60, with no spacing after the last row.
    EXPECT_DOUBLE_EQ(scene.find(QStringLiteral("grid"))->height(), 190);
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

} // namespace
