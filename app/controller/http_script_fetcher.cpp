/*
 * Sends a script's HTTP requests through one of the application's clients, one hop at a time. For
 * every hop checkedTarget resolves the host, applies the fence and picks the address to send to;
 * the client then sends with its own redirects turned off, and the loop reads the status and
 * Location to decide on another round. The address as the script knows it stays apart from the one
 * sent to, because the Host header, relative redirects and the reported address need the original
 * host name.
 */
#include "http_script_fetcher.h"

#include <memory>

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QObject>

#include "common/app_error.h"
#include "common/completer.h"
#include "request/http_client.h"

// Named, besides anonymous: this library is built in batches of sources, and no name here may meet
// another source's.
namespace script_fetch {
namespace {

// Hops count from 0, so six requests can go out: a redirect answering the sixth is the one that
// throws.
constexpr int kMaxRedirects = 5;
constexpr const char *kOwnAddress = "This address belongs to the app itself and cannot be fetched by a script";

ScriptHttpResponse toScriptResponse(const HttpResponse &response, const QUrl &url)
{
    ScriptHttpResponse out;
    out.status = response.statusCode;
    out.headers = response.headers;
    out.body = response.body.toStdString();
    out.url = url.toString().toStdString();
    return out;
}

QHostAddress plain(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

QCoro::Task<QList<QHostAddress>> lookUp(QString host)
{
    Completer<QHostInfo> found;
    // Ties the callback to this frame: once context is destroyed, Qt no longer delivers the
    // result.
    QObject context;
    QHostInfo::lookupHost(host, &context, [found](const QHostInfo &info) mutable {
        if (!found.isCompleted())
            found.complete(info);
    });
    const QHostInfo info = co_await found.future();
    // An empty list fails too, which lets checkedTarget take the first address without asking.
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        throw AppError("Failed host lookup: " + host.toStdString());
    co_return info.addresses();
}

std::string header(const HttpResponse &response, std::string_view name)
{
    for (const auto &[key, value] : response.headers)
        if (key == name)
            return value;
    return {};
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Resolves the address's host and refuses it when it is this machine at one of the fence's ports.
// The address to send to: the checked one for a plain-http request that goes directly.
QCoro::Task<QUrl> checkedTarget(QUrl url, const ScriptFetchFence &fence)
{
    const QList<QHostAddress> addresses = co_await lookUp(url.host());
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    const std::set<int> own = fence.ownPorts ? fence.ownPorts() : std::set<int>{};
    if (own.count(port)) {
        // One matching address is enough: a name that resolves to both an outside host and
        // loopback is refused.
        for (const QHostAddress &address : addresses)
            if (isThisMachine(address))
                throw AppError(kOwnAddress);
    }
    // An https address keeps its host name, which the server's certificate is checked against.
    if (url.scheme() != QLatin1String("http") || (fence.viaLocalProxy && fence.viaLocalProxy(url)))
        co_return url;
    QUrl pinned = url;
    pinned.setHost(plain(addresses.front()).toString());
    co_return pinned;
}

} // namespace
} // namespace script_fetch

bool isThisMachine(const QHostAddress &address)
{
    const QHostAddress checked = script_fetch::plain(address);
    if (checked.isLoopback() || checked == QHostAddress(QHostAddress::AnyIPv4) || checked == QHostAddress(QHostAddress::AnyIPv6))
        return true;
    for (const QHostAddress &own : QNetworkInterface::allAddresses())
        if (checked.isEqual(script_fetch::plain(own), QHostAddress::TolerantConversion))
            return true;
    return false;
}

ScriptFetcher httpClientScriptFetcher(HttpClient &client, ScriptFetchFence fence, std::chrono::milliseconds receiveTimeout)
{
    // The client is held by reference and must outlive the fetcher. The coroutine reads its
    // captures from the closure, so the fetcher must also stay alive until the tasks it started
    // have ended.
    return [&client, fence, receiveTimeout](ScriptHttpRequest request) -> QCoro::Task<ScriptHttpResponse> {
        QUrl url(QString::fromStdString(request.url));
        QByteArray method = QByteArray::fromStdString(request.method);
        std::optional<std::string> body = request.body;
        for (int hop = 0;; ++hop) {
            const QUrl target = co_await script_fetch::checkedTarget(url, fence);
            HttpRequestOptions options;
            options.method = method;
            options.url = target;
            options.headers = request.headers;
            // With the name replaced by an address the server could not tell which host is meant,
            // so the original authority goes along, port included when written, unless the script
            // set Host itself.
            if (target != url && !options.hasHeader("Host"))
                options.headers.emplace_back("Host", url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toStdString());
            if (body)
                options.body = QByteArray::fromStdString(*body);
            // Every hop is checked here before it is sent.
            options.followRedirects = false;
            // The same bounds as a subscription download: a size cap counted as the answer arrives,
            // and a deadline for the whole exchange, so no answer can grow the process or hold the
            // script.
            options.maxBodyBytes = request.maxBodyBytes;
            options.totalTimeout = request.timeLimit;
            options.receiveTimeout = receiveTimeout;
            std::optional<HttpResponse> answered;
            try {
                answered = co_await client.send(std::move(options));
            } catch (const HttpError &error) {
                if (!error.response)
                    throw;
                answered = error.response;
            }
            const std::string location = script_fetch::header(*answered, "location");
            if (!script_fetch::isRedirect(answered->statusCode) || location.empty())
                co_return script_fetch::toScriptResponse(*answered, url);
            if (hop >= script_fetch::kMaxRedirects)
                throw AppError("Too many redirects: " + url.toString(QUrl::RemoveUserInfo).toStdString());
            // Resolved against the original address, not the pinned one: a Location of /b keeps
            // the host name, and the next round resolves and checks it anew.
            const QUrl next = url.resolved(QUrl(QString::fromStdString(location)));
            const QString scheme = next.scheme().toLower();
            if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
                throw AppError("Only http and https addresses can be fetched");
            if (url.scheme() == QLatin1String("https") && scheme == QLatin1String("http"))
                throw AppError("A redirect from https to http is not followed");
            const int status = answered->statusCode;
            // A POST answered with 302 goes on as a GET without a body; 307 and 308 repeat the
            // method and body.
            if (status == 303 || ((status == 301 || status == 302) && method != "GET" && method != "HEAD")) {
                method = "GET";
                body.reset();
            }
            url = next;
        }
    };
}
