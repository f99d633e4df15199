#include <gtest/gtest.h>

#include <QSignalSpy>

#include "l10n/app_localizations.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/settings_providers.h"
#include "views/proxies/delay_test_runner.h"
#include "views/proxies/proxies_logic.h"
#include "views/proxies/proxy_geometry.h"

#include "proxies_state.h"

namespace {

Proxy node(const std::string &name, const std::string &type = "Shadowsocks")
{
    return Proxy{name, type, {}, std::string("10.0.0.1")};
}

Group group(const std::string &name, GroupType type, int proxies, std::optional<std::string> now = {})
{
    Group g;
    g.name = name;
    g.type = type;
    g.now = now;
    for (int i = 0; i < proxies; ++i)
        g.all.push_back(node(name + "-" + std::to_string(i)));
    return g;
}

// The proxies screen on the application's state.
struct ScreenFixture : proxies_test::ProxiesState
{
    state::ProviderContainer &container;
    std::unique_ptr<ProxiesLogic> screen;

    explicit ScreenFixture(std::vector<Group> groups) : ProxiesState(std::move(groups)), container(*ProxiesState::container)
    {
        screen = std::make_unique<ProxiesLogic>(container, *controller, *runner);
        screen->flushNow();
    }

    void unfold(std::set<std::string> names) { controller->proxyGroups().updateCurrentUnfoldSet(std::move(names)); }
};

} // namespace

TEST(ProxyGeometry, CardHeightsOffsetsPinnedHeaderAndFoldJumps)
{
    const ProxyTextMetrics m{20, 16, 16, 24};
    const double h = 2 * 20 + 16 + 16 + 8 + 4; // 84
    EXPECT_EQ(ProxyGeometry::itemHeight(ProxyCardType::expand, m), h + 16 + 6);
    EXPECT_EQ(ProxyGeometry::itemHeight(ProxyCardType::shrink, m), h);
    EXPECT_EQ(ProxyGeometry::itemHeight(ProxyCardType::min, m), h - 20);
    EXPECT_EQ(ProxyGeometry::listHeaderHeight(m), 24 + 20 + 4 + 20 + 2);

    // Four columns, height 70, selected at 13: row 3 -> 3 x 70 + 2 x 8; row 0 gives -8; an
    // unknown name counts as the first.
    std::vector<Proxy> proxies;
    for (int i = 0; i < 20; ++i)
        proxies.push_back(node("p" + std::to_string(i)));
    EXPECT_EQ(ProxyGeometry::scrollToSelectedOffset(proxies, "p13", 4, 70), 226);
    EXPECT_EQ(ProxyGeometry::scrollToSelectedOffset(proxies, "p2", 4, 70), -8);
    EXPECT_EQ(ProxyGeometry::scrollToSelectedOffset(proxies, "gone", 4, 70), -8);

    // Headers at 0, 300, 600 (H = 70): the next header pushes the pinned one from 300 - 70 - 8 on.
    const std::vector<double> offsets{0, 300, 600};
    struct PinCase { double x; ProxyGeometry::PinnedHeader expected; };
    for (const auto &c : std::vector<PinCase>{{0, {0, 0}}, {100, {0, 0}}, {222, {0, 0}}, {250, {28, 0}},
                                              {299, {77, 0}}, {300, {0, 1}}, {540, {18, 1}}, {900, {0, 2}}})
        EXPECT_EQ(ProxyGeometry::pinnedHeader(offsets, c.x, 70), c.expected) << c.x;

    // Fold jumps: visible -> none; partly above -> its start; below -> its end - view + 24.
    EXPECT_EQ(ProxyGeometry::scrollToMakeVisible(100, 120, 190, 500), std::nullopt);
    EXPECT_EQ(ProxyGeometry::scrollToMakeVisible(150, 120, 190, 500), std::optional<double>(120));
    EXPECT_EQ(ProxyGeometry::scrollToMakeVisible(0, 600, 670, 500), std::optional<double>(194));
    EXPECT_EQ(ProxyGeometry::scrollToMakeVisible(400, 100, 170, 500), std::optional<double>(100));
}

