// The helper-service calls of Request: each waits at most two seconds and never throws.
#include "request/request.h"

#include <QFile>

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include "common/common_print.h"

// Failures end as "no answer". The coroutines here never co_return from inside a catch handler:
// GCC 12 resumes a dangling continuation after that.
QCoro::Task<std::optional<HttpResponse>> Request::sendToHelper(HttpRequestOptions options)
{
    // Replaces whatever total time-out the caller set.
    options.totalTimeout = kHelperTimeout;
    std::optional<HttpResponse> response;
    try {
        response = co_await m_defaultDio->send(std::move(options));
    } catch (...) {
    }
    co_return response;
}

QCoro::Task<bool> Request::startCoreByHelper(QString arg)
{
    nlohmann::ordered_json body = {{"path", m_corePathProvider().toStdString()}, {"arg", arg.toStdString()}};
    HttpRequestOptions options;
    options.method = "POST";
    options.url = m_helperBaseUrl.resolved(QUrl("/start"));
    options.headers.emplace_back("Content-Type", "application/json");
    options.body = QByteArray::fromStdString(body.dump());
    const auto response = co_await sendToHelper(std::move(options));
    if (!response || response->statusCode != 200)
        co_return false;
    // Status 200 alone is not success: a non-empty body is the helper's refusal.
    if (!response->body.isEmpty()) {
        commonPrint().log("Privileged helper rejected core start: " + response->body.toStdString());
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> Request::pingHelper()
{
    HttpRequestOptions options;
    options.url = m_helperBaseUrl.resolved(QUrl("/ping"));
    const auto response = co_await sendToHelper(std::move(options));
    if (!response || response->statusCode != 200)
        co_return false;
    // Trimmed so that a line end after the digest does not spoil the comparison.
    const std::string answer = response->body.trimmed().toStdString();
    if (answer.empty())
        co_return false;
    std::string digest;
    try {
        // Throws when the core cannot be read; the digest then stays empty and the ping counts as
        // failed.
        digest = getRuntimeCoreSha256();
    } catch (const std::exception &error) {
        commonPrint().log(std::string("Core digest unavailable: ") + error.what());
    }
    co_return !digest.empty() && answer == digest;
}

QCoro::Task<bool> Request::stopCoreByHelper()
{
    HttpRequestOptions options;
    options.method = "POST";
    options.url = m_helperBaseUrl.resolved(QUrl("/stop"));
    const auto response = co_await sendToHelper(std::move(options));
    // The same rule as for the start: 200 with an empty body.
    co_return response && response->statusCode == 200 && response->body.isEmpty();
}

std::string Request::getRuntimeCoreSha256()
{
    // Kept for the life of the object, so setCorePathProvider must come before the first call to
    // have an effect.
    if (m_runtimeCoreSha256 && !m_runtimeCoreSha256->empty())
        return *m_runtimeCoreSha256;
    const QString path = m_corePathProvider();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError("Cannot read the core executable: " + file.errorString().toStdString());

    // The smart pointer frees the context on each throw below.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw AppError("SHA-256 is not available");
    QByteArray chunk;
    // Reads 65,536 bytes at a time, so the core is never whole in memory. An empty chunk means the
    // end or a read error, which the check after the loop tells apart.
    while (!(chunk = file.read(1 << 16)).isEmpty()) {
        if (EVP_DigestUpdate(context.get(), chunk.constData(), static_cast<std::size_t>(chunk.size())) != 1)
            throw AppError("SHA-256 failed");
    }
    if (file.error() != QFileDevice::NoError)
        throw AppError("Cannot read the core executable: " + file.errorString().toStdString());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        throw AppError("SHA-256 failed");
    static const char *hex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0x3f becomes "3f", and the 32 bytes of SHA-256 give 64 digits.
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0xf];
    }
    // Stored only after full success, so a failed attempt is repeated at the next call.
    m_runtimeCoreSha256 = text;
    return text;
}
