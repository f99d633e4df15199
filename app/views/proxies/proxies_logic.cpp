/*
 * Connects the proxies page to the application state: it copies provider values into one snapshot,
 * keeps the card table and the list and grid models in step with it, and carries out the page's
 * actions through the controller. Provider changes call scheduleRefresh(), which gathers them into
 * one queued flushNow(); refresh() then updates either the delays alone or everything. The list
 * model and the grid models share m_snapshot and m_table by reference, so a change of these has to
 * be followed by the models' updates. Actions that wait run as coroutines and check m_alive before
 * they use the object again.
 */
#include "views/proxies/proxies_logic.h"

#include <QTimer>

#include "common/app_error.h"
#include "common/common_print.h"
#include "controller/app_controller.h"
#include "enum/enum_traits.h"
#include "l10n/app_localizations.h"
#include "providers/app_state_providers.h"
#include "providers/family_providers.h"
#include "providers/group_state_providers.h"
#include "providers/navigation_state_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "views/proxies/delay_test_runner.h"

namespace {

std::string text(const QString &value)
{
    return value.toStdString();
}

} // namespace

ProxiesLogic::ProxiesLogic(state::ProviderContainer &container, AppController &controller, DelayTestRunner &runner,
                           QObject *parent)
    : QObject(parent), m_container(container), m_controller(controller), m_runner(runner),
      m_listModel(new ProxiesListModel(m_snapshot, m_table, this)),
      m_listPlaces(new ProxiesListPlaces(*m_listModel, this))
{
    // Changes of these providers alter values that a full refresh copies; a change of delays alone
    // takes the shorter path.
    auto full = [this](const auto &) { scheduleRefresh(true); };
    m_subscriptions.push_back(m_container.listen(proxiesListStateProvider, full));
    m_subscriptions.push_back(m_container.listen(groupsProvider, full));
    m_subscriptions.push_back(m_container.listen(selectedMapProvider, full));
    m_subscriptions.push_back(m_container.listen(appSettingProvider, full));
    m_subscriptions.push_back(m_container.listen(currentProfileProvider, full));
    m_subscriptions.push_back(m_container.listen(isCloudTestAccountProvider, full));
    m_subscriptions.push_back(m_container.listen(delayDataSourceProvider, [this](const DelayMap &) { scheduleRefresh(false); }));
    m_subscriptions.push_back(m_container.listen(proxiesStyleSettingProvider, [this](const ProxiesStyleProps &) { emit styleChanged(); }));
    m_subscriptions.push_back(m_container.listen(providersProvider, [this](const std::vector<ExternalProvider> &providers) {
        if (m_hasProviders != !providers.empty()) {
            m_hasProviders = !providers.empty();
            emit pageChanged();
        }
    }, true));
    m_subscriptions.push_back(m_container.listen(loadingProvider(LoadingTag::proxies), [this](const bool &loading) {
        m_loading = loading;
        emit pageChanged();
        if (!loading)
            tryFinishEntryLoading();
    }, true));
    m_subscriptions.push_back(m_container.listen(dashboardLineSelectReturnProvider, [this](const bool &back) {
        m_dashboardReturn = back;
        if (back) {
            m_entryLoadingDone = false;
            // Put off to the next event loop turn, because tryFinishEntryLoading() may stop the
            // loading provider and would otherwise do so while this listener is still running.
            QTimer::singleShot(0, this, [this] { tryFinishEntryLoading(); });
        }
        emit pageChanged();
    }, true));
    m_subscriptions.push_back(m_container.listen(currentPageLabelProvider, [this](const std::optional<PageLabel> &previous, const PageLabel &next) {
        // Only a move away from the proxies page counts. It ends the pending return, so
        // pressCard() does not lead to the dashboard on a later visit made another way.
        if (previous && *previous == PageLabel::proxies && next != PageLabel::proxies) {
            if (m_container.read(dashboardLineSelectReturnProvider))
                m_container.notifier(dashboardLineSelectReturnProvider).setState(false);
            m_entryLoadingDone = false;
            emit pageChanged();
        }
    }));
    refresh();
    tryFinishEntryLoading();
}

