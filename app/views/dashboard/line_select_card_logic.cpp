/*
 * Drives the dashboard's line card: it works out the text to show and applies a default line to a
 * profile that has no recorded choice yet. Provider listeners and start() lead to requestAttempt,
 * which allows one attempt at a time and notes further requests for a rerun. An attempt ends as
 * done or retry, and retries are spaced by a growing delay. Separately, syncEmptyGroups limits how
 * long an empty group list counts as loading. Timer callbacks and coroutines test the shared alive
 * flag before they use the object.
 */
#include "line_select_card_logic.h"

#include <algorithm>

#include "common/app_error.h"
#include "common/common_print.h"
#include "common/preferences.h"
#include "controller/app_controller.h"
#include "core/group_building.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_texts.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/family_providers.h"
#include "providers/group_state_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "state/state.h"
#include "views/dashboard/dashboard_keys.h"

namespace {

bool computed(const Group &group)
{
    return isComputedSelected(group.type);
}
} // namespace

LineSelectCardLogic::LineSelectCardLogic(ScreenServices services) : m_services(std::move(services))
{
    if (!m_services.ready())
        return;
    auto &c = *m_services.container;
    m_mode = c.read(patchClashConfigProvider).mode;
    m_subscriptions.push_back(c.listen(currentProfileIdProvider, [this](const std::optional<std::int64_t> &) {
        changed();
        requestAttempt();
    }));
    m_subscriptions.push_back(c.listen(patchClashConfigProvider, [this](const ClashConfig &config) {
        // The listener receives the whole configuration, so the remembered mode filters out edits
        // of other keys, which would otherwise each start an attempt.
        if (m_mode == config.mode)
            return;
        m_mode = config.mode;
        changed();
        requestAttempt();
    }));
    m_subscriptions.push_back(c.listen(selectedMapProvider, [this](const SelectedMap &) {
        changed();
        requestAttempt();
    }));
    m_subscriptions.push_back(c.listen(groupsProvider, [this](const std::vector<Group> &groups) {
        syncEmptyGroups(groups);
        auto &c = *m_services.container;
        // Ends the loading state that tap() started when it found no groups. The return flag
        // limits this to loading that belongs to a visit from this card.
        if (!groups.empty() && c.read(dashboardLineSelectReturnProvider) && c.read(loadingProvider(LoadingTag::proxies)))
            c.notifier(loadingProvider(LoadingTag::proxies)).stop();
        changed();
        requestAttempt();
    }));
    m_subscriptions.push_back(c.listen(startupSubscriptionUpdatingProvider, [this](bool updating) {
        if (updating) {
            // During a subscription update loading has no time limit. The timer is dropped here,
            // and a full new wait begins if the groups are still empty when the update ends.
            m_emptyGroupsTimer.cancel();
            m_emptyGroupsTimer = TimerHandle();
            m_emptyGroupsLoading = true;
            changed();
            return;
        }
        syncEmptyGroups(m_services.container->read(groupsProvider));
        changed();
        requestAttempt();
    }));
    auto redraw = [this](const auto &) { changed(); };
    m_subscriptions.push_back(c.listen(initProvider, redraw));
    m_subscriptions.push_back(c.listen(coreStatusProvider, redraw));
    m_subscriptions.push_back(c.listen(profilesProvider, redraw));
    m_subscriptions.push_back(c.listen(dashboardLineSelectReturnProvider, redraw));
    m_subscriptions.push_back(c.listen(loadingProvider(LoadingTag::proxies), redraw));
}

LineSelectCardLogic::~LineSelectCardLogic()
{
    *m_alive = false;
    m_emptyGroupsTimer.cancel();
    m_retryTimer.cancel();
}

void LineSelectCardLogic::changed()
{
    if (onChanged)
        onChanged();
}

// Handles the groups that are already there, so the first attempt does not wait for a publication.
void LineSelectCardLogic::start()
{
    if (!m_services.ready())
        return;
    syncEmptyGroups(m_services.container->read(groupsProvider));
    requestAttempt();
}

// Prefers the group the profile names, then the first one that is not computed, and falls back to
// the first of all. If the profile names a computed group, the name is passed over in favour of
// the first manual group.
std::optional<Group> LineSelectCardLogic::resolveGroup(const std::optional<Profile> &profile,
                                                       const std::vector<Group> &groups)
{
    if (groups.empty())
        return std::nullopt;
    if (profile && profile->currentGroupName) {
        auto named = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group &g) { return g.name == *profile->currentGroupName; });
        if (named != groups.end() && !computed(*named))
            return *named;
    }
    auto manual = std::find_if(groups.begin(), groups.end(), [](const Group &g) { return !computed(g); });
    return manual != groups.end() ? *manual : groups.front();
}

