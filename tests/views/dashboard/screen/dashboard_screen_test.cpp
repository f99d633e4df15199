// The dashboard on the real scene: both layouts in light and dark at several widths, the start
// button's colours, the grid's columns.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLineF>

#include <algorithm>
#include <cmath>

#include "../dashboard_fixture.h"
#include "remote_config/cloud_version_storage.h"
#include "cloud/login_state.h"
#include "cloud/vip_state.h"
#include "dashboard_screen_support.h"
#include "providers/network_detection.h"

namespace {

using namespace DashboardScreen;

// Loads the dashboard page into a scene and checks its items, their properties and its drawn
// pixels, with a DashboardWorld in the place of the running application. The fixture fills the
// world's providers before it installs the services, so the page meets finished values when it
// loads. A test chooses theme and layout, loads the page and settles the scene before it reads
// anything; provider changes made while a scene is up are followed by a flush of the container and
// another settle. Scenes are locals of the test bodies, so they are gone before the destructor
// looks at the warnings and takes the services away.
class DashboardScene : public ::testing::Test
{
protected:
    DashboardScene()
    {
        Profile profile = Profile::normal("Gold plan");
        world = std::make_unique<DashboardWorld>(profile);
        auto &c = *world->container;
        c.notifier(initProvider).setState(true);
        c.notifier(coreStatusProvider).setState(CoreStatus::connected);
        Group proxy;
        proxy.name = "Proxy";
        proxy.now = "Hong Kong 01";
        // The only proxy of the group is also its current one; the simple layout must show this
        // name as its line text.
        proxy.all = {Proxy{"Hong Kong 01", "Shadowsocks", std::nullopt, std::nullopt}};
        c.notifier(groupsProvider).setState({proxy});
        // Twelve rising samples, from zero up to 22528 up and 99000 down, so the speed card has a
        // history to draw.
        for (int i = 0; i < 12; ++i)
            c.notifier(trafficsProvider).addTraffic(Traffic{double(i * 2048), double(i * 9000)});
        c.notifier(totalTrafficProvider).setState(Traffic{3.5 * 1048576, 48.2 * 1048576});
        c.notifier(localIpProvider).setState(std::string("192.168.1.20"));
        c.notifier(networkDetectionProvider).setState(NetworkDetectionState{false, IpInfo{"203.0.113.7", "JP"}});
        VipModel vip;
        vip.state = VipState::normal;
        vip.planName = "Gold";
        vip.expiryText = "2030-06-01 15:04:05";
        vip.usedTrafficText = "12.40GB";
        vip.totalTrafficText = "100.00GB";
        // Agrees with the two texts above: 12.40 of 100.00 is 0.124.
        vip.usedRatio = 0.124;
        c.notifier(vipProvider).setState(vip);
        CloudVersionData data;
        data.title = "Maintenance tonight";
        data.content = "Lines restart at 02:00.";
        data.show = 2;
        world->cloudVersion.model = CloudVersionModel{data};
        installed = std::make_unique<InstalledServices>(world->services);
        // This sign-in's plan load counts as done: the page must not reach for the real cloud.
        runTask(world->login.loadVipIfNeeded());
    }
    // Runs after the test body's scenes are destroyed, so warnings raised while a page is torn
    // down fail the test too. The services are withdrawn while the world they came from still
    // exists.
    ~DashboardScene() override
    {
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        installed.reset();
    }
    // Writes the stored preference that selects the layout. The tests call it before they load the
    // page, so the first layout built is already the wanted one.
    void setProfessional(bool professional)
    {
        world->preferenceStore().setBool("dashboard_professional_ui_enabled", professional);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // services go before the world, and the trap, made first, spans the lifetime of both.
    ScreenKit::WarningTrap trap;
    std::unique_ptr<DashboardWorld> world;
    std::unique_ptr<InstalledServices> installed;
};

TEST_F(DashboardScene, BothLayoutsInLightAndDarkAtTheirWidths)
{
    struct Case
    {
        bool professional;
        int width;
    };
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        // With the two modes this makes six scenes. The simple layout is shown wide and narrow,
        // the professional one only wide.
        for (const Case c : {Case{false, 1000}, Case{false, 500}, Case{true, 1000}}) {
            prepare(mode);
            setProfessional(c.professional);
            ScreenKit::Scene scene({c.width, 900});
            ASSERT_TRUE(scene.loadSource(kPage)) << scene.errors().join('\n').toStdString();
            scene.settle();
            // Moves the world's clock on by 100 ms and settles once more, so that work due within
            // that time is done before the items are looked up.
            world->advance(Millis(100));
            scene.settle();
            ASSERT_TRUE(visibleItem(scene, "DashboardView"));
            EXPECT_TRUE(visibleItem(scene, "ShopDetailSection"));
            EXPECT_TRUE(visibleItem(scene, "AnnouncementStrip"));
            // NetworkSpeed and NetworkDetection belong to both layouts; what tells the two apart
            // is the grid with its floating button against the start circle with the line and mode
            // cards.
            if (c.professional) {
                EXPECT_TRUE(visibleItem(scene, "dashboardGrid"));
                EXPECT_TRUE(visibleItem(scene, "startFab"));
                for (const char *card : {"NetworkSpeed", "TUNButton", "SystemProxyButton", "OutboundMode",
                                         "NetworkDetection", "TrafficUsage", "IntranetIP"})
                    EXPECT_TRUE(visibleItem(scene, card)) << card;
            } else {
                EXPECT_TRUE(visibleItem(scene, "startCircle"));
                for (const char *card : {"OutboundModeV2", "LineSelectCard", "NetworkDetection", "NetworkSpeed"})
                    EXPECT_TRUE(visibleItem(scene, card)) << card;
                EXPECT_EQ(scene.find("lineText")->property("text").toString(), "Hong Kong 01");
                // The English label, because prepare() loads the English texts.
                EXPECT_EQ(scene.find("modeLabel")->property("text").toString(), "Rule");
            }
            // Layout, width and mode together keep the pictures from overwriting each other, as in
            // "/simple-500-dark".
            const QString name = QStringLiteral("/%1-%2-%3")
                                     .arg(c.professional ? "professional" : "simple")
                                     .arg(c.width)
                                     .arg(mode);
            EXPECT_TRUE(scene.save(screenshotDir() + name));
        }
    }
}

TEST_F(DashboardScene, TheStartCircleIsColouredOnlyWhileActive)
{
    prepare(QStringLiteral("light"));
    setProfessional(false);
    ScreenKit::Scene scene({1000, 900});
    ASSERT_TRUE(scene.loadSource(kPage));
    scene.settle();
    // Takes a new dump on every call, so it gives the colour of that moment. If the dump has no
    // colour for the circle, the chain ends in an empty string and thus an invalid colour, which
    // equals neither theme colour.
    auto colour = [&] {
        return QColor(ScreenKit::findInDump(scene.dump(), "startCircle").value("colors").toObject().value("color").toString());
    };
    EXPECT_EQ(colour(), Theme::instance()->surfaceContainerHigh());
    EXPECT_EQ(scene.find("runTimeText")->property("text").toString(), "00:00:00");

    // The run time is in milliseconds: 65000 is 65 seconds, shown as 00:01:05. The core is already
    // connected by the fixture, so setting the run time is all that is needed to make the circle
    // active.
    world->container->notifier(runTimeProvider).setState(std::int64_t(65000));
    world->container->flush();
    scene.settle();
    EXPECT_EQ(colour(), Theme::instance()->primaryContainer());
    EXPECT_EQ(scene.find("runTimeText")->property("text").toString(), "00:01:05");
    scene.save(screenshotDir() + "/start-active");

    // Started but not connected: not active.
    world->container->notifier(coreStatusProvider).setState(CoreStatus::disconnected);
    world->container->flush();
    scene.settle();
    EXPECT_EQ(colour(), Theme::instance()->surfaceContainerHigh());
    // The 65000 ms are still set here; the text falls back to zero because of the core's status
    // alone.
    EXPECT_EQ(scene.find("runTimeText")->property("text").toString(), "00:00:00");
}

// The pixels of one icon drawn over its button: where the icon's colour is, inside the icon's box.
struct DrawnIcon
{
    QRect box;          // the icon's box in the window
    QRect drawn;        // the bounding box of the icon-coloured pixels
    QImage image;
    // The icon's own colour, as its "color" property gives it.
    QColor ink;
    // The colour behind the icon, which is the button's.
    QColor paper;

