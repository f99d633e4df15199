// Groups and proxies: keeping the shown groups in step with the core, selecting proxies,
// remembering the user's choices in the current profile, the delay table and the external
// providers.
#include "proxy_groups.h"

#include <QCryptographicHash>
#include <QFile>

#include "common/app_path.h"
#include "common/background.h"
#include "common/common_print.h"
#include "common/debouncer.h"
#include "common/memory_trim.h"
#include "common/retry.h"
#include "common/string_extension.h"
#include "core/group_building.h"
#include "models/copy_with.h"
#include "profile/profile_storage.h"
#include "profile/proxy_server_rewrite.h"

// Only stores the dependencies. The methods below use them without a null check, so they must be
// set before the first call.
ProxyGroups::ProxyGroups(Dependencies dependencies) : m_deps(std::move(dependencies)) {}

ProxyGroups::~ProxyGroups()
{
    // The recovery callback captures this, so it must not fire once the object is gone.
    m_emptyGroupsRecoveryTimer.cancel();
    m_freedMemoryTimer.cancel();
}

// Folds overlapping requests into one loop. The first caller starts drainGroupUpdates, and later
// ones raise the flag and wait on the same completer. Three calls during a running pass lead to
// one further pass, not three, because the flag is no counter. Unless a pass throws, a caller
// resumes only after a pass that began after its request.
QCoro::Task<void> ProxyGroups::updateGroups()
{
    // Raised before the check below, so a loop already running sees the request too.
    m_updateGroupsRequested = true;
    if (!m_updateGroups) {
        auto completer = std::make_shared<Completer<void>>();
        // Must be stored before the loop starts, because drainGroupUpdates takes its completer
        // from this member.
        m_updateGroups = completer;
        // Taken before the loop starts: a loop that never waits completes inside the call.
        auto done = completer->future();
        // The task itself is dropped: the result or the error reaches this caller through the
        // completer.
        auto drain = drainGroupUpdates();
        (void)drain;
        co_await done;
        co_return;
    }
    // Waits on a future of its own, since the loop resets m_updateGroups before it completes the
    // completer.
    auto running = m_updateGroups->future();
    co_await running;
}

QCoro::Task<void> ProxyGroups::drainGroupUpdates()
{
    // This shared copy keeps the completer alive after the member is reset below.
    const auto completer = m_updateGroups;
    std::exception_ptr failure;
    try {
        do {
            // Cleared before the pass, not after it: a request that arrives while the pass waits
            // raises the flag again and gets another pass.
            m_updateGroupsRequested = false;
            auto pass = updateGroupsOnce();
            co_await std::move(pass);
        } while (m_updateGroupsRequested);
    } catch (...) {
        // Held back so that the member is released before the waiters learn of the error.
        failure = std::current_exception();
    }
    // Released before completing: a waiter that resumes at once and calls updateGroups then starts
    // a new loop instead of waiting on a finished completer.
    if (m_updateGroups == completer)
        m_updateGroups.reset();
    // Decided before the waiters resume: what they ask for starts a loop of its own.
    const bool again = m_updateGroupsRequested;
    if (failure)
        completer->completeError(failure);
    else
        completer->complete();
    // Only a pass that threw can leave a request pending, as the loop otherwise ends with the flag
    // down. If a resumed waiter has already started a loop, that loop serves the request.
    if (again && !m_updateGroups) {
        auto next = updateGroups();
        (void)next;
    }
}

