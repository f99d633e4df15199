// What opens over a page of text: a popup menu stands off it (rounded corners, a shadow below), a
// dialog and a side sheet blur it. Shot at 500 and 1200 pixels, light and dark.
#include <QImage>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "screen_kit.h"
#include "shots.h"
#include "theme/qml/theme.h"
#include "widgets/qml/base_navigator.h"

// Named: the screen tests are built as one unit, where helpers of other files share its names.
namespace overlays_screen {

// A page full of text on the page's own colour (an editor's look), a menu button near its top right.
const QByteArray kTextPage = R"(
import QtQuick
import Orvane.Widgets
import Orvane.Controls
import Orvane.Theme
Item {
    id: root
    property Component sheet: Component {
        AdaptiveSheetScaffold {
            title: "Sheet"
            implicitWidth: 360
            Text { text: "sheet body"; color: Theme.onSurface }
        }
    }
    BaseNavigator {
        id: nav
        objectName: "navigator"
        anchors.fill: parent
        animated: false
        initialPage: Component {
            CommonScaffold {
                title: "Text"
                Column {
                    objectName: "text"
                    x: 16
                    Repeater {
                        model: 40
                        Text {
                            text: "proxies: - name: node-" + index + " type: ss server: 203.0.113." + index + " port: 443"
                            color: Theme.onSurface
                            font.pixelSize: 15
                        }
                    }
                }
                CommonPopupBox {
                    id: box
                    x: parent.width - 120
                    y: 40
                    items: [
                        { label: "Copy", icon: "content_copy", action: () => {} },
                        { label: "Select all", action: () => {} },
                        { label: "Delete", danger: true, action: () => {} }
                    ]
                    IconButton { objectName: "more"; iconName: "more_vert"; onClicked: box.open() }
                }
            }
        }
    }
}
)";

// Maps the item's own box to scene coordinates, which are logical pixels: fit for a mouse click as
// they are, but to be scaled by the device pixel ratio before reading a grabbed image. The item is
// dereferenced at once, so it must not be null.
QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Waits up to 15 s for the stack to hold `depth` routes and for the top one to have progress 1.
// The first page counts as one, so a single overlay over it is depth 2. The route is tested before
// its progress is read, since the wait may poll while there is none. The scene settles even after
// a timeout; the result tells only whether the wait succeeded.
bool opened(ScreenKit::Scene &scene, BaseNavigator *nav, int depth)
{
    const bool done = QTest::qWaitFor(
        [&] { return nav->depth() == depth && nav->currentRoute() && nav->currentRoute()->progress() >= 1.0; }, 15000);
    scene.settle();
    return done;
}

// HSL lightness from 0 to 255. Building the QColor from a QRgb ignores the alpha, so only the
// colour channels count.
int lightness(QRgb c)
{
    return QColor(c).lightness();
}

// The theme is reached through one shared instance, so what a test sets there outlives the test.
// The mode is put back in TearDown, which GoogleTest also runs after a failed ASSERT has left the
// test body early.
class Overlays : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
        Theme::instance()->setAnimationDuration(0);
    }
    void TearDown() override { Theme::instance()->setThemeMode(QStringLiteral("light")); }
};

