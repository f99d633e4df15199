// The proxies page on the real scene: both layouts at two widths in both brightness modes, the
// pinned header, locate, card presses and the style sheet.
#include <QElapsedTimer>

#include "proxies_page_scene.h"
#include "support/async_test.h"
#include "theme/qml/theme.h"
#include "views/proxies/qml/proxy_card_frame.h"

namespace {

using namespace proxies_test;

TEST_F(ProxiesPageScreen, BothLayoutsAtTwoWidthsInLightAndDark)
{
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        Theme::instance()->setThemeMode(mode);
        for (const int width : {500, 1000}) {
            for (const bool list : {false, true}) {
                SCOPED_TRACE((mode + " " + QString::number(width) + (list ? " list" : " tab")).toStdString());
                style([&](ProxiesStyleProps &p) { p.type = list ? ProxiesType::list : ProxiesType::tab; });
                if (list)
                    controller->proxyGroups().updateCurrentUnfoldSet({"Main", "Auto"});
                ScreenKit::Scene scene(QSize(width, 800));
                ASSERT_TRUE(load(scene, width)) << scene.errors().join('\n').toStdString();
                // Cards on screen (the neighbouring tab pages lie beside the window).
                std::vector<QQuickItem *> cards;
                for (QQuickItem *card : visibleItems(scene.window()->contentItem(), "ProxyCard"))
                    if (sceneRect(card).left() < width)
                        cards.push_back(card);
                EXPECT_GE(cards.size(), 4u);
                for (QQuickItem *card : cards) {
                    const QRectF r = sceneRect(card);
                    EXPECT_GT(r.width(), 100) << "cards keep a usable width";
                    EXPECT_LE(r.right(), width + 0.5);
                }
                EXPECT_EQ(scene.find("DelayTestButton") != nullptr && scene.find("DelayTestButton")->isVisible(), !list);
                if (list)
                    EXPECT_GE(visibleItems(scene.window()->contentItem(), "ListHeader").size(), 2u) << "Main's and the pinned copy";
                else
                    EXPECT_TRUE(scene.find("tab_Main")->isVisible());
                scene.save(shot(QStringLiteral("proxies_%1_%2_%3").arg(list ? "list" : "tab", QString::number(width), mode)));
            }
        }
    }
}

TEST_F(ProxiesPageScreen, ThePinnedHeaderIsPushedOutByTheNextOne)
{
    style([](ProxiesStyleProps &p) { p.type = ProxiesType::list; });
    controller->proxyGroups().updateCurrentUnfoldSet({"Main", "Auto", "Fallback"});
    ScreenKit::Scene scene(QSize(500, 800));
    ASSERT_TRUE(load(scene, 500));
    QQuickItem *list = scene.find("ProxiesListView");
    QQuickItem *flick = scene.find("proxiesList");
    QQuickItem *pinned = scene.find("pinnedHeader");
    ASSERT_TRUE(list && flick && pinned);
    QObject *model = list->property("model").value<QObject *>();
    ASSERT_TRUE(model);
    const double H = list->property("headerHeight").toDouble();
    // Inside the push zone of the second header the pinned copy moves up by x - zone start.
    const double next = [&] {
        double v = 0;
        const int count = model->property("count").toInt();
        int headers = 0;
        for (int i = 0; i < count; ++i) {
            QVariantMap entry;
            QMetaObject::invokeMethod(model, "entryAt", Q_RETURN_ARG(QVariantMap, entry), Q_ARG(int, i));
            if (entry.value("kind").toString() == "header" && ++headers == 2) {
                v = entry.value("start").toDouble();
                break;
            }
        }
        return v;
    }();
    ASSERT_GT(next, H);
    const double zoneStart = next - H - 8;
    flick->setProperty("contentY", zoneStart + 20);
    scene.settle(100);
    EXPECT_DOUBLE_EQ(pinned->y(), -20.0);
    EXPECT_EQ(scene.find("pinnedHeader")->findChild<QQuickItem *>("ListHeader")->property("groupName").toString(), "Main");
    scene.save(shot("proxies_list_pinned_pushed"));

    // At the next header's offset the next group is pinned, not pushed.
    flick->setProperty("contentY", next);
    scene.settle(100);
    EXPECT_DOUBLE_EQ(pinned->y(), 0.0);
    EXPECT_EQ(pinned->findChild<QQuickItem *>("ListHeader")->property("groupName").toString(), "Auto");
}

