#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QUrl>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_timing.h"
#include "remote_config/cloud_version_storage.h"
#include "ddns/ddns_debug_text.h"
#include "ddns/ddns_domain_map.h"
#include "ddns/ddns_map_source.h"
#include "cloud/model/cloud_goods_model.h"
#include "cloud/model/cloud_invite_model.h"
#include "cloud/model/cloud_login_model.h"
#include "cloud/model/cloud_order_model.h"
#include "cloud/model/cloud_subscribe_model.h"
#include "cloud/model/cloud_ticket_model.h"
#include "common/completer.h"
#include "models/json_reader.h"
#include "request/http_client.h"

class LoginState;

// The one client of the operator's cloud API (answers under /api/v1/ at a base address chosen at
// run time), of its remote version configuration and of the support calls around them.
//
// Every API call waits for a base address, then runs inside the failover: up to three attempts on
// the same address (the retry rule), a re-run when another call has already replaced the address
// meanwhile, and one switch to another address after a single shared recovery. Calls that create
// something on the server (orders, checkouts, transfers, tickets, registrations) are sent again,
// here or elsewhere, only when the failed request never left (connect time-out, refused
// connection, failed host lookup, TLS failure): a retry after a lost answer could buy twice.
//
// Request addresses with their query (the passport calls carry the password there) never reach a
// log line or an error text; everything is logged through redactUrl.
//
// One per run, owned by whoever runs the program (the application services, a tool's main, a
// test) and handed to what calls the cloud; there is no process-wide client. It must outlive every
// call into it, and go before the application object its network managers live on.
class CloudRequest final : public DdnsMapSource
{
public:
    static constexpr const char *kProbePath = "/api/v1/guest/comm/config";
    static constexpr const char *kUserAgent =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";
    // Extra-data markers of a request.
    static constexpr const char *kRouteProbe = "_cloudRouteProbe";
    static constexpr const char *kProxyFallback = "_cloudProxyFallback";
    static constexpr const char *kNonIdempotent = "_cloudNonIdempotent";
    // The most bytes of one answer (API, version configuration, DDNS map): the largest the
    // operator sends are lists of kilobytes; one past this is refused as it arrives.
    static constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;

    struct Options
    {
        CloudTiming timing;
        // The uniform pick among reachable base addresses and the mirror shuffle; a fresh unseeded
        // generator by default.
        std::function<std::size_t(std::size_t count)> randomIndex;
        // The environment's proxy directive for an address ("DIRECT" or "PROXY host:port"); the
        // standard proxy variables by default.
        std::function<std::string(const QUrl &)> environmentProxy;
        // The mirrors; the operator settings by default.
        std::optional<std::vector<std::string>> mirrorUrls;
        std::optional<std::string> fallbackMirrorUrl;
    };

    CloudRequest();
    explicit CloudRequest(Options options);
    ~CloudRequest() override;
    CloudRequest(const CloudRequest &) = delete;
    CloudRequest &operator=(const CloudRequest &) = delete;

    const CloudTiming &timing() const { return m_options.timing; }
    std::string baseUrl;

    // --- Transport ---
    using Send = std::function<QCoro::Task<HttpResponse>()>;
    using Failure = std::exception_ptr;
    QCoro::Task<HttpResponse> _safeRequest(Send send, std::function<bool(const Failure &)> shouldRetry = {});
    bool _shouldRetrySameBaseUrl(const Failure &failure) const;
    bool _isRecoverableBaseUrlFailure(const Failure &failure) const;
    bool _isAuthenticatedForbiddenFailure(const Failure &failure) const;
    static bool shouldFailoverAuthenticatedRequest(const std::optional<std::string> &authorization,
                                                   std::optional<int> status, const QUrl &url);
    static std::optional<std::string> _authorizationHeader(const std::vector<std::pair<std::string, std::string>> &headers);
    static std::optional<std::string> _uriOrigin(const QUrl &url);
    static std::optional<std::string> _uriOrigin(const std::string &url);
    bool _failedRequestUsesStaleBaseUrl(const Failure &failure) const;
    // Whether a failure proves the request never reached the server (the only failures after which
    // a call that creates something may be sent again).
    static bool _requestNeverSent(const Failure &failure);