TEST(ProxyGeometry, TheLatencyLabelShowsTheMeasuredMillisecondsAndItsTone)
{
    using ProxyGeometry::DelayTone;
    struct Case { std::optional<std::int64_t> value; std::string text; DelayTone tone; };
    const std::vector<Case> cases{
        {std::nullopt, "", DelayTone::none}, {0, "", DelayTone::testing},   {-1, "Timeout", DelayTone::failed},
        {150, "150 ms", DelayTone::good},    {301, "301 ms", DelayTone::good}, {599, "599 ms", DelayTone::good},
        {600, "600 ms", DelayTone::slow},    {800, "800 ms", DelayTone::slow}};
    for (const auto &c : cases) {
        EXPECT_EQ(ProxyGeometry::delayText(c.value), c.text) << c.value.value_or(-99);
        EXPECT_EQ(ProxyGeometry::delayTone(c.value), c.tone) << c.value.value_or(-99);
    }
}

TEST(ProxiesListModel, EntriesFoldByRowsAndADelayRepaintsOneRow)
{
    ScreenFixture f({group("A", GroupType::Selector, 5, std::string("A-0")), group("B", GroupType::Selector, 2),
                     group("C", GroupType::URLTest, 3)});
    f.screen->setMetrics(20, 16, 16, 24);
    f.container.notifier(viewSizeProvider).setState(QSizeF(500, 800));
    f.screen->flushNow();
    ProxiesListModel &model = *f.screen->listModel();
    ASSERT_EQ(f.screen->columns(), 2) << "500 px, standard layout";
    const double H = model.headerHeight();

    // All folded: header and spacer per group.
    ASSERT_EQ(model.rowCount(), 6);
    std::vector<double> extents;
    for (const auto &e : model.entries())
        extents.push_back(e.extent);
    EXPECT_EQ(extents, (std::vector<double>{H, 8, H, 8, H, 8}));
    EXPECT_EQ(model.headerOffsets(), (std::vector<double>{0, H + 8, 2 * H + 16}));

    // Unfolding A inserts its rows (5 proxies, 2 columns: 3 rows, the last with one card) without
    // a reset.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    f.unfold({"A"});
    f.screen->flushNow();
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 7);
    ASSERT_EQ(model.rowCount(), 12);
    const double item = model.itemHeight();
    EXPECT_EQ(model.headerOffsets()[1], H + 8 + 3 * item + 3 * 8);
    const auto lastRow = model.index(6);
    EXPECT_EQ(model.data(lastRow, ProxiesListModel::KindRole).toString(), "row");
    EXPECT_EQ(model.data(lastRow, ProxiesListModel::CardsRole).toList().size(), 1);

    // A latency result for A-3 repaints only the row that holds it (the second row, entry 4).
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ProxyGridModel *grid = f.screen->gridModel("A");
    QSignalSpy gridChanged(grid, &QAbstractItemModel::dataChanged);
    f.controller->proxyGroups().setDelay(Delay{"A-3", f.controller->proxyGroups().getRealTestUrl(std::nullopt), 120});
    f.screen->flushNow();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 4);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 4);
    ASSERT_EQ(gridChanged.count(), 1);
    EXPECT_EQ(gridChanged.at(0).at(0).toModelIndex().row(), 3);
    const QVariantMap card = model.data(model.index(4), ProxiesListModel::CardsRole).toList().at(1).toMap();
    EXPECT_EQ(card.value("name").toString(), "A-3");
    EXPECT_EQ(card.value("delayText").toString(), "120 ms");
    EXPECT_EQ(card.value("delayTone").toString(), "good");

    // A selection change repaints the rows of the old and the new selection (and the headers).
    changed.clear();
    gridChanged.clear();
    f.controller->proxyGroups().updateCurrentSelectedMap("A", "A-4");
    f.screen->flushNow();
    std::set<int> rows;
    for (const auto &signal : changed)
        for (int r = signal.at(0).toModelIndex().row(); r <= signal.at(1).toModelIndex().row(); ++r)
            if (model.entries()[std::size_t(r)].kind == ProxiesListModel::Kind::row)
                rows.insert(r);
    EXPECT_EQ(rows, (std::set<int>{2, 6}));
    EXPECT_EQ(gridChanged.count(), 2);
    EXPECT_TRUE(grid->data(grid->index(4), ProxyGridModel::cardRole(ProxyCardField::selected)).toBool());
}

