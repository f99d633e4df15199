#pragma once

#include <functional>

#include <QNetworkProxy>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "common/scheduler.h"
#include "request/cancel_token.h"

// Downloads an installer into a file: an HTTP GET (redirects followed, never from https to http)
// whose body is streamed to the path, directly first and, when that fails with anything but a
// cancellation, once more through the application's proxy. A failed or cancelled transfer leaves
// no file behind. Transfer failures are HttpErrors (kind cancel for a cancellation).
class UpdatePackageDownload
{
public:
    static constexpr Millis kConnectTimeout{20'000};
    static constexpr Millis kReceiveTimeout{600'000};

    using Progress = std::function<void(long long received, long long total)>;
    using ProxyChooser = std::function<QNetworkProxy(const QUrl &)>;

    // The app proxy's choice for an address (the running core's mixed port while it may be used,
    // otherwise direct); tests replace it.
    static ProxyChooser appProxy();
    static void setAppProxyForTests(ProxyChooser chooser);

    static QCoro::Task<void> downloadWithFallback(QUrl url, QString path, CancelToken token, Progress progress);
    // One attempt through one proxy choice.
    static QCoro::Task<void> downloadOnce(QUrl url, QString path, CancelToken token, Progress progress, QNetworkProxy proxy);
};
