#include "cloud/screens/cloud_checkout.h"

#include <memory>

#include <QPointer>
#include <QUrl>

#include "cloud/cloud_links.h"
#include "cloud/cloud_request.h"
#include "cloud/cloud_toast.h"
#include "cloud/screens/web_view_window.h"
#include "common/app_error.h"
#include "common/common_print.h"
#include "l10n/fixed_texts.h"
#include "screen_services/screen_services.h"

CloudPaymentReturn cloudPaymentReturnOf(const QString &address, bool watchFailure)
{
    // A substring test: the full word TRADE_SUCCESS matches as well.
    if (address.contains(QLatin1String("trade_status=TRADE_SUCCES")))
        return CloudPaymentReturn::succeeded;
    if (watchFailure
        && (address.contains(QLatin1String("trade_status=TRADE_FAILED"))
            || address.contains(QLatin1String("trade_status=TRADE_CLOSED"))))
        return CloudPaymentReturn::failed;
    return CloudPaymentReturn::none;
}

QCoro::Task<void> cloudCheckout(QObject *context, CloudRequest *cloud, CloudToastRef toast, std::string tradeNo,
                                std::string methodId, CloudCheckoutHooks hooks)
{
    QPointer<QObject> owner(context);
    toast.loading(context);
    CloudPayModel answer;
    std::exception_ptr failure;
    try {
        answer = co_await screenCloud(cloud).getPayUrl(std::move(tradeNo), std::move(methodId));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!owner)
        co_return;
    toast.hideLoading(context);
    if (failure) {
        toast.show(context, QString::fromStdString(CloudRequest::errorMessage(failure)));
        co_return;
    }
    const bool noPage = answer.type && answer.type->is_number() && answer.type->get<double>() == -1.0;
    if (noPage) {
        if (answer.isPaidWithoutPage() && hooks.succeeded)
            hooks.succeeded();
        co_return;
    }
    const QString address = QString::fromStdString(answer.payUrl());
    // The window asks for its page, its redirects and every resource: the first return address
    // settles it, later ones change nothing.
    auto settled = std::make_shared<bool>(false);
    WebViewUrlRequest onRequest = [owner, hooks, settled](const QString &url, const std::shared_ptr<WebViewHandle> &view) {
        if (!owner || *settled)
            return;
        const CloudPaymentReturn outcome = cloudPaymentReturnOf(url, static_cast<bool>(hooks.failed));
        if (outcome == CloudPaymentReturn::none)
            return;
        *settled = true;
        if (view)
            view->close();
        if (outcome == CloudPaymentReturn::succeeded)
            hooks.succeeded();
        else
            hooks.failed();
    };
    bool opened = false;
    try {
        auto view = co_await cloudOpenDesktopWebView(QString::fromUtf8(FixedText::paymentWindowTitle), QUrl(address), std::move(onRequest));
        opened = true;
        // The window reports the addresses it loads only while its handle lives: the page keeps
        // it and lets it go when it closes (the window then stays for the user, unwatched).
        if (owner && view)
            QObject::connect(owner, &QObject::destroyed, [view] {});
    } catch (...) {
        commonPrint().log(FixedText::cloudLogPaymentWindowFailed + describeException(std::current_exception()) + "\n");
    }
    const QUrl url(address);
    if (!opened && url.isValid() && !url.isEmpty() && owner)
        co_await cloudTryOpenUrl(url);
}