    // Sorts a pixel by which of the two colours is nearer, adding up the differences in red, green
    // and blue. Softened edge pixels thus fall to one side: with black ink on white paper a grey
    // of 100 is 300 from the ink and 465 from the paper, so it counts as drawn. A pixel equally
    // far from both counts as paper.
    bool inked(int x, int y) const
    {
        const QColor c = image.pixelColor(x, y);
        auto distance = [&](const QColor &o) {
            return std::abs(c.red() - o.red()) + std::abs(c.green() - o.green()) + std::abs(c.blue() - o.blue());
        };
        return distance(ink) < distance(paper);
    }
    // How many icon-coloured pixels column x has, and whether they form one unbroken run.
    std::pair<int, bool> column(int x) const
    {
        int count = 0, runs = 0;
        bool inside = false;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const bool on = inked(x, y);
            count += on ? 1 : 0;
            // A run is counted where it begins, at a drawn pixel that follows one not drawn. A
            // column of off, on, on, off, on gives three pixels in two runs, so it is not whole;
            // an empty column has no run and is not whole either.
            runs += on && !inside ? 1 : 0;
            inside = on;
        }
        return {count, runs == 1};
    }
};

// Grabs the window and finds which pixels of the icon's box carry its colour. Scene coordinates
// are logical while the image is in device pixels, so the box is scaled by the image's ratio: at
// ratio 2 a 24 by 24 box at (10, 10) becomes 48 by 48 at (20, 20). It is rounded outwards and then
// cut to the image, which keeps every pixel read within bounds. The drawn box starts null and
// grows by one pixel at a time, so it stays empty when nothing is drawn.
DrawnIcon drawnIcon(ScreenKit::Scene &scene, QQuickItem *icon, const QColor &paper)
{
    DrawnIcon d;
    d.image = scene.grab().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = d.image.devicePixelRatio();
    const QRectF box = icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height()));
    d.box = QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect().intersected(d.image.rect());
    d.ink = icon->property("color").value<QColor>();
    d.paper = paper;
    for (int y = d.box.top(); y <= d.box.bottom(); ++y)
        for (int x = d.box.left(); x <= d.box.right(); ++x)
            if (d.inked(x, y))
                d.drawn = d.drawn.united(QRect(x, y, 1, 1));
    return d;
}