    template<typename T>
    QCoro::Task<T> _withBaseUrlRecovery(std::function<QCoro::Task<T>()> action, bool idempotent = true);
    QCoro::Task<void> _recoverBaseUrl(std::optional<std::string> failedOrigin);
    QCoro::Task<void> _ensureBaseUrlNonEmpty();
    QCoro::Task<std::string> _authData();

    // One API exchange in the shape every operation shares; the answer's body decoded as JSON
    // (null for an empty body; a body that is not JSON fails with a parse error).
    struct ApiCall
    {
        QByteArray method = "GET";
        std::string path;
        std::vector<std::pair<std::string, std::string>> query;
        std::optional<Json> body;
        bool authenticated = true;
        bool idempotent = true;
    };
    QCoro::Task<Json> _api(ApiCall call);
    QCoro::Task<Json> _authedGet(std::string path, std::vector<std::pair<std::string, std::string>> query = {});
    QCoro::Task<Json> _authedPost(std::string path, std::optional<Json> data = std::nullopt,
                                  std::vector<std::pair<std::string, std::string>> query = {}, bool idempotent = true);

    // A GET or POST through the direct client with the fixed headers and the proxy fallback.
    QCoro::Task<HttpResponse> _sendDirect(HttpRequestOptions request);

    static bool _isApiSuccess(const Json &body);
    static void _ensureApiSuccess(const Json &body);
    static std::optional<std::string> _responseMessage(const Json &body);
    static std::string errorMessage(const std::exception_ptr &error, const std::string &fallback = "数据异常");

    QCoro::Task<double> getUserBalance();

    // --- Base address ---
    QCoro::Task<void> refreshBaseUrl(std::set<std::string> excludedOrigins = {});
    QCoro::Task<void> primeBaseUrlFromCache();
    QCoro::Task<void> clearBaseUrlCache();
    static std::string _normalizeBaseUrl(const std::string &text);
    static std::vector<std::string> _uniqueNormalizedBaseUrls(const std::vector<std::string> &list,
                                                              const std::optional<std::string> &extra);
    QCoro::Task<std::optional<std::string>> _pickRandomReachableBaseUrl(std::vector<std::string> candidates);
    static bool _isValidConfigProbeResponse(const HttpResponse &response);
    static std::optional<Json> _decodeJsonObject(const Json &value);
    static std::optional<Json> _decodeJsonObject(const QByteArray &body);
    int baseUrlRefreshGeneration() const { return m_baseUrlRefreshGeneration; }

    // --- Remote version configuration ---
    QCoro::Task<CloudVersionModel> fetchVersion();
    QCoro::Task<CloudVersionModel> getVersionInfo();
    static CloudVersionModel _decodeVersionResponse(const QByteArray &body);
    QCoro::Task<bool> clearDdnsState() override;

