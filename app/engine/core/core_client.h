#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/core_channel.h"
#include "models/compute_groups_state.h"
#include "models/core_messages.h"
#include "models/group.h"
#include "models/traffic.h"

// The typed facade over the core calls that the rest of the application uses. It turns the core's
// texts into records, replaces unreadable answers by default records (logging them), and runs a
// few calls without waiting, only logging their failures.
class CoreClient
{
public:
    explicit CoreClient(CoreChannel &service);

    // True while a core socket is attached.
    bool isCompleted() const;

    QCoro::Task<std::string> preload();
    QCoro::Task<void> shutdown(bool waitForSocketClose);
    QCoro::Task<void> destroy();
    void killStartedCores();

    // Copies the geodata into the home directory, then initialises the core with that directory.
    QCoro::Task<bool> init(std::int64_t version);
    QCoro::Task<bool> isInit();
    QCoro::Task<void> requestGc();
    QCoro::Task<void> crash();

    // Writes the text to a private temporary file, asks the core to validate it and deletes the
    // file whatever the answer: "" when the core accepts it, else the core's error text.
    QCoro::Task<std::string> validateConfigWithData(std::string text);
    QCoro::Task<std::string> updateConfig(UpdateParams params);
    // A plain configuration file as the core parsed it, its rule list under "rules". Fails with
    // the core's error text, or when the answer is not an object. A stored profile is lent to it
    // as a plain copy by its reader (ChannelCoreGateway::getConfig).
    QCoro::Task<Json> getConfigOfPlainFile(QString path);
    // Fails when the answer is not a valid groups-and-proxies object.
    QCoro::Task<ProxiesData> getProxies();
    QCoro::Task<std::vector<Group>> getProxiesGroups(std::string defaultTestUrl, DelayMap delayMap,
                                                     SelectedMap selectedMap, ProxiesSortType sortType);
    QCoro::Task<std::string> changeProxy(ChangeProxyParams params);
    QCoro::Task<Traffic> getTraffic(bool onlyStatisticsProxy);
    QCoro::Task<Traffic> getTotalTraffic(bool onlyStatisticsProxy);
    QCoro::Task<Delay> getDelay(std::string testUrl, std::string proxyName);
    QCoro::Task<std::vector<ExternalProvider>> getExternalProviders();
    QCoro::Task<std::optional<ExternalProvider>> getExternalProvider(std::string name);
    QCoro::Task<std::string> updateExternalProvider(std::string name);
    QCoro::Task<std::string> sideLoadExternalProvider(std::string content, std::string providerName);
    QCoro::Task<bool> startListener();
    QCoro::Task<bool> stopListener();
    QCoro::Task<std::int64_t> getMemory();
    // `preloadInvoke` runs while the core applies the configuration, without being waited for.
    QCoro::Task<std::string> setupConfig(SetupParams params, std::function<QCoro::Task<void>()> preloadInvoke = {});
    QCoro::Task<std::string> deleteFile(QString path);

    // Started without waiting; a failure only writes a debug line.
    void resetTraffic();
    void closeConnections();
    void resetConnections();
    void startLog();
    void stopLog();

private:
    static void observeCoreCall(std::function<QCoro::Task<void>()> call, std::string name);
    QCoro::Task<Traffic> readTraffic(std::string answer, const char *what);

    CoreChannel &m_interface;
};
