#pragma once

#include "models/app_state.h"
#include "models/system_ui_overlay_style_state.h"
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QSizeF>

#include "common/fixed_list.h"
#include "common/scheduler.h"
#include "enum/enums.h"
#include "l10n/fixed_texts.h"
#include "models/compute_groups_state.h"
#include "models/core_messages.h"
#include "models/group.h"
#include "models/log.h"
#include "models/selector_states.h"
#include "models/tracker_info.h"
#include "models/traffic.h"
#include "models/view_records.h"
#include "state/state.h"

// The application's run-time state: one notifier per value, written by the controller and the core
// events, seeded at start-up from the AppState record.
namespace notifiers {

template<typename T>
class Plain : public state::Notifier<T>
{
protected:
    T build(state::Ref &) override { return T{}; }
};

class Init final : public Plain<bool>
{};
class BackBlock final : public Plain<bool>
{};
class CurrentPageLabel final : public Plain<PageLabel>
{};
class Packages final : public Plain<std::vector<Package>>
{};
class ViewSize final : public Plain<QSizeF>
{};
class SideWidth final : public Plain<double>
{};
class Groups final : public Plain<std::vector<Group>>
{};
class RunTime final : public Plain<std::optional<std::int64_t>>
{};
class LocalIp final : public Plain<std::optional<std::string>>
{};
class Version final : public Plain<std::int64_t>
{};
class TotalTraffic final : public Plain<Traffic>
{};
class RealTunEnable final : public Plain<bool>
{};
class SystemUiOverlayStyle final : public Plain<SystemUiOverlayStyleState>
{};

class SortNum final : public Plain<std::int64_t>
{
public:
    // Raises the counter; gives the value before.
    std::int64_t add();
};
class CheckIpNum final : public Plain<std::int64_t>
{
public:
    std::int64_t add();
};

class Providers final : public Plain<std::vector<ExternalProvider>>
{
public:
    // Replaces the entry of the same name; none, or a name not in the list, changes nothing.
    void setProvider(const std::optional<ExternalProvider> &provider);
};

class SystemBrightness final : public state::Notifier<Brightness>
{
protected:
    Brightness build(state::Ref &) override { return Brightness::dark; }
};

class CurrentCoreStatus final : public state::Notifier<::CoreStatus>
{
protected:
    ::CoreStatus build(state::Ref &) override { return ::CoreStatus::disconnected; }
};

// Results land one at a time, up to thousands in a burst: the table is edited in place, so a
// result costs a lookup, not a copy of every stored latency.
class DelayDataSource final : public Plain<DelayMap>
{
public:
    void setDelay(const Delay &delay);
    // Several at once, published once (a test batch marks all its targets together).
    void setDelays(const std::vector<Delay> &delays);
    void removeDelayNames(const std::set<std::string> &names);
};

// Bounded histories: each append publishes a new list (an independent copy with the same bound).
class Logs final : public state::Notifier<FixedList<Log>>
{
public:
    void addLog(const Log &log);

protected:
    FixedList<Log> build(state::Ref &) override { return FixedList<Log>(0); }
};
class Requests final : public state::Notifier<FixedList<TrackerInfo>>
{
public:
    void addRequest(const TrackerInfo &info);

protected:
    FixedList<TrackerInfo> build(state::Ref &) override { return FixedList<TrackerInfo>(0); }
};
class Traffics final : public state::Notifier<FixedList<Traffic>>
{
public:
    void addTraffic(const Traffic &traffic);
    void clear();

protected:
    FixedList<Traffic> build(state::Ref &) override { return FixedList<Traffic>(0); }
};

// Whether the dashboard's core-status chip is shown: while the core is not connected, and for
// kHideDelay after it connected.
class CoreStatusActionVisibleNotifier final : public state::Notifier<bool>
{
public:
    static constexpr Millis kHideDelay{3000};

protected:
    bool build(state::Ref &ref) override;

private:
    void handleCoreStatus(::CoreStatus status);
    void scheduleConnectedHide(Millis after);
    void cancelHide();

