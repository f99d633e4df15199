// The tab bar shows its current tab where a user expects it, whatever width the bar had while it
// was being built: the first tab at the start, the last at the end, any other whole inside the
// bar, and never a scroll left over from a narrower width.
#include <QDir>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "screen_kit.h"
#include "theme/qml/theme.h"

namespace {

// Builds one tab bar from a list of names and compares where its tabs land with the bar's padded
// area. Names and current index enter as initial properties through load, and each tab is then
// found by "tab_" plus its name, so the names in a list must differ. The placement test first
// measures the tabs in a very wide window, derives its window widths from that, and applies
// checkBar both to freshly loaded bars and to one that is resized. The last test saves pictures in
// both theme modes.
const char *kBar = R"(
import QtQuick
import Orvane.Controls
import Orvane.Theme
Rectangle {
    id: root
    property var names: []
    property int current: 0
    color: Theme.surface
    TabBar {
        objectName: "bar"
        anchors.left: parent.left
        anchors.right: parent.right
        leftPadding: 16
        rightPadding: 16
        currentIndex: root.current
        Repeater {
            model: root.names
            TabButton {
                required property string modelData
                objectName: "tab_" + modelData
                text: modelData
                width: implicitWidth
            }
        }
    }
}
)";

const QStringList kFew{QStringLiteral("Main"), QStringLiteral("Streaming"), QStringLiteral("Fallback")};
const QStringList kMany{QStringLiteral("Main"),      QStringLiteral("Streaming"),    QStringLiteral("Gaming"),
                        QStringLiteral("Social"),    QStringLiteral("Apple"),        QStringLiteral("Microsoft"),
                        QStringLiteral("Messaging"), QStringLiteral("Fallback pool"), QStringLiteral("Auto select"),
                        QStringLiteral("Last resort")};

// The mapping includes the scroll offset, so the result can be compared directly with the bar's
// paddings, and a tab scrolled out at the start gets a negative left edge.
QRectF inBar(QQuickItem *item, QQuickItem *bar)
{
    return item->mapRectToItem(bar, QRectF(0, 0, item->width(), item->height()));
}

// False means that the source failed to load or that the scene did not come to rest; a failed load
// skips the settle.
bool load(ScreenKit::Scene &scene, const QStringList &names, int current)
{
    return scene.loadSource(kBar, {{QStringLiteral("names"), names}, {QStringLiteral("current"), current}}) &&
           scene.settle(100, 3000);
}

// Both stay 0 when the scene cannot be loaded, which the caller detects by need being 0.
struct TabWidths
{
    double need = 0;
    double widest = 0;
};

// What the tabs need side by side (spacing included) and the widest tab, measured on the tabs.
TabWidths measureTabs(const QStringList &names)
{
    ScreenKit::Scene scene(QSize(4000, 200));
    TabWidths m;
    if (!load(scene, names, 0))
        return m;
    QQuickItem *bar = scene.find(QStringLiteral("bar"));
    // Spacing lies between tabs, so three names have two gaps. The tab widths are added in the
    // loop.
    m.need = bar->property("spacing").toDouble() * double(names.size() - 1);
    for (const QString &name : names) {
        const double width = scene.find(QStringLiteral("tab_") + name)->width();
        m.need += width;
        m.widest = std::max(m.widest, width);
    }
    return m;
}

// Where the current tab must be: the view never scrolled out of its bounds; without overflow
// nothing scrolled at all; the first tab at the start, the last at the end, any tab whole.
void checkBar(ScreenKit::Scene &scene, const QStringList &names, int current, double need)
{
    QQuickItem *bar = scene.find(QStringLiteral("bar"));
    ASSERT_TRUE(bar);
    // The bar's contentItem is the list that scrolls, so contentX, originX and contentWidth are
    // read from it and not from the bar.
    const auto *list = bar->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(list);
    const double left = bar->property("leftPadding").toDouble();
    const double right = bar->width() - bar->property("rightPadding").toDouble();
    // With a bar 400 wide and paddings of 16 the tabs have 384 - 16 = 368 to use. The half pixel
    // keeps rounding from counting as overflow.
    const bool overflows = need > right - left + 0.5;
    SCOPED_TRACE("bar " + std::to_string(bar->width()) + ", tabs need " + std::to_string(need) + ", current " +
                 std::to_string(current));

    const double contentX = list->property("contentX").toDouble();
    const double originX = list->property("originX").toDouble();
    const double contentWidth = list->property("contentWidth").toDouble();
    // A list's content need not begin at 0, so both scroll limits are measured from originX.
    EXPECT_GE(contentX, originX - 0.5);
    // Content 500 wide in a list 368 wide may scroll by up to 132. Content narrower than the list
    // would make the difference negative, and max turns that into no scroll at all.
    EXPECT_LE(contentX, originX + std::max(0.0, contentWidth - list->width()) + 0.5);

    const QRectF tab = inBar(scene.find(QStringLiteral("tab_") + names[current]), bar);
    EXPECT_GE(tab.left(), left - 0.5) << "the current tab is cut at the start";
    EXPECT_LE(tab.right(), right + 0.5) << "the current tab is cut at the end";
    const QRectF first = inBar(scene.find(QStringLiteral("tab_") + names.first()), bar);
    // When everything fits, the first tab must stand at the start whichever tab is current.
    if (current == 0 || !overflows) {
        EXPECT_NEAR(first.left(), left, 0.5) << "the tabs start scrolled";
    }
    const QRectF last = inBar(scene.find(QStringLiteral("tab_") + names.last()), bar);
    // This needs overflow: in a roomy bar the row ends before the right padding, and the last tab
    // rightly stays there.
    if (current == int(names.size()) - 1 && overflows) {
        EXPECT_NEAR(last.right(), right, 0.5) << "the last tab is not at the end";
    }
    if (!overflows) {
        for (const QString &name : names) {
            const QRectF box = inBar(scene.find(QStringLiteral("tab_") + name), bar);
            EXPECT_GE(box.left(), left - 0.5) << name.toStdString();
            EXPECT_LE(box.right(), right + 0.5) << name.toStdString();
        }
    }
}