// A suspended coroutine holds its own copy of the m_alive pointer and reads false when it resumes,
// so it leaves without touching the destroyed object.
ProxiesLogic::~ProxiesLogic()
{
    *m_alive = false;
}

bool ProxiesLogic::tabLayout() const
{
    return m_container.read(proxiesStyleSettingProvider).type == ProxiesType::tab;
}

QString ProxiesLogic::cardType() const
{
    return qtEnumName(m_container.read(proxiesStyleSettingProvider).cardType);
}

QString ProxiesLogic::iconStyle() const
{
    return qtEnumName(m_container.read(proxiesStyleSettingProvider).iconStyle);
}

// The keys are the field names setStyle() accepts; a new field belongs in both.
QVariantMap ProxiesLogic::style() const
{
    const ProxiesStyleProps p = m_container.read(proxiesStyleSettingProvider);
    return {{QStringLiteral("type"), qtEnumName(p.type)},
            {QStringLiteral("sortType"), qtEnumName(p.sortType)},
            {QStringLiteral("layout"), qtEnumName(p.layout)},
            {QStringLiteral("iconStyle"), qtEnumName(p.iconStyle)},
            {QStringLiteral("cardType"), qtEnumName(p.cardType)}};
}

QStringList ProxiesLogic::groupNames() const
{
    QStringList names;
    for (const auto &group : m_snapshot.shown)
        names.push_back(QString::fromStdString(group.name));
    return names;
}

QStringList ProxiesLogic::groupTypes() const
{
    QStringList types;
    for (const auto &group : m_snapshot.shown)
        types.push_back(qtEnumName(group.type));
    return types;
}

bool ProxiesLogic::entryLoadingShown() const
{
    return m_dashboardReturn && !m_entryLoadingDone && m_loading;
}

QStringList ProxiesLogic::testingGroups() const
{
    QStringList names;
    for (const auto &name : m_testing)
        names.push_back(QString::fromStdString(name));
    return names;
}

void ProxiesLogic::setMetrics(double bodyMedium, double bodySmall, double labelSmall, double titleMedium)
{
    const ProxyTextMetrics metrics{bodyMedium, bodySmall, labelSmall, titleMedium};
    if (metrics == m_metrics)
        return;
    m_metrics = metrics;
    // flushNow() does the refresh within this call, so heights and offsets are current when it
    // returns. The queued call from scheduleRefresh() then finds both flags cleared and refreshes
    // nothing, unless something new was requested.
    scheduleRefresh(true);
    flushNow();
}

// Creates one model per group name and reuses it from then on. A name that is not shown gets index
// -1; refresh() gives the model its index once the group appears.
ProxyGridModel *ProxiesLogic::gridModel(const QString &groupName)
{
    const std::string name = text(groupName);
    auto &model = m_gridModels[name];
    if (!model) {
        model = new ProxyGridModel(name, m_snapshot, m_table, this);
        const auto it = std::find_if(m_snapshot.shown.begin(), m_snapshot.shown.end(), [&](const Group &g) { return g.name == name; });
        model->reset(it == m_snapshot.shown.end() ? -1 : int(it - m_snapshot.shown.begin()));
    }
    return model;
}

void ProxiesLogic::scheduleRefresh(bool full)
{
    // A full request survives a delays-only one that follows, and upgrades one already queued.
    m_fullRefresh = m_fullRefresh || full;
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // One refresh per turn, however many results landed in it.
    QMetaObject::invokeMethod(this, [this] { flushNow(); }, Qt::QueuedConnection);
}

const DelayMap &ProxiesLogic::liveDelays()
{
    // By reference: a copy of every stored latency per refresh would cost more than the refresh.
    return m_container.notifier(delayDataSourceProvider).state();
}

void ProxiesLogic::flushNow()
{
    m_container.flush();
    if (!m_refreshQueued && !m_fullRefresh)
        return;
    refresh();
}