// The play symbol is a whole triangle inside its button: its base (the leftmost drawn column) is
// one unbroken run most of the icon tall, it narrows to a tip on the right, and its middle row is
// drawn from the base to the tip. (Once only the triangle's left part was drawn, in both themes.)
TEST_F(DashboardScene, ThePlaySymbolIsAWholeTriangleInsideTheButton)
{
    struct Case
    {
        bool professional;
        const char *button;
        const char *icon;
    };
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        // Each layout has its own button and icon, and both must pass the same geometry in both
        // themes.
        for (const Case c : {Case{false, "startCircle", "startIcon"}, Case{true, "startFab", "startFabIcon"}}) {
            SCOPED_TRACE((mode + QLatin1Char(' ') + QLatin1String(c.icon)).toStdString());
            prepare(mode);
            setProfessional(c.professional);
            ScreenKit::Scene scene({1000, 900});
            ASSERT_TRUE(scene.loadSource(kPage)) << scene.errors().join('\n').toStdString();
            scene.settle();
            QQuickItem *button = visibleItem(scene, c.button);
            QQuickItem *icon = visibleItem(scene, c.icon);
            ASSERT_TRUE(button && icon);
            // The shape checks below hold only for the play symbol, so any other progress ends the
            // test here.
            ASSERT_EQ(icon->property("progress").toDouble(), 0.0) << "stopped: the play symbol";
            const DrawnIcon d = drawnIcon(scene, icon, button->property("color").value<QColor>());
            ASSERT_FALSE(d.drawn.isEmpty()) << "nothing of the icon is drawn";

            const QRectF buttonBox = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            const double radius = button->property("radius").toDouble();
            const QPointF centre = buttonBox.center();
            // Pulls the point into the button's box shrunk by the radius and measures how far it
            // had to move. For a 100 by 40 button at the origin with radius 20, the point (50, 5)
            // moves 15 and is inside, while (5, 5) moves about 21 to (20, 20) and is outside.
            // Comparing with radius - 1 also keeps the symbol one unit clear of the edge.
            const auto insideButton = [&](QPointF p) {
                // Away from the rounded corners the box is enough; within them, the corner's circle.
                const double cx = std::clamp(p.x(), buttonBox.left() + radius, buttonBox.right() - radius);
                const double cy = std::clamp(p.y(), buttonBox.top() + radius, buttonBox.bottom() - radius);
                return QLineF(p, QPointF(cx, cy)).length() <= radius - 1 && buttonBox.contains(p);
            };
            EXPECT_TRUE(insideButton(d.drawn.topLeft()) && insideButton(d.drawn.bottomLeft()) &&
                        insideButton(d.drawn.topRight()) && insideButton(d.drawn.bottomRight()))
                << "drawn " << d.drawn.x() << "," << d.drawn.y() << " " << d.drawn.width() << "x" << d.drawn.height();

            // The limits below are shares of the icon's height, so they hold at any scale. For a
            // 24 pixel icon the base needs at least 15 drawn pixels and the symbol a width of at
            // least 11.
            const int size = d.box.height();
            const auto [baseHeight, baseWhole] = d.column(d.drawn.left());
            EXPECT_TRUE(baseWhole) << "the base has a gap";
            EXPECT_GE(baseHeight, size * 0.6) << "the base is cut short";
            const auto [nearTip, tipWhole] = d.column(d.drawn.right() - 1);
            // The division is between integers: a base of 17 pixels allows at most 5 here.
            EXPECT_LE(nearTip, baseHeight / 3) << "the right side is not a tip";
            EXPECT_GE(d.drawn.width(), size * 0.45) << "the triangle is cut off";
            // The row comes from the button's centre, not from the drawn box, so a triangle moved
            // up or down fails as well: its slanted sides leave part of this row undrawn.
            const int middle = int(std::lround(centre.y()));
            for (int x = d.drawn.left(); x <= d.drawn.right(); ++x)
                ASSERT_TRUE(d.inked(x, middle)) << "middle row not drawn at x=" << x;
            // The base sits left of the button's centre and the tip right of it: the symbol is
            // not shifted out of its place.
            EXPECT_LT(d.drawn.left(), centre.x());
            EXPECT_GT(d.drawn.right(), centre.x());
        }
    }
}

