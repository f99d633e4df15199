#pragma once

#include <exception>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QUrl>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_account.h"
#include "cloud/cloud_plan_store.h"
#include "cloud/cloud_remote_config.h"
#include "cloud/cloud_tickets_referral.h"
#include "cloud/cloud_transport.h"
#include "ddns/ddns_map_source.h"
#include "l10n/fixed_texts.h"

class LoginState;

// The one client of the operator's cloud API (answers under /api/v1/ at a base address chosen at
// run time), of its remote version configuration and of the support calls around them. What
// callers see is here; the work is its parts', one job each: how the operator is reached
// (`CloudTransport`: the base address and the failover every call runs inside), the remote
// configuration and the DDNS map (`CloudRemoteConfig`), the account (`CloudAccount`), the plan
// store and orders (`CloudPlanStore`), tickets and referral (`CloudTicketsReferral`).
//
// One per run, owned by whoever runs the program (the application services, a tool's main, a
// test) and handed to what calls the cloud; there is no process-wide client. It must outlive every
// call into it, and go before the application object its network managers live on.
class CloudRequest final : public DdnsMapSource
{
    CloudTransport m_transport;
    CloudRemoteConfig m_remoteConfig;
    CloudAccount m_account;
    CloudPlanStore m_planStore;
    CloudTicketsReferral m_ticketsReferral;

public:
    using Options = CloudTransport::Options;
    using Failure = CloudTransport::Failure;
    static constexpr const char *kProbePath = CloudTransport::kProbePath;
    static constexpr const char *kUserAgent = CloudTransport::kUserAgent;
    static constexpr qint64 kMaxAnswerBytes = CloudTransport::kMaxAnswerBytes;
    static constexpr const char *kDdnsDebugDialog = CloudRemoteConfig::kDdnsDebugDialog;

    CloudRequest();
    explicit CloudRequest(Options options);
    ~CloudRequest() override;
    CloudRequest(const CloudRequest &) = delete;
    CloudRequest &operator=(const CloudRequest &) = delete;

    const CloudTiming &timing() const { return m_transport.timing(); }
    // The transport's base address.
    std::string &baseUrl;

    // --- Transport ---
    bool _shouldRetrySameBaseUrl(const Failure &failure) const { return m_transport._shouldRetrySameBaseUrl(failure); }
    bool _isRecoverableBaseUrlFailure(const Failure &failure) const
    {
        return m_transport._isRecoverableBaseUrlFailure(failure);
    }
    static bool shouldFailoverAuthenticatedRequest(const std::optional<std::string> &authorization,
                                                   std::optional<int> status, const QUrl &url)
    {
        return CloudTransport::shouldFailoverAuthenticatedRequest(authorization, status, url);
    }
    static std::optional<std::string> _authorizationHeader(const std::vector<std::pair<std::string, std::string>> &headers)
    {
        return CloudTransport::_authorizationHeader(headers);
    }
    static std::optional<std::string> _uriOrigin(const QUrl &url) { return CloudTransport::_uriOrigin(url); }
    static std::optional<std::string> _uriOrigin(const std::string &url) { return CloudTransport::_uriOrigin(url); }
    static bool _isApiSuccess(const Json &body) { return CloudTransport::_isApiSuccess(body); }
    static void _ensureApiSuccess(const Json &body) { CloudTransport::_ensureApiSuccess(body); }
    static std::optional<std::string> _responseMessage(const Json &body) { return CloudTransport::_responseMessage(body); }
    static std::string errorMessage(const std::exception_ptr &error, const std::string &fallback = FixedText::cloudDataError)
    {
        return CloudTransport::errorMessage(error, fallback);
    }
    // The standard proxy variables' choice for an address: "DIRECT" or "PROXY host:port".
    static std::string environmentProxyDirective(const QUrl &url) { return CloudTransport::environmentProxyDirective(url); }

    // --- Base address ---
    QCoro::Task<void> refreshBaseUrl(std::set<std::string> excludedOrigins = {})
    {
        return m_transport.refreshBaseUrl(std::move(excludedOrigins));
    }
    QCoro::Task<void> primeBaseUrlFromCache() { return m_transport.primeBaseUrlFromCache(); }
    QCoro::Task<void> clearBaseUrlCache() { return m_transport.clearBaseUrlCache(); }
    static std::string _normalizeBaseUrl(const std::string &text) { return CloudTransport::_normalizeBaseUrl(text); }
    static std::vector<std::string> _uniqueNormalizedBaseUrls(const std::vector<std::string> &list,
                                                              const std::optional<std::string> &extra)
    {
        return CloudTransport::_uniqueNormalizedBaseUrls(list, extra);
    }
    static bool _isValidConfigProbeResponse(const HttpResponse &response)
    {
        return CloudTransport::_isValidConfigProbeResponse(response);
    }
    int baseUrlRefreshGeneration() const { return m_transport.baseUrlRefreshGeneration(); }

    // --- Remote version configuration ---
    QCoro::Task<CloudVersionModel> fetchVersion() { return m_remoteConfig.fetchVersion(); }
    QCoro::Task<CloudVersionModel> getVersionInfo() { return m_remoteConfig.getVersionInfo(); }
    static CloudVersionModel _decodeVersionResponse(const QByteArray &body)
    {
        return CloudRemoteConfig::_decodeVersionResponse(body);
    }
    // Where the loaded remote configuration and the DDNS map are kept: the run's, set by its owner,
    // which outlives the client or unsets it; the client's own while none is set.
    void setVersionStorage(CloudVersionStorage *storage) { m_remoteConfig.setVersionStorage(storage); }
    CloudVersionStorage &versionStorage() { return m_remoteConfig.versionStorage(); }
    const CloudVersionStorage &versionStorage() const { return m_remoteConfig.versionStorage(); }

