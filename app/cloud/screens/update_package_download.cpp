#include "update_package_download.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include "cloud/cloud_request.h"
#include "common/common_print.h"
#include "common/completer.h"
#include "request/http_error.h"
#include "request/reply_abortable.h"
#include "request/request.h"

namespace {

UpdatePackageDownload::ProxyChooser g_appProxyForTests;

HttpError transferError(QNetworkReply *reply, bool timedOut, bool cancelled)
{
    if (cancelled)
        return HttpError(HttpErrorKind::cancel, "cancel button clicked");
    if (timedOut)
        return HttpError(HttpErrorKind::receiveTimeout, "the download stalled");
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299)) {
        HttpError error(HttpErrorKind::badResponse, "HTTP " + std::to_string(status));
        HttpResponse response;
        response.statusCode = status;
        error.response = response;
        return error;
    }
    switch (reply->error()) {
    case QNetworkReply::SslHandshakeFailedError: return HttpError(HttpErrorKind::badCertificate, reply->errorString().toStdString());
    case QNetworkReply::TimeoutError: return HttpError(HttpErrorKind::connectionTimeout, reply->errorString().toStdString());
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::UnknownProxyError: return HttpError(HttpErrorKind::unknown, reply->errorString().toStdString());
    default: return HttpError(HttpErrorKind::connectionError, reply->errorString().toStdString());
    }
}

} // namespace

UpdatePackageDownload::ProxyChooser UpdatePackageDownload::appProxy()
{
    if (g_appProxyForTests)
        return g_appProxyForTests;
    return [](const QUrl &url) { return request().proxyFor(url); };
}

void UpdatePackageDownload::setAppProxyForTests(ProxyChooser chooser)
{
    g_appProxyForTests = std::move(chooser);
}

QCoro::Task<void> UpdatePackageDownload::downloadOnce(QUrl url, QString path, CancelToken token, Progress progress,
                                                      QNetworkProxy proxy)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    QNetworkAccessManager manager;
    manager.setProxy(proxy);
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(5);
    request.setRawHeader("User-Agent", CloudRequest::kUserAgent);
    QPointer<QNetworkReply> reply = manager.get(request);

    bool timedOut = false;
    bool cancelled = false;
    bool writeFailed = false;
    bool dropped = false;
    Completer<void> finished;
    // Not abort(): the network thread may already have queued a failure of its own, and Qt takes
    // that failure after an abort as a second error. The wait ends at once instead and the reply
    // is dropped below; deleting it stops the transfer and discards what it queued. A reply that
    // already failed ends with its own error.
    // The handlers below use this frame: they go with it, even when the reply outlives it a moment.
    QObject scope;
    auto drop = [&] {
        if (dropped || !replyAbortable(reply))
            return;
        dropped = true;
        // Resumed from the event loop, never inside one of the reply's own signals: the frame ends
        // with the manager that owns the reply.
        QMetaObject::invokeMethod(&scope, [&] { finished.safeComplete(); }, Qt::QueuedConnection);
    };
    QObject::connect(reply, &QNetworkReply::finished, &scope, [&] { finished.safeComplete(); });
    TimerHandle silence;
    auto arm = [&](Millis limit) {
        silence.cancel();
        silence = scheduler().singleShot(limit, [&] {
            timedOut = true;
            drop();
        });
    };
    arm(kConnectTimeout);
    const auto subscription = token.subscribe([&] {
        cancelled = true;
        drop();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &scope, [&] {
        if (dropped)
            return;
        arm(kReceiveTimeout);
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            drop();
        }
    });
    // Without a length the size stays unknown to the end (Qt reports the received bytes as the
    // total once the body is complete).
    QObject::connect(reply, &QNetworkReply::downloadProgress, &scope, [&](qint64 received, qint64 total) {
        if (!reply->header(QNetworkRequest::ContentLengthHeader).isValid())
            total = -1;
        if (progress && !cancelled && !dropped)
            progress(received, total);
    });
    if (!reply->isFinished())
        co_await finished.future();
    silence.cancel();
    token.unsubscribe(subscription);
    if (!dropped && reply->bytesAvailable() > 0)
        file.write(reply->readAll());
    const bool ok = !cancelled && !timedOut && !writeFailed && reply->error() == QNetworkReply::NoError;
    std::optional<HttpError> failure;
    if (!ok && !writeFailed)
        failure = transferError(reply, timedOut, cancelled);
    reply->deleteLater();
    file.close();
    if (ok)
        co_return;
    file.remove();
    if (writeFailed)
        throw AppError("cannot write " + path.toStdString());
    throw *failure;
}

QCoro::Task<void> UpdatePackageDownload::downloadWithFallback(QUrl url, QString path, CancelToken token, Progress progress)
{
    std::exception_ptr direct;
    try {
        co_await downloadOnce(url, path, token, progress, QNetworkProxy(QNetworkProxy::NoProxy));
        co_return;
    } catch (const HttpError &error) {
        if (error.kind() == HttpErrorKind::cancel)
            throw;
        direct = std::current_exception();
    }
    commonPrint().log("update package direct download failed: " + describeException(direct) + "\n");
    co_await downloadOnce(url, path, token, progress, appProxy()(url));
}