TEST_F(DashboardScene, TheGridHasColumnsByWidth)
{
    prepare(QStringLiteral("light"));
    setProfessional(true);
    struct Case
    {
        int width;
        int columns;
    };
    // The same page is loaded anew at each width, and the grid has to arrive at the column count
    // by itself.
    for (const Case c : {Case{500, 8}, Case{700, 12}, Case{1200, 20}}) {
        ScreenKit::Scene scene({c.width, 800});
        ASSERT_TRUE(scene.loadSource(kPage));
        scene.settle();
        const QJsonObject grid = ScreenKit::findInDump(scene.dump(), "dashboardGrid");
        ASSERT_FALSE(grid.isEmpty());
        EXPECT_EQ(scene.find("dashboardGrid")->property("crossAxisCount").toInt(), c.columns) << c.width;
        // An 8-column card fills the row at 8 columns and two thirds of it at 12.
        QQuickItem *speed = scene.find("card_networkSpeed");
        ASSERT_TRUE(speed);
        const double gridWidth = scene.find("dashboardGrid")->width();
        const double spacing = scene.find("dashboardGrid")->property("crossAxisSpacing").toDouble();
        // The columns share what is left after the gaps between them, one fewer than there are
        // columns. A grid 488 wide with 8 columns and a spacing of 16 has cells of (488 - 112) / 8
        // = 47.
        const double cell = (gridWidth - spacing * (c.columns - 1)) / c.columns;
        // A card over n columns also covers the n - 1 gaps inside it: in a grid of 47 wide cells
        // and a spacing of 16, eight columns take 376 + 112 = 488. The tolerance of 1.5 leaves
        // room for rounding.
        EXPECT_NEAR(speed->width(), cell * 8 + spacing * 7, 1.5) << c.width;
        // Every other card of the defaults takes 4 columns.
        for (const char *name : {"card_systemProxyButton", "card_outboundMode", "card_intranetIp"}) {
            QQuickItem *narrow = scene.find(name);
            ASSERT_TRUE(narrow) << name;
            // Four columns and three gaps: with the same cells of 47 and gaps of 16 that is 188 +
            // 48 = 236.
            EXPECT_NEAR(narrow->width(), cell * 4 + spacing * 3, 1.5) << name << " at " << c.width;
        }
    }
}