void ProxiesLogic::refresh()
{
    const bool full = m_fullRefresh;
    // The flags are cleared before the work, so a change arriving during it queues a new refresh
    // instead of being lost.
    m_refreshQueued = false;
    m_fullRefresh = false;
    if (!full) {
        const auto changed = m_table.refreshDelays(liveDelays());
        if (changed.empty())
            return;
        m_listModel->cardsChanged(changed);
        // Collects the positions per group: (0,3), (2,1) and (0,5) become 3 and 5 for group 0, and
        // 1 for group 2.
        std::map<int, std::vector<int>> byGroup;
        for (const auto &[g, p] : changed)
            byGroup[g].push_back(p);
        for (auto &[name, model] : m_gridModels)
            if (auto it = byGroup.find(model->groupIndex()); it != byGroup.end())
                model->cardsChanged(it->second);
        return;
    }

    const ProxiesListState list = m_container.read(proxiesListStateProvider);
    std::vector<std::string> oldNames;
    for (const auto &group : m_snapshot.shown)
        oldNames.push_back(group.name);
    // Copied before the snapshot is overwritten, because the grid models' indices still refer to
    // the old groups.
    const std::vector<Group> oldShown = m_snapshot.shown;
    m_snapshot.shown = list.groups;
    m_snapshot.all = m_container.read(groupsProvider);
    m_snapshot.selected = m_container.read(selectedMapProvider);
    m_snapshot.appTestUrl = m_container.read(appSettingProvider).testUrl;
    const auto profile = m_container.read(currentProfileProvider);
    m_currentGroupName = profile && profile->currentGroupName ? *profile->currentGroupName : std::string();
    m_profileKey = profile ? QString::number(profile->id) : QStringLiteral("null");
    m_testAccount = m_container.read(isCloudTestAccountProvider);
    // The order matters: first the whole snapshot, then the table refreshed from it, then the
    // models, which read both while they signal the views.
    const auto changed = m_table.refresh(m_snapshot, liveDelays());

    ProxiesListModel::Layout layout{list.currentUnfoldSet, list.proxyCardType, std::max(1, list.columns), m_metrics};
    m_layout = layout;
    m_listModel->rebuild(layout, changed);

    std::map<int, std::vector<int>> byGroup;
    for (const auto &[g, p] : changed)
        byGroup[g].push_back(p);
    for (auto &[name, model] : m_gridModels) {
        const auto it = std::find_if(m_snapshot.shown.begin(), m_snapshot.shown.end(), [&groupName = name](const Group &g) { return g.name == groupName; });
        const int index = it == m_snapshot.shown.end() ? -1 : int(it - m_snapshot.shown.begin());
        // A grid model keeps its cards only if its group has the same proxies at the same index. A
        // group that moves from 1 to 0 is reset even with equal proxies, because the index its
        // model holds must change; a vanished one is reset to -1. Testing index first also avoids
        // reading through an end iterator.
        const bool sameProxies = index >= 0 && model->groupIndex() >= 0 &&
                                 std::size_t(model->groupIndex()) < oldShown.size() &&
                                 oldShown[std::size_t(model->groupIndex())].all == it->all;
        if (!sameProxies || index != model->groupIndex())
            model->reset(index);
        else if (auto cards = byGroup.find(index); cards != byGroup.end())
            model->cardsChanged(cards->second);
    }
    emit groupsChanged();
    if (!m_snapshot.shown.empty())
        tryFinishEntryLoading();
}

// The pointer leads into m_snapshot and is valid only until the next full refresh, so it must not
// be kept across a co_await.
const Group *ProxiesLogic::shownGroup(const std::string &name) const
{
    for (const auto &group : m_snapshot.shown)
        if (group.name == name)
            return &group;
    return nullptr;
}

// Only a card of a Selector group is chosen. During a return to the dashboard the choice also
// clears that flag, so the jump happens once. For other group types a tip names the first of the
// current groups, or the pressed group if there are none.
void ProxiesLogic::pressCard(const QString &groupName, const QString &proxyName)
{
    const Group *group = shownGroup(text(groupName));
    if (!group)
        return;
    if (group->type == GroupType::Selector) {
        m_controller.proxyGroups().changeProxyDebounce(group->name, text(proxyName));
        if (m_container.read(dashboardLineSelectReturnProvider)) {
            m_container.notifier(dashboardLineSelectReturnProvider).setState(false);
            m_controller.toPage(PageLabel::dashboard);
        }
        return;
    }
    const auto shown = m_controller.proxyGroups().getCurrentGroups();
    const std::string named = shown.empty() ? group->name : shown.front().name;
    m_controller.global().showNotifier(appLocalizations().notSelectedTip(named));
}

