/*
 * Implements the controller's store interfaces over public fields, so a test can prepare state by
 * assigning it and check the outcome by reading it. Some setters replace a value, while others
 * append to a list or raise a counter, which keeps the order or number of calls visible. One class
 * covers each store, and a final class joins them into a single object. Nothing here notifies
 * observers or locks.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QSizeF>

#include "controller/run_state_store.h"
#include "controller/view_store.h"
#include "ddns/ddns_status_store.h"
#include "providers/profile_store.h"
#include "providers/proxy_store.h"
#include "providers/settings_store.h"

// Each feature's application state held in plain fields.

class MemoryRunState : public RunStateStore
{
public:
    CoreStatus coreStatus() const override { return status; }
    void setCoreStatus(CoreStatus s) override { status = s; }
    // Also decides isStart, which asks only whether a value is present: a run time of 0 counts as
    // started, and nullopt as stopped.
    void setRunTime(std::optional<std::int64_t> r) override { runTime = r; }
    bool isStart() const override { return runTime.has_value(); }
    bool realTunEnable() const override { return realTun; }
    void setRealTunEnable(bool e) override { realTun = e; }
    bool isInit() const override { return init; }
    void setInit(bool i) override { init = i; }
    std::int64_t version() const override { return 1; }
    TrayState trayState() const override { return TrayState{}; }
    void addTraffic(Traffic t) override { traffics.push_back(t); }
    void clearTraffics() override { traffics.clear(); }
    void setTotalTraffic(Traffic t) override { total = t; }
    // The tag is dropped, so loadingEvents shows the order of starts and stops but not what was
    // loading.
    void startLoading(LoadingTag) override { loadingEvents.push_back("start"); }
    void stopLoading(LoadingTag) override { loadingEvents.push_back("stop"); }
    // Records the requested bound and clears nothing, so delays held by the proxy store stay as
    // they were.
    void resetDelaysLogsAndRequests(std::size_t bound) override { resets.push_back(bound); }
    void addCheckIp() override { ++checkIpNum; }

    CoreStatus status = CoreStatus::connecting;
    std::optional<std::int64_t> runTime;
    bool realTun = false;
    bool init = false;
    std::vector<Traffic> traffics;
    // Starts non-zero, so that a reset to zero shows as a change.
    Traffic total{5, 5};
    std::vector<std::string> loadingEvents;
    int checkIpNum = 0;
    std::vector<std::size_t> resets;
};

class MemorySettings : public SettingsStore
{
public:
    ClashConfig patchClashConfig() const override { return patch; }
    // The callback gets the current value and returns a complete replacement. The assignment
    // follows its return, so a callback that throws leaves the old value in place; the two
    // updaters below work the same way.
    void updatePatchClashConfig(const std::function<ClashConfig(const ClashConfig &)> &update) override
    {
        patch = update(patch);
    }
    AppSettingProps appSetting() const override { return app; }
    void updateAppSetting(const std::function<AppSettingProps(const AppSettingProps &)> &update) override
    {
        app = update(app);
    }
    NetworkProps networkSetting() const override { return network; }
    void updateNetworkSetting(const std::function<NetworkProps(const NetworkProps &)> &update) override
    {
        network = update(network);
    }
    bool overrideDns() const override { return dnsOverride; }
    // Derived from patch on each call, so it follows updatePatchClashConfig without a copy to keep
    // in step. Fields not set here keep their defaults.
    UpdateParams updateParams() const override
    {
        UpdateParams params;
        params.tun = patch.tun;
        params.mode = patch.mode;
        params.mixedPort = patch.mixedPort;
        return params;
    }
    // A snapshot assembled from the three property fields; changing the returned value does not
    // alter the store.
    Config config() const override
    {
        Config c;
        c.appSettingProps = app;
        c.patchClashConfig = patch;
        c.networkProps = network;
        return c;
    }
    // A missing and an empty address both fall back to the test address in the app settings.
    std::string realTestUrl(const std::optional<std::string> &url) const override
    {
        return url && !url->empty() ? *url : app.testUrl;
    }

    ClashConfig patch;
    AppSettingProps app;
    NetworkProps network;
    bool dnsOverride = false;
};

class MemoryProfiles : public ProfileStore
{
public:
    // The current profile comes first when there is one; without it the list is just the extra
    // profiles.
    std::vector<Profile> profiles() const override
    {
        std::vector<Profile> list = profile ? std::vector<Profile>{*profile} : std::vector<Profile>{};
        list.insert(list.end(), extraProfiles.begin(), extraProfiles.end());
        return list;
    }
    std::optional<Profile> currentProfile() const override { return profile; }
    std::optional<std::int64_t> currentProfileId() const override
    {
        return profile ? std::optional<std::int64_t>(profile->id) : std::nullopt;
    }
    // Only records the request. With profile 1 held, setting id 2 appends 2 to currentIdSets while
    // currentProfileId still answers 1.
    void setCurrentProfileId(std::optional<std::int64_t> id) override { currentIdSets.push_back(id); }
    // Replaces the held profile whatever its id, so there is one slot and not a list. Taking the
    // argument by value keeps it in the coroutine's own frame.
    QCoro::Task<void> putProfile(Profile p) override
    {
        profile = std::move(p);
        co_return;
    }
    // Clears the slot only on a matching id; another id changes nothing, and extraProfiles is not
    // searched.
    void deleteProfile(std::int64_t id) override
    {
        if (profile && profile->id == id)
            profile.reset();
    }
    // Keeps just the front of the new order: given B then A, B becomes the current profile. An
    // empty list clears it.
    void reorderProfiles(std::vector<Profile> list) override
    {
        profile = list.empty() ? std::nullopt : std::optional<Profile>(list.front());
    }
    std::map<std::string, std::string> selectedMap() const override
    {
        return profile ? profile->selectedMap : std::map<std::string, std::string>{};
    }
    // Empty both when there is no profile and when the group has no selection; callers cannot tell
    // the two apart.
    std::optional<std::string> selectedProxyName(const std::string &groupName) const override
    {
        if (!profile)
            return std::nullopt;
        auto it = profile->selectedMap.find(groupName);
        return it == profile->selectedMap.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    // The id is passed through without being checked against the held profile, so nullopt gives a
    // state with no profile id.
    QCoro::Task<SetupState> setupState(std::optional<std::int64_t> id) override
    {
        SetupState state;
        state.profileId = id;
        state.addedRules = addedRules;
        co_return state;
    }
    // Keeps the latest flag for each key, whereas the start-up flag below keeps its whole history.
    void setIsUpdating(const std::string &key, bool updating) override { isUpdating[key] = updating; }
    void setStartupSubscriptionUpdating(bool updating) override { startupUpdatingEvents.push_back(updating); }
    QCoro::Task<std::vector<std::int64_t>> scriptIds() override
    {
        std::vector<std::int64_t> ids = scripts; // g++ 12 moves a member named in co_return
        co_return ids;
    }

    std::optional<Profile> profile;
    std::vector<Rule> addedRules;
    // Listed after the profile (the application's list never holds them; start-up updates may).
    std::vector<Profile> extraProfiles;
    std::vector<std::optional<std::int64_t>> currentIdSets;
    std::map<std::string, bool> isUpdating;
    std::vector<bool> startupUpdatingEvents;
    std::vector<std::int64_t> scripts;
};

class MemoryProxies : public ProxyStore
{
public:
    std::vector<Group> groups() const override { return groupList; }
    // Counts every store, even of an identical list, so a test can tell a repeated refresh from
    // none.
    void setGroups(std::vector<Group> g) override
    {
        groupList = std::move(g);
        ++groupStores;
    }
    // The same list as groups(), with no filtering by mode or visibility.
    std::vector<Group> currentGroups() const override { return groupList; }
    DelayMap delayMap() const override { return delays; }
    // Nested by address and then by name; missing levels are created, and a repeated pair
    // overwrites the earlier value. In setDelays the last duplicate therefore wins.
    void setDelay(const Delay &d) override { delays[d.url][d.name] = d.value; }
    void setDelays(const std::vector<Delay> &list) override
    {
        for (const auto &d : list)
            setDelay(d);
    }
    void clearDelays() override { delays.clear(); }
    // Removes the names under every address. An address whose last name goes stays as a key with
    // an empty map.
    void removeDelayNames(const std::set<std::string> &names) override
    {
        for (auto &[url, inner] : delays)
            std::erase_if(inner, [&](const auto &entry) { return names.count(entry.first) > 0; });
    }
    // Returns the number before raising it: the first call gives 0 and the second 1.
    std::int64_t addSortNum() override { return sortNum++; }
    ProxiesSortType proxiesSortType() const override { return sortType; }
    int proxiesColumns() const override { return 2; }
    void setProviders(std::vector<ExternalProvider> p) override { providers = std::move(p); }
    // Replaces entries with the same name in place. A null provider is ignored, and an unknown
    // name is not added.
    void setProvider(const std::optional<ExternalProvider> &p) override
    {
        if (!p)
            return;
        for (auto &entry : providers)
            if (entry.name == p->name)
                entry = *p;
    }

    std::vector<Group> groupList;
    int groupStores = 0;
    DelayMap delays;
    std::int64_t sortNum = 0;
    ProxiesSortType sortType = ProxiesSortType::none;
    std::vector<ExternalProvider> providers;
};

class MemoryView : public ViewStore
{
public:
    bool isMobile() const override { return false; }
    void setCurrentPageLabel(PageLabel label) override { page = label; }
    bool backBlock() const override { return blocked; }
    void setBackBlock(bool block) override { blocked = block; }
    void setViewSize(QSizeF size) override { viewSize = size; }
    void setSystemBrightness(Brightness b) override { brightness = b; }
    void setLocalIp(std::optional<std::string> ip) override { localIpEvents.push_back(ip); }
    NetworkDetectionState networkDetection() const override { return detection; }

    // Empty until a label is set, so a test can tell no call from a call with the default label;
    // viewSize and brightness work alike.
    std::optional<PageLabel> page;
    bool blocked = false;
    std::optional<QSizeF> viewSize;
    std::optional<Brightness> brightness;
    std::vector<std::optional<std::string>> localIpEvents;
    // No method here writes it; a test assigns it directly.
    NetworkDetectionState detection;
};

class MemoryDdnsStatus : public DdnsStatusStore
{
public:
    DdnsDetectionStatus ddnsDetectionStatus() const override { return ddns.first; }
    // The pair holds the latest state, while the history gathers messages without their status.
    // The initial message below never enters the history, which starts empty.
    void setDdnsDetection(DdnsDetectionStatus s, const std::string &message) override
    {
        ddns = {s, message};
        ddnsHistory.push_back(message);
    }

    std::pair<DdnsDetectionStatus, std::string> ddns{DdnsDetectionStatus::checking, "正在检查智能检测模式"};
    std::vector<std::string> ddnsHistory;
};

// The whole application state, handed to a controller as every feature's store.
class MemoryStore final : public MemoryRunState,
                          public MemorySettings,
                          public MemoryProfiles,
                          public MemoryProxies,
                          public MemoryView,
                          public MemoryDdnsStatus
{};
