/*
 * Carries the cloud API's HTTP exchanges and decides what follows when one fails. A call enters at
 * _authedGet or _authedPost and runs in _api through nested layers: address recovery outside,
 * repeated attempts inside it, and innermost the direct client with its proxy fallback. Failures
 * travel outwards as exceptions, and the classifying functions tell the layers whether to repeat,
 * switch address or give up. The layers share baseUrl, which is read anew for each attempt, so a
 * switch made by one call takes effect in the others. The static helpers at the end turn answers
 * and failures into a success flag or a text.
 */
#include "cloud_transport.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>

#include <QNetworkProxy>

#include "cloud/cloud_errors.h"
#include "common/common_print.h"
#include "common/preferences.h"
#include "l10n/fixed_texts.h"
#include "request/vantor_http_overrides.h"
#include "common/string_extension.h"

namespace {

using StringExtension::toLowerAscii;
using StringExtension::trimAsciiWhitespace;

// The underlying error behind a failure, in the words the failover rules look for.
std::string underlyingError(const HttpError &error)
{
    switch (error.cause) {
    case HttpErrorCause::hostLookup: return "SocketException: Failed host lookup";
    case HttpErrorCause::refused: return "SocketException: Connection refused";
    case HttpErrorCause::closed: return "SocketException: Connection closed";
    case HttpErrorCause::proxy: return "SocketException: proxy connection failed";
    case HttpErrorCause::tls: return "HandshakeException: CERTIFICATE_VERIFY_FAILED";
    case HttpErrorCause::none: break;
    }
    // Reached only for the cause none: the log line then ends with an empty "err=".
    return {};
}

// Judges failures that have no telling kind, by their text alone. The first group is matched
// case-sensitively, the last two words in any case, so "Bad TLS record" counts as recoverable
// through "tls".
bool textLooksRecoverable(const std::string &text)
{
    if (text.find("SocketException") != std::string::npos || text.find("Failed host lookup") != std::string::npos ||
        text.find("HandshakeException") != std::string::npos ||
        text.find("CERTIFICATE_VERIFY_FAILED") != std::string::npos)
        return true;
    const std::string low = toLowerAscii(text);
    return low.find("certificate") != std::string::npos || low.find("tls") != std::string::npos;
}

// Returns the first variable that is set and not empty, in the order given. An empty variable
// counts as unset, so with https_proxy="" the search moves on to the next name.
std::string envValue(std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (const char *value = std::getenv(name); value && *value)
            return value;
    }
    return {};
}

