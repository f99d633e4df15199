#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_toast.h"

class CloudVersionStorage;

// The separate web-view window of the cloud screens (payment pages, live support): what a window
// plug-in offers (an availability check, a window with its size, title and title bar, a callback
// for every address the page requests, loading an address, closing), and the two launchers.
struct WebViewWindowSettings
{
    int width = 580;
    int height = 680;
    int x = 0;
    int y = 0;
    bool usePositionAndSize = false;
    QString title;
    int titleBarHeight = 40;
    int titleBarTopInset = 0;
    QString userDataFolder;
    bool openMaximized = false;
};

class WebViewHandle
{
public:
    virtual ~WebViewHandle() = default;
    // Called for every address the page requests (navigations and the resources they load).
    virtual void setUrlRequestCallback(std::function<void(const QString &url)> callback) = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void close() = 0;
    // False once the window has been closed (by the user or close()).
    virtual bool isOpen() const = 0;
};

class WebViewWindowPlugin
{
public:
    virtual ~WebViewWindowPlugin() = default;
    virtual QCoro::Task<bool> isAvailable() = 0;
    // Throws when the window cannot be created.
    virtual QCoro::Task<std::shared_ptr<WebViewHandle>> create(WebViewWindowSettings settings) = 0;
};

// The plug-in in force: the Qt WebEngine window process next to the program when the build has
// one, otherwise a plug-in that is never available; tests may install another (the caller keeps
// ownership).
WebViewWindowPlugin &webViewWindowPlugin();
void setWebViewWindowPlugin(WebViewWindowPlugin *replacement);

// The web view's own data folder (cookies, cache), apart from everything else of the app.
QString webViewUserDataFolder();

using WebViewUrlRequest = std::function<void(const QString &url, const std::shared_ptr<WebViewHandle> &view)>;
// Opens a further window showing the address; an address that is not http or https fails with a
// CloudStateError and opens nothing. Fails with a CloudStateError "Windows WebView2
// Runtime is not available" (the callers' fallback trigger) before any window exists when the
// runtime is missing. Nothing waits for the window to close.
QCoro::Task<std::shared_ptr<WebViewHandle>> cloudOpenDesktopWebView(QString title, QUrl url,
                                                                    WebViewUrlRequest onUrlRequest = {});
// The live-support page (getCustomerServiceUrl of `storage`) in a web-view window; on any failure
// a debug line and, while the context lives, the cloudCsCannotOpenWindowToast notice on `toast`.
// Never fails.
QCoro::Task<void> openCustomerService(QObject *context, CloudToastRef toast, const CloudVersionStorage *storage);