// Asks the core for the groups and fills in missing servers from the profile's document. The
// document is an extra: if reading or parsing it fails, the error is logged and the groups are
// returned without it. An error from the core is not caught here and goes to updateGroupsOnce.
QCoro::Task<std::vector<Group>> ProxyGroups::fetchGroups()
{
    // Sort type, delays, test address and selection are all taken before the first wait, so a
    // profile switch during the file read does not mix two profiles in one request.
    const auto sortType = m_deps.proxies->proxiesSortType();
    auto delays = m_deps.proxies->delayMap();
    const auto testUrl = m_deps.settings->appSetting().testUrl;
    const auto profile = m_deps.profiles->currentProfile();
    SelectedMap selected = profile ? profile->selectedMap : SelectedMap{};

    // The servers written in the profile fill in what the core reports without one.
    std::shared_ptr<const ProxyServerRewrite::ProxyEndpointMap> endpoints;
    if (profile) {
        std::optional<std::string> failure;
        try {
            auto locating = m_deps.paths->getProfilePath(QString::number(profile->id));
            const QString path = co_await std::move(locating);
            if (QFile::exists(path)) {
                auto reading = ProfileStorage::readProfile(path);
                std::string text = co_await std::move(reading);
                // Hashing and parsing a large document take far longer than a frame: both run on
                // a worker, and most refreshes read the same document again, whose map is kept.
                auto parsing = runInBackground([owned = std::move(text), known = m_endpointsDigest] {
                    ParsedEndpoints parsed;
                    // fromRawData does not copy the text; that works because owned lives in the
                    // lambda for the whole call.
                    parsed.digest = QCryptographicHash::hash(
                        QByteArray::fromRawData(owned.data(), qsizetype(owned.size())), QCryptographicHash::Sha256);
                    // An equal digest leaves the map null, which tells the waiting side to keep
                    // using m_endpoints.
                    if (parsed.digest != known)
                        parsed.map = std::make_shared<const ProxyServerRewrite::ProxyEndpointMap>(
                            ProxyServerRewrite::proxyEndpointMapFromProxiesYaml(owned));
                    return parsed;
                });
                ParsedEndpoints parsed = co_await std::move(parsing);
                if (parsed.map) {
                    // Map and digest must change together: a new digest beside an old map would
                    // make the next read of that document reuse the wrong servers.
                    m_endpoints = std::move(parsed.map);
                    m_endpointsDigest = parsed.digest;
                }
                // Shares ownership, so the map stays valid for this call even if m_endpoints is
                // replaced while the core is asked.
                endpoints = m_endpoints;
            }
        } catch (...) {
            failure = describeException(std::current_exception());
        }
        if (failure) {
            commonPrint().log("enrich proxy server from yaml: " + *failure);
            endpoints.reset();
        }
    }
    auto fetching = m_deps.core->getProxiesGroups(testUrl, std::move(delays), std::move(selected), sortType);
    auto groups = co_await std::move(fetching);
    if (endpoints)
        ProxyServerRewrite::fillMissingServers(groups, *endpoints);
    co_return groups;
}

// Runs one refresh. Groups that arrive are shown; an empty answer is shown only when no profile is
// loaded. With a profile, an empty answer or an error leaves the recovery timer to try again.
QCoro::Task<void> ProxyGroups::updateGroupsOnce()
{
    std::optional<std::string> failure;
    try {
        // A core that has just loaded a profile may still report no groups.
        auto isEmpty = [](const std::vector<Group> &groups) { return groups.empty(); };
        auto fetch = [this]() { return fetchGroups(); };
        auto fetching = retry(isEmpty, fetch, kGroupFetchAttempts, kGroupFetchRetryDelay);
        auto groups = co_await std::move(fetching);
        if (groups.empty() && m_deps.profiles->currentProfile()) {
            // The groups shown before stay; the recovery timers try again later.
            commonPrint().log("updateGroups: the core reported no groups for the loaded profile");
            scheduleEmptyGroupsRecovery();
            co_return;
        }
        // The answer was usable, so a later failure starts again with the full number of
        // recoveries and the shortest delay.
        resetEmptyGroupsRecovery();
        // Has to come before setGroups: it compares with the groups still in the store, and the
        // next line moves the new ones away.
        releaseFreedMemoryAfter(groups);
        m_deps.proxies->setGroups(std::move(groups));
        if (m_deps.settings->patchClashConfig().mode == Mode::global) {
            auto ensure = ensureGlobalProxySelected();
            co_await std::move(ensure);
        }
    } catch (...) {
        // Also catches an error from the GLOBAL selection, which happens after the new groups were
        // set.
        failure = describeException(std::current_exception());
    }
    if (!failure)
        co_return;
    commonPrint().log("updateGroups error: " + *failure);
    // Without a profile there is nothing to wait for, so the list is emptied. With one, the groups
    // in the store stay in place until a recovery succeeds.
    if (!m_deps.profiles->currentProfile())
        m_deps.proxies->setGroups({});
    else
        scheduleEmptyGroupsRecovery();
}

