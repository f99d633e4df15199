// Choosing the API base address: candidates from the remote configuration, probed in parallel,
// one reachable picked at random, remembered in the preference "baseUrl".
#include "cloud_transport.h"

#include "cloud/cloud_errors.h"
#include "common/common_print.h"
#include "common/preferences.h"
#include "common/string_extension.h"
#include "l10n/fixed_texts.h"

namespace {

using StringExtension::toLowerAscii;
using StringExtension::trimAsciiWhitespace;

std::string joined(const std::set<std::string> &items)
{
    std::string text;
    for (const auto &item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

// Gives nullopt when the preferences are unavailable. The text comes back as stored; callers
// normalize it themselves.
QCoro::Task<std::optional<std::string>> storedBaseUrl()
{
    auto pending = preferences().getInstance();
    auto store = co_await std::move(pending);
    if (!store)
        co_return std::nullopt;
    co_return store->getString("baseUrl");
}

// Addresses from the remote configuration are used only over https; loopback addresses (the
// stand-in, tests) may use http.
bool allowedBaseUrl(const std::string &url)
{
    const QUrl parsed(QString::fromStdString(url));
    const QString scheme = parsed.scheme().toLower();
    if (scheme == "https")
        return !parsed.host().isEmpty();
    return scheme == "http" && isLoopbackHost(parsed.host());
}

// Keeps the order of the list and logs each address it drops.
std::vector<std::string> allowedOnly(const std::vector<std::string> &urls)
{
    std::vector<std::string> kept;
    for (const auto &url : urls) {
        if (allowedBaseUrl(url))
            kept.push_back(url);
        else
            commonPrint().log(FixedText::cloudLogIgnoredPlainLine + url);
    }
    return kept;
}

} // namespace

std::string CloudTransport::_normalizeBaseUrl(const std::string &text)
{
    std::string url = trimAsciiWhitespace(text);
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// Keeps the first occurrence of each address in list order, with the extra one last. The
// comparison is on the normalized text and not on the origin, so spellings that differ in case or
// in a default port remain separate candidates.
std::vector<std::string> CloudTransport::_uniqueNormalizedBaseUrls(const std::vector<std::string> &list,
                                                                 const std::optional<std::string> &extra)
{
    std::vector<std::string> result;
    auto take = [&result](const std::string &text) {
        std::string url = _normalizeBaseUrl(text);
        if (!url.empty() && std::find(result.begin(), result.end(), url) == result.end())
            result.push_back(std::move(url));
    };
    for (const auto &item : list)
        take(item);
    // A missing extra is passed as an empty text, which take discards.
    take(extra.value_or(std::string()));
    return result;
}

// Accepts an object as it is, or a text that holds one. Arrays, numbers and malformed text give
// nullopt, never an exception.
std::optional<Json> CloudTransport::_decodeJsonObject(const Json &value)
{
    if (value.is_object())
        return value;
    if (value.is_string()) {
        const std::string text = trimAsciiWhitespace(value.get<std::string>());
        // Anything not starting with a brace can't be an object, so an HTML page is turned away
        // without being parsed.
        if (text.empty() || text.front() != '{')
            return std::nullopt;
        Json parsed = Json::parse(text, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object())
            return std::nullopt;
        return parsed;
    }
    return std::nullopt;
}

std::optional<Json> CloudTransport::_decodeJsonObject(const QByteArray &body)
{
    // The bytes are wrapped as a JSON string so that the text branch of the other overload does
    // the trimming and parsing.
    return _decodeJsonObject(Json(body.toStdString()));
}

// Tells whether the answer looks like the API's, as opposed to some other page served with a good
// status. It is more lenient than _isApiSuccess: {"data":0} or {"data":false} passes here, because
// what matters is that the API answered and not what it said.
bool CloudTransport::_isValidConfigProbeResponse(const HttpResponse &response)
{
    if (response.statusCode < 200 || response.statusCode > 299)
        return false;
    const auto object = _decodeJsonObject(response.body);
    if (!object || object->empty())
        return false;
    const auto data = object->find("data");
    if (data != object->end() && !data->is_null()) {
        if (data->is_object() || data->is_array())
            return !data->empty();
        if (data->is_boolean() || data->is_number())
            return true;
        if (data->is_string())
            return !trimAsciiWhitespace(data->get<std::string>()).empty();
    }
    // A missing field gives an empty text, which matches none of the accepted words.
    auto lowerForm = [&](const char *key) {
        const auto it = object->find(key);
        return it == object->end() ? std::string() : toLowerAscii(cloudTextForm(*it));
    };
    const std::string status = lowerForm("status");
    return lowerForm("message") == "success" || status == "success" || status == "1";
}

// Returns the candidate unchanged if its probe path answers as the API does, otherwise nullopt.
// Failures derived from std::exception end as a log line, so one bad address doesn't break off the
// check of the others. The candidate is taken by value because the probes overlap and the
// coroutine must own its text.
QCoro::Task<std::optional<std::string>> CloudTransport::probe(std::string candidate)
{
    const std::string url = _normalizeBaseUrl(candidate) + kProbePath;
    HttpRequestOptions request = baseRequest("GET", QUrl(QString::fromStdString(url)));
    request.connectTimeout = m_options.timing.probeConnectTimeout;
    request.receiveTimeout = m_options.timing.probeReceiveTimeout;
    // The total has to be set again along with its parts; baseRequest computed it from the
    // regular, non-probe limits.
    request.totalTimeout = m_options.timing.probeConnectTimeout + m_options.timing.probeReceiveTimeout;
    // Only silences the failure log in _sendDirect. The proxy fallback still applies, so an
    // address reachable only through the proxy counts as reachable.
    request.extra[kRouteProbe] = true;
    std::optional<HttpResponse> response;
    std::string detail;
    try {
        response = co_await _sendDirect(std::move(request));
    } catch (const HttpError &error) {
        // Every status is an answer here.
        if (error.response)
            response = *error.response;
        else
            detail = std::string(httpErrorKindName(error.kind())) + ": " + error.what();
    } catch (const std::exception &error) {
        detail = error.what();
    }
    if (!response) {
        commonPrint().log(FixedText::cloudLogDomainUnreachable + candidate + " (" + detail + ")");
        co_return std::nullopt;
    }
    // From here a server has answered. A 500, for instance, is logged as a bad answer and not as
    // unreachable.
    const std::string status = std::to_string(response->statusCode);
    if (_isValidConfigProbeResponse(*response)) {
        commonPrint().log(FixedText::cloudLogDomainReachable + candidate + " (" + kProbePath + " -> " + status + ")");
        co_return candidate;
    }
    commonPrint().log(FixedText::cloudLogDomainBadAnswer + candidate + " (" + kProbePath + " -> " + status + ", invalid JSON)");
    co_return std::nullopt;
}

// QCoro tasks start running when they are created, so the probes overlap and the wait is about
// that of the slowest one, not the sum. All of them are awaited even after one succeeds, which
// gives each reachable address the same chance of being picked.
QCoro::Task<std::optional<std::string>> CloudTransport::_pickRandomReachableBaseUrl(std::vector<std::string> candidates)
{
    if (candidates.empty())
        co_return std::nullopt;
    // All probes start before the first is awaited.
    std::vector<QCoro::Task<std::optional<std::string>>> probes;
    probes.reserve(candidates.size());
    for (const auto &candidate : candidates)
        probes.push_back(probe(candidate));
    std::vector<std::string> reachable;
    for (auto &pending : probes) {
        std::optional<std::string> result = co_await std::move(pending);
        if (result)
            reachable.push_back(*result);
    }
    if (reachable.empty())
        co_return std::nullopt;
    // The list is not empty at this point, as randomIndex requires.
    const std::string chosen = reachable[randomIndex(reachable.size())];
    co_return chosen;
}

// Leaves its result in baseUrl and treats a failed fetch or choice as a case to handle: the
// remembered address is tried next, then the previous one stays. Callers therefore have to look at
// baseUrl afterwards to learn whether there is an address.
QCoro::Task<void> CloudTransport::refreshBaseUrl(std::set<std::string> excludedOrigins)
{
    // Numbers the refreshes so that the latest one wins. If refresh 4 is still probing when
    // refresh 5 starts, 4 finds the counter at 5 when it ends and drops its result.
    const int generation = ++m_baseUrlRefreshGeneration;
    const std::string previous = baseUrl;
    std::set<std::string> excluded;
    for (const auto &text : excludedOrigins) {
        const auto origin = _uriOrigin(text);
        // Entries are brought to the same form that isExcluded compares; a text without a readable
        // origin is kept trimmed.
        std::string entry = origin ? *origin : trimAsciiWhitespace(text);
        if (!entry.empty())
            excluded.insert(std::move(entry));
    }
    auto isExcluded = [&excluded](const std::string &url) {
        if (url.empty() || excluded.empty())
            return false;
        const auto origin = _uriOrigin(url);
        return origin && excluded.count(*origin) > 0;
    };

    std::exception_ptr failure;
    try {
        auto pending = m_configurationSource();
        const CloudVersionModel document = co_await std::move(pending);
        const CloudVersionData *data = document.data ? &*document.data : nullptr;
        std::string configured = _normalizeBaseUrl(data && data->baseUrl ? *data->baseUrl : std::string());
        // A refused address is treated as not configured, so that it can't come back as the
        // fallback further down.
        if (!configured.empty() && !allowedBaseUrl(configured))
            configured.clear();
        std::string chosen;
        if (data && data->loginDomains && !data->loginDomains->empty()) {
            // The configured address joins the candidates as the last one, unless the list already
            // has it.
            const auto all = allowedOnly(_uniqueNormalizedBaseUrls(*data->loginDomains, configured));
            std::vector<std::string> usable;
            for (const auto &url : all) {
                if (!isExcluded(url))
                    usable.push_back(url);
            }
            if (usable.size() != all.size())
                commonPrint().log(FixedText::cloudLogExcludedLines + joined(excluded));
            commonPrint().log(FixedText::cloudLogProbingPrefix + std::to_string(usable.size()) + FixedText::cloudLogProbingSuffix);
            auto pending = _pickRandomReachableBaseUrl(usable);
            const auto picked = co_await std::move(pending);
            if (picked) {
                chosen = *picked;
            } else {
                // The configured address may be used despite the failed probes only when nothing
                // is excluded. During a switch away from a failed address this would risk going
                // straight back to it, so the refresh fails instead.
                if (!excluded.empty() || configured.empty())
                    throw CloudStateError(FixedText::cloudNoOtherSignInDomain);
                commonPrint().log(FixedText::cloudLogFallBackToConfigured + configured);
                chosen = configured;
            }
        } else {
            // Without a list of domains the configured address is the only choice, and it is taken
            // without a probe.
            if (configured.empty() || isExcluded(configured))
                throw CloudStateError(FixedText::cloudNoFallbackSignInDomain);
            chosen = configured;
        }
        // Checked after the last wait and before the assignment, so an outdated result never
        // overwrites a newer one.
        if (generation != m_baseUrlRefreshGeneration) {
            commonPrint().log(FixedText::cloudLogStaleProbeResult + chosen);
            co_return;
        }
        baseUrl = chosen;
        commonPrint().log(FixedText::cloudLogBaseUrlUpdated + chosen);
        // Without a preferences store the address simply lasts as long as this object.
        if (auto store = co_await preferences().getInstance())
            store->setString("baseUrl", chosen);
        co_return;
    } catch (...) {
        // The failure is carried out of the handler because the steps below use co_await, which a
        // catch block does not allow.
        failure = std::current_exception();
    }
    const std::string reason = describeException(failure);
    if (generation != m_baseUrlRefreshGeneration) {
        commonPrint().log(FixedText::cloudLogStaleProbeError + reason);
        co_return;
    }
    commonPrint().log(FixedText::cloudLogBaseUrlRefreshFailed + reason);
    auto pending = storedBaseUrl();
    const auto stored = co_await std::move(pending);
    const std::string remembered = stored ? _normalizeBaseUrl(*stored) : std::string();
    // A remembered address that is excluded is the one that just failed, so it is no help. The
    // address from before the refresh stays, even if it is empty.
    if (remembered.empty() || isExcluded(remembered)) {
        baseUrl = previous;
        co_return;
    }
    baseUrl = remembered;
    commonPrint().log(FixedText::cloudLogCachedBaseUrl + remembered);
}

// Gives the first calls an address without waiting for the remote configuration. An address
// already set is left alone.
QCoro::Task<void> CloudTransport::primeBaseUrlFromCache()
{
    if (!baseUrl.empty())
        co_return;
    auto pending = storedBaseUrl();
    const auto stored = co_await std::move(pending);
    // The address is checked again because a refresh may have set it while the preferences were
    // being opened; the cached value must not replace that.
    if (!stored || stored->empty() || !baseUrl.empty())
        co_return;
    baseUrl = _normalizeBaseUrl(*stored);
    commonPrint().log(FixedText::cloudLogBaseUrlFromCache + baseUrl);
}

QCoro::Task<void> CloudTransport::clearBaseUrlCache()
{
    // The address in memory goes first, before the wait, so a call arriving meanwhile finds it
    // empty and _ensureBaseUrlNonEmpty fetches a new one.
    baseUrl.clear();
    if (auto store = co_await preferences().getInstance())
        store->remove("baseUrl");
    commonPrint().log(FixedText::cloudLogBaseUrlCacheCleared);
}
