/*
 * Runs the order list page: it loads orders and payment methods, and carries out checkouts and
 * cancels. Each public action starts a coroutine through runDetached and returns to the page, and
 * results come back as signals or notices. Because the page can close while a call is pending,
 * each coroutine holds a QPointer to the object and tests it after waiting, before touching a
 * member. The busy flag is shared by checkout and cancel, so one shuts out the other, while loads
 * ignore it.
 */
#include "cloud/screens/orders/cloud_order_list_view_model.h"

#include <QPointer>

#include "cloud/cloud_request.h"
#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_answer_text.h"
#include "cloud/screens/cloud_checkout.h"
#include "cloud/screens/detached.h"
#include "l10n/fixed_texts.h"
#include "screen_services/screen_services.h"

namespace {

QString statusName(CloudOrderStatus status)
{
    switch (status) {
    case CloudOrderStatus::waiting:
        return QStringLiteral("waiting");
    case CloudOrderStatus::cancelled:
        return QStringLiteral("cancelled");
    case CloudOrderStatus::completed:
        break;
    }
    // Completed leaves the switch for this return, which also serves a value outside the named
    // ones.
    return QStringLiteral("completed");
}

} // namespace

CloudOrderListViewModel::CloudOrderListViewModel(QObject *parent) : QObject(parent) {}

QVariantList CloudOrderListViewModel::cards() const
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

QVariantList CloudOrderListViewModel::methods() const
{
    QVariantList list;
    for (const auto &method : m_methods) {
        // The id has the same text form that setChosenMethodId stores, so the sheet can compare it
        // with chosenMethodId.
        list.append(QVariantMap{
            {QStringLiteral("name"), method.name ? QString::fromStdString(*method.name) : QString::fromUtf8(FixedText::payMethodUnnamed)},
            {QStringLiteral("id"), cloudIdText(method.id)},
        });
    }
    return list;
}

void CloudOrderListViewModel::setChosenMethodId(const QString &id)
{
    if (m_chosenMethodId == id)
        return;
    m_chosenMethodId = id;
    emit chosenMethodIdChanged();
}

void CloudOrderListViewModel::opened()
{
    // Neither load waits for the other, so one can fail or lag without holding up the other.
    runDetached(loadTask(), "order list load");
    runDetached(loadMethodsTask(), "order list payment methods");
}

void CloudOrderListViewModel::load()
{
    runDetached(loadTask(), "order list load");
}