void ProxiesLogic::testProxy(const QString &groupName, const QString &proxyName)
{
    const Group *group = shownGroup(text(groupName));
    Proxy proxy;
    proxy.name = text(proxyName);
    auto run = m_runner.proxyDelayTest(proxy, group ? group->testUrl : std::nullopt);
    Q_UNUSED(run);
}

bool ProxiesLogic::testGroup(const QString &groupName)
{
    const std::string name = text(groupName);
    // A group under test is refused until runGroupTest() removes its name. The name goes in before
    // the coroutine starts, because the coroutine runs inside this call up to its first suspension
    // and could already finish there.
    if (m_testing.count(name))
        return false;
    m_testing.insert(name);
    emit testingChanged();
    auto run = runGroupTest(name);
    Q_UNUSED(run);
    return true;
}

// Takes the name by value since the coroutine may outlive the caller's string, and copies the
// proxies because a refresh may replace the snapshot during the test. A group not shown is looked
// up among the current groups; if it is missing there too, an empty list is tested.
QCoro::Task<void> ProxiesLogic::runGroupTest(std::string groupName)
{
    auto alive = m_alive;
    std::vector<Proxy> proxies;
    std::optional<std::string> testUrl;
    if (const Group *group = shownGroup(groupName)) {
        proxies = group->all;
        testUrl = group->testUrl;
    } else if (const auto current = GroupsExt::getGroup(m_controller.proxyGroups().getCurrentGroups(), groupName)) {
        proxies = current->all;
        testUrl = current->testUrl;
    }
    // A failure is only logged, so the name is still removed from m_testing below and the group
    // can be tested again.
    try {
        auto test = m_runner.delayTest(std::move(proxies), std::move(testUrl));
        co_await test;
    } catch (...) {
        commonPrint().log("delay test failed: " + describeException(std::current_exception()));
    }
    if (!*alive)
        co_return;
    m_testing.erase(groupName);
    emit testingChanged();
    emit groupTestFinished(QString::fromStdString(groupName));
}

void ProxiesLogic::viewGroup(const QString &groupName)
{
    const auto current = m_controller.proxyGroups().getCurrentGroups();
    const auto group = GroupsExt::getGroup(current, text(groupName));
    if (group && !isComputedSelected(group->type))
        m_controller.proxyGroups().updateCurrentGroupName(group->name);
}

double ProxiesLogic::gridLocateTarget(const QString &groupName) const
{
    const Group *group = shownGroup(text(groupName));
    if (!group)
        return 0;
    const std::string selected = m_controller.proxyGroups().getSelectedProxyName(group->name).value_or("");
    const double item = ProxyGeometry::itemHeight(m_controller.config().proxiesStyleProps.cardType, m_metrics);
    const int columns = m_controller.proxyGroups().getProxiesColumns();
    return ProxyGeometry::scrollToSelectedOffset(group->all, selected, columns, item) + 16;
}

// Uses the position in the current groups as an index into the list's header offsets, which relies
// on the shown groups having the same order. An unknown name counts as position 0.
double ProxiesLogic::groupOffset(const QString &groupName, double maxExtent) const
{
    if (maxExtent <= 0)
        return 0;
    const auto current = m_controller.proxyGroups().getCurrentGroups();
    const auto it = std::find_if(current.begin(), current.end(), [&](const Group &g) { return g.name == text(groupName); });
    const std::size_t position = it == current.end() ? 0 : std::size_t(it - current.begin());
    const auto &offsets = m_listModel->headerOffsets();
    return position < offsets.size() ? offsets[position] : 0;
}

double ProxiesLogic::listLocateTarget(const QString &groupName, double maxExtent) const
{
    const auto group = GroupsExt::getGroup(m_controller.proxyGroups().getCurrentGroups(), text(groupName));
    const std::vector<Proxy> proxies = group ? group->all.vector() : std::vector<Proxy>{};
    const std::string selected = m_controller.proxyGroups().getSelectedProxyName(text(groupName)).value_or("");
    const double item = ProxyGeometry::itemHeight(m_controller.config().proxiesStyleProps.cardType, m_metrics);
    const int columns = m_controller.proxyGroups().getProxiesColumns();
    const double target = groupOffset(groupName, maxExtent) + ProxyGeometry::kSpacing +
                          ProxyGeometry::scrollToSelectedOffset(proxies, selected, columns, item);
    // A target of 700 with a maxExtent of 650 gives 650. The inner max keeps the upper bound from
    // falling below 0, which std::clamp does not allow.
    return std::clamp(target, 0.0, std::max(0.0, maxExtent));
}