TEST(ProxiesLogic, CardPressesSelectAfterTheDebounceOrExplainAutomaticGroups)
{
    ScreenFixture f({group("Main", GroupType::Selector, 3), group("Auto", GroupType::URLTest, 3)});

    // Three presses within 600 ms: only the last reaches the core.
    f.screen->pressCard("Main", "Main-0");
    f.time->advance(Millis(200));
    f.screen->pressCard("Main", "Main-1");
    f.time->advance(Millis(200));
    f.screen->pressCard("Main", "Main-2");
    f.time->advance(Millis(599));
    EXPECT_EQ(f.core->count("changeProxy(Main,Main-2)"), 0);
    f.time->advance(Millis(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.core->count("changeProxy(Main,Main-0)") + f.core->count("changeProxy(Main,Main-1)"), 0);
    EXPECT_EQ(f.core->count("changeProxy(Main,Main-2)"), 1);

    // A URLTest card selects nothing and names the first shown group.
    f.screen->pressCard("Auto", "Auto-1");
    f.time->advance(Millis(1000));
    EXPECT_EQ(f.core->count("changeProxy(Auto,Auto-1)"), 0);
    ASSERT_EQ(f.global->notices.size(), 1u);
    EXPECT_EQ(f.global->notices[0], appLocalizations().notSelectedTip("Main"));

    // From the dashboard's line card: the press returns to the dashboard at once.
    f.container.notifier(dashboardLineSelectReturnProvider).setState(true);
    f.container.notifier(currentPageLabelProvider).setState(PageLabel::proxies);
    f.screen->pressCard("Main", "Main-1");
    EXPECT_FALSE(f.container.read(dashboardLineSelectReturnProvider));
    EXPECT_EQ(f.container.read(currentPageLabelProvider), PageLabel::dashboard);
}

TEST(ProxiesLogic, StyleChangesAndTheDashboardEntryLoadingCard)
{
    ScreenFixture f({});
    EXPECT_TRUE(f.screen->tabLayout());
    QSignalSpy style(f.screen.get(), &ProxiesLogic::styleChanged);
    f.screen->setStyle("type", "list");
    EXPECT_FALSE(f.screen->tabLayout());
    EXPECT_EQ(style.count(), 1);
    // The same value again publishes nothing.
    f.screen->setStyle("type", "list");
    EXPECT_EQ(style.count(), 1);
    f.screen->setStyle("cardType", "min");
    EXPECT_EQ(f.screen->style().value("cardType").toString(), "min");
    EXPECT_EQ(f.screen->style().value("type").toString(), "list");

    // Arriving from the line card while groups load: the card shows until they arrive.
    f.container.notifier(loadingProvider(LoadingTag::proxies)).start();
    f.container.notifier(dashboardLineSelectReturnProvider).setState(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.screen->entryLoadingShown());
    f.container.notifier(groupsProvider).setState({group("Main", GroupType::Selector, 1)});
    f.screen->flushNow();
    f.time->advance(Millis(2000));
    EXPECT_FALSE(f.screen->entryLoadingShown());
    EXPECT_FALSE(f.container.read(loadingProvider(LoadingTag::proxies)));

    // Leaving the page resets the return flag.
    f.container.notifier(currentPageLabelProvider).setState(PageLabel::proxies);
    f.container.notifier(currentPageLabelProvider).setState(PageLabel::tools);
    EXPECT_FALSE(f.container.read(dashboardLineSelectReturnProvider));
}

// Scrolling the list layout through its places: every header and card in view is on exactly one
// place at its offset, a forward step repaints exactly the cards that came into view, a latency
// result repaints the places of its row, and a fold re-places everything.
TEST(ProxiesListPlaces, EveryEntryInViewHasOnePlaceAndAStepRepaintsOnlyWhatCameIntoView)
{
    ScreenFixture f({group("A", GroupType::Selector, 25), group("B", GroupType::Selector, 3),
                     group("C", GroupType::URLTest, 41), group("D", GroupType::Selector, 4)});
    f.screen->setMetrics(20, 16, 16, 24);
    f.container.notifier(viewSizeProvider).setState(QSizeF(500, 800));
    f.unfold({"A", "C", "D"});
    f.screen->flushNow();
    const ProxiesListModel &model = *f.screen->listModel();
    ProxiesListPlaces &places = *f.screen->listPlaces();
    ProxiesPlaceModel &headers = *places.headers();
    ProxiesPlaceModel &cards = *places.cards();
    ASSERT_EQ(model.columns(), 2);
    constexpr double kPadding = 16;
    constexpr double kHeight = 300;

    using Key = std::pair<int, int>; // entry, column
    // What lies in view at that scroll position (entries that overlap it).
    const auto inView = [&](double scroll, ProxiesListModel::Kind kind) {
        std::set<Key> keys;
        const double top = scroll - kPadding;
        for (int e = 0; e < model.count(); ++e) {
            const auto &entry = model.entries()[std::size_t(e)];
            const double start = model.entryStart(e);
            if (entry.kind != kind || start >= top + kHeight || start + entry.extent <= top)
                continue;
            for (int c = 0; c < (kind == ProxiesListModel::Kind::row ? entry.count : 1); ++c)
                keys.insert({e, c});
        }
        return keys;
    };
    // The shown places of a set, checked against the entries they claim to show.
    const auto shownOn = [&](ProxiesPlaceModel &set, bool cardPlaces, double scroll) {
        std::set<Key> keys;
        const int first = model.indexAt(scroll - kPadding);
        const int last = model.indexAt(scroll - kPadding + kHeight);
        for (int i = 0; i < set.rowCount(); ++i) {
            const QModelIndex at = set.index(i);
            if (!set.data(at, ProxiesPlaceModel::ShownRole).toBool())
                continue;
            const double top = set.data(at, ProxiesPlaceModel::TopRole).toDouble();
            const int entry = model.indexAt(top);
            const int column = set.data(at, ProxiesPlaceModel::ColumnRole).toInt();
            EXPECT_EQ(model.entryStart(entry), top);
            EXPECT_TRUE(entry >= first && entry <= last) << "entry " << entry << " is out of view";
            EXPECT_TRUE(keys.insert({entry, column}).second) << "two places show entry " << entry << " column " << column;
            const QString group = set.data(at, ProxiesPlaceModel::GroupNameRole).toString();
            EXPECT_EQ(group, model.data(model.index(entry), ProxiesListModel::GroupNameRole).toString());
            if (cardPlaces) {
                const auto &row = model.entries()[std::size_t(entry)];
                const QString name = set.data(at, ProxiesPlaceModel::cardRole(ProxyCardField::name)).toString();
                EXPECT_EQ(name, group + "-" + QString::number(row.first + column));
                EXPECT_EQ(set.data(at, ProxiesPlaceModel::RowEndRole).toBool(), column == row.count - 1);
            }
        }
        return keys;
    };
    const auto check = [&](double scroll) {
        SCOPED_TRACE("scroll " + std::to_string(scroll));
        const std::set<Key> shownHeaders = shownOn(headers, false, scroll);
        const std::set<Key> shownCards = shownOn(cards, true, scroll);
        for (const Key &key : inView(scroll, ProxiesListModel::Kind::header))
            EXPECT_TRUE(shownHeaders.count(key)) << "header entry " << key.first << " has no place";
        for (const Key &key : inView(scroll, ProxiesListModel::Kind::row))
            EXPECT_TRUE(shownCards.count(key)) << "card " << key.first << "/" << key.second << " has no place";
        return shownCards;
    };

    QSignalSpy repainted(&cards, &QAbstractItemModel::dataChanged);
    const double bottom = model.contentExtent() + 2 * kPadding - kHeight;
    std::set<Key> before;
    for (double scroll = 0; scroll < bottom + 37; scroll += 37) {
        const double at = std::min(scroll, bottom);
        repainted.clear();
        places.setViewport(at, kHeight, kPadding);
        const std::set<Key> now = check(at);
        if (scroll == 0) {
            before = now;
            continue;
        }
        int fresh = 0;
        for (const auto &signal : repainted)
            fresh += signal.at(2).value<QList<int>>().isEmpty() ? 1 : 0;
        int cameIntoView = 0;
        for (const Key &key : now)
            cameIntoView += before.count(key) ? 0 : 1;
        EXPECT_EQ(fresh, cameIntoView) << "scroll " << at;
        before = now;
    }

    // Back in the middle of C: a result for a card in view repaints the places of its row alone.
    const int cRow = model.headerEntry(2) + 2 + 2 * 3; // C's fourth row: C-6 and C-7
    const double scroll = model.entryStart(cRow) + kPadding - 40;
    places.setViewport(scroll, kHeight, kPadding);
    check(scroll);
    repainted.clear();
    f.controller->proxyGroups().setDelay(Delay{"C-7", f.controller->proxyGroups().getRealTestUrl(std::nullopt), 240});
    f.screen->flushNow();
    ASSERT_EQ(repainted.count(), 2);
    QStringList texts;
    for (const auto &signal : repainted) {
        const QModelIndex at = signal.at(0).toModelIndex();
        texts << cards.data(at, ProxiesPlaceModel::cardRole(ProxyCardField::name)).toString() + " "
                     + cards.data(at, ProxiesPlaceModel::cardRole(ProxyCardField::delayText)).toString();
    }
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"C-6 ", "C-7 240 ms"}));
    EXPECT_EQ(places.pinned().value("groupName").toString(), "C");

    // Folding A moves C up: the same scroll position now shows other entries, all placed.
    f.unfold({"C", "D"});
    f.screen->flushNow();
    check(scroll);
    // Fold everything: no card is shown, every header is.
    f.unfold({});
    f.screen->flushNow();
    places.setViewport(0, kHeight, kPadding);
    EXPECT_TRUE(check(0).empty());
}