// Plans another refresh with a growing delay: one step for the first attempt, two for the second,
// three for the third, up to the limit. Only resetEmptyGroupsRecovery sets the count back.
void ProxyGroups::scheduleEmptyGroupsRecovery()
{
    // A pending timer is neither postponed nor counted again, so repeated failures before it fires
    // use up one attempt.
    if (m_emptyGroupsRecoveryTimer.isActive())
        return;
    if (m_emptyGroupsRecoveryAttempts >= kMaxEmptyGroupsRecoveries)
        return;
    // Counted before the delay is worked out; otherwise the first delay would be zero steps.
    ++m_emptyGroupsRecoveryAttempts;
    m_emptyGroupsRecoveryTimer =
        scheduler().singleShot(kEmptyGroupsRecoveryStep * m_emptyGroupsRecoveryAttempts, [this] {
            // The handle is cleared first, so if this refresh fails too,
            // scheduleEmptyGroupsRecovery finds no active timer and can plan the next one.
            m_emptyGroupsRecoveryTimer = TimerHandle();
            // Checked when the timer fires, as the profile or the connection may have gone since
            // it was set. Leaving here does not give the attempt back.
            if (!m_deps.isAttached() || !m_deps.profiles->currentProfile() || m_deps.runState->coreStatus() != CoreStatus::connected)
                return;
            auto refresh = updateGroups();
            (void)refresh;
        });
}

void ProxyGroups::releaseFreedMemoryAfter(const std::vector<Group> &groups)
{
    // Counts entries per group, so a proxy listed in three groups counts three times.
    const auto count = [](const std::vector<Group> &list) {
        std::size_t proxies = 0;
        for (const auto &group : list)
            proxies += group.all.size();
        return proxies;
    };
    // The groups these replace count too: a small profile after a big one frees the big one's
    // members once the last holder lets go of them.
    if (count(groups) < kFreedMemoryProxies && count(m_deps.proxies->groups()) < kFreedMemoryProxies)
        return;
    // One trim after the last refresh of a burst (a profile's setup and the refreshes it starts).
    m_freedMemoryTimer.cancel();
    m_freedMemoryTimer = scheduler().singleShot(kFreedMemorySettle, [] { MemoryTrim::releaseFreedMemoryInBackground(); });
}

void ProxyGroups::resetEmptyGroupsRecovery()
{
    m_emptyGroupsRecoveryTimer.cancel();
    m_emptyGroupsRecoveryTimer = TimerHandle();
    m_emptyGroupsRecoveryAttempts = 0;
}

void ProxyGroups::updateGroupsDebounce(std::optional<Millis> duration)
{
    debouncer().call(
        FunctionTag::updateGroups, [this]() -> QCoro::Task<void> { co_await updateGroups(); }, duration);
}

// The trimmed, upper-case form serves only to turn away blank names, DIRECT and REJECT, so "
// direct " fails as well. Membership is tested with the name as given and must match exactly.
bool ProxyGroups::isSelectableGlobalProxy(const Group &group, const std::string &name)
{
    const std::string upper = StringExtension::toUpperAscii(StringExtension::trimSpaces(name));
    if (upper.empty() || upper == "DIRECT" || upper == "REJECT")
        return false;
    return std::any_of(group.all.begin(), group.all.end(), [&](const Proxy &proxy) { return proxy.name == name; });
}

