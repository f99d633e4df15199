// The remote version configuration: three mirrors in random order, then the fallback mirror;
// plain JSON or Base64 of AES-128-ECB, possibly wrapped in a JSON string or led by a BOM.
#include "cloud_remote_config.h"

#include <QString>

#include "cloud/aes_util.h"
#include "cloud/cloud_transport.h"
#include "cloud/version_response.h"
#include "common/common_print.h"
#include "common/operator_settings.h"
#include "common/preferences.h"
#include "l10n/fixed_texts.h"

std::vector<std::string> CloudRemoteConfig::mirrorUrls() const
{
    // A list set in the options wins even when it is empty; fetchVersion then goes straight to the
    // fallback mirror.
    if (const auto &configured = m_transport.options().mirrorUrls)
        return *configured;
    std::vector<std::string> urls;
    // A setting that is not an array gives no mirrors, and entries that are not strings are
    // skipped.
    const Json configured = operatorSettings().value("versionMirrorUrls");
    if (configured.is_array()) {
        for (const auto &url : configured) {
            if (url.is_string())
                urls.push_back(url.get<std::string>());
        }
    }
    return urls;
}

std::string CloudRemoteConfig::fallbackMirrorUrl() const
{
    const auto &configured = m_transport.options().fallbackMirrorUrl;
    return configured ? *configured : operatorSettings().string("versionFallbackMirrorUrl");
}

CloudVersionModel CloudRemoteConfig::_decodeVersionResponse(const QByteArray &body)
{
    return decodeVersionResponse(body, AESUtil::key());
}

QCoro::Task<CloudVersionModel> CloudRemoteConfig::fetchMirror(std::string url, bool fallback)
{
    const QUrl address(QString::fromStdString(url));
    // A lambda coroutine reads its captures from the closure object, so the closure has to live
    // until the request is done; as a local of this suspended frame it does.
    CloudTransport::Send send = [this, address]() -> QCoro::Task<HttpResponse> {
        auto pending = m_transport._sendDirect(m_transport.baseRequest("GET", address));
        co_return co_await std::move(pending);
    };
    auto pending = m_transport._safeRequest(send);
    const HttpResponse response = co_await std::move(pending);
    commonPrint().log((fallback ? FixedText::cloudLogFallbackConfigUrl : FixedText::cloudLogRequestSucceeded) + cloudLogUrl(response.url));
    // Decoding happens inside the mirror's attempt, so an exception from it moves the caller on
    // just as a failed request does.
    co_return _decodeVersionResponse(response.body);
}

QCoro::Task<CloudVersionModel> CloudRemoteConfig::fetchVersion()
{
    // The swaps below need randomIndex(n) to stay below n: with three mirrors the first place
    // draws from 3 and the second from 2. The bound i + 1 < size also keeps an empty list out,
    // where size - 1 would wrap around.
    std::vector<std::string> mirrors = mirrorUrls();
    // A fresh shuffle for every fetch.
    for (std::size_t i = 0; i + 1 < mirrors.size(); ++i)
        std::swap(mirrors[i], mirrors[i + m_transport.randomIndex(mirrors.size() - i)]);
    for (const auto &mirror : mirrors) {
        std::exception_ptr failure;
        try {
            auto pending = fetchMirror(mirror, false);
            co_return co_await std::move(pending);
        } catch (...) {
            failure = std::current_exception();
        }
        commonPrint().log(FixedText::cloudLogMirrorFailed + cloudLogUrl(QUrl(QString::fromStdString(mirror))) + " : " +
                          describeException(failure));
    }
    // Reached when every mirror failed or none is configured.
    auto pending = getVersionInfo();
    co_return co_await std::move(pending);
}

QCoro::Task<CloudVersionModel> CloudRemoteConfig::getVersionInfo()
{
    std::exception_ptr failure;
    try {
        auto pending = fetchMirror(fallbackMirrorUrl(), true);
        co_return co_await std::move(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    commonPrint().log(FixedText::cloudLogFallbackConfigFailed + describeException(failure));
    // With no mirror left, the last kept document is the answer, or a default one if none was
    // kept. The fetch error is only logged.
    const auto &stored = versionStorage().model;
    CloudVersionModel result = stored ? *stored : CloudVersionModel{};
    co_return result;
}

QCoro::Task<CloudVersionModel> CloudRemoteConfig::fetchAndKeepVersion()
{
    auto pending = fetchVersion();
    CloudVersionModel document = co_await std::move(pending);
    // Keeps whatever fetchVersion gave, the default document included, so model is set once this
    // returns.
    versionStorage().model = document;
    co_return document;
}

QCoro::Task<bool> CloudRemoteConfig::clearDdnsState()
{
    auto &storage = versionStorage();
    // Has to be read before the maps are cleared, or the answer would be false each time.
    const bool had = storage.hasDdnsState();
    storage.clearDdnsMaps();
    // Memory is already cleared here; without a preferences store only the saved copy stays.
    if (auto store = co_await preferences().getInstance())
        store->remove("ddns_domain_map");
    co_return had;
}