// The delays-only refresh (run for every shown card after every batch of results) must agree with
// a full refresh, including in groups whose cards alternate between test addresses (a nested
// group is tested at its own address, through the proxy it reaches), and name exactly the cards
// whose latency changed.
TEST(ProxyCardTable, ALatencyRefreshAgreesWithAFullRefreshAndNamesOnlyTheChangedCards)
{
    const std::string app = "http://app.test/";
    const std::string autoUrl = "http://auto.test/";
    const std::string farUrl = "http://far.test/";
    Group main = group("Main", GroupType::Selector, 0);
    main.all = {node("a1"), node("a2"), node("Auto", "URLTest"), node("a3")};
    Group automatic = group("Auto", GroupType::URLTest, 0, std::string("b2"));
    automatic.testUrl = autoUrl;
    automatic.all = {node("b1"), node("b2")};
    Group far = group("Far", GroupType::Selector, 0);
    far.testUrl = farUrl;
    far.all = {node("c1"), node("Auto", "URLTest")};
    ProxiesSnapshot snapshot;
    snapshot.shown = {main, automatic, far};
    snapshot.all = snapshot.shown;
    snapshot.selected = {{"Main", "a1"}};
    snapshot.appTestUrl = app;

    struct Step
    {
        const char *what;
        DelayMap delays;
    };
    const std::vector<Step> steps{
        {"nothing stored", {}},
        {"plain cards at the app's address", {{app, {{"a1", 100}, {"a3", 300}}}}},
        {"the value a nested group reaches, at its address",
         {{app, {{"a1", 100}, {"a3", 300}}}, {autoUrl, {{"b2", 50}, {"b1", 70}}}}},
        {"a test running (no value) on a plain card",
         {{app, {{"a1", std::nullopt}, {"a3", 300}}}, {autoUrl, {{"b2", 50}, {"b1", 70}}}}},
        {"the nested group's own value wins over the one it reaches",
         {{app, {{"a3", 300}}}, {autoUrl, {{"b2", 50}, {"Auto", 44}}}, {farUrl, {{"c1", 9}}}}},
        {"a value at an address no card uses changes nothing",
         {{app, {{"a3", 300}}}, {autoUrl, {{"b2", 50}, {"Auto", 44}}}, {farUrl, {{"c1", 9}}}, {"http://other/", {{"a3", 1}}}}},
        {"everything gone", {}},
    };

    ProxyCardTable table;
    table.refresh(snapshot, {});
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        ProxyCardTable before = table;
        ProxyCardTable fresh;
        fresh.refresh(snapshot, step.delays);
        const auto changed = table.refreshDelays(step.delays);
        std::vector<ProxyCardTable::Position> expected;
        for (int g = 0; g < fresh.groupCount(); ++g)
            for (int p = 0; p < fresh.proxyCount(g); ++p) {
                EXPECT_EQ(table.view(g, p), fresh.view(g, p)) << g << "/" << p;
                if (before.view(g, p).delay != fresh.view(g, p).delay)
                    expected.emplace_back(g, p);
            }
        EXPECT_EQ(changed, expected);
    }
    // The last steps by value: what a nested card and a plain card beside it show.
    table.refreshDelays(steps[4].delays);
    EXPECT_EQ(table.view(0, 2).delay, std::optional<std::int64_t>(44)) << "Auto in Main, own value";
    EXPECT_EQ(table.view(0, 3).delay, std::optional<std::int64_t>(300)) << "a3 after the nested card";
    EXPECT_EQ(table.view(2, 0).delay, std::optional<std::int64_t>(9)) << "c1 at its group's address";
    table.refreshDelays(steps[2].delays);
    EXPECT_EQ(table.view(0, 2).delay, std::optional<std::int64_t>(50)) << "Auto in Main reaches b2";
    EXPECT_EQ(table.view(2, 1).delay, std::optional<std::int64_t>(50)) << "Auto in Far reaches b2 at its own address";
    EXPECT_EQ(table.view(0, 1).delay, std::nullopt) << "a2 never tested";
}

