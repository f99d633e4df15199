#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QSizeF>

#include <qcoro/qcorotask.h>

#include "enum/enums.h"
#include "models/app_setting_props.h"
#include "models/clash_config.h"
#include "models/compute_groups_state.h"
#include "models/config.h"
#include "models/core_messages.h"
#include "models/group.h"
#include "models/network_props.h"
#include "models/profile.h"
#include "models/selector_states.h"
#include "models/setup_state.h"
#include "models/traffic.h"

// The application state the controller reads and writes. The provider container implements it
// with the state providers of the same names; the controller never keeps a copy of its own.
class ControllerStore
{
public:
    virtual ~ControllerStore() = default;

    virtual CoreStatus coreStatus() const = 0;
    virtual void setCoreStatus(CoreStatus status) = 0;
    // Nothing: proxying is not running.
    virtual void setRunTime(std::optional<std::int64_t> runTime) = 0;
    virtual bool isStart() const = 0;
    virtual bool realTunEnable() const = 0;
    virtual void setRealTunEnable(bool enable) = 0;
    virtual bool isInit() const = 0;
    virtual void setInit(bool init) = 0;
    virtual std::int64_t version() const = 0;

    virtual ClashConfig patchClashConfig() const = 0;
    virtual void updatePatchClashConfig(const std::function<ClashConfig(const ClashConfig &)> &update) = 0;
    virtual AppSettingProps appSetting() const = 0;
    virtual NetworkProps networkSetting() const = 0;
    virtual bool overrideDns() const = 0;

    virtual std::optional<Profile> currentProfile() const = 0;
    // Keeps only this profile (the list never holds more than one).
    virtual QCoro::Task<void> putProfile(Profile profile) = 0;
    virtual std::map<std::string, std::string> selectedMap() const = 0;
    virtual QCoro::Task<SetupState> setupState(std::optional<std::int64_t> profileId) = 0;

    // The traffic history (newest 30 samples) and the totals since the start.
    virtual void addTraffic(Traffic traffic) = 0;
    virtual void clearTraffics() = 0;
    virtual void setTotalTraffic(Traffic traffic) = 0;
    // The busy flag of a screen; stopping keeps it visible at least a second after the start.
    virtual void startLoading(LoadingTag tag) = 0;
    virtual void stopLoading(LoadingTag tag) = 0;
    virtual TrayState trayState() const = 0;
    virtual UpdateParams updateParams() const = 0;
    virtual void updateAppSetting(const std::function<AppSettingProps(const AppSettingProps &)> &update) = 0;
    virtual void updateNetworkSetting(const std::function<NetworkProps(const NetworkProps &)> &update) = 0;
    // A full setup starts with an empty delay table and empty log and connection lists of
    // the given bound.
    virtual void resetDelaysLogsAndRequests(std::size_t bound) = 0;
    // Asks the network-detection card to look the public address up again.
    virtual void addCheckIp() = 0;
    // ----- groups and proxies
    virtual std::vector<Group> groups() const = 0;
    virtual void setGroups(std::vector<Group> groups) = 0;
    // Test URL -> proxy name -> latency in milliseconds (none: not measured).
    virtual DelayMap delayMap() const = 0;
    virtual void setDelay(const Delay &delay) = 0;
    // Several results at once, told to watchers once.
    virtual void setDelays(const std::vector<Delay> &delays) = 0;
    // Raises the re-sort counter; gives the value before.
    virtual std::int64_t addSortNum() = 0;
    virtual ProxiesSortType proxiesSortType() const = 0;
    virtual void setProviders(std::vector<ExternalProvider> providers) = 0;
    // Replaces the entry of the same name; none, or a name not in the list, changes nothing.
    virtual void setProvider(const std::optional<ExternalProvider> &provider) = 0;
    // Plain views of the state for code outside the screens.
    virtual bool isMobile() const = 0;
    // The groups shown for the current outbound mode.
    virtual std::vector<Group> currentGroups() const = 0;
    virtual std::optional<std::string> selectedProxyName(const std::string &groupName) const = 0;
    virtual int proxiesColumns() const = 0;
    // The given address when valid, else the settings' test URL.
    virtual std::string realTestUrl(const std::optional<std::string> &url) const = 0;

    // ----- profiles, store and view
    virtual std::vector<Profile> profiles() const = 0;
    virtual std::optional<std::int64_t> currentProfileId() const = 0;
    virtual void setCurrentProfileId(std::optional<std::int64_t> id) = 0;
    // Removes the profile from the list and from the database.
    virtual void deleteProfile(std::int64_t id) = 0;
    // Only the first entry stays, and is persisted.
    virtual void reorderProfiles(std::vector<Profile> profiles) = 0;
    // The per-profile flag shown while its subscription is being updated.
    virtual void setIsUpdating(const std::string &updatingKey, bool updating) = 0;
    virtual void setStartupSubscriptionUpdating(bool updating) = 0;
    // Empties the measured-delay table.
    virtual void clearDelays() = 0;
    // Removes these proxy names from the delays of every test address.
    virtual void removeDelayNames(const std::set<std::string> &names) = 0;
    virtual void setCurrentPageLabel(PageLabel label) = 0;
    virtual bool backBlock() const = 0;
    virtual void setBackBlock(bool block) = 0;
    // The whole settings document as it is now.
    virtual Config config() const = 0;
    virtual void setViewSize(QSizeF size) = 0;
    virtual void setSystemBrightness(Brightness brightness) = 0;
    virtual void setLocalIp(std::optional<std::string> ip) = 0;
    virtual NetworkDetectionState networkDetection() const = 0;
    // The ids of the stored override scripts, once the list is loaded.
    virtual QCoro::Task<std::vector<std::int64_t>> scriptIds() = 0;

    // ----- DDNS smart detection
    // The status the dashboard shows (ddnsSmartDetectionProvider).
    virtual DdnsDetectionStatus ddnsDetectionStatus() const = 0;
    virtual void setDdnsDetection(DdnsDetectionStatus status, const std::string &message) = 0;
};
