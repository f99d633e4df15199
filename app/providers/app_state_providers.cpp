/*
 * Defines the run-time state providers and the notifier operations that do more than store a
 * value: counters, the latency table, the bounded histories and the timed visibility of the
 * core-status chip. Histories and the external provider list are copied, changed and published as
 * new values, while the latency table is edited in place and reports whether anything changed. The
 * chip's notifier follows coreStatusProvider and keeps a monotonic deadline next to its timer, so
 * repeated connected reports do not prolong the display.
 */
#include "providers/app_state_providers.h"

#include <algorithm>
#include <iterator>

using state::Lifetime;
using state::NotifierProvider;

const NotifierProvider<notifiers::Init> initProvider("initProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::BackBlock> backBlockProvider("backBlockProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::CurrentPageLabel> currentPageLabelProvider("currentPageLabelProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::Packages> packagesProvider("packagesProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::SortNum> sortNumProvider("sortNumProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::ViewSize> viewSizeProvider("viewSizeProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::SideWidth> sideWidthProvider("sideWidthProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::DelayDataSource> delayDataSourceProvider("delayDataSourceProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::Groups> groupsProvider("groupsProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::CheckIpNum> checkIpNumProvider("checkIpNumProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::SystemBrightness> systemBrightnessProvider("systemBrightnessProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::RunTime> runTimeProvider("runTimeProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::Providers> providersProvider("providersProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::LocalIp> localIpProvider("localIpProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::Requests> requestsProvider("requestsProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::Version> versionProvider("versionProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::Logs> logsProvider("logsProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::Traffics> trafficsProvider("trafficsProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::TotalTraffic> totalTrafficProvider("totalTrafficProvider", Lifetime::keepAlive);
// Unlike its neighbours this one is autoDispose: once nothing holds it, a value set at run time is
// lost and the next build starts from the seed in buildAppStateOverrides.
const NotifierProvider<notifiers::RealTunEnable> realTunEnableProvider("realTunEnableProvider", Lifetime::autoDispose);
const NotifierProvider<notifiers::SystemUiOverlayStyle> systemUiOverlayStyleStateProvider("systemUiOverlayStyleStateProvider",
                                                                                        Lifetime::keepAlive);
const NotifierProvider<notifiers::CurrentCoreStatus> coreStatusProvider("coreStatusProvider", Lifetime::keepAlive);

const NotifierProvider<notifiers::CoreStatusActionVisibleNotifier> coreStatusActionVisibleProvider(
    "coreStatusActionVisibleProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::DdnsSmartDetectionNotifier> ddnsSmartDetectionProvider("ddnsSmartDetectionProvider",
                                                                                        Lifetime::keepAlive);
const NotifierProvider<notifiers::StartupSubscriptionUpdatingNotifier> startupSubscriptionUpdatingProvider(
    "startupSubscriptionUpdatingProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::DashboardLineSelectReturnNotifier> dashboardLineSelectReturnProvider(
    "dashboardLineSelectReturnProvider", Lifetime::keepAlive);

Json toJson(const QSizeF &size)
{
    return Json{{"width", size.width()}, {"height", size.height()}};
}

Json toJson(const DdnsDetectionState &state)
{
    return Json{{"status", enumToJson(state.status)}, {"message", state.message}};
}

namespace notifiers {

std::int64_t SortNum::add()
{
    // Copied before setState replaces the value: with 4 stored, the state becomes 5 and the caller
    // gets 4.
    const std::int64_t before = state();
    setState(before + 1);
    return before;
}

std::int64_t CheckIpNum::add()
{
    const std::int64_t before = state();
    setState(before + 1);
    return before;
}

namespace {

// Stores one result; false when the table already said so. A missing entry counts as "no
// latency": storing none for it changes nothing.
bool storeDelay(DelayMap &table, const Delay &delay)
{
    if (auto url = table.find(delay.url); url != table.end()) {
        if (auto entry = url->second.find(delay.name); entry != url->second.end()) {
            if (entry->second == delay.value)
                return false;
            // An empty value is stored too: the name then stays in the table without a latency.
            entry->second = delay.value;
            return true;
        }
    }
    if (!delay.value)
        return false;
    table[delay.url][delay.name] = delay.value;
    return true;
}

} // namespace

void DelayDataSource::setDelay(const Delay &delay)
{
    // The returned flag tells editState whether the table changed, so a repeated result need not
    // reach the watchers.
    editState([&](DelayMap &table) { return storeDelay(table, delay); });
}

void DelayDataSource::setDelays(const std::vector<Delay> &delays)
{
    editState([&](DelayMap &table) {
        bool changed = false;
        // storeDelay stands left of ||, so it runs for each delay; the other way round, the first
        // change would short-circuit the rest and their values would not be stored.
        for (const auto &delay : delays)
            changed = storeDelay(table, delay) || changed;
        return changed;
    });
}

void Providers::setProvider(const std::optional<ExternalProvider> &provider)
{
    if (!provider)
        return;
    const auto &current = state();
    auto it = std::find_if(current.begin(), current.end(), [&](const ExternalProvider &p) { return p.name == provider->name; });
    if (it == current.end())
        return;
    // The published list is left as it is and a copy is edited; the iterator belongs to the old
    // list, so its offset is used to find the same entry in the copy.
    auto next = current;
    next[std::size_t(it - current.begin())] = *provider;
    setState(std::move(next));
}

void DelayDataSource::removeDelayNames(const std::set<std::string> &names)
{
    if (names.empty())
        return;
    editState([&](DelayMap &table) {
        bool changed = false;
        // The loop head does not advance, since the body either erases the url or steps past it.
        // Removing a from {u1: {a, b}, u2: {a}} leaves {u1: {b}}: u2 has no names left and goes as
        // well.
        for (auto url = table.begin(); url != table.end();) {
            if (std::erase_if(url->second, [&](const auto &entry) { return names.count(entry.first) > 0; }) > 0)
                changed = true;
            url = url->second.empty() ? table.erase(url) : std::next(url);
        }
        return changed;
    });
}

void Logs::addLog(const Log &log)
{
    // The entry goes into a copy, so whoever holds the list published before does not see it
    // change underneath.
    auto next = state().copyWith();
    next.add(log);
    setState(std::move(next));
}

void Requests::addRequest(const TrackerInfo &info)
{
    auto next = state().copyWith();
    next.add(info);
    setState(std::move(next));
}

void Traffics::addTraffic(const Traffic &traffic)
{
    auto next = state().copyWith();
    next.add(traffic);
    setState(std::move(next));
}

void Traffics::clear()
{
    // Only the entries go: the new list takes its bound from the current one, so later additions
    // are limited as before.
    setState(FixedList<Traffic>(state().maxLength()));
}

bool CoreStatusActionVisibleNotifier::build(state::Ref &ref)
{
    // listen leaves the notifier in place and calls the handler on a change; watch would rebuild
    // it, and build() shows the chip and restarts the deadline.
    ref.listen(coreStatusProvider, [this](const ::CoreStatus &status) { handleCoreStatus(status); });
    // The timer's callback uses this notifier, so a pending one must not outlast it.
    ref.onDispose([this] { cancelHide(); });
    const ::CoreStatus status = ref.read(coreStatusProvider);
    m_lastStatus = status;
    // When the core is already connected at build time, the chip still starts visible and the 3000
    // ms count from now.
    if (status == ::CoreStatus::connected) {
        m_hideAt = scheduler().monotonicMs() + kHideDelay.count();
        scheduleConnectedHide(kHideDelay);
    }
    return true;
}

void CoreStatusActionVisibleNotifier::cancelHide()
{
    m_hideTimer.cancel();
    m_hideTimer = TimerHandle();
}

void CoreStatusActionVisibleNotifier::scheduleConnectedHide(Millis after)
{
    cancelHide();
    m_hideTimer = scheduler().singleShot(after, [this] {
        // The status is read again when the timer fires; if the core has left connected by then,
        // the chip stays.
        if (ref().read(coreStatusProvider) == ::CoreStatus::connected)
            setState(false);
    });
}

void CoreStatusActionVisibleNotifier::handleCoreStatus(::CoreStatus status)
{
    cancelHide();
    if (status != ::CoreStatus::connected) {
        m_lastStatus = status;
        // Dropping the deadline makes the next connection start a full kHideDelay again.
        m_hideAt.reset();
        setState(true);
        return;
    }
    const qint64 now = scheduler().monotonicMs();
    // The deadline is set on the change to connected and kept for repeated reports. Connected at
    // 10000 gives 13000; a second report at 12000 schedules the hide 1000 ms later, and one at
    // 13500 hides at once.
    if (m_lastStatus != ::CoreStatus::connected || !m_hideAt)
        m_hideAt = now + kHideDelay.count();
    m_lastStatus = ::CoreStatus::connected;
    if (*m_hideAt > now) {
        setState(true);
        scheduleConnectedHide(Millis(*m_hideAt - now));
    } else {
        setState(false);
    }
}

void DdnsSmartDetectionNotifier::update(DdnsDetectionStatus status, const std::string &message)
{
    setState(DdnsDetectionState{status, message});
}

} // namespace notifiers

// Logs, requests and traffics depend on this seed for their bound, because their own build() gives
// a list with a maximum length of 0. The system UI style is seeded with a default value, not from
// the record. The four providers from coreStatusActionVisibleProvider on get no override here and
// start from build().
std::vector<state::Override> buildAppStateOverrides(const AppState &appState)
{
    // Each override holds its own copy of the record's field for the container's life, so a
    // provider that is disposed and rebuilt starts again from the start-up value.
    return {
        initProvider.overrideWithValue(appState.isInit),
        backBlockProvider.overrideWithValue(appState.backBlock),
        currentPageLabelProvider.overrideWithValue(appState.pageLabel),
        packagesProvider.overrideWithValue(appState.packages),
        sortNumProvider.overrideWithValue(appState.sortNum),
        viewSizeProvider.overrideWithValue(appState.viewSize),
        sideWidthProvider.overrideWithValue(appState.sideWidth),
        delayDataSourceProvider.overrideWithValue(appState.delayMap),
        groupsProvider.overrideWithValue(appState.groups),
        checkIpNumProvider.overrideWithValue(appState.checkIpNum),
        systemBrightnessProvider.overrideWithValue(appState.brightness),
        runTimeProvider.overrideWithValue(appState.runTime),
        providersProvider.overrideWithValue(appState.providers),
        localIpProvider.overrideWithValue(appState.localIp),
        requestsProvider.overrideWithValue(appState.requests),
        versionProvider.overrideWithValue(appState.version),
        logsProvider.overrideWithValue(appState.logs),
        trafficsProvider.overrideWithValue(appState.traffics),
        totalTrafficProvider.overrideWithValue(appState.totalTraffic),
        realTunEnableProvider.overrideWithValue(appState.realTunEnable),
        systemUiOverlayStyleStateProvider.overrideWithValue(SystemUiOverlayStyleState{}),
        coreStatusProvider.overrideWithValue(appState.coreStatus),
    };
}