    TimerHandle m_hideTimer;
    std::optional<::CoreStatus> m_lastStatus;
    std::optional<qint64> m_hideAt; // monotonic ms
};

} // namespace notifiers

// The state of the DDNS smart detection. It has no value equality: every update is published.
struct DdnsDetectionState
{
    DdnsDetectionStatus status = DdnsDetectionStatus::checking;
    std::string message;
};
Json toJson(const DdnsDetectionState &state);

template<>
struct state::StateEq<DdnsDetectionState> : state::IdentityEq<DdnsDetectionState>
{};

namespace notifiers {

class DdnsSmartDetectionNotifier final : public state::Notifier<DdnsDetectionState>
{
public:
    void update(DdnsDetectionStatus status, const std::string &message);

protected:
    DdnsDetectionState build(state::Ref &) override
    {
        return DdnsDetectionState{DdnsDetectionStatus::checking, FixedText::smartDetectionChecking};
    }
};

class StartupSubscriptionUpdatingNotifier final : public Plain<bool>
{};
class DashboardLineSelectReturnNotifier final : public Plain<bool>
{};

} // namespace notifiers

Json toJson(const QSizeF &size);

extern const state::NotifierProvider<notifiers::Init> initProvider;
extern const state::NotifierProvider<notifiers::BackBlock> backBlockProvider;
extern const state::NotifierProvider<notifiers::CurrentPageLabel> currentPageLabelProvider;
extern const state::NotifierProvider<notifiers::Packages> packagesProvider;
extern const state::NotifierProvider<notifiers::SortNum> sortNumProvider;
extern const state::NotifierProvider<notifiers::ViewSize> viewSizeProvider;
extern const state::NotifierProvider<notifiers::SideWidth> sideWidthProvider;
extern const state::NotifierProvider<notifiers::DelayDataSource> delayDataSourceProvider;
extern const state::NotifierProvider<notifiers::Groups> groupsProvider;
extern const state::NotifierProvider<notifiers::CheckIpNum> checkIpNumProvider;
extern const state::NotifierProvider<notifiers::SystemBrightness> systemBrightnessProvider;
extern const state::NotifierProvider<notifiers::RunTime> runTimeProvider;
extern const state::NotifierProvider<notifiers::Providers> providersProvider;
extern const state::NotifierProvider<notifiers::LocalIp> localIpProvider;
extern const state::NotifierProvider<notifiers::Requests> requestsProvider;
extern const state::NotifierProvider<notifiers::Version> versionProvider;
extern const state::NotifierProvider<notifiers::Logs> logsProvider;
extern const state::NotifierProvider<notifiers::Traffics> trafficsProvider;
extern const state::NotifierProvider<notifiers::TotalTraffic> totalTrafficProvider;
extern const state::NotifierProvider<notifiers::RealTunEnable> realTunEnableProvider;
extern const state::NotifierProvider<notifiers::SystemUiOverlayStyle> systemUiOverlayStyleStateProvider;
extern const state::NotifierProvider<notifiers::CurrentCoreStatus> coreStatusProvider;

// The app-state notifiers seeded from the start-up record, in the container's fixed order.
std::vector<state::Override> buildAppStateOverrides(const AppState &appState);

extern const state::NotifierProvider<notifiers::CoreStatusActionVisibleNotifier> coreStatusActionVisibleProvider;
extern const state::NotifierProvider<notifiers::DdnsSmartDetectionNotifier> ddnsSmartDetectionProvider;
extern const state::NotifierProvider<notifiers::StartupSubscriptionUpdatingNotifier> startupSubscriptionUpdatingProvider;
extern const state::NotifierProvider<notifiers::DashboardLineSelectReturnNotifier> dashboardLineSelectReturnProvider;