TEST_F(ProxiesPageScreen, TheListPaintsThePageColourWhereverNoCardOrHeaderLies)
{
    // The page leaves its own fill out under the list layout: on a window of a colour no page
    // uses, any spot the list leaves unpainted (or a see-through part with nothing under it)
    // shows that colour.
    // Magenta, whole or blended over half way (coloured text edges lean to it only slightly).
    const auto showsThrough = [](QRgb p) {
        return qRed(p) - qGreen(p) > 100 && qBlue(p) - qGreen(p) > 100 && std::abs(qRed(p) - qBlue(p)) < 48;
    };
    struct Case
    {
        const char *name;
        int width;
        std::set<std::string> unfolded;
    };
    // 750 px holds three columns: the eight fallback proxies leave a row of two.
    const Case cases[] = {
        {"two columns, one group folded between", 500, {"Main", "Fallback"}},
        {"three columns, a short last row", 750, {"Auto", "Fallback"}},
        {"every group folded: shorter than the view", 750, {}},
    };
    style([](ProxiesStyleProps &p) { p.type = ProxiesType::list; });
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        Theme::instance()->setThemeMode(mode);
        for (const Case &c : cases) {
            SCOPED_TRACE((mode + " " + c.name).toStdString());
            controller->proxyGroups().updateCurrentUnfoldSet(c.unfolded);
            ScreenKit::Scene scene(QSize(c.width, 800));
            scene.window()->setColor(Qt::magenta);
            ASSERT_TRUE(load(scene, c.width));
            QQuickItem *list = scene.find("ProxiesListView");
            QQuickItem *flick = scene.find("proxiesList");
            ASSERT_TRUE(list && flick);
            const double bottom = list->property("maxExtent").toDouble();
            for (const double at : {0.0, bottom / 2, bottom}) {
                flick->setProperty("contentY", at);
                scene.settle(100);
                const QImage image = scene.grab();
                int through = 0;
                QPoint first;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (showsThrough(image.pixel(x, y)) && through++ == 0)
                            first = QPoint(x, y);
                EXPECT_EQ(through, 0) << "scrolled to " << at << ", first at " << first.x() << "," << first.y();
            }

            // A hovered card's see-through border, laid over the page colour.
            flick->setProperty("contentY", 0);
            scene.settle(100);
            QQuickItem *card = nullptr;
            for (QQuickItem *shown : visibleItems(scene.window()->contentItem(), "ProxyCard"))
                if (sceneRect(shown).top() > 0 && sceneRect(shown).bottom() < 800 &&
                    (!card || sceneRect(shown).top() < sceneRect(card).top()))
                    card = shown;
            if (!card)
                continue;
            auto *frame = card->findChild<ProxyCardFrame *>();
            ASSERT_TRUE(frame);
            const QColor border = Theme::instance()->withAlpha(Theme::instance()->primary(), 153 / 255.0);
            frame->setBorderColor(border);
            scene.settle(100);
            const QRectF r = sceneRect(card);
            const QRgb edge = scene.grab().pixel(int(r.center().x()), int(std::floor(r.top() + 0.5)));
            const QColor page = Theme::instance()->surface();
            const double a = border.alphaF();
            const auto blended = [&](double top, double under) { return int(std::lround(top * a * 255 + under * (1 - a) * 255)); };
            EXPECT_NEAR(qRed(edge), blended(border.redF(), page.redF()), 2);
            EXPECT_NEAR(qGreen(edge), blended(border.greenF(), page.greenF()), 2);
            EXPECT_NEAR(qBlue(edge), blended(border.blueF(), page.blueF()), 2);
        }
    }
}