// Returns -1 when no scrolling is needed; real targets are clamped to 0 or more, so the two cannot
// be confused.
double ProxiesLogic::foldScrollTarget(const QString &groupName, double position, double viewport, double maxExtent) const
{
    const double start = groupOffset(groupName, maxExtent);
    const auto target = ProxyGeometry::scrollToMakeVisible(position, start, start + m_listModel->headerHeight(), viewport);
    if (!target)
        return -1;
    return std::clamp(*target, 0.0, std::max(0.0, maxExtent));
}

void ProxiesLogic::toggleGroup(const QString &groupName)
{
    std::set<std::string> unfold = m_container.read(unfoldSetProvider);
    const std::string name = text(groupName);
    if (!unfold.erase(name))
        unfold.insert(name);
    m_controller.proxyGroups().updateCurrentUnfoldSet(std::move(unfold));
    flushNow();
}

// An unknown field leaves the style values as they were. An exception while a value is read leaves
// the lambda before it returns a style, and is logged here instead of reaching the caller.
void ProxiesLogic::setStyle(const QString &field, const QString &value)
{
    const Json v = text(value);
    const std::string f = text(field);
    try {
        m_container.notifier(proxiesStyleSettingProvider).update([&](const ProxiesStyleProps &old) {
            ProxiesStyleProps next = old;
            if (f == "type")
                next.type = enumFromJson<ProxiesType>(v);
            else if (f == "sortType")
                next.sortType = enumFromJson<ProxiesSortType>(v);
            else if (f == "layout")
                next.layout = enumFromJson<ProxiesLayout>(v);
            else if (f == "iconStyle")
                next.iconStyle = enumFromJson<ProxiesIconStyle>(v);
            else if (f == "cardType")
                next.cardType = enumFromJson<ProxyCardType>(v);
            return next;
        });
    } catch (...) {
        commonPrint().log("Proxies style not changed: " + describeException(std::current_exception()));
    }
    flushNow();
}

void ProxiesLogic::updateSubscriptions()
{
    auto run = runUpdateSubscriptions();
    Q_UNUSED(run);
}

QCoro::Task<void> ProxiesLogic::runUpdateSubscriptions()
{
    auto alive = m_alive;
    const auto &l10n = appLocalizations();
    auto question = m_controller.global().showMessage(l10n.tip(), l10n.confirmUpdateSubscribeQuestion());
    const auto answer = co_await question;
    // No answer counts like a no. m_alive is tested first because m_updating belongs to the
    // object, and m_updating after the wait because another question may have been confirmed
    // meanwhile.
    if (!*alive || answer != std::optional<bool>(true) || m_updating)
        co_return;
    m_updating = true;
    emit pageChanged();
    // The lambda captures the controller, not this, so it does not depend on the object still
    // existing.
    AppController &controller = m_controller;
    auto run = controller.loadingRun([&controller]() { return controller.profileList().updateProfiles(); }, LoadingTag::profiles);
    co_await run;
    if (!*alive)
        co_return;
    m_updating = false;
    emit pageChanged();
}

void ProxiesLogic::pageDisplayed()
{
    if (fetchDdnsAfterDisplayed)
        fetchDdnsAfterDisplayed();
}

// Acts only during a return to the dashboard, and once per entry. It waits as long as loading goes
// on and neither the snapshot nor groupsProvider has a group.
void ProxiesLogic::tryFinishEntryLoading()
{
    if (!m_dashboardReturn || m_entryLoadingDone)
        return;
    if (m_snapshot.shown.empty() && m_container.read(groupsProvider).empty() && m_loading)
        return;
    // Set before stop(), since the loading listener calls back into this method and must find the
    // work done.
    m_entryLoadingDone = true;
    if (m_loading)
        m_container.notifier(loadingProvider(LoadingTag::proxies)).stop();
    emit pageChanged();
}