    // --- DDNS node-domain map ---
    // The throttled refresh of the proxies view starts at most one refresh in this long.
    static constexpr Millis kDdnsDisplayedFetchInterval{300'000};
    static constexpr const char *kDdnsDomainsPath = "/api/v1/ddns/domains";
    static constexpr const char *kDdnsDebugDialog = "DdnsMapChangedDebugDialog";
    // True after a refresh whose request got an answer; false after a refresh with the feature
    // off or a failed request.
    bool lastDdnsFetchSucceeded = false;
    bool ddnsFetchSucceeded() const override { return lastDdnsFetchSucceeded; }
    // Fetches the map; true when the active profile has to be rewritten. Never fails.
    QCoro::Task<bool> refreshDdnsDomainMap() override;
    // The proxies view's refresh: one per kDdnsDisplayedFetchInterval, joining a running one.
    QCoro::Task<void> fetchDdnsAfterProxyLinesDisplayed();
    QCoro::Task<bool> _getNodedetail();
    QCoro::Task<void> _ensureDdnsDomainsConfigLoaded();
    std::string _resolveDdnsDomainsUrl() const;
    void _recordDdnsMapChanges(const TextMap &oldMap, const TextMap &newMap);
    void _showDdnsMapChangedDebugDialog(const std::vector<DdnsDomainMap::Change> &changes, std::size_t entryCount);
    // The text of the open debug dialog (none while no dialog is open).
    std::optional<std::string> ddnsDebugText() const;
    bool ddnsDebugDialogOpen() const { return _ddnsDebugDialogOpen; }
    // The sign-in whose account decides whether the debug dialog shows (test accounts only; none
    // while unset). Set by the owner of the sign-in state, which outlives it or unsets it.
    void setLoginState(LoginState *login) { m_loginState = login; }
    LoginState *loginState() const { return m_loginState; }
    // Where the loaded remote configuration and the DDNS map are kept: the run's, set by its owner,
    // which outlives the client or unsets it; the client's own while none is set.
    void setVersionStorage(CloudVersionStorage *storage) { m_versionStorage = storage ? storage : &m_ownVersionStorage; }
    CloudVersionStorage &versionStorage() { return *m_versionStorage; }
    const CloudVersionStorage &versionStorage() const { return *m_versionStorage; }

    // --- Account and subscription ---
    QCoro::Task<bool> sendEmail(std::string email);
    QCoro::Task<CloudLoginModel> login(std::string email, std::string password);
    QCoro::Task<CloudLoginModel> register_(std::string emailCode, std::string email, std::string inviteCode,
                                           std::string password);
    QCoro::Task<bool> resetPwd(std::string emailCode, std::string email, std::string password);
    QCoro::Task<CloudSubscribeModel> getSubscribe();

    // --- Plans ---
    QCoro::Task<CloudGoodsModel> getGoodsList();
    QCoro::Task<CloudGoodsDetailsModel> getGoodsDetails(Json id);

    // --- Referral, commission, tickets ---
    QCoro::Task<CloudInviteWelfareModel> getInviteWelfare();
    QCoro::Task<bool> createInviteCode();
    QCoro::Task<CloudInviteUsersModel> getInviteUsers();
    QCoro::Task<double> getUserCommissionBalance();
    QCoro::Task<bool> transferCommissionToBalance(long long amount);
    QCoro::Task<CloudTicketListModel> getTicketList();
    QCoro::Task<CloudTicketDetailModel> getTicketDetail(Json id);
    QCoro::Task<bool> createTicket(int level, std::string message, std::string subject);
    QCoro::Task<bool> replyTicket(Json id, std::string message);
    QCoro::Task<bool> closeTicket(Json id);

    // --- Orders, payment, coupons ---
    QCoro::Task<CloudGoodsPayMethod> getPayMethod();
    QCoro::Task<CloudCouponModel> checkCoupon(std::string code, Json planId);
    QCoro::Task<std::string> getTradeNo(std::string period, Json planId, std::string couponCode);
    QCoro::Task<CloudOrderDetailsModel> getOrderDetails(std::string tradeNo);
    QCoro::Task<CloudPayModel> getPayUrl(std::string tradeNo, std::string methodId);
    QCoro::Task<CloudOrderModel> getOrderList();
    QCoro::Task<bool> cancelOrder(std::string tradeNo);

    HttpClient &directClient() { return *m_directClient; }
    HttpClient &proxyClient() { return *m_proxyClient; }
    // The standard proxy variables' choice for an address: "DIRECT" or "PROXY host:port".
    static std::string environmentProxyDirective(const QUrl &url);

private:
    std::size_t randomIndex(std::size_t count);
    std::vector<std::string> mirrorUrls() const;
    std::string fallbackMirrorUrl() const;
    QCoro::Task<CloudVersionModel> fetchMirror(std::string url, bool fallback);
    QCoro::Task<std::optional<std::string>> probe(std::string candidate);
    HttpRequestOptions baseRequest(QByteArray method, QUrl url) const;

    Options m_options;
    std::unique_ptr<HttpClient> m_directClient;
    std::unique_ptr<HttpClient> m_proxyClient;
    std::optional<Future<void>> m_baseUrlRecovery;
    std::uint64_t m_recoveryId = 0;
    int m_baseUrlRefreshGeneration = 0;
    LoginState *m_loginState = nullptr;
    CloudVersionStorage m_ownVersionStorage;
    CloudVersionStorage *m_versionStorage = &m_ownVersionStorage;

    std::optional<Future<void>> _ddnsConfigLoad;
    std::optional<Future<void>> _ddnsDisplayedFetch;
    std::optional<qint64> _ddnsDisplayedFetchTime; // monotonic ms
    std::shared_ptr<DdnsDebugText> _ddnsDebugText;
    bool _ddnsDebugDialogOpen = false;
    std::optional<qint64> _lastDdnsMapChangeAt; // monotonic ms
};

#include "cloud/cloud_request_recovery.h"
