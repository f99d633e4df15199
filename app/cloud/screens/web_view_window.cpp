/*
 * Chooses which plugin provides web-view windows and opens pages through it. Opening checks the
 * address, then the plugin's availability, then creates the window, hooks up the request callback
 * and loads the page; a failed step throws, and nothing after it runs. The customer service entry
 * builds on that path and turns its exceptions into a log line and a toast.
 */
#include "web_view_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include "cloud/cloud_errors.h"
#include "cloud/cloud_links.h"
#include "cloud/cloud_toast.h"
#include "cloud/screens/web_view_process.h"
#include "common/app_error.h"
#include "common/common_print.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_texts.h"
#include "request/external_url.h"

namespace {

class UnavailablePlugin final : public WebViewWindowPlugin
{
public:
    QCoro::Task<bool> isAvailable() override { co_return false; }
    QCoro::Task<std::shared_ptr<WebViewHandle>> create(WebViewWindowSettings) override
    {
        // The co_return below makes this function a coroutine, so the exception travels in the
        // task and reaches whoever awaits it.
        throw CloudStateError("no web-view window in this build");
        co_return std::shared_ptr<WebViewHandle>();
    }
};

WebViewWindowPlugin *g_plugin = nullptr;

} // namespace

WebViewWindowPlugin &webViewWindowPlugin()
{
    if (g_plugin)
        return *g_plugin;
    // Built on the first call that finds no replacement; the program is looked up once, and later
    // changes to the environment have no effect.
    static WebViewProcessPlugin process(WebViewProcessPlugin::defaultProgram());
    static UnavailablePlugin unavailable;
    if (!process.program().isEmpty())
        return process;
    return unavailable;
}

// The pointer is not owned: a replacement must outlive every window opening that uses it. Null
// brings back the built-in choice.
void setWebViewWindowPlugin(WebViewWindowPlugin *replacement)
{
    g_plugin = replacement;
}

QString webViewUserDataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(base.isEmpty() ? QDir::homePath() : base).filePath(QStringLiteral("webview_data"));
}

QCoro::Task<std::shared_ptr<WebViewHandle>> cloudOpenDesktopWebView(QString title, QUrl url, WebViewUrlRequest onUrlRequest)
{
    // The address comes from a server: only a web page may open, never a local file or program.
    if (!ExternalUrl::isOpenable(url))
        throw CloudStateError("The web-view window opens web addresses only");
    auto &plugin = webViewWindowPlugin();
    if (!co_await plugin.isAvailable())
        throw CloudStateError("Windows WebView2 Runtime is not available");
    WebViewWindowSettings settings;
    settings.title = title;
    settings.userDataFolder = webViewUserDataFolder();
    auto view = co_await plugin.create(settings);
    if (onUrlRequest) {
        // The view holds this callback, so a shared pointer in it would keep the view alive
        // forever. Locking also keeps the view alive during the call.
        std::weak_ptr<WebViewHandle> weak = view;
        view->setUrlRequestCallback([weak, onUrlRequest](const QString &requested) {
            if (auto alive = weak.lock())
                onUrlRequest(requested, alive);
        });
    }
    // Loaded last, so that the first page's requests already find the callback.
    view->load(url);
    co_return view;
}

QCoro::Task<void> openCustomerService(QObject *context, CloudToastRef toast, const CloudVersionStorage *storage)
{
    // The page may be destroyed while the window opens; the pointer then turns null, and the
    // failure is logged without a toast.
    QPointer<QObject> mounted(context);
    std::exception_ptr failure;
    try {
        // The returned handle is dropped at once; a process window stays open, because its handle
        // detaches the program when destroyed.
        co_await cloudOpenDesktopWebView(QString::fromUtf8(FixedText::customerServiceWindowTitle),
                                         QUrl(QString::fromStdString(getCustomerServiceUrl(storage))));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    commonPrint().log(FixedText::cloudLogCustomerServiceWindowFailed + describeException(failure) + "\n");
    if (mounted)
        toast.show(mounted, QString::fromStdString(appLocalizations().cloudCsCannotOpenWindowToast()));
}