TEST_F(DashboardScene, TheLayoutSwitchAsksBeforeTheProfessionalLayout)
{
    prepare(QStringLiteral("light"));
    setProfessional(false);
    ScreenKit::Scene scene({1000, 900});
    ASSERT_TRUE(scene.loadSource(kPage));
    scene.settle();
    QObject *page = scene.find("DashboardView");
    ASSERT_TRUE(page);
    auto *model = qvariant_cast<QObject *>(page->property("model"));
    // The world gives this answer to the page's question, so a refusal must leave the simple
    // layout in place.
    world->answer = false;
    QMetaObject::invokeMethod(model, "switchLayout");
    scene.settle();
    EXPECT_TRUE(visibleItem(scene, "startCircle"));
    world->answer = true;
    QMetaObject::invokeMethod(model, "switchLayout");
    scene.settle();
    EXPECT_TRUE(visibleItem(scene, "dashboardGrid"));
    // One question for each call: the refusal is not remembered, and the second attempt asks
    // again.
    EXPECT_EQ(world->questions.size(), 2u);
}

TEST_F(DashboardScene, TheModeSheetIsABottomSheetOnEveryLayoutWithASemiBoldTitle)
{
    // One narrow and one wide window, since the type of the sheet must not change with the width.
    for (const int width : {500, 1200}) {
        SCOPED_TRACE(width);
        prepare(QStringLiteral("light"));
        setProfessional(false);
        ScreenKit::Scene scene({width, 900});
        ASSERT_TRUE(scene.loadSource(kPage)) << scene.errors().join('\n').toStdString();
        scene.settle();
        QQuickItem *card = visibleItem(scene, "OutboundModeV2");
        ASSERT_TRUE(card);
        // Opens the sheet through the card's own method, so the test does not depend on where the
        // card lies in the window.
        QMetaObject::invokeMethod(card, "showModeSelector");
        scene.settle();
        QQuickItem *sheet = scene.find("OutboundModeSheet");
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->property("sheetType").toString(), "bottomSheet");
        // Searched below the sheet rather than in the whole scene, so a "title" elsewhere on the
        // page cannot be taken for it.
        QQuickItem *title = sheet->findChild<QQuickItem *>("title");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->property("font").value<QFont>().weight(), QFont::DemiBold);
        EXPECT_TRUE(scene.save(screenshotDir() + QStringLiteral("/mode-sheet-%1").arg(width)));
    }
}

TEST_F(DashboardScene, TheQuickOptionSheetsHoldTheNetworkSettingsItems)
{
    // The items are the network settings' own rows, bound to the settings of the running app (the
    // installed services').
    world->container->notifier(patchClashConfigProvider).update([](ClashConfig config) {
        // Set before any scene exists; the stack row further down must show this value as its
        // subtitle.
        config.tun.stack = TunStack::system;
        return config;
    });
    prepare(QStringLiteral("light"));
    setProfessional(true);
    struct Case
    {
        const char *card;
        std::vector<const char *> items;
    };
    for (const Case &c : {Case{"TUNButton", {"TUNItem", "TunStackItem"}},
                          Case{"SystemProxyButton", {"SystemProxyItem", "BypassDomainItem"}}}) {
        SCOPED_TRACE(c.card);
        ScreenKit::Scene scene({1000, 900});
        ASSERT_TRUE(scene.loadSource(kPage)) << scene.errors().join('\n').toStdString();
        scene.settle();
        QQuickItem *card = visibleItem(scene, c.card);
        ASSERT_TRUE(card);
        // Invokes "clicked" on the card by name, without a mouse event.
        QMetaObject::invokeMethod(card, "clicked");
        scene.settle();
        QQuickItem *sheet = scene.find("QuickOptionSheet");
        ASSERT_TRUE(sheet);
        for (const char *item : c.items)
            EXPECT_TRUE(sheet->findChild<QQuickItem *>(item)) << item;
        // Only the TUN sheet has this row, so the check is skipped for the other one. A missing
        // row does not slip through, because the loop above has already required each sheet's own
        // items.
        if (QQuickItem *stack = sheet->findChild<QQuickItem *>("TunStackItem")) {
            EXPECT_EQ(stack->property("subtitle").toString(), "system") << "the stack row shows its value";
        }
        // The counterpart for the system proxy sheet, skipped in the same way for the TUN sheet.
        if (QQuickItem *bypass = sheet->findChild<QQuickItem *>("BypassDomainItem")) {
            EXPECT_EQ(bypass->property("delegateKind").toString(), "open") << "the list editor, not a count";
        }
        EXPECT_TRUE(scene.save(screenshotDir() + QStringLiteral("/quick-option-%1").arg(c.card)));
    }
}

} // namespace
