/*
 * Puts six store interfaces on one object, so the same instance can be handed out as any of them.
 * Each profile, view or settings call defined in the accompanying source goes straight to the
 * container: a read asks it for a provider's value, a write goes through that provider's notifier.
 * The object keeps no copy of any value, so two stores built over one container work on the same
 * state. Work that has to wait, such as saving a profile or listing script ids, is returned as a
 * task.
 */
#pragma once

#include "controller/run_state_store.h"
#include "controller/view_store.h"
#include "ddns/ddns_status_store.h"
#include "providers/profile_store.h"
#include "providers/proxy_store.h"
#include "providers/settings_store.h"
#include "state/provider_container.h"

// The controller's state held in the application's providers of the same names: every feature's
// store over the one container.
class ProviderControllerStore final : public RunStateStore,
                                      public SettingsStore,
                                      public ProfileStore,
                                      public ProxyStore,
                                      public ViewStore,
                                      public DdnsStatusStore
{
public:
    // Keeps a reference and takes no ownership, so the container must outlive this store and each
    // task started from it.
    explicit ProviderControllerStore(state::ProviderContainer &container) : m_container(container) {}

    // ----- RunStateStore
    CoreStatus coreStatus() const override;
    void setCoreStatus(CoreStatus status) override;
    // An empty optional is a value of its own here, different from a run time of 0.
    void setRunTime(std::optional<std::int64_t> runTime) override;
    bool isStart() const override;
    bool realTunEnable() const override;
    void setRealTunEnable(bool enable) override;
    bool isInit() const override;
    void setInit(bool init) override;
    std::int64_t version() const override;
    TrayState trayState() const override;
    void addTraffic(Traffic traffic) override;
    void clearTraffics() override;
    void setTotalTraffic(Traffic traffic) override;
    void startLoading(LoadingTag tag) override;
    void stopLoading(LoadingTag tag) override;
    void resetDelaysLogsAndRequests(std::size_t bound) override;
    void addCheckIp() override;

    // ----- SettingsStore
    ClashConfig patchClashConfig() const override;
    // The caller passes a function from the old document to the new one, so changing one field
    // keeps the others without a separate read first.
    void updatePatchClashConfig(const std::function<ClashConfig(const ClashConfig &)> &update) override;
    AppSettingProps appSetting() const override;
    void updateAppSetting(const std::function<AppSettingProps(const AppSettingProps &)> &update) override;
    NetworkProps networkSetting() const override;
    void updateNetworkSetting(const std::function<NetworkProps(const NetworkProps &)> &update) override;
    bool overrideDns() const override;
    UpdateParams updateParams() const override;
    Config config() const override;
    std::string realTestUrl(const std::optional<std::string> &url) const override;

    // ----- ProfileStore
    std::vector<Profile> profiles() const override;
    // Returned by value: edits to the result stay in the caller's copy until it goes back through
    // putProfile.
    std::optional<Profile> currentProfile() const override;
    std::optional<std::int64_t> currentProfileId() const override;
    void setCurrentProfileId(std::optional<std::int64_t> id) override;
    // The profile is taken by value because the task may still need it after the caller's own
    // object is gone.
    QCoro::Task<void> putProfile(Profile profile) override;
    void deleteProfile(std::int64_t id) override;
    void reorderProfiles(std::vector<Profile> profiles) override;
    std::map<std::string, std::string> selectedMap() const override;
    std::optional<std::string> selectedProxyName(const std::string &groupName) const override;
    QCoro::Task<SetupState> setupState(std::optional<std::int64_t> profileId) override;
    void setIsUpdating(const std::string &updatingKey, bool updating) override;
    void setStartupSubscriptionUpdating(bool updating) override;
    QCoro::Task<std::vector<std::int64_t>> scriptIds() override;

    // ----- ProxyStore
    std::vector<Group> groups() const override;
    void setGroups(std::vector<Group> groups) override;
    std::vector<Group> currentGroups() const override;
    DelayMap delayMap() const override;
    void setDelay(const Delay &delay) override;
    void setDelays(const std::vector<Delay> &delays) override;
    void clearDelays() override;
    void removeDelayNames(const std::set<std::string> &names) override;
    std::int64_t addSortNum() override;
    ProxiesSortType proxiesSortType() const override;
    int proxiesColumns() const override;
    void setProviders(std::vector<ExternalProvider> providers) override;
    // ProxyGroups::setProvider passes an empty optional on unfiltered, so an implementation has to
    // accept the case of no provider.
    void setProvider(const std::optional<ExternalProvider> &provider) override;

    // ----- ViewStore
    bool isMobile() const override;
    void setCurrentPageLabel(PageLabel label) override;
    bool backBlock() const override;
    void setBackBlock(bool block) override;
    void setViewSize(QSizeF size) override;
    void setSystemBrightness(Brightness brightness) override;
    void setLocalIp(std::optional<std::string> ip) override;
    NetworkDetectionState networkDetection() const override;

    // ----- DdnsStatusStore
    DdnsDetectionStatus ddnsDetectionStatus() const override;
    void setDdnsDetection(DdnsDetectionStatus status, const std::string &message) override;

private:
    // The const of a method does not reach through this reference, so const readers may call
    // members of the container that are not const.
    state::ProviderContainer &m_container;
};