    // --- DDNS node-domain map ---
    // The remote configuration's: true after a refresh whose request got an answer; false after a
    // refresh with the feature off or a failed request.
    bool &lastDdnsFetchSucceeded;
    bool ddnsFetchSucceeded() const override { return lastDdnsFetchSucceeded; }
    QCoro::Task<bool> refreshDdnsDomainMap() override { return m_remoteConfig.refreshDdnsDomainMap(); }
    QCoro::Task<bool> clearDdnsState() override { return m_remoteConfig.clearDdnsState(); }
    // The proxies view's refresh: one per interval, joining a running one.
    QCoro::Task<void> fetchDdnsAfterProxyLinesDisplayed() { return m_remoteConfig.fetchDdnsAfterProxyLinesDisplayed(); }
    // The text of the open debug dialog (none while no dialog is open).
    std::optional<std::string> ddnsDebugText() const { return m_remoteConfig.ddnsDebugText(); }
    bool ddnsDebugDialogOpen() const { return m_remoteConfig.ddnsDebugDialogOpen(); }
    // The sign-in whose account decides whether the debug dialog shows (test accounts only; none
    // while unset). Set by the owner of the sign-in state, which outlives it or unsets it.
    void setLoginState(LoginState *login) { m_remoteConfig.setLoginState(login); }
    LoginState *loginState() const { return m_remoteConfig.loginState(); }
    // The run's global state, whose screens show the DDNS debug dialog (none while unset). Set by
    // its owner, which outlives it or unsets it.
    void setGlobal(GlobalState *global) { m_remoteConfig.setGlobal(global); }

    // --- Account and subscription ---
    QCoro::Task<bool> sendEmail(std::string email) { return m_account.sendEmail(std::move(email)); }
    QCoro::Task<CloudLoginModel> login(std::string email, std::string password)
    {
        return m_account.login(std::move(email), std::move(password));
    }
    QCoro::Task<CloudLoginModel> register_(std::string emailCode, std::string email, std::string inviteCode,
                                           std::string password)
    {
        return m_account.register_(std::move(emailCode), std::move(email), std::move(inviteCode), std::move(password));
    }
    QCoro::Task<bool> resetPwd(std::string emailCode, std::string email, std::string password)
    {
        return m_account.resetPwd(std::move(emailCode), std::move(email), std::move(password));
    }
    QCoro::Task<CloudSubscribeModel> getSubscribe() { return m_account.getSubscribe(); }
    QCoro::Task<double> getUserBalance() { return m_account.getUserBalance(); }

    // --- Plans ---
    QCoro::Task<CloudGoodsModel> getGoodsList() { return m_planStore.getGoodsList(); }
    QCoro::Task<CloudGoodsDetailsModel> getGoodsDetails(Json id) { return m_planStore.getGoodsDetails(std::move(id)); }

    // --- Referral, commission, tickets ---
    QCoro::Task<CloudInviteWelfareModel> getInviteWelfare() { return m_ticketsReferral.getInviteWelfare(); }
    QCoro::Task<bool> createInviteCode() { return m_ticketsReferral.createInviteCode(); }
    QCoro::Task<CloudInviteUsersModel> getInviteUsers() { return m_ticketsReferral.getInviteUsers(); }
    QCoro::Task<double> getUserCommissionBalance() { return m_ticketsReferral.getUserCommissionBalance(); }
    QCoro::Task<bool> transferCommissionToBalance(long long amount)
    {
        return m_ticketsReferral.transferCommissionToBalance(amount);
    }
    QCoro::Task<CloudTicketListModel> getTicketList() { return m_ticketsReferral.getTicketList(); }
    QCoro::Task<CloudTicketDetailModel> getTicketDetail(Json id) { return m_ticketsReferral.getTicketDetail(std::move(id)); }
    QCoro::Task<bool> createTicket(int level, std::string message, std::string subject)
    {
        return m_ticketsReferral.createTicket(level, std::move(message), std::move(subject));
    }
    QCoro::Task<bool> replyTicket(Json id, std::string message)
    {
        return m_ticketsReferral.replyTicket(std::move(id), std::move(message));
    }
    QCoro::Task<bool> closeTicket(Json id) { return m_ticketsReferral.closeTicket(std::move(id)); }

    // --- Orders, payment, coupons ---
    QCoro::Task<CloudGoodsPayMethod> getPayMethod() { return m_planStore.getPayMethod(); }
    QCoro::Task<CloudCouponModel> checkCoupon(std::string code, Json planId)
    {
        return m_planStore.checkCoupon(std::move(code), std::move(planId));
    }
    QCoro::Task<std::string> getTradeNo(std::string period, Json planId, std::string couponCode)
    {
        return m_planStore.getTradeNo(std::move(period), std::move(planId), std::move(couponCode));
    }
    QCoro::Task<CloudOrderDetailsModel> getOrderDetails(std::string tradeNo)
    {
        return m_planStore.getOrderDetails(std::move(tradeNo));
    }
    QCoro::Task<CloudPayModel> getPayUrl(std::string tradeNo, std::string methodId)
    {
        return m_planStore.getPayUrl(std::move(tradeNo), std::move(methodId));
    }
    QCoro::Task<CloudOrderModel> getOrderList() { return m_planStore.getOrderList(); }
    QCoro::Task<bool> cancelOrder(std::string tradeNo) { return m_planStore.cancelOrder(std::move(tradeNo)); }
};