TEST_F(ProxiesPageScreen, LocateScrollsTheSelectedCardIntoView)
{
    controller->proxyGroups().updateCurrentSelectedMap("Main", "🇯🇵 Tokyo 055");
    controller->proxyGroups().updateCurrentGroupName("Main");
    ScreenKit::Scene scene(QSize(1000, 600));
    ASSERT_TRUE(load(scene, 1000));
    QQuickItem *grid = scene.find("proxyGrid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->property("contentY").toDouble(), -16.0);
    call(page(scene), "locate");
    const QRectF view = sceneRect(grid);
    const auto selectedShown = [&] {
        for (QQuickItem *card : visibleItems(grid, "ProxyCard")) {
            if (card->property("selected").toBool()) {
                EXPECT_EQ(card->property("name").toString(), QString::fromUtf8("🇯🇵 Tokyo 055"));
                const QRectF r = sceneRect(card);
                return r.top() >= view.top() - 0.5 && r.bottom() <= view.bottom() + 0.5;
            }
        }
        return false;
    };
    // The scroll is a 300 ms animation on the real clock, whose frames come late on a loaded
    // machine: wait for it to end rather than for a fixed time.
    QElapsedTimer waited;
    waited.start();
    while (!selectedShown() && waited.elapsed() < 10000)
        scene.settle(50, 500);
    EXPECT_TRUE(selectedShown());
}

// A tab page beside the window holds no cards (a profile of many groups would otherwise keep a
// grid of cards for every page the view holds); a page coming into view shows its own cards and
// the scroll position its group had.
TEST_F(ProxiesPageScreen, OnlyTheTabPageOnTheScreenHoldsCards)
{
    std::vector<Group> groups;
    for (int g = 0; g < 6; ++g)
        groups.push_back(makeGroup("Group-" + std::to_string(g + 1), GroupType::Selector, 40, "Node " + std::to_string(g + 1)));
    useGroups(groups);
    const int width = 1000;
    ScreenKit::Scene scene(QSize(width, 700));
    ASSERT_TRUE(load(scene, width));
    const QRectF window(0, 0, width, 700);
    const auto grids = [&] { return allItems(scene.window()->contentItem(), QStringLiteral("proxyGrid")); };
    // Every grid the pages view holds: the one on the screen with its group's cards, the others
    // with none at all (shown or not).
    const auto checkOnlyShown = [&](const QString &group) {
        int onScreen = 0;
        for (QQuickItem *grid : grids()) {
            const auto cards = allItems(grid, QStringLiteral("ProxyCard"));
            if (!sceneRect(grid).intersects(window)) {
                EXPECT_EQ(grid->property("count").toInt(), 0);
                EXPECT_TRUE(cards.empty()) << cards.size() << " cards on a page beside the window";
                continue;
            }
            ++onScreen;
            EXPECT_EQ(grid->parentItem()->property("groupName").toString(), group);
            EXPECT_GE(visibleItems(grid, QStringLiteral("ProxyCard")).size(), 4u);
        }
        EXPECT_EQ(onScreen, 1);
    };
    checkOnlyShown(QStringLiteral("Group-1"));

    QQuickItem *grid = nullptr;
    for (QQuickItem *candidate : grids())
        if (sceneRect(candidate).intersects(window))
            grid = candidate;
    ASSERT_TRUE(grid);
    grid->setProperty("contentY", 300);
    scene.settle();

    for (const char *tab : {"tab_Group-4", "tab_Group-1"}) {
        QQuickItem *button = scene.find(QString::fromLatin1(tab));
        ASSERT_TRUE(button);
        QTest::mouseClick(scene.window(), Qt::LeftButton, {}, sceneRect(button).center().toPoint());
        // The pages slide on the real clock.
        QElapsedTimer waited;
        waited.start();
        const QString group = QString::fromLatin1(tab).mid(4);
        const auto settledOn = [&] {
            for (QQuickItem *g : grids())
                if (sceneRect(g).left() == 0 && g->parentItem()->property("groupName").toString() == group)
                    return g;
            return static_cast<QQuickItem *>(nullptr);
        };
        while (!settledOn() && waited.elapsed() < 10000)
            scene.settle(50, 500);
        ASSERT_TRUE(settledOn()) << tab;
        scene.settle();
        checkOnlyShown(group);
        grid = settledOn();
    }
    EXPECT_EQ(grid->property("contentY").toDouble(), 300.0) << "Group-1's position, kept while its page was away";
}

// A card holds the parts of the form it shows and no others: one latency label, a spinner only
// while its test runs, the automatic group's mark only on the stored selection. A screenful of
// cards is most of what a big profile's page holds.
TEST_F(ProxiesPageScreen, ACardHoldsOnlyThePartsItShows)
{
    for (const ProxyCardType type : {ProxyCardType::expand, ProxyCardType::shrink, ProxyCardType::min}) {
        SCOPED_TRACE(int(type));
        style([&](ProxiesStyleProps &p) { p.cardType = type; });
        ScreenKit::Scene scene(QSize(1000, 700));
        ASSERT_TRUE(load(scene, 1000));
        for (const char *tab : {"tab_Main", "tab_Auto"}) {
            QQuickItem *button = scene.find(QString::fromLatin1(tab));
            ASSERT_TRUE(button);
            QTest::mouseClick(scene.window(), Qt::LeftButton, {}, sceneRect(button).center().toPoint());
            // The pages slide on the real clock; the page left behind lets its cards go.
            const QString group = QString::fromLatin1(tab).mid(4);
            const auto cardsOfTab = [&] {
                const auto cards = allItems(scene.window()->contentItem(), QStringLiteral("ProxyCard"));
                for (QQuickItem *card : cards)
                    if (card->property("groupName").toString() != group)
                        return std::vector<QQuickItem *>{};
                return cards;
            };
            QElapsedTimer waited;
            waited.start();
            while (cardsOfTab().size() < 4 && waited.elapsed() < 10000)
                scene.settle(50, 500);
            scene.settle();
            int spinners = 0;
            int marks = 0;
            const auto cards = cardsOfTab();
            ASSERT_GE(cards.size(), 4u) << tab;
            for (QQuickItem *card : cards) {
                const QString name = card->property("name").toString();
                const auto labels = allItems(card, QStringLiteral("DelayLabel"));
                ASSERT_EQ(labels.size(), 1u) << name.toStdString();
                EXPECT_TRUE(labels.front()->isVisible()) << name.toStdString();
                const bool testing = card->property("delayTone").toString() == QStringLiteral("testing");
                const auto spinner = allItems(card, QStringLiteral("delaySpinner"));
                EXPECT_EQ(spinner.size(), testing ? 1u : 0u) << name.toStdString();
                spinners += int(spinner.size());
                const bool marked = card->property("marked").toBool() && card->property("groupType").toString() == "URLTest";
                const auto mark = allItems(card, QStringLiteral("ProxyComputedMark"));
                EXPECT_EQ(mark.size(), marked ? 1u : 0u) << name.toStdString();
                marks += int(mark.size());
                for (QQuickItem *item : mark)
                    EXPECT_TRUE(item->isVisible());
            }
            // The fixture's Main has one proxy under test; Auto one stored selection.
            EXPECT_EQ(spinners, std::string(tab) == "tab_Main" ? 1 : 0) << tab;
            EXPECT_EQ(marks, std::string(tab) == "tab_Auto" ? 1 : 0) << tab;
        }
    }
}

TEST_F(ProxiesPageScreen, CardPressesSelectAfterTheDebounceOrShowTheTip)
{
    ScreenKit::Scene scene(QSize(1000, 700));
    ASSERT_TRUE(load(scene, 1000));
    auto clickCard = [&](const QString &name) {
        for (QQuickItem *card : visibleItems(scene.window()->contentItem(), "ProxyCard"))
            if (card->property("name").toString() == name) {
                const QPointF centre = sceneRect(card).center();
                QTest::mouseClick(scene.window(), Qt::LeftButton, {}, centre.toPoint());
                return true;
            }
        return false;
    };
    ASSERT_TRUE(clickCard(QString::fromUtf8("🇯🇵 Tokyo 005")));
    app->time->advance(Millis(599));
    EXPECT_EQ(core->count("changeProxy(Main,🇯🇵 Tokyo 005)"), 0);
    app->time->advance(Millis(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(core->count("changeProxy(Main,🇯🇵 Tokyo 005)"), 1);

    // The URLTest tab: a press selects nothing and names the first shown group.
    QQuickItem *tab = scene.find("tab_Auto");
    ASSERT_TRUE(tab);
    QTest::mouseClick(scene.window(), Qt::LeftButton, {}, sceneRect(tab).center().toPoint());
    scene.settle(300);
    ASSERT_TRUE(clickCard(QString::fromUtf8("🇸🇬 Singapore 003")));
    app->time->advance(Millis(1000));
    EXPECT_EQ(core->count("changeProxy(Auto,🇸🇬 Singapore 003)"), 0);
    ASSERT_EQ(global->notices.size(), 1u);
    EXPECT_EQ(global->notices[0], appLocalizations().notSelectedTip("Main"));
    // The viewed URLTest tab never becomes the current group.
    EXPECT_EQ(controller->proxyGroups().getCurrentGroupName(), std::optional<std::string>("Main"));
    // Its stored selection carries the mark.
    bool marked = false;
    for (QQuickItem *mark : visibleItems(scene.window()->contentItem(), "ProxyComputedMark"))
        marked = marked || mark->isVisible();
    EXPECT_TRUE(marked);
    scene.save(shot("proxies_tab_auto_marked"));
}

TEST_F(ProxiesPageScreen, TheStyleSheetSwitchesTheLayoutLive)
{
    ScreenKit::Scene scene(QSize(1000, 700));
    ASSERT_TRUE(load(scene, 1000));
    EXPECT_TRUE(scene.find("ProxiesTabView"));
    call(page(scene), "openSettings");
    scene.settle();
    QQuickItem *sheet = scene.find("ProxiesSetting");
    ASSERT_TRUE(sheet);
    QQuickItem *iconSection = scene.find("iconStyleSection");
    ASSERT_TRUE(iconSection);
    EXPECT_FALSE(iconSection->isVisible());
    scene.save(shot("proxies_style_sheet"));
    QQuickItem *listOption = scene.find("option_type_list");
    ASSERT_TRUE(listOption);
    QTest::mouseClick(scene.window(), Qt::LeftButton, {}, sceneRect(listOption).center().toPoint());
    scene.settle();
    EXPECT_EQ(app->container->read(proxiesStyleSettingProvider).type, ProxiesType::list);
    EXPECT_TRUE(scene.find("ProxiesListView"));
    EXPECT_FALSE(scene.find("ProxiesTabView"));
    EXPECT_TRUE(iconSection->isVisible());
    EXPECT_FALSE(scene.find("DelayTestButton")->isVisible());
    EXPECT_FALSE(scene.find("locateButton")->isVisible());
}

TEST_F(ProxiesPageScreen, EverySwitchToTheListShowsItsCardsAndAShortListHasNoScrollBar)
{
    controller->proxyGroups().updateCurrentUnfoldSet({"Fallback"});
    ScreenKit::Scene scene(QSize(1000, 800));
    ASSERT_TRUE(load(scene, 1000));
    EXPECT_TRUE(scene.find("ProxiesTabView"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        style([](ProxiesStyleProps &p) { p.type = ProxiesType::list; });
        scene.settle();
        ASSERT_TRUE(scene.find("ProxiesListView"));
        const auto cards = visibleItems(scene.window()->contentItem(), "ProxyCard");
        EXPECT_EQ(cards.size(), 8u) << "the unfolded group's cards, without a resize";
        EXPECT_GE(visibleItems(scene.window()->contentItem(), "ListHeader").size(), 3u);
        scene.save(shot(QStringLiteral("proxies_list_after_switch_%1").arg(round)));
        style([](ProxiesStyleProps &p) { p.type = ProxiesType::tab; });
        scene.settle();
        ASSERT_TRUE(scene.find("ProxiesTabView"));
    }
    // Every group folded: nothing scrolls, and no bar shows (a thumb that was shown fades out).
    controller->proxyGroups().updateCurrentUnfoldSet({});
    style([](ProxiesStyleProps &p) { p.type = ProxiesType::list; });
    scene.settle();
    QQuickItem *flick = scene.find("proxiesList");
    ASSERT_TRUE(flick);
    ASSERT_LE(flick->property("contentHeight").toReal(), flick->height());
    QQuickItem *bar = flick->findChild<QQuickItem *>("CommonScrollBar");
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->findChild<QQuickItem *>("track")->isVisible());
    QQuickItem *thumb = bar->findChild<QQuickItem *>("thumb");
    EXPECT_TRUE(waitUntil([&] { return thumb->opacity() == 0.0; }));
    scene.save(shot("proxies_list_folded"));
}

} // namespace