QCoro::Task<void> CloudOrderListViewModel::loadTask()
{
    QPointer<CloudOrderListViewModel> self(this);
    // Kept beyond the catch so the lifetime test comes before the notice, which needs this object.
    std::exception_ptr failure;
    try {
        const CloudOrderModel answer = co_await screenCloud(m_services.cloud()).getOrderList();
        if (!self)
            co_return;
        if (answer.status == "success") {
            // A successful answer without data counts as an empty list and clears the cards.
            m_orders = answer.data.value_or(std::vector<cloud_order_model::Data>{});
            emit ordersChanged();
        } else {
            m_services.toast().show(this, cloudAnswerErrorText(answer.error));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Repeated because the call may also end by throwing after the object is gone, which skips the
    // test inside the try.
    if (!self)
        co_return;
    if (failure)
        m_services.toast().show(this, QString::fromStdString(CloudRequest::errorMessage(failure)));
    endLoading();
}

QCoro::Task<void> CloudOrderListViewModel::loadMethodsTask()
{
    QPointer<CloudOrderListViewModel> self(this);
    std::exception_ptr failure;
    try {
        // Whatever the answer's status, its list is taken.
        const CloudGoodsPayMethod answer = co_await screenCloud(m_services.cloud()).getPayMethod();
        if (!self)
            co_return;
        m_methods = answer.data.value_or(std::vector<cloud_goods_pay_method::Data>{});
        emit methodsChanged();
        // The last method becomes the choice: for ids 1, 2 and 5 it is "5". This replaces an
        // earlier choice on each load, while an empty list leaves the choice as it was.
        if (!m_methods.empty())
            setChosenMethodId(cloudIdText(m_methods.back().id));
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure)
        m_services.toast().show(this, QString::fromStdString(CloudRequest::errorMessage(failure)));
}

void CloudOrderListViewModel::pay(const QString &tradeNo)
{
    // Only refuses here and does not set busy, since opening the sheet is no call yet;
    // checkoutTask takes the flag.
    if (m_busy)
        return;
    if (tradeNo.isEmpty()) {
        m_services.toast().show(this, QString::fromUtf8(FixedText::orderMissing));
        return;
    }
    if (m_methods.empty())
        checkout(tradeNo);
    else
        emit methodSheetRequested(tradeNo);
}

void CloudOrderListViewModel::checkout(const QString &tradeNo)
{
    runDetached(checkoutTask(tradeNo), "order checkout");
}

// The trade number is taken by value because the coroutine outlives the caller's reference once it
// suspends.
QCoro::Task<void> CloudOrderListViewModel::checkoutTask(QString tradeNo)
{
    // No wait lies between this test and setBusy, so a second press finds the flag already set.
    if (m_busy)
        co_return;
    setBusy(true);
    if (tradeNo.isEmpty()) {
        m_services.toast().show(this, QString::fromUtf8(FixedText::orderMissing));
        setBusy(false);
        co_return;
    }
    QPointer<CloudOrderListViewModel> self(this);
    CloudCheckoutHooks hooks;
    // The hooks hold the guarded pointer instead of this, so a payment that ends after the page
    // has closed navigates nowhere.
    hooks.succeeded = [self, tradeNo] {
        if (self)
            emit self->navigate(QString::fromLatin1(kSucceedPage), {{QStringLiteral("tradeNo"), tradeNo}});
    };
    hooks.failed = [self] {
        if (self)
            emit self->navigate(QString::fromLatin1(kFailedPage), {});
    };
    // The chosen id is copied as the checkout starts, so a later change in the sheet does not
    // affect this payment. It is empty when no method was chosen.
    co_await cloudCheckout(this, m_services.cloud(), m_services.toast(), tradeNo.toStdString(), m_chosenMethodId.toStdString(),
                           std::move(hooks));
    if (self)
        setBusy(false);
}

void CloudOrderListViewModel::cancel(const QString &tradeNo)
{
    runDetached(cancelTask(tradeNo), "order cancel");
}

QCoro::Task<void> CloudOrderListViewModel::cancelTask(QString tradeNo)
{
    if (m_busy)
        co_return;
    setBusy(true);
    const CloudToastRef toast = m_services.toast();
    // Tested before the loading overlay is shown, so this early exit has no overlay to take down.
    if (tradeNo.isEmpty()) {
        toast.show(this, QString::fromUtf8(FixedText::orderMissing));
        setBusy(false);
        co_return;
    }
    QPointer<CloudOrderListViewModel> self(this);
    toast.loading(this);
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        cancelled = co_await screenCloud(m_services.cloud()).cancelOrder(tradeNo.toStdString());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Reached after success and failure alike, so the overlay goes away in both cases.
    toast.hideLoading(this);
    if (failure)
        toast.show(this, QString::fromStdString(CloudRequest::errorMessage(failure)));
    else
        toast.show(this, cancelled ? QString::fromUtf8(FixedText::orderCancelled) : QString::fromUtf8(FixedText::orderCancelFailed));
    setBusy(false);
    // Only a confirmed cancel reloads the list, to fetch the order's new status. Busy is already
    // cleared, so the page accepts presses during the reload.
    if (!failure && cancelled)
        co_await loadTask();
}

void CloudOrderListViewModel::setBusy(bool busy)
{
    // An unchanged value emits nothing, so bindings on busy are not re-evaluated needlessly.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void CloudOrderListViewModel::endLoading()
{
    // Nothing here sets the flag back to true, so reloads after the first pass through without a
    // signal.
    if (!m_loading)
        return;
    m_loading = false;
    emit loadingChanged();
}
