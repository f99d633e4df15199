#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "models/compute_groups_state.h"
#include "models/core_messages.h"
#include "models/profile.h"
#include "models/group.h"
#include "models/traffic.h"

// The calls the application controller makes to the proxy core. The core channel's controller
// implements it; tests drive the controller's decisions with a scripted one.
class CoreGateway
{
public:
    using PreloadInvoke = std::function<QCoro::Task<void>()>;

    virtual ~CoreGateway() = default;

    // A core socket is attached.
    virtual bool isCompleted() const = 0;
    // Starts the core and waits for its connection: the empty text, or the failure message.
    virtual QCoro::Task<std::string> preload() = 0;
    virtual QCoro::Task<void> shutdown(bool waitForSocketClose) = 0;
    // Shuts the core down and closes the control server (exit).
    virtual QCoro::Task<void> destroy() = 0;
    // Kills at once every core this application started that may still run (the exit's last step).
    virtual void killStartedCores() = 0;
    virtual QCoro::Task<bool> getIsInit() = 0;
    // Copies the geodata files, then initialises the kernel with the home directory and version.
    virtual QCoro::Task<bool> init(std::int64_t version) = 0;
    // The profile's configuration read by the core from a short-lived plain copy of the store.
    virtual QCoro::Task<Json> getConfig(std::int64_t profileId) = 0;
    // Hands "config.yaml" to the core. The empty text on success, the core's error text otherwise,
    // nothing when the core gave no answer. preloadInvoke runs once the request is sent.
    virtual QCoro::Task<std::optional<std::string>> setupConfig(SetupParams params, PreloadInvoke preloadInvoke) = 0;
    virtual QCoro::Task<std::string> updateConfig(UpdateParams params) = 0;
    virtual QCoro::Task<void> resetTraffic() = 0;
    virtual QCoro::Task<Traffic> getTraffic(bool onlyStatisticsProxy) = 0;
    virtual QCoro::Task<Traffic> getTotalTraffic(bool onlyStatisticsProxy) = 0;
    // ----- groups and proxies
    // The core's groups with their proxies, sorted and with the selections applied.
    virtual QCoro::Task<std::vector<Group>> getProxiesGroups(std::string defaultTestUrl, DelayMap delayMap,
                                                             SelectedMap selectedMap, ProxiesSortType sortType) = 0;
    // The empty text when the core switched, else its error text.
    virtual QCoro::Task<std::string> changeProxy(ChangeProxyParams params) = 0;
    // Started without waiting.
    virtual void closeConnections() = 0;
    virtual void resetConnections() = 0;
    virtual QCoro::Task<std::vector<ExternalProvider>> getExternalProviders() = 0;
    // Nothing when the core's answer is unusable.
    virtual QCoro::Task<std::optional<ExternalProvider>> getExternalProvider(std::string name) = 0;
    // The empty text on success, else the core's error text.
    virtual QCoro::Task<std::string> updateExternalProvider(std::string name) = 0;

    // ----- profiles, store and view
    // The core deletes a file or folder: the empty text, or its error text.
    virtual QCoro::Task<std::string> deleteFile(QString path) = 0;
    // Downloads the profile's subscription, has the core validate it and stores it encrypted: the
    // profile with the label and usage figures of the answer and the update time.
    virtual QCoro::Task<Profile> updateProfileDocument(Profile profile, bool applyServerReplacement) = 0;
    // The same for a document the user picked.
    virtual QCoro::Task<Profile> saveProfileDocument(Profile profile, QByteArray bytes, bool applyServerReplacement) = 0;

    // ----- DDNS
    // The core checks a configuration text: the empty text when it accepts it, else its error
    // text (also when it gives no answer).
    virtual QCoro::Task<std::string> validateConfigWithData(std::string text) = 0;
    // One latency measurement of a proxy at a test address; value -1 on failure or time-out.
    virtual QCoro::Task<Delay> getDelay(std::string testUrl, std::string proxyName) = 0;
};