std::string LineSelectCardLogic::lineName() const
{
    if (!m_services.ready())
        return {};
    auto &c = *m_services.container;
    const auto group = resolveGroup(c.read(currentProfileProvider), c.read(groupsProvider));
    if (!group)
        return {};
    const std::string name = c.read(getSelectedProxyNameProvider(group->name)).value_or("");
    // A hidden built-in proxy counts as no line, so text() shows the empty tip instead of its
    // name.
    return isHiddenGlobalBuiltInProxy(group->name, name) ? std::string() : name;
}

// The order of the checks matters: a missing profile ends loading only after initialisation and
// the startup update, since profiles may still appear until then.
bool LineSelectCardLogic::loading() const
{
    if (!m_services.ready())
        return true;
    auto &c = *m_services.container;
    if (c.read(dashboardLineSelectReturnProvider) && c.read(loadingProvider(LoadingTag::proxies)))
        return true;
    if (!c.read(initProvider) || c.read(startupSubscriptionUpdatingProvider))
        return true;
    if (c.read(profilesProvider).empty())
        return false;
    const auto groups = c.read(groupsProvider);
    // With a connected core only the timed flag keeps an empty list loading; with any other core
    // status it stays loading.
    if (groups.empty())
        return c.read(coreStatusProvider) != CoreStatus::connected || m_emptyGroupsLoading;
    // A running attempt shows as loading only while there is no name, so a retry does not hide a
    // known line.
    return m_applying && lineName().empty();
}

std::string LineSelectCardLogic::text() const
{
    if (loading())
        return FixedText::dashboardLinesLoading;
    const std::string name = lineName();
    if (!name.empty())
        return name;
    const auto &texts = appLocalizations();
    return texts.emptyTip(texts.proxies());
}

bool LineSelectCardLogic::tap()
{
    if (!m_services.ready())
        return false;
    auto &c = *m_services.container;
    if (c.read(profilesProvider).empty())
        return false;
    // Set before the page changes, because loading() and the groups listener both depend on it.
    c.notifier(dashboardLineSelectReturnProvider).setState(true);
    if (c.read(groupsProvider).empty())
        c.notifier(loadingProvider(LoadingTag::proxies)).start();
    m_services.controller->toPage(PageLabel::proxies);
    return true;
}

void LineSelectCardLogic::syncEmptyGroups(const std::vector<Group> &groups)
{
    if (!groups.empty()) {
        m_emptyGroupsTimer.cancel();
        if (m_emptyGroupsLoading) {
            m_emptyGroupsLoading = false;
            changed();
        }
        return;
    }
    // A running timer is left alone, so repeated empty lists cannot keep extending the wait.
    if (m_emptyGroupsTimer.isActive())
        return;
    if (!m_emptyGroupsLoading) {
        m_emptyGroupsLoading = true;
        changed();
    }
    std::weak_ptr<bool> alive = m_alive;
    m_emptyGroupsTimer = scheduler().singleShot(kEmptyGroupsWait, [this, alive] {
        // The flag can be expired, or still held by a suspended coroutine and set to false; both
        // mean the object is gone.
        if (alive.expired() || !*alive.lock())
            return;
        auto &c = *m_services.container;
        if (c.read(startupSubscriptionUpdatingProvider)) {
            syncEmptyGroups(c.read(groupsProvider));
            return;
        }
        m_emptyGroupsLoading = false;
        changed();
    });
}

void LineSelectCardLogic::requestAttempt()
{
    if (!m_services.ready())
        return;
    // Two attempts at once could both change the proxy, so a request during a run is only noted
    // and picked up when the run ends.
    if (m_applying) {
        m_rerun = true;
        return;
    }
    // This attempt takes the place of the pending retry.
    m_retryTimer.cancel();
    auto run = runAttempt();
    (void)run;
}

void LineSelectCardLogic::scheduleRetry()
{
    if (m_retryTimer.isActive())
        return;
    const Millis delay = m_nextRetry;
    // Starting from a delay d, the waits are d, 2d, 4d and so on up to kLongestRetry; an attempt
    // that ends as done sets it back to kFirstRetry.
    m_nextRetry = std::min(m_nextRetry * 2, kLongestRetry);
    std::weak_ptr<bool> alive = m_alive;
    m_retryTimer = scheduler().singleShot(delay, [this, alive] {
        if (!alive.expired() && *alive.lock())
            requestAttempt();
    });
}