TEST_F(Overlays, AMenuStandsOffThePageAndADialogOrSheetBlursIt)
{
    for (const char *mode : {"light", "dark"}) {
        Theme::instance()->setThemeMode(QString::fromLatin1(mode));
        // One width lies on each side of the 1000 used further down for the sheet's blur. Each
        // mode and width gets a new scene, so no route is carried over from the case before.
        for (int width : {500, 1200}) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(width));
            const QString tag = QStringLiteral("%1-%2").arg(width).arg(QLatin1String(mode));
            // Made before the scene, so that warnings from loading the QML are in the list checked
            // at the end of the case.
            ScreenKit::WarningTrap trap;
            ScreenKit::Scene scene({width, 700});
            ASSERT_TRUE(scene.loadSource(kTextPage)) << scene.errors().join('\n').toStdString();
            scene.settle();
            auto *nav = qobject_cast<BaseNavigator *>(scene.find(QStringLiteral("navigator")));
            ASSERT_TRUE(nav);
            // The page with nothing over it. The corner and shadow checks compare against this
            // picture, so it has to be taken before the menu opens.
            const QImage page = scene.grab();

            // The menu: its corners show the page (rounded), and below its bottom edge the page is
            // darker than it was (its shadow).
            QTest::mouseClick(scene.window(), Qt::LeftButton, {},
                              sceneRect(scene.find(QStringLiteral("more"))).center().toPoint());
            ASSERT_TRUE(opened(scene, nav, 2));
            ASSERT_TRUE(scene.save(shot(QStringLiteral("overlays/menu-") + tag)));
            QQuickItem *menu = scene.find(QStringLiteral("CommonPopupMenu"));
            ASSERT_TRUE(menu);
            // Rounded outwards to whole pixels, as the samples below need integer positions.
            // QRect's right() and bottom() are the last column and row inside the rectangle, not
            // the ones after it.
            const QRect r = sceneRect(menu).toAlignedRect();
            const QImage withMenu = scene.grab();
            const qreal dpr = withMenu.devicePixelRatio();
            // Takes logical coordinates and reads device pixels: at a ratio of 2, (10, 20) reads
            // the pixel (20, 40). Both pictures come from the same window, so one ratio serves for
            // both.
            auto at = [&](const QImage &image, int x, int y) { return image.pixel(int(x * dpr), int(y * dpr)); };
            // Read from the theme after the mode was set, so the same check holds for light and
            // dark.
            const QRgb cardColour = Theme::instance()->property("surfaceContainer").value<QColor>().rgb();
            // One pixel in from both sides of each corner, a point that a rounded corner leaves
            // uncovered. The comparison is exact, so even a faint tint there fails.
            for (const QPoint corner : {QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 1, r.top() + 1),
                                        QPoint(r.left() + 1, r.bottom() - 1), QPoint(r.right() - 1, r.bottom() - 1)}) {
                EXPECT_EQ(at(withMenu, corner.x(), corner.y()), at(page, corner.x(), corner.y()))
                    << "the corner at " << corner.x() << "," << corner.y() << " is the page's";
            }
            // Four pixels in is past the card's edge, and the exact match also requires that no
            // icon or label reaches this far left.
            EXPECT_EQ(QColor(at(withMenu, r.left() + 4, r.center().y())).rgb(), cardColour)
                << "the card's own colour beside its middle row";
            int darker = 0;
            // Leaves out 20 pixels at either end, away from the rounded corners. The row bottom()
            // + 2 is the second one outside the card. A menu 200 wide gives 159 columns, of which
            // more than 80 must be darker; not all can be, since a pixel that was already black
            // gets no darker.
            for (int x = r.left() + 20; x < r.right() - 20; ++x) {
                if (lightness(at(withMenu, x, r.bottom() + 2)) < lightness(at(page, x, r.bottom() + 2)))
                    ++darker;
            }
            EXPECT_GT(darker, (r.width() - 40) / 2) << "a shadow below the menu";
            ASSERT_TRUE(nav->pop());
            // The next overlay is awaited at depth 2 again, so the menu has to be gone first, or
            // its own route would satisfy that wait.
            ASSERT_TRUE(QTest::qWaitFor([&] { return nav->depth() == 1; }, 15000));
            scene.settle();

            // A dialog, and a side sheet (a full page on a narrow window: only the wide one), each
            // over the blurred page.
            PageRoute *dialog = nav->openDialog(QUrl(QStringLiteral("qrc:/Orvane/Widgets/ConfirmDialog.qml")),
                                                {{QStringLiteral("message"), QStringLiteral("Delete the profile?")}}, {});
            ASSERT_TRUE(dialog && opened(scene, nav, 2));
            // Searched in the dialog's own frame and not in the whole scene, so a blur belonging
            // to another route cannot be taken for it.
            QQuickItem *blur = dialog->frame()->findChild<QQuickItem *>(QStringLiteral("blur"));
            ASSERT_TRUE(blur);
            EXPECT_TRUE(blur->isVisible());
            // Waited for apart from the route's progress, so the picture is not taken before the
            // blur reports ready. As an EXPECT, a timeout is recorded and the picture still saved.
            EXPECT_TRUE(QTest::qWaitFor([&] { return blur->property("ready").toBool(); }, 15000));
            scene.settle();
            ASSERT_TRUE(scene.save(shot(QStringLiteral("overlays/dialog-") + tag)));
            ASSERT_TRUE(nav->pop());
            ASSERT_TRUE(QTest::qWaitFor([&] { return nav->depth() == 1; }, 15000));
            scene.settle();

            PageRoute *sheet = nav->openSheet(scene.page()->property("sheet"), {}, {});
            ASSERT_TRUE(sheet && opened(scene, nav, 2));
            // Only the 1200 case gets here; at 500 the sheet is saved without looking for a blur.
            if (width >= 1000) {
                QQuickItem *sheetBlur = sheet->frame()->findChild<QQuickItem *>(QStringLiteral("blur"));
                ASSERT_TRUE(sheetBlur);
                EXPECT_TRUE(QTest::qWaitFor([&] { return sheetBlur->property("ready").toBool(); }, 15000));
                scene.settle();
            }
            ASSERT_TRUE(scene.save(shot(QStringLiteral("overlays/sheet-") + tag)));
            EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        }
    }
}

} // namespace overlays_screen