// Makes sure global mode points at a real proxy. A usable current selection is kept and at most
// written to the profile; otherwise a default is picked and sent to the core through changeProxy.
// Outside global mode, or without a GLOBAL group, nothing changes.
QCoro::Task<void> ProxyGroups::ensureGlobalProxySelected()
{
    if (m_deps.settings->patchClashConfig().mode != Mode::global)
        co_return;
    const auto group = GroupsExt::getGroup(m_deps.proxies->groups(), kGlobalGroupName);
    if (!group) {
        commonPrint().log("ensureGlobalProxySelected: no GLOBAL group");
        co_return;
    }
    // Stays empty when there is no profile or it has no entry for GLOBAL.
    std::string stored;
    if (const auto profile = m_deps.profiles->currentProfile())
        if (auto it = profile->selectedMap.find(kGlobalGroupName); it != profile->selectedMap.end())
            stored = it->second;
    const std::string selected = group->getCurrentSelectedName(stored);
    if (isSelectableGlobalProxy(*group, selected)) {
        // The group already reports this selection, so only the profile is brought in line and no
        // connections are touched.
        if (selected != stored)
            updateCurrentSelectedMap(kGlobalGroupName, selected);
        co_return;
    }
    const auto pick = pickDefaultMiddleLineName(group->all, kGlobalGroupName);
    // The picked name goes through the same test, so a pick of DIRECT or REJECT ends here without
    // a change.
    if (!pick || !isSelectableGlobalProxy(*group, *pick)) {
        commonPrint().log("ensureGlobalProxySelected: no selectable proxy in GLOBAL");
        co_return;
    }
    auto change = changeProxy(kGlobalGroupName, *pick);
    co_await std::move(change);
}

// A failed selection is logged and does not stop the address check.
QCoro::Task<void> ProxyGroups::selectGlobalProxyThenCheckIp()
{
    try {
        auto ensure = ensureGlobalProxySelected();
        co_await std::move(ensure);
    } catch (...) {
        commonPrint().log("ensureGlobalProxySelected failed: " + describeException(std::current_exception()));
    }
    co_await sleepFor(kGlobalCheckIpDelay);
    // The mode is read again after the wait, because the user may have left global mode meanwhile.
    if (m_deps.settings->patchClashConfig().mode == Mode::global)
        m_deps.runState->addCheckIp();
}

// Asks the core first and records the choice in the profile only once the core accepts it. An
// error text means refusal: it is logged and shown, the profile keeps its old choice, and the
// result is false.
QCoro::Task<bool> ProxyGroups::changeProxy(std::string groupName, std::string proxyName)
{
    // The names are copied, not moved, since the messages and the profile updates below still need
    // them.
    ChangeProxyParams params{groupName, proxyName};
    auto call = m_deps.core->changeProxy(std::move(params));
    const std::string error = co_await std::move(call);
    if (!error.empty()) {
        commonPrint().log("Change proxy failed [" + groupName + " -> " + proxyName + "]: " + error);
        m_deps.global->showNotifier(error);
        co_return false;
    }
    updateCurrentGroupName(groupName);
    // Starts from the current profile again, so it relies on the store having already taken the
    // group name written just before.
    updateCurrentSelectedMap(groupName, proxyName);
    if (m_deps.settings->appSetting().closeConnections)
        m_deps.core->closeConnections();
    else
        m_deps.core->resetConnections();
    m_deps.runState->addCheckIp();
    co_return true;
}

void ProxyGroups::changeProxyDebounce(std::string groupName, std::string proxyName)
{
    // The names are captured by copy because the call may run after this function has returned.
    debouncer().call(FunctionTag::changeProxy, [this, groupName, proxyName]() -> QCoro::Task<void> {
        auto change = changeProxy(groupName, proxyName);
        co_await std::move(change);
        // Runs after a refused change as well, since the result of changeProxy is not looked at.
        updateGroupsDebounce();
    });
}