// Tells whether a comma-separated exclusion list covers the host, comparing without regard to
// case. An entry covers the host itself and its subdomains: ".corp.test:8080" is cut to
// "corp.test", which matches "api.corp.test" but not "mycorp.test", because the character before
// the suffix must be a dot.
bool noProxyMatches(const std::string &list, const std::string &host)
{
    const std::string h = toLowerAscii(host);
    std::size_t start = 0;
    // The bound includes size() because a trailing comma leaves start exactly there; substr then
    // gives an empty entry, which is skipped. An empty list makes one such pass and returns false.
    while (start <= list.size()) {
        const auto comma = list.find(',', start);
        std::string entry = toLowerAscii(trimAsciiWhitespace(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        // A port is cut off only when the entry has exactly one colon. An IPv6 address such as
        // "::1" has more and has to stay whole.
        if (const auto colon = entry.find(':'); colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos)
            entry = entry.substr(0, colon);
        if (entry == "*")
            return true;
        if (!entry.empty()) {
            if (entry.front() == '.')
                entry.erase(0, 1);
            // The size comparison has to come before the two subtractions: they are unsigned and
            // would wrap around for a host shorter than the entry.
            if (h == entry || (h.size() > entry.size() && h.compare(h.size() - entry.size(), entry.size(), entry) == 0 &&
                               h[h.size() - entry.size() - 1] == '.'))
                return true;
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return false;
}

} // namespace

// Builds both clients up front, with the same user agent. They differ only in routing: one
// connects directly, the other asks the proxy chooser for each address.
CloudTransport::CloudTransport(Options options) : m_options(std::move(options))
{
    // The default has to be in place before the chooser below copies it, and _sendDirect calls the
    // function without checking it; calling an empty std::function throws.
    if (!m_options.environmentProxy)
        m_options.environmentProxy = &CloudTransport::environmentProxyDirective;
    HttpClient::Options direct;
    direct.proxyPolicy = HttpClient::ProxyPolicy::direct;
    direct.baseUserAgent = kUserAgent;
    m_directClient = std::make_unique<HttpClient>(direct);

    HttpClient::Options proxied;
    proxied.proxyPolicy = HttpClient::ProxyPolicy::chooser;
    proxied.baseUserAgent = kUserAgent;
    // The lambda holds its own copy of the function instead of a pointer to this object, so the
    // proxied client doesn't depend on m_options.
    proxied.proxyChooser = [choose = m_options.environmentProxy](const QUrl &url) {
        return VantorHttpOverrides::toNetworkProxy(choose(url));
    };
    m_proxyClient = std::make_unique<HttpClient>(proxied);
}

CloudTransport::~CloudTransport() = default;

// The count must be at least 1, because count - 1 wraps around for 0; _pickRandomReachableBaseUrl
// returns early on an empty list for that reason. An injected pick is clamped into range: 7 out of
// a count of 3 becomes 2.
std::size_t CloudTransport::randomIndex(std::size_t count)
{
    if (m_options.randomIndex)
        return std::min(m_options.randomIndex(count), count - 1);
    std::random_device seed;
    std::mt19937 generator(seed());
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator);
}

// Reads the environment on each call, so nothing is cached. The variable for the scheme is tried
// before the all_proxy pair, and any scheme other than https takes the http names. A missing or
// unreadable proxy, or a host on the exclusion list, ends in "DIRECT".
std::string CloudTransport::environmentProxyDirective(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    std::string proxy = scheme == "https" ? envValue({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
                                          : envValue({"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"});
    proxy = trimAsciiWhitespace(proxy);
    if (proxy.empty())
        return "DIRECT";
    if (noProxyMatches(envValue({"no_proxy", "NO_PROXY"}), url.host().toStdString()))
        return "DIRECT";
    // A bare "proxy.lan:3128" needs a scheme in front, or QUrl would take "proxy.lan" for the
    // scheme and find no host.
    const QUrl parsed(QString::fromStdString(proxy.find("://") == std::string::npos ? "http://" + proxy : proxy));
    if (parsed.host().isEmpty())
        return "DIRECT";
    // Only host and port are carried over. "proxy.lan:3128" becomes "PROXY proxy.lan:3128", and a
    // value without a port gets port 80.
    return "PROXY " + parsed.host().toStdString() + ":" + std::to_string(parsed.port(80));
}

// The common start of API calls and address probes. Callers complete the result: _api appends the
// Authorization and Content-Type headers, probe replaces the three time limits.
HttpRequestOptions CloudTransport::baseRequest(QByteArray method, QUrl url) const
{
    HttpRequestOptions request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = {{"User-Agent", kUserAgent}, {"Accept", "*/*"}, {"Connection", "close"}};
    request.connectTimeout = m_options.timing.connectTimeout;
    request.receiveTimeout = m_options.timing.receiveTimeout;
    // As for a subscription download: the answer's size is capped as it arrives, and the whole
    // exchange has a deadline, so an answer that drips a byte now and then cannot hold the call.
    request.maxBodyBytes = kMaxAnswerBytes;
    request.totalTimeout = m_options.timing.connectTimeout + m_options.timing.receiveTimeout;
    return request;
}

// Tries the direct route, then at most once the proxied one. The caller gets either an answer or
// the failure of the direct attempt. An exception that is not an HttpError passes straight
// through, without a log line or a fallback.
QCoro::Task<HttpResponse> CloudTransport::_sendDirect(HttpRequestOptions request)
{
    std::exception_ptr failure;
    try {
        // The request is not moved here, because its address, headers and markers are still needed
        // if the attempt fails.
        auto pending = m_directClient->send(request);
        co_return co_await std::move(pending);
    } catch (const HttpError &error) {
        // The failure is wrapped together with the address and headers of its request:
        // _isAuthenticatedForbiddenFailure and _failedRequestUsesStaleBaseUrl judge by them later.
        // It is also kept for after the handler, since co_await is not allowed inside a catch
        // block.
        failure = std::make_exception_ptr(CloudHttpFailure(error, request.url, request.headers));
    }
    const CloudHttpFailure &error = *asCloudHttpFailure(failure);
    // Probes are left out here because probe writes its own line for each candidate.
    if (!request.extra[kRouteProbe])
        commonPrint().log(std::string("cloud_request_error platform=windows type=") + httpErrorKindName(error.kind()) +
                          " uri=" + cloudLogUrl(request.url) + " msg=" + error.what() + " err=" + underlyingError(error));

    const std::string directive = trimAsciiWhitespace(m_options.environmentProxy(request.url));
    const auto kind = error.kind();
    const std::string message = error.what();
    // The proxy is worth a try only when the environment names one and the network failed. A plain
    // error status does not qualify by its kind: the server was reached, and another route would
    // not change its answer.
    bool eligible = !request.extra[kProxyFallback] && !directive.empty() && directive != "DIRECT" &&
                    (kind == HttpErrorKind::connectionTimeout || kind == HttpErrorKind::sendTimeout ||
                     kind == HttpErrorKind::receiveTimeout || kind == HttpErrorKind::connectionError || error.socketError ||
                     message.find("SocketException") != std::string::npos ||
                     message.find("Failed host lookup") != std::string::npos);
    // For a call that creates something, a receive time-out leaves open whether the server acted,
    // so it is not repeated through the proxy. A refused connection is proof enough, and the call
    // may go out again.
    if (request.extra[kNonIdempotent] && !_requestNeverSent(failure))
        eligible = false;
    if (eligible) {
        HttpRequestOptions copy = request;
        copy.extra[kProxyFallback] = true;
        try {
            auto pending = m_proxyClient->send(copy);
            co_return co_await std::move(pending);
        } catch (...) {
            // The direct failure is the one the caller sees.
        }
    }
    std::rethrow_exception(failure);
}

// Repeats send on the same address until it succeeds, the attempts run out or shouldRetry refuses;
// without a shouldRetry, any failure is repeated. Both functions are taken by value on purpose:
// the captures of a coroutine lambda live in the lambda object, which must outlive the task it
// started.
QCoro::Task<HttpResponse> CloudTransport::_safeRequest(Send send, std::function<bool(const Failure &)> shouldRetry)
{
    // A setting of 0 or less still gives one attempt. With 3, the failures of attempts 1 and 2 are
    // followed by the delay and the third is rethrown.
    const int attempts = std::max(1, m_options.timing.attempts);
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        try {
            // Each attempt calls send again for a new task, which also lets it compose the request
            // from the current state.
            auto task = send();
            co_return co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        if (attempt >= attempts || (shouldRetry && !shouldRetry(failure)))
            std::rethrow_exception(failure);
        co_await sleepFor(m_options.timing.retryDelay);
        commonPrint().log(FixedText::cloudLogRequestRetry + std::to_string(attempt));
    }
}

// Separates failures worth repeating on the same address from those that are final or call for
// another address. For example 500 and 429 are repeated, 401 is final, and 502 goes on to the
// recovery at once.
bool CloudTransport::_shouldRetrySameBaseUrl(const Failure &failure) const
{
    // Asked first, so that a dead address doesn't use up the remaining attempts and their delays
    // before the switch.
    if (_isRecoverableBaseUrlFailure(failure))
        return false;
    // The same answer would come again.
    if (const auto *http = asHttpError(failure); http && http->kind() == HttpErrorKind::tooLarge)
        return false;
    if (const auto *http = asHttpError(failure); http && http->kind() == HttpErrorKind::badResponse) {
        const auto status = http->statusCode();
        // A client error stays the same when repeated, except 408 (request time-out) and 429 (too
        // many requests), which can pass with time.
        if (status && *status >= 400 && *status <= 499 && *status != 408 && *status != 429)
            return false;
    }
    return true;
}

// Tells whether another base address might succeed where this one failed. HTTP failures are judged
// by kind and status, with the text deciding only for cancel and unknown; other exceptions are
// judged by their text.
bool CloudTransport::_isRecoverableBaseUrlFailure(const Failure &failure) const
{
    if (const auto *http = asHttpError(failure)) {
        switch (http->kind()) {
        case HttpErrorKind::connectionTimeout:
        case HttpErrorKind::sendTimeout:
        case HttpErrorKind::receiveTimeout:
        case HttpErrorKind::badCertificate:
        case HttpErrorKind::connectionError: return true;
        // Of the answered statuses, 404 and the gateway errors 502, 503 and 504 lead to a switch.
        // A 500 or 401 does not, and 403 does so only for a signed-in user call.
        case HttpErrorKind::badResponse: {
            const auto status = http->statusCode();
            if (!status)
                return false;
            if (*status == 404 || *status == 502 || *status == 503 || *status == 504)
                return true;
            return *status == 403 && _isAuthenticatedForbiddenFailure(failure);
        }
        case HttpErrorKind::cancel:
        case HttpErrorKind::unknown: return textLooksRecoverable(http->what());
        // Only capped downloads can end so, and another address serves the same answer.
        case HttpErrorKind::tooLarge: return false;
        }
        return false;
    }
    // An exception_ptr can't be inspected directly, so it is thrown again to sort it by type. A
    // CloudParseError is ruled out before its text could be searched for words such as
    // "certificate".
    try {
        std::rethrow_exception(failure);
    } catch (const CloudParseError &) {
        return false;
    } catch (const std::exception &e) {
        return textLooksRecoverable(e.what());
    } catch (...) {
    }
    return false;
}

// Needs the request's headers and address, which only a CloudHttpFailure carries; a plain
// HttpError gives false.
bool CloudTransport::_isAuthenticatedForbiddenFailure(const Failure &failure) const
{
    const auto *http = asCloudHttpFailure(failure);
    if (!http || http->kind() != HttpErrorKind::badResponse)
        return false;
    return shouldFailoverAuthenticatedRequest(_authorizationHeader(http->requestHeaders), http->statusCode(),
                                              http->requestUrl);
}

// All three conditions must hold: status 403, a path under the user part of the API, and a
// non-blank Authorization header. A 403 on a guest path therefore stays an ordinary refusal.
bool CloudTransport::shouldFailoverAuthenticatedRequest(const std::optional<std::string> &authorization,
                                                      std::optional<int> status, const QUrl &url)
{
    if (!status || *status != 403)
        return false;
    if (!url.path().startsWith("/api/v1/user/"))
        return false;
    // The header's presence alone proves nothing: _api adds it with an empty value when no
    // authorization data is stored.
    return authorization && !trimAsciiWhitespace(*authorization).empty();
}

// Header names are compared without regard to case, as HTTP requires, and the first match wins.
std::optional<std::string> CloudTransport::_authorizationHeader(const std::vector<std::pair<std::string, std::string>> &headers)
{
    for (const auto &[name, value] : headers) {
        if (toLowerAscii(name) == "authorization")
            return value;
    }
    return std::nullopt;
}

std::optional<std::string> CloudTransport::_uriOrigin(const QUrl &url)
{
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    const std::string scheme = url.scheme().toLower().toStdString();
    std::string origin = scheme + "://" + url.host().toLower().toStdString();
    const int port = url.port();
    // An unknown scheme gets -1, so a port written in its address is kept.
    const int defaultPort = scheme == "http" || scheme == "ws" ? 80 : scheme == "https" || scheme == "wss" ? 443 : -1;
    if (port != -1 && port != defaultPort)
        origin += ":" + std::to_string(port);
    return origin;
}

std::optional<std::string> CloudTransport::_uriOrigin(const std::string &url)
{
    // Strict parsing makes a malformed text an invalid address, hence nullopt, where the default
    // mode would try to repair it.
    return _uriOrigin(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

// True when the failed request went to an origin other than the present one, meaning that the base
// address changed while it was under way. If either origin can't be read the answer is false.
bool CloudTransport::_failedRequestUsesStaleBaseUrl(const Failure &failure) const
{
    const auto *http = asCloudHttpFailure(failure);
    if (!http || baseUrl.empty())
        return false;
    const auto failed = _uriOrigin(http->requestUrl);
    const auto current = _uriOrigin(baseUrl);
    return failed && current && *failed != *current;
}

bool CloudTransport::_requestNeverSent(const Failure &failure)
{
    const auto *http = asHttpError(failure);
    if (!http)
        return false;
    // A connect time-out is no proof: Qt reports a POST without a body as sent only once the
    // answer starts, so a held answer runs into the connect time-out after the server got it.
    switch (http->kind()) {
    // The TLS handshake comes before any HTTP data, so a rejected certificate means the request
    // stayed here.
    case HttpErrorKind::badCertificate: return true;
    case HttpErrorKind::connectionError:
    case HttpErrorKind::unknown:
        // The kind alone is not enough: a connection that closed may have done so after the
        // request was delivered, so only causes that precede sending count.
        return http->cause == HttpErrorCause::hostLookup || http->cause == HttpErrorCause::refused ||
               http->cause == HttpErrorCause::tls;
    default: return false;
    }
}

// Lets calls that fail at the same time share one address switch. If two calls fail on origin X,
// the first refreshes with X excluded and the second waits; once the base is Y, the second returns
// without a refresh of its own. If the base is still X, it loops and may start a recovery itself.
QCoro::Task<void> CloudTransport::_recoverBaseUrl(std::optional<std::string> failedOrigin)
{
    while (m_baseUrlRecovery) {
        commonPrint().log(FixedText::cloudLogAwaitRecovery);
        // A copy is awaited because the member is reset when the recovery ends, while waiters are
        // still holding on to it.
        const Future<void> running = *m_baseUrlRecovery;
        co_await running;
        // A caller that named no failed origin is content with any finished recovery.
        if (!failedOrigin || _uriOrigin(baseUrl) != failedOrigin)
            co_return;
        commonPrint().log(FixedText::cloudLogRecoveryChoseFailed);
    }
    Completer<void> recovery;
    const std::uint64_t id = ++m_recoveryId;
    // Nothing suspends between leaving the loop and this assignment, so a second waiter can't slip
    // in and start a parallel recovery.
    m_baseUrlRecovery = recovery.future();
    if (!failedOrigin)
        commonPrint().log(FixedText::cloudLogRefetchVersionConfig);
    else
        commonPrint().log(FixedText::cloudLogSwitchExcludingPrefix + *failedOrigin + FixedText::cloudLogSwitchExcludingSuffix);
    std::set<std::string> excluded;
    if (failedOrigin && !failedOrigin->empty())
        excluded.insert(*failedOrigin);
    co_await refreshBaseUrl(excluded);
    // The member is cleared before complete, so that a waiter waking up finds no recovery running
    // instead of the one just finished. The id keeps this call from clearing a recovery that isn't
    // its own.
    if (m_recoveryId == id)
        m_baseUrlRecovery.reset();
    recovery.complete();
}

QCoro::Task<void> CloudTransport::_ensureBaseUrlNonEmpty()
{
    if (baseUrl.empty())
        co_await refreshBaseUrl();
    // The second check is needed because refreshBaseUrl handles a failed fetch itself and can
    // return with the address still empty.
    if (baseUrl.empty())
        throw CloudException(FixedText::cloudBaseUrlUnset);
}

// Yields an empty text both when the preferences are unavailable and when nothing is stored, so
// callers can't tell the two apart.
QCoro::Task<std::string> CloudTransport::_authData()
{
    auto pending = preferences().getInstance();
    auto store = co_await std::move(pending);
    if (!store)
        co_return std::string();
    co_return store->getString("authData").value_or(std::string());
}

// Nests the layers: action is what the recovery runs, and runs again after a switch; it hands send
// to _safeRequest, which repeats it on one address. The lambdas capture the call by value, because
// they are coroutines and may run several times, so no run may use up the data.
QCoro::Task<Json> CloudTransport::_api(ApiCall call)
{
    co_await _ensureBaseUrlNonEmpty();
    const bool idempotent = call.idempotent;
    std::function<QCoro::Task<HttpResponse>()> action = [this, call]() -> QCoro::Task<HttpResponse> {
        Send send = [this, call]() -> QCoro::Task<HttpResponse> {
            // The address is composed at each attempt: after a failover it names the new base.
            QUrl url(QString::fromStdString(baseUrl + call.path));
            if (!call.query.empty()) {
                QString query;
                for (const auto &[name, value] : call.query) {
                    if (!query.isEmpty())
                        query += '&';
                    // Names and values are encoded by hand so that separators inside them survive:
                    // "a&b+c" becomes "a%26b%2Bc". A raw "+" could be read as a space by the
                    // server.
                    query += QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(name))) + '=' +
                             QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(value)));
                }
                url.setQuery(query, QUrl::StrictMode);
            }
            HttpRequestOptions request = baseRequest(call.method, url);
            // The stored authorization is read for each attempt, so a repeat after a change of
            // login sends the new value.
            if (call.authenticated) {
                auto pending = _authData();
                const std::string auth = co_await std::move(pending);
                request.headers.emplace_back("Authorization", auth);
            }
            if (call.body) {
                request.body = QByteArray::fromStdString(call.body->dump());
                request.headers.emplace_back("Content-Type", "application/json");
            }
            if (!call.idempotent) {
                // The marker makes _sendDirect withhold the proxy fallback unless the request
                // provably never left.
                request.extra[kNonIdempotent] = true;
                request.sendOnce = true;
            }
            auto pending = _sendDirect(std::move(request));
            co_return co_await std::move(pending);
        };
        // A call that isn't idempotent gets a single attempt here, whatever the failure.
        std::function<bool(const Failure &)> retry = [this, idempotent = call.idempotent](const Failure &failure) {
            return idempotent && _shouldRetrySameBaseUrl(failure);
        };
        auto pending = _safeRequest(send, retry);
        co_return co_await std::move(pending);
    };
    auto pending = _withBaseUrlRecovery<HttpResponse>(action, idempotent);
    const HttpResponse response = co_await std::move(pending);
    const std::string text = trimAsciiWhitespace(response.body.toStdString());
    // An empty body becomes JSON null, which _isApiSuccess does not accept as success.
    if (text.empty())
        co_return Json();
    Json body = Json::parse(text, nullptr, false);
    // A body that is not JSON reaches the readers as a text, which no record accepts as a whole.
    if (body.is_discarded())
        co_return Json(text);
    co_return body;
}

QCoro::Task<Json> CloudTransport::_authedGet(std::string path, std::vector<std::pair<std::string, std::string>> query)
{
    ApiCall call;
    call.path = std::move(path);
    call.query = std::move(query);
    auto pending = _api(std::move(call));
    co_return co_await std::move(pending);
}

// Pass idempotent as false for a call that creates something, or a lost answer may lead to a
// second one. Without data the POST has neither a body nor a Content-Type header.
QCoro::Task<Json> CloudTransport::_authedPost(std::string path, std::optional<Json> data,
                                            std::vector<std::pair<std::string, std::string>> query, bool idempotent)
{
    ApiCall call;
    call.method = "POST";
    call.path = std::move(path);
    call.body = std::move(data);
    call.query = std::move(query);
    call.idempotent = idempotent;
    auto pending = _api(std::move(call));
    co_return co_await std::move(pending);
}

// A data field that isn't null decides alone, and status is consulted only when data is missing or
// null. So {"status":"success","data":[]} fails because the list is empty, while
// {"status":"success","data":null} succeeds.
bool CloudTransport::_isApiSuccess(const Json &body)
{
    if (!body.is_object())
        return false;
    const auto data = body.find("data");
    if (data != body.end() && !data->is_null()) {
        if (data->is_boolean())
            return data->get<bool>();
        if (data->is_number())
            return data->get<double>() != 0.0;
        if (data->is_string())
            return !trimAsciiWhitespace(data->get<std::string>()).empty();
        if (data->is_object() || data->is_array())
            return !data->empty();
    }
    const auto status = body.find("status");
    if (status == body.end())
        return false;
    const std::string form = cloudTextForm(*status);
    return form == "success" || form == "1";
}

void CloudTransport::_ensureApiSuccess(const Json &body)
{
    if (!_isApiSuccess(body))
        throw CloudException(_responseMessage(body).value_or(FixedText::cloudRequestFailed));
}

// Prefers "message" to "error" and skips blank values: {"message":" ","error":"Sold out"} gives
// "Sold out".
std::optional<std::string> CloudTransport::_responseMessage(const Json &body)
{
    if (!body.is_object())
        return std::nullopt;
    for (const char *key : {"message", "error"}) {
        const auto it = body.find(key);
        if (it == body.end() || it->is_null())
            continue;
        std::string text = trimAsciiWhitespace(cloudTextForm(*it));
        if (!text.empty())
            return text;
    }
    return std::nullopt;
}

// Picks the most specific text for the user: the server's own message from the answer, then the
// HTTP error's text, then that of another application error, and finally the fallback.
std::string CloudTransport::errorMessage(const std::exception_ptr &error, const std::string &fallback)
{
    if (const auto *http = asHttpError(error)) {
        if (http->response) {
            // Parsing without exceptions matters here, since an error answer may be an HTML page;
            // the HTTP error's own text is used then.
            const Json body = Json::parse(http->response->body.toStdString(), nullptr, false);
            if (body.is_object()) {
                if (auto message = _responseMessage(body))
                    return *message;
            }
        }
        if (std::string own = trimAsciiWhitespace(http->what()); !own.empty())
            return own;
    }
    try {
        // Format, parse and state errors are caught ahead of AppError and fall through to the
        // fallback, so their technical wording isn't shown.
        std::rethrow_exception(error);
    } catch (const CloudFormatError &) {
    } catch (const CloudParseError &) {
    } catch (const CloudStateError &) {
    } catch (const AppError &e) {
        std::string text = trimAsciiWhitespace(e.what());
        // Cuts the 11 characters of the prefix: "Exception: Code expired" becomes "Code expired".
        if (text.rfind("Exception: ", 0) == 0)
            text = trimAsciiWhitespace(text.substr(11));
        if (!text.empty())
            return text;
    } catch (...) {
    }
    return fallback;
}
