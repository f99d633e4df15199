#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include "cloud/screens/web_view_window.h"

// The payment window of the checkout without a web engine: the plug-in records the windows it is
// asked for, and a test presses the stand-in payment page's buttons over real HTTP and hands the
// address the page sends the window to back to the window's callback.

// Records the windows it is asked for.
class RecordingPlugin final : public WebViewWindowPlugin
{
public:
    class View final : public WebViewHandle
    {
    public:
        void setUrlRequestCallback(std::function<void(const QString &)> c) override { callback = std::move(c); }
        void load(const QUrl &url) override { loaded.push_back(url); }
        void close() override { open = false; }
        bool isOpen() const override { return open; }
        std::function<void(const QString &)> callback;
        std::vector<QUrl> loaded;
        bool open = true;
    };
    QCoro::Task<bool> isAvailable() override { co_return available; }
    QCoro::Task<std::shared_ptr<WebViewHandle>> create(WebViewWindowSettings settings) override
    {
        created.push_back(settings);
        auto view = std::make_shared<View>();
        handedOut.push_back(view);
        if (keepViews)
            views.push_back(view);
        co_return view;
    }
    bool available = true;
    // Off: the plug-in keeps nothing of a window it handed out, as the real one (only the caller's
    // handle keeps its reports coming).
    bool keepViews = true;
    std::vector<std::weak_ptr<View>> handedOut;
    std::vector<WebViewWindowSettings> created;
    std::vector<std::shared_ptr<View>> views;
};

// A press on one of the stand-in payment page's buttons: the real request to the button's
// address, answered with the address the page sends the window to next.
inline QString pressPaymentButton(const QUrl &page, const QString &button)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(page.toString() + "/" + button));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QString next = reply->header(QNetworkRequest::LocationHeader).toUrl().toString();
    reply->deleteLater();
    return next;
}