QCoro::Task<void> LineSelectCardLogic::runAttempt()
{
    std::shared_ptr<bool> alive = m_alive;
    // Set before changed() and before the first await, so a request made from either is noted as a
    // rerun and does not start a second attempt.
    m_applying = true;
    m_rerun = false;
    ++m_attempts;
    changed();
    // Retry is the starting value so that an attempt that throws is tried again.
    End end = End::retry;
    try {
        auto trying = attempt();
        end = co_await std::move(trying);
    } catch (...) {
        commonPrint().log("Default line attempt failed: " + describeException(std::current_exception()));
    }
    // Must come before any member is used, since the object may have been destroyed during the
    // await.
    if (!*alive)
        co_return;
    m_applying = false;
    if (end == End::retry) {
        scheduleRetry();
    } else {
        m_nextRetry = kFirstRetry;
    }
    if (m_rerun) {
        // Changes that came in while the attempt ran are looked at once, on the next turn.
        m_rerun = false;
        // Replaces the retry scheduled just above, if there is one. A zero-delay timer is used
        // instead of a direct call so that this coroutine finishes before the next attempt begins.
        m_retryTimer.cancel();
        std::weak_ptr<bool> weak = m_alive;
        m_retryTimer = scheduler().singleShot(Millis(0), [this, weak] {
            if (!weak.expired() && *weak.lock())
                requestAttempt();
        });
    }
    changed();
}

QCoro::Task<LineSelectCardLogic::End> LineSelectCardLogic::attempt()
{
    std::shared_ptr<bool> alive = m_alive;
    auto *container = m_services.container;
    auto *controller = m_services.controller;
    const auto profile = container->read(currentProfileProvider);
    if (!profile)
        co_return End::retry;
    const Mode mode = container->read(patchClashConfigProvider).mode;
    // Checked before the preferences are opened, so an attempt without groups ends early.
    if (GroupsExt::shownInMode(container->read(groupsProvider), mode).empty())
        co_return End::retry;
    auto opening = preferences().getInstance();
    const auto store = co_await std::move(opening);
    if (!*alive)
        co_return End::done;
    if (!store)
        co_return End::retry;
    // Groups and mode are read again because both may have changed while the preferences were
    // opening.
    const auto groups = GroupsExt::shownInMode(container->read(groupsProvider), container->read(patchClashConfigProvider).mode);
    if (groups.empty())
        co_return End::retry;
    const std::string key = dashboardLineDefaultAppliedKeyForProfile(profile->id);
    const auto group = resolveGroup(profile, groups);
    if (!group)
        co_return End::done;
    // resolveGroup returns a computed group only when no manual one exists; later groups may bring
    // one, so the attempt is repeated.
    if (computed(*group))
        co_return End::retry;
    const auto fresh = container->read(currentProfileProvider);
    const auto &selectedMap = (fresh ? *fresh : *profile).selectedMap;
    const auto entry = selectedMap.find(group->name);
    std::string selection;
    // The profile's recorded choice wins over the group's current proxy, which is used only when
    // the record is missing or empty.
    if (entry != selectedMap.end() && !entry->second.empty())
        selection = entry->second;
    else
        selection = group->now.value_or("");
    const bool valid = !selection.empty() && !isHiddenGlobalBuiltInProxy(group->name, selection);
    if (valid && store->getBool(key).value_or(false))
        co_return End::done;
    // A choice in the profile's map is kept and merely marked as applied. A current proxy without
    // a map entry is not enough: if the group is on "A" with no entry and the key is unset, a
    // default is still picked below.
    if (valid && entry != selectedMap.end()) {
        store->setBool(key, true);
        co_return End::done;
    }
    const auto line = pickDefaultMiddleLineName(group->all, group->name);
    // No suitable line may only mean that the group's list is incomplete so far.
    if (!line)
        co_return End::retry;
    auto changing = controller->proxyGroups().changeProxy(group->name, *line);
    const bool changedLine = co_await std::move(changing);
    if (!changedLine)
        co_return End::retry;
    // Written only after the change succeeded, so a failed one leaves the key unset for the next
    // attempt. From that await on only locals are used, which is why no alive test is needed here.
    store->setBool(key, true);
    co_return End::done;
}
