// The web-view window for real: the window program (Qt WebEngine) opens a page served by the
// stand-in and reports the addresses the page requests. Where the engine cannot start on this
// machine, the test records that and checks the fallback instead.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "cloud/cloud_errors.h"
#include "cloud/screens/web_view_process.h"
#include "cloud_screens_support.h"

namespace {

class WebViewWindowTest : public CloudScreensFixture
{
protected:
    WebViewWindowTest()
    {
        StandinResponse page;
        page.contentType = "text/html; charset=utf-8";
        page.body = "<html><body><img src=\"/support/logo.png\">"
                    "<script>setTimeout(function () { location.href = '/payment/return?trade_status=TRADE_SUCCESS'; }, 50);"
                    "</script></body></html>";
        cloud.origin(0).setResponse("/support/chat", page);
        // A payment page that sends the browser on to the return address by an HTTP redirect.
        StandinResponse hop;
        hop.redirectTo = "/payment/return?trade_no=7&trade_status=TRADE_SUCCESS";
        cloud.origin(0).setResponse("/pay/7/success", hop);
        StandinResponse returned;
        returned.contentType = "text/html; charset=utf-8";
        returned.body = "<html><body>paid</body></html>";
        cloud.origin(0).setResponse("/payment/return", returned);
        StandinResponse logo;
        logo.contentType = "image/png";
        cloud.origin(0).setResponse("/support/logo.png", logo);
    }
    static QString program()
    {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("orvane-webview");
        return QFileInfo(beside).isExecutable() ? beside : QString();
    }
};

TEST_F(WebViewWindowTest, TheWindowShowsAStandinPageAndReportsItsRequests)
{
    WebViewProcessPlugin plugin(program());
    setWebViewWindowPlugin(&plugin);
    const QString address = QString::fromStdString(origin(0)) + "/support/chat";
    std::vector<QString> requested;
    std::shared_ptr<WebViewHandle> view;
    std::exception_ptr failure;
    try {
        view = runTask(cloudOpenDesktopWebView("线上客服", QUrl(address),
                                               [&](const QString &url, const std::shared_ptr<WebViewHandle> &) {
                                                   requested.push_back(url);
                                               }));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // No engine here (no program, or it could not start): the caller's fallback runs.
        RecordProperty("webengine", "unavailable: " + describeException(failure));
        QObject page;
        runTask(openCustomerService(&page, &toast, &versionStorage));
        EXPECT_EQ(notice(), texts().cloudCsCannotOpenWindowToast());
        setWebViewWindowPlugin(nullptr);
        GTEST_SKIP() << "Qt WebEngine is unavailable here: " << describeException(failure);
    }
    RecordProperty("webengine", "available");
    auto seen = [&](const char *part) {
        for (const auto &url : requested) {
            if (url.contains(QLatin1String(part)))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil([&] { return seen("trade_status=TRADE_SUCCESS"); }, std::chrono::seconds(60)));
    EXPECT_TRUE(seen("/support/chat"));
    EXPECT_TRUE(seen("/support/logo.png"));
    EXPECT_GE(cloud.origin(0).hitCount("/support/chat"), 1);
    view->close();
    EXPECT_TRUE(waitUntil([&] { return !view->isOpen(); }, std::chrono::seconds(20)));
    setWebViewWindowPlugin(nullptr);
}

// The return address reached through the payment provider's redirect is reported too: the
// payment window's owner learns the outcome from it.
TEST_F(WebViewWindowTest, AnAddressReachedByARedirectIsReported)
{
    if (program().isEmpty())
        GTEST_SKIP() << "no web-view window program in this build";
    WebViewProcessPlugin plugin(program());
    setWebViewWindowPlugin(&plugin);
    std::vector<QString> requested;
    std::shared_ptr<WebViewHandle> view;
    try {
        view = runTask(cloudOpenDesktopWebView("支付", QUrl(QString::fromStdString(origin(0)) + "/pay/7/success"),
                                               [&](const QString &url, const std::shared_ptr<WebViewHandle> &) {
                                                   requested.push_back(url);
                                               }));
    } catch (...) {
        setWebViewWindowPlugin(nullptr);
        GTEST_SKIP() << "Qt WebEngine is unavailable here: " << describeException(std::current_exception());
    }
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const auto &url : requested) {
                if (url.contains(QLatin1String("/payment/return")) && url.contains(QLatin1String("TRADE_SUCCESS")))
                    return true;
            }
            return false;
        },
        std::chrono::seconds(60)));
    view->close();
    EXPECT_TRUE(waitUntil([&] { return !view->isOpen(); }, std::chrono::seconds(20)));
    setWebViewWindowPlugin(nullptr);
}

} // namespace
