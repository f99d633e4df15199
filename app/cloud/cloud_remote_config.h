#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "common/completer.h"
#include "common/scheduler.h"
#include "ddns/ddns_debug_text.h"
#include "ddns/ddns_domain_map.h"
#include "models/cloud_version_model.h"
#include "remote_config/cloud_version_storage.h"

class CloudTransport;
class GlobalState;
class LoginState;

// The operator's remote configuration (three mirrors in random order, then the fallback mirror)
// and the DDNS node-domain map (fetch, canonical storage, change records and the test accounts'
// debug report), kept in a CloudVersionStorage. Reaches the operator through the transport.
class CloudRemoteConfig
{
public:
    // The throttled refresh of the proxies view starts at most one refresh in this long.
    static constexpr Millis kDdnsDisplayedFetchInterval{300'000};
    static constexpr const char *kDdnsDomainsPath = "/api/v1/ddns/domains";
    static constexpr const char *kDdnsDebugDialog = "DdnsMapChangedDebugDialog";

    // The transport outlives this part.
    explicit CloudRemoteConfig(CloudTransport &transport) : m_transport(transport) {}
    CloudRemoteConfig(const CloudRemoteConfig &) = delete;
    CloudRemoteConfig &operator=(const CloudRemoteConfig &) = delete;

    // --- Remote version configuration (cloud_remote_config.cpp) ---
    QCoro::Task<CloudVersionModel> fetchVersion();
    QCoro::Task<CloudVersionModel> getVersionInfo();
    static CloudVersionModel _decodeVersionResponse(const QByteArray &body);
    // Fetches the configuration and keeps it in the storage (where the transport's base address
    // candidates come from).
    QCoro::Task<CloudVersionModel> fetchAndKeepVersion();

    // --- DDNS node-domain map (cloud_remote_config_ddns.cpp) ---
    // True after a refresh whose request got an answer; false after a refresh with the feature
    // off or a failed request.
    bool lastDdnsFetchSucceeded = false;
    // Fetches the map; true when the active profile has to be rewritten. Never fails.
    QCoro::Task<bool> refreshDdnsDomainMap();
    // Forgets the map and its working maps, stored ones included; true when there was any.
    QCoro::Task<bool> clearDdnsState();
    // The proxies view's refresh: one per kDdnsDisplayedFetchInterval, joining a running one.
    QCoro::Task<void> fetchDdnsAfterProxyLinesDisplayed();
    // The text of the open debug dialog (none while no dialog is open).
    std::optional<std::string> ddnsDebugText() const;
    bool ddnsDebugDialogOpen() const { return _ddnsDebugDialogOpen; }

    // The sign-in whose account decides whether the debug dialog shows (test accounts only; none
    // while unset). Set by the owner of the sign-in state, which outlives it or unsets it.
    void setLoginState(LoginState *login) { m_loginState = login; }
    LoginState *loginState() const { return m_loginState; }
    // The run's global state, whose screens show the debug dialog (none while unset). Set by its
    // owner, which outlives it or unsets it.
    void setGlobal(GlobalState *global) { m_global = global; }
    // Where the loaded remote configuration and the DDNS map are kept: the run's, set by its owner,
    // which outlives the client or unsets it; the part's own while none is set.
    void setVersionStorage(CloudVersionStorage *storage) { m_versionStorage = storage ? storage : &m_ownVersionStorage; }
    CloudVersionStorage &versionStorage() { return *m_versionStorage; }
    const CloudVersionStorage &versionStorage() const { return *m_versionStorage; }

private:
    std::vector<std::string> mirrorUrls() const;
    std::string fallbackMirrorUrl() const;
    QCoro::Task<CloudVersionModel> fetchMirror(std::string url, bool fallback);
    QCoro::Task<bool> _getNodedetail();
    QCoro::Task<void> _ensureDdnsDomainsConfigLoaded();
    std::string _resolveDdnsDomainsUrl() const;
    void _recordDdnsMapChanges(const TextMap &oldMap, const TextMap &newMap);
    void _showDdnsMapChangedDebugDialog(const std::vector<DdnsDomainMap::Change> &changes, std::size_t entryCount);

    CloudTransport &m_transport;
    LoginState *m_loginState = nullptr;
    GlobalState *m_global = nullptr;
    CloudVersionStorage m_ownVersionStorage;
    CloudVersionStorage *m_versionStorage = &m_ownVersionStorage;

    std::optional<Future<void>> _ddnsConfigLoad;
    std::optional<Future<void>> _ddnsDisplayedFetch;
    std::optional<qint64> _ddnsDisplayedFetchTime; // monotonic ms
    std::shared_ptr<DdnsDebugText> _ddnsDebugText;
    bool _ddnsDebugDialogOpen = false;
    std::optional<qint64> _lastDdnsMapChangeAt; // monotonic ms
};
