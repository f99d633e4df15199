/*
 * Loads the orders, exposes them to QML as maps and cancels single orders. The two invokable
 * methods only start a detached coroutine; the work and its outcome notices live in the task
 * versions. The object may be destroyed while a request is in flight, so each task holds a
 * QPointer and checks it after the await, before touching members again. A successful cancel
 * awaits the load task, so the new cards come from the server's answer and not from a local edit.
 */
#include "cloud/screens/cloud_order_list.h"

#include <QPointer>
#include <QVariantMap>

#include "cloud/cloud_request.h"
#include "cloud/cloud_toast.h"
#include "cloud/screens/detached.h"

namespace {

QString statusName(CloudOrderStatus status)
{
    switch (status) {
    case CloudOrderStatus::waiting:
        return QStringLiteral("waiting");
    case CloudOrderStatus::cancelled:
        return QStringLiteral("cancelled");
    case CloudOrderStatus::completed:
        // Leaves the switch for the final return, so a value outside the enumerators also yields a
        // string.
        break;
    }
    return QStringLiteral("completed");
}

} // namespace

CloudOrderList::CloudOrderList(QObject *parent) : QObject(parent) {}

QVariantList CloudOrderList::cards() const
{
    QVariantList list;
    for (const auto &order : m_orders) {
        const CloudOrderCard card = CloudOrderCardText::card(order);
        list.append(QVariantMap{
            {QStringLiteral("planName"), card.planName},
            {QStringLiteral("statusLabel"), card.statusLabel},
            {QStringLiteral("status"), statusName(card.status)},
            {QStringLiteral("lines"), card.lines},
            {QStringLiteral("payable"), card.payable},
            {QStringLiteral("tradeNo"), QString::fromStdString(order.trade_no)},
        });
    }
    return list;
}

void CloudOrderList::load()
{
    runDetached(loadTask(), "order list load");
}

QCoro::Task<void> CloudOrderList::loadTask()
{
    QPointer<CloudOrderList> self(this);
    // Holds a caught exception until the liveness check below has passed, because the notice needs
    // this object as its context.
    std::exception_ptr failure;
    try {
        const CloudOrderModel answer = co_await CloudRequest::instance().getOrderList();
        if (!self)
            co_return;
        if (answer.status == "success") {
            // A successful answer without data empties the list; the failure paths leave m_orders
            // as it was.
            m_orders = answer.data.value_or(std::vector<cloud_order_model::Data>{});
            emit ordersChanged();
        } else {
            const QString error = answer.error && answer.error->is_string()
                                      ? QString::fromStdString(answer.error->get<std::string>())
                                      : (answer.error ? QString::fromStdString(answer.error->dump()) : QString());
            CloudToast::instance().show(this, error);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        CloudToast::instance().show(this, QString::fromStdString(CloudRequest::errorMessage(failure)));
    // Reached after success, an error answer and an exception alike, so the page does not stay in
    // its loading state.
    endLoading();
}

void CloudOrderList::cancel(const QString &tradeNo)
{
    runDetached(cancelTask(tradeNo), "order cancel");
}

// The trade number is taken by value so the coroutine frame owns it; a reference could dangle once
// the caller returns.
QCoro::Task<void> CloudOrderList::cancelTask(QString tradeNo)
{
    // No await lies between this test and setBusy(true), so a second cancel made during the
    // request ends here without a notice.
    if (m_busy)
        co_return;
    setBusy(true);
    auto &toast = CloudToast::instance();
    if (tradeNo.isEmpty()) {
        toast.show(this, QStringLiteral("订单不存在"));
        setBusy(false);
        co_return;
    }
    QPointer<CloudOrderList> self(this);
    toast.loading(this);
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        cancelled = co_await CloudRequest::instance().cancelOrder(tradeNo.toStdString());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    toast.hideLoading(this);
    if (failure)
        toast.show(this, QString::fromStdString(CloudRequest::errorMessage(failure)));
    else
        toast.show(this, cancelled ? QStringLiteral("订单取消成功") : QStringLiteral("订单取消失败"));
    setBusy(false);
    // Busy is cleared before the reload, so another cancel may start while the list is still being
    // fetched. Nothing touches this object after the await.
    if (!failure && cancelled)
        co_await loadTask();
}

void CloudOrderList::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void CloudOrderList::endLoading()
{
    // Nothing sets m_loading back to true, so later reloads pass through here without emitting.
    if (!m_loading)
        return;
    m_loading = false;
    emit loadingChanged();
}