TEST(TabBar, TheCurrentTabIsPlacedForTheBarsFinalWidthAndAgainWhenItChanges)
{
    ScreenKit::WarningTrap trap;
    Theme::instance()->setAnimationDuration(0);
    const struct
    {
        const char *label;
        const QStringList &names;
    } sets[] = {{"few", kFew}, {"many", kMany}};
    for (const auto &set : sets) {
        // For need 1000 and widest 130 the widths below come to 1152, 700 and 350. For need 300
        // and widest 110 they come to 452, 210 and 238, because there the widest tab sets the
        // third one.
        const auto [need, widest] = measureTabs(set.names);
        ASSERT_GT(need, 0) << set.label;
        // Roomy, too narrow, and far too narrow for the tabs (yet with room for the widest tab
        // and its margins).
        const int widths[] = {int(need) + 32 + 120, int(need * 0.7), int(std::max(need * 0.35, widest + 32 + 2 * 48))};
        const int last = int(set.names.size()) - 1;
        // First, middle and last: indexes 0, 1, 2 for the short list and 0, 4, 9 for the long one.
        for (const int current : {0, last / 2, last}) {
            for (const int width : widths) {
                SCOPED_TRACE(std::string(set.label) + " loaded at " + std::to_string(width));
                // A new scene for each width, so no scroll position can carry over from the width
                // before.
                ScreenKit::Scene scene(QSize(width, 200));
                ASSERT_TRUE(load(scene, set.names, current)) << scene.errors().join('\n').toStdString();
                checkBar(scene, set.names, current, need);
            }
            // One window resized through every width, both ways.
            ScreenKit::Scene scene(QSize(widths[1], 200));
            ASSERT_TRUE(load(scene, set.names, current)) << scene.errors().join('\n').toStdString();
            // Starting from widths[1], the steps go down to the third width, up to the roomy one,
            // and back again. Growing to the roomy width is the step where a leftover scroll would
            // show, as the tabs suddenly all fit.
            for (const int width : {widths[2], widths[0], widths[1], widths[0], widths[2]}) {
                SCOPED_TRACE(std::string(set.label) + " resized to " + std::to_string(width));
                scene.resize(QSize(width, 200));
                scene.settle(100, 3000);
                checkBar(scene, set.names, current, need);
            }
        }
    }
    EXPECT_EQ(trap.warnings(), QStringList());
}

TEST(TabBar, ScreenshotsWithTheFirstTabCurrentInLightAndDark)
{
    ScreenKit::WarningTrap trap;
    Theme::instance()->setAnimationDuration(0);
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", QDir::tempPath() + QStringLiteral("/orvane-screenshots"));
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        Theme::instance()->setThemeMode(mode);
        for (const int width : {420, 1000}) {
            ScreenKit::Scene scene(QSize(width, 60));
            ASSERT_TRUE(load(scene, kMany, 0)) << scene.errors().join('\n').toStdString();
            QQuickItem *bar = scene.find(QStringLiteral("bar"));
            // 16 is the leftPadding set in the QML, so the first tab must start there at either
            // width.
            EXPECT_NEAR(inBar(scene.find(QStringLiteral("tab_Main")), bar).left(), 16, 0.5) << mode.toStdString() << width;
            EXPECT_TRUE(scene.save(dir + QStringLiteral("/tab_bar_first_current_%1_%2").arg(mode).arg(width)));
        }
    }
    // The theme is shared by the whole process, so the mode is set back to light after the dark
    // pictures.
    Theme::instance()->setThemeMode(QStringLiteral("light"));
    EXPECT_EQ(trap.warnings(), QStringList());
}

} // namespace