// A profile of tens of thousands of proxies passes through the state, its derived values and the
// page: each of them holding a copy of the members multiplied the window's memory. The page's
// snapshot holds the very members the state holds, in either mode, also after a change of the
// groups, while the cards and a search show what they did.
TEST(ProxiesLogic, ThePageHoldsTheStatesMembersInsteadOfCopies)
{
    Group nested = group("Auto", GroupType::URLTest, 3, std::string("Auto-1"));
    Group main = group("Main", GroupType::Selector, 5);
    main.all.push_back(Proxy{"Auto", "URLTest", std::string("Auto-1"), std::nullopt});
    Group global = group("GLOBAL", GroupType::Selector, 0);
    global.all = {node("DIRECT", "Direct"), Proxy{"Main", "Selector", std::string("Main-0"), std::nullopt},
                  Proxy{"Auto", "URLTest", std::string("Auto-1"), std::nullopt}};
    ScreenFixture f({main, nested, global});
    f.unfold({"Main", "Auto"});
    f.screen->flushNow();

    const auto sharesState = [&](const std::string &name) {
        const auto state = GroupsExt::getGroup(f.container.read(groupsProvider), name);
        const auto &shown = f.screen->snapshot().shown;
        const auto it = std::find_if(shown.begin(), shown.end(), [&](const Group &g) { return g.name == name; });
        return state && it != shown.end() && it->all.sharesWith(state->all);
    };
    // Global mode: a group whose members name their groups' choices is the one that gets a copy
    // without them.
    EXPECT_FALSE(sharesState("Main")) << "Main holds Auto, shown first and without its choice";
    EXPECT_TRUE(sharesState("Auto"));
    ASSERT_EQ(f.screen->snapshot().shown.size(), 3u);
    EXPECT_EQ(f.screen->snapshot().shown[0].all.front().name, "Auto");
    EXPECT_EQ(f.screen->snapshot().shown[0].all.front().now, std::nullopt);
    EXPECT_EQ(f.container.read(groupsProvider)[0].all.back().now, std::optional<std::string>("Auto-1"));

    // Rule mode, and a new answer of the core where only Auto's members changed.
    f.container.notifier(patchClashConfigProvider).update([](const ClashConfig &c) {
        auto next = c;
        next.mode = Mode::rule;
        return next;
    });
    Group plainMain = group("Main", GroupType::Selector, 5);
    Group moved = group("Auto", GroupType::URLTest, 4, std::string("Auto-2"));
    f.container.notifier(groupsProvider).setState({plainMain, moved, global});
    f.screen->flushNow();
    ASSERT_EQ(f.screen->groupNames(), (QStringList{"Main", "Auto"}));
    EXPECT_TRUE(sharesState("Main"));
    EXPECT_TRUE(sharesState("Auto"));
    EXPECT_EQ(f.screen->snapshot().shown[1].all.size(), 4u);
    EXPECT_EQ(f.screen->table().view(1, 2).selected, true) << "Auto-2, the core's choice";

    // A search shows the matching members; clearing it shares them again.
    f.container.notifier(queryProvider(QueryTag::proxies)).setState("main-3");
    f.screen->flushNow();
    ASSERT_EQ(f.screen->groupNames(), (QStringList{"Main"}));
    EXPECT_EQ(f.screen->snapshot().shown[0].all.size(), 1u);
    f.container.notifier(queryProvider(QueryTag::proxies)).setState("");
    f.screen->flushNow();
    EXPECT_TRUE(sharesState("Main"));
}
