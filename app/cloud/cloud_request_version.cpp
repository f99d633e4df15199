// The remote version configuration: three mirrors in random order, then the fallback mirror;
// plain JSON or Base64 of AES-128-ECB, possibly wrapped in a JSON string or led by a BOM.
#include "cloud_request.h"

#include <QString>

#include "cloud/aes_util.h"
#include "cloud/cloud_errors.h"
#include "common/common_print.h"
#include "common/operator_settings.h"
#include "common/preferences.h"

namespace {

// Blank text gives an empty string. Once a first non-blank character is found, a last one must
// exist too: for " ab\n" first is 1 and last is 2, so two characters are kept.
std::string trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

} // namespace

// A list set in the options wins even when it is empty, which sends fetchVersion straight to the
// fallback. Entries in the settings that are not strings are skipped.
std::vector<std::string> CloudRequest::mirrorUrls() const
{
    if (m_options.mirrorUrls)
        return *m_options.mirrorUrls;
    std::vector<std::string> urls;
    const Json configured = operatorSettings().value("versionMirrorUrls");
    if (configured.is_array()) {
        for (const auto &url : configured) {
            if (url.is_string())
                urls.push_back(url.get<std::string>());
        }
    }
    return urls;
}

std::string CloudRequest::fallbackMirrorUrl() const
{
    return m_options.fallbackMirrorUrl ? *m_options.fallbackMirrorUrl
                                       : operatorSettings().string("versionFallbackMirrorUrl");
}

// The false argument makes the parser return a discarded value instead of throwing. Broken JSON
// and valid JSON that is not an object, such as a quoted string, both give nullopt.
std::optional<Json> CloudRequest::_tryDecodeJsonMap(const std::string &text)
{
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

CloudVersionModel CloudRequest::_decodeVersionResponse(const QByteArray &body)
{
    // Malformed UTF-8 is replaced, not refused.
    QString decoded = QString::fromUtf8(body).trimmed();
    // trimmed() does not count the BOM as white space, so it is cut by hand; the second trim
    // removes blanks that stood behind it.
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded = decoded.mid(1).trimmed();
    std::string text = decoded.toStdString();
    if (text.empty())
        throw CloudFormatError("empty version response");
    if (auto map = _tryDecodeJsonMap(text))
        return fromJson<CloudVersionModel>(*map);
    // Cipher text wrapped in a JSON string.
    const Json wrapped = Json::parse(text, nullptr, false);
    // Takes the text out of its JSON quotes before decryption. A blank wrapped string is ignored
    // and leaves text as it was.
    if (!wrapped.is_discarded() && wrapped.is_string() && !trim(wrapped.get<std::string>()).empty())
        text = trim(wrapped.get<std::string>());
    const std::string plain = AESUtil::decryptAES(text);
    auto map = _tryDecodeJsonMap(plain);
    if (!map)
        throw CloudFormatError("invalid version response json");
    return fromJson<CloudVersionModel>(*map);
}

// The URL is taken by value because a coroutine may resume after the caller's string is gone. The
// fallback flag only selects the log text.
QCoro::Task<CloudVersionModel> CloudRequest::fetchMirror(std::string url, bool fallback)
{
    const QUrl address(QString::fromStdString(url));
    // Every call of send builds a new request. The captures live in the lambda object, not in its
    // coroutine frame, so send is a named local that stays alive while the request is awaited.
    Send send = [this, address]() -> QCoro::Task<HttpResponse> {
        auto pending = _sendDirect(baseRequest("GET", address));
        co_return co_await std::move(pending);
    };
    auto pending = _safeRequest(send);
    const HttpResponse response = co_await std::move(pending);
    // Logged before decoding, so a success line can be followed by a decoding failure for the same
    // URL.
    commonPrint().log((fallback ? "👉 兜底配置 URL: " : "👉 请求成功: ") + cloudLogUrl(response.url));
    co_return _decodeVersionResponse(response.body);
}

QCoro::Task<CloudVersionModel> CloudRequest::fetchVersion()
{
    // The shuffle below works on this local copy. With three mirrors, step 0 picks among places 0
    // to 2 and step 1 among 1 to 2; writing i + 1 < size avoids an unsigned underflow for an empty
    // list.
    std::vector<std::string> mirrors = mirrorUrls();
    // A fresh shuffle for every fetch.
    for (std::size_t i = 0; i + 1 < mirrors.size(); ++i)
        std::swap(mirrors[i], mirrors[i + randomIndex(mirrors.size() - i)]);
    // Mirrors are tried one after another and the first that decodes ends the loop. An undecodable
    // answer counts as a failure like a network error, since fetchMirror throws for both.
    for (const auto &mirror : mirrors) {
        std::exception_ptr failure;
        try {
            auto pending = fetchMirror(mirror, false);
            co_return co_await std::move(pending);
        } catch (...) {
            failure = std::current_exception();
        }
        commonPrint().log("❌ 接口失败 " + cloudLogUrl(QUrl(QString::fromStdString(mirror))) + " : " +
                          describeException(failure));
    }
    auto pending = getVersionInfo();
    co_return co_await std::move(pending);
}

// A failed fetch does not reach the caller: the stored model answers instead, or a default-built
// one when nothing is stored.
QCoro::Task<CloudVersionModel> CloudRequest::getVersionInfo()
{
    std::exception_ptr failure;
    try {
        auto pending = fetchMirror(fallbackMirrorUrl(), true);
        co_return co_await std::move(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    commonPrint().log("❌ 兜底配置接口失败: " + describeException(failure));
    const auto &stored = CloudVersionStorage::instance().model;
    CloudVersionModel result = stored ? *stored : CloudVersionModel{};
    co_return result;
}

QCoro::Task<bool> CloudRequest::clearDdnsState()
{
    auto &storage = CloudVersionStorage::instance();
    // Read before the maps are cleared, because the result tells whether there was anything to
    // clear.
    const bool had = storage.hasDdnsState();
    storage.clearDdnsMaps();
    // The maps in memory are already cleared before this wait. Without a store the saved entry is
    // simply not removed, and the result does not show it.
    if (auto store = co_await preferences().getInstance())
        store->remove("ddns_domain_map");
    co_return had;
}
