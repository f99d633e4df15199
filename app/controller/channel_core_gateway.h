#pragma once

#include "core/core_gateway.h"

class AppPath;
class CloudVersionStorage;
class CoreClient;

// The application controller's view of the real core channel. A downloaded or saved document's
// servers are rewritten from the given remote configuration's DDNS map (none: never).
class ChannelCoreGateway : public CoreGateway
{
public:
    // The profiles are read from the given file locations; their owner outlives the gateway.
    ChannelCoreGateway(CoreClient &controller, AppPath &paths, CloudVersionStorage *cloudVersion = nullptr)
        : m_controller(controller), m_paths(paths), m_cloudVersion(cloudVersion)
    {
    }

    bool isCompleted() const override;
    QCoro::Task<std::string> preload() override;
    QCoro::Task<void> shutdown(bool waitForSocketClose) override;
    QCoro::Task<void> destroy() override;
    void killStartedCores() override;
    QCoro::Task<bool> getIsInit() override;
    QCoro::Task<bool> init(std::int64_t version) override;
    QCoro::Task<Json> getConfig(std::int64_t profileId) override;
    QCoro::Task<std::optional<std::string>> setupConfig(SetupParams params, PreloadInvoke preloadInvoke) override;
    QCoro::Task<std::string> updateConfig(UpdateParams params) override;
    QCoro::Task<void> resetTraffic() override;
    QCoro::Task<Traffic> getTraffic(bool onlyStatisticsProxy) override;
    QCoro::Task<Traffic> getTotalTraffic(bool onlyStatisticsProxy) override;

    // ----- groups and proxies
    QCoro::Task<std::vector<Group>> getProxiesGroups(std::string defaultTestUrl, DelayMap delayMap,
                                                     SelectedMap selectedMap, ProxiesSortType sortType) override;
    QCoro::Task<std::string> changeProxy(ChangeProxyParams params) override;
    void closeConnections() override;
    void resetConnections() override;
    QCoro::Task<std::vector<ExternalProvider>> getExternalProviders() override;
    QCoro::Task<std::optional<ExternalProvider>> getExternalProvider(std::string name) override;
    QCoro::Task<std::string> updateExternalProvider(std::string name) override;

    // ----- profiles, store and view
    QCoro::Task<std::string> deleteFile(QString path) override;
    QCoro::Task<Profile> updateProfileDocument(Profile profile, bool applyServerReplacement) override;
    QCoro::Task<Profile> saveProfileDocument(Profile profile, QByteArray bytes, bool applyServerReplacement) override;

    // ----- DDNS
    QCoro::Task<std::string> validateConfigWithData(std::string text) override;
    QCoro::Task<Delay> getDelay(std::string testUrl, std::string proxyName) override;

private:
    CoreClient &m_controller;
    AppPath &m_paths;
    CloudVersionStorage *m_cloudVersion = nullptr;
};