void ProxyGroups::storeProfileChange(Profile profile)
{
    // The store takes the change at once and persists it on its own.
    auto put = m_deps.profiles->putProfile(std::move(profile));
    (void)put;
}

void ProxyGroups::updateCurrentGroupName(std::string groupName)
{
    auto profile = m_deps.profiles->currentProfile();
    // An unchanged name is not written, which spares the store a save.
    if (!profile || profile->currentGroupName == groupName)
        return;
    profile->currentGroupName = std::move(groupName);
    storeProfileChange(std::move(*profile));
}

void ProxyGroups::updateCurrentSelectedMap(std::string groupName, std::string proxyName)
{
    auto profile = m_deps.profiles->currentProfile();
    if (!profile)
        return;
    if (auto it = profile->selectedMap.find(groupName); it != profile->selectedMap.end() && it->second == proxyName)
        return;
    // Adds an entry when the group has none yet; the check above has already returned for an equal
    // choice.
    profile->selectedMap[std::move(groupName)] = std::move(proxyName);
    storeProfileChange(std::move(*profile));
}

void ProxyGroups::updateCurrentUnfoldSet(std::set<std::string> unfoldSet)
{
    auto profile = m_deps.profiles->currentProfile();
    if (!profile)
        return;
    // Not compared with the old set, so each call with a profile loaded leads to a write.
    profile->unfoldSet = std::move(unfoldSet);
    storeProfileChange(std::move(*profile));
}

QCoro::Task<void> ProxyGroups::updateProviders()
{
    auto fetching = m_deps.core->getExternalProviders();
    // If the fetch throws, setProviders is not reached and the earlier list stays.
    m_deps.proxies->setProviders(co_await std::move(fetching));
}

// Updates one external provider and returns the core's error text, empty on success. The updating
// mark is lowered here on every outcome but not raised here.
QCoro::Task<std::string> ProxyGroups::updateProvider(ExternalProvider provider)
{
    const std::string key = provider.updatingKey();
    std::string error;
    try {
        auto updating = m_deps.core->updateExternalProvider(provider.name);
        error = co_await std::move(updating);
        // The provider is read back only after a successful update; on an error text the stored
        // one stays as it is.
        if (error.empty()) {
            auto reading = m_deps.core->getExternalProvider(provider.name);
            setProvider(co_await std::move(reading));
        }
    } catch (...) {
        // Lowered before rethrowing, or the provider would go on being marked as updating after an
        // exception.
        m_deps.profiles->setIsUpdating(key, false);
        throw;
    }
    m_deps.profiles->setIsUpdating(key, false);
    co_return error;
}

void ProxyGroups::setProvider(std::optional<ExternalProvider> provider)
{
    m_deps.proxies->setProvider(provider);
}

void ProxyGroups::setDelay(Delay delay)
{
    m_deps.proxies->setDelay(delay);
}

void ProxyGroups::setDelays(const std::vector<Delay> &delays)
{
    m_deps.proxies->setDelays(delays);
}

void ProxyGroups::clearDelayNames(const std::set<std::string> &names)
{
    m_deps.proxies->removeDelayNames(names);
}

std::int64_t ProxyGroups::addSortNum()
{
    return m_deps.proxies->addSortNum();
}

std::vector<Group> ProxyGroups::getCurrentGroups() const { return m_deps.proxies->currentGroups(); }

// An empty result covers the case of no profile, so callers need not check for one first.
std::optional<std::string> ProxyGroups::getCurrentGroupName() const
{
    const auto profile = m_deps.profiles->currentProfile();
    if (!profile)
        return std::nullopt;
    return profile->currentGroupName;
}

std::optional<std::string> ProxyGroups::getSelectedProxyName(const std::string &groupName) const
{
    return m_deps.profiles->selectedProxyName(groupName);
}

int ProxyGroups::getProxiesColumns() const { return m_deps.proxies->proxiesColumns(); }

std::string ProxyGroups::getRealTestUrl(const std::optional<std::string> &url) const
{
    return m_deps.settings->realTestUrl(url);
}
