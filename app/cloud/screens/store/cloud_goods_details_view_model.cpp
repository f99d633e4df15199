/*
 * Drives the plan details page from loading the plan to handing a created order to the checkout.
 * The plan, the selected period and the coupon together determine the price and discount, and
 * recomputeCouponPreview() brings the discount up to date after a change to one of them. Buying
 * first looks for waiting orders, then creates an order, reads its amounts and asks for
 * confirmation; paying uses the stored trade number and payment method. The work runs in detached
 * coroutines that check a QPointer after awaiting a request, before they use the object again.
 */
#include "cloud/screens/store/cloud_goods_details_view_model.h"

#include <QPointer>

#include "cloud/cloud_errors.h"
#include "cloud/cloud_request.h"
#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_answer_text.h"
#include "cloud/screens/cloud_checkout.h"
#include "cloud/screens/cloud_order_card.h"
#include "cloud/screens/detached.h"
#include "l10n/app_localizations.h"
#include "request/http_error.h"
#include "screen_services/screen_services.h"

namespace {

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

CloudGoodsDetailsViewModel::CloudGoodsDetailsViewModel(QObject *parent) : QObject(parent) {}

void CloudGoodsDetailsViewModel::setGoodsId(int id)
{
    if (m_goodsId == id)
        return;
    m_goodsId = id;
    emit goodsIdChanged();
}

QString CloudGoodsDetailsViewModel::name() const
{
    // Empty both before the plan has loaded and when the loaded plan carries no name.
    return m_plan && m_plan->name ? q(*m_plan->name) : QString();
}

QVariantList CloudGoodsDetailsViewModel::periods() const
{
    QVariantList list;
    for (const auto &period : m_periods)
        list.append(QVariantMap{{QStringLiteral("key"), q(period.key)}, {QStringLiteral("label"), period.label}});
    return list;
}

long long CloudGoodsDetailsViewModel::currentPriceCents() const
{
    // Before a plan is loaded the price is 0, which also makes recomputeCouponPreview() set the
    // discount to 0.
    return m_plan ? CloudPlanText::priceOf(*m_plan, m_selectedKey) : 0;
}

long long CloudGoodsDetailsViewModel::payableCents() const
{
    // The floor keeps a large coupon from producing a negative amount: a price of 1000 with a
    // discount of 1200 gives 0, not -200.
    return std::max(0LL, currentPriceCents() - m_discount);
}

QVariantList CloudGoodsDetailsViewModel::confirmRows() const
{
    const AppLocalizations &texts = appLocalizations();
    auto row = [](const std::string &label, const QString &amount, bool bold = false) {
        return QVariantMap{{QStringLiteral("label"), q(label)},
                           {QStringLiteral("amount"), amount},
                           {QStringLiteral("bold"), bold}};
    };
    QVariantList rows;
    // The first amount is the plan's price for the selected period; the other rows show the
    // amounts buyTask() stored from the order's details.
    rows << row(texts.cloudOrderAmount(), priceText()) << row(texts.cloudCouponDiscountAmount(), CloudPlanText::cents(m_orderDiscount));
    if (CloudPlanText::cents(m_orderSurplus) != QLatin1String("0.00"))
        rows << row(texts.cloudOldSubscriptionDiscount(), CloudPlanText::cents(m_orderSurplus));
    if (CloudPlanText::cents(m_orderBalance) != QLatin1String("0.00"))
        rows << row(texts.cloudBalance(), CloudPlanText::cents(m_orderBalance));
    rows << row(texts.cloudPayAmount(), CloudPlanText::cents(m_orderTotal), true);
    return rows;
}

QStringList CloudGoodsDetailsViewModel::contentOf(const QString &content)
{
    QStringList lines;
    for (const auto &line : parsedContentList(std::optional<std::string>(content.toStdString()))) {
        // Trimming happens before the tag is removed, so a blank next to the tag survives: " 5 GB
        // <br>" becomes "5 GB " with its trailing space.
        QString shown = q(line).trimmed();
        shown.remove(QStringLiteral("<br>"));
        shown.replace(QStringLiteral("&#x2714"), QStringLiteral("✅"));
        lines << shown;
    }
    return lines;
}

void CloudGoodsDetailsViewModel::opened()
{
    // The two tasks are independent: neither waits for the other, and a failure of one does not
    // stop the other.
    runDetached(loadTask(), "plan details load");
    runDetached(loadMethodTask(), "plan details payment method");
}

QCoro::Task<void> CloudGoodsDetailsViewModel::loadTask()
{
    QPointer<CloudGoodsDetailsViewModel> self(this);
    const CloudToastRef toast = m_services.toast();
    toast.loading(this);
    std::exception_ptr failure;
    try {
        const CloudGoodsDetailsModel answer = co_await screenCloud(m_services.cloud()).getGoodsDetails(Json(m_goodsId));
        if (!self)
            co_return;
        toast.hideLoading(this);
        if (answer.status == "success") {
            // A success without data still sets m_plan, to an empty record, so the page counts as
            // loaded but has no name and no content taken from the answer.
            m_plan = answer.data.value_or(cloud_goods_details_model::Data{});
            m_contentLines = contentOf(m_plan->content ? q(*m_plan->content) : QString());
            m_periods = CloudPlanText::periods(*m_plan);
            // A successful load moves the selection to the first period offered, also when the
            // user had picked another one before. With no periods the earlier key is kept,
            // initially the default from the header.
            if (!m_periods.empty()) {
                m_selectedKey = m_periods.front().key;
                m_selectedLabel = m_periods.front().label;
            }
            // The plan is announced first, then the discount is worked out for it. The second call
            // is also what emits selectionChanged, which the price and label bindings listen to.
            emit planChanged();
            recomputeCouponPreview();
        } else {
            toast.show(this, cloudAnswerErrorText(answer.error));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Exceptions are handled here, after the object is known to exist. The loading notice has to
    // be hidden again because a throwing request skips the call inside the try block.
    if (!self || !failure)
        co_return;
    toast.hideLoading(this);
    toast.show(this, q(CloudRequest::errorMessage(failure)));
}

QCoro::Task<void> CloudGoodsDetailsViewModel::loadMethodTask()
{
    QPointer<CloudGoodsDetailsViewModel> self(this);
    std::exception_ptr failure;
    try {
        // Whatever the answer's status: the last method of its list, the page offers no choice.
        const CloudGoodsPayMethod answer = co_await screenCloud(m_services.cloud()).getPayMethod();
        if (!self)
            co_return;
        const auto methods = answer.data.value_or(std::vector<cloud_goods_pay_method::Data>{});
        // An empty list clears the method id, and payNowTask() then passes that empty id on as it
        // is.
        m_methodId = methods.empty() ? QString() : cloudIdText(methods.back().id);
        emit methodChanged();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure)
        m_services.toast().show(this, q(CloudRequest::errorMessage(failure)));
}

void CloudGoodsDetailsViewModel::selectPeriod(const QString &key)
{
    // The key is looked up among the loaded periods, so an unknown one changes nothing and emits
    // nothing.
    for (const auto &period : m_periods) {
        if (q(period.key) == key) {
            m_selectedKey = period.key;
            m_selectedLabel = period.label;
            recomputeCouponPreview();
            return;
        }
    }
}

void CloudGoodsDetailsViewModel::recomputeCouponPreview()
{
    const long long price = currentPriceCents();
    // A discount needs a verified coupon, its record and a positive price; otherwise it is 0.
    m_discount = m_couponVerified && m_coupon && price > 0 ? CloudPlanText::couponDiscount(price, *m_coupon) : 0;
    // Emitted even when the discount stays the same, because the price and the selected label may
    // have changed and share this signal.
    emit selectionChanged();
}

void CloudGoodsDetailsViewModel::checkCoupon(const QString &code)
{
    runDetached(checkCouponTask(code), "coupon check");
}

// The code is taken by value so that the coroutine owns a copy. A reference could dangle once the
// caller has returned while the request is still pending.
QCoro::Task<void> CloudGoodsDetailsViewModel::checkCouponTask(QString code)
{
    const AppLocalizations &texts = appLocalizations();
    const CloudToastRef toast = m_services.toast();
    // Trimming serves only this test: input made of blanks is refused without sending a request.
    if (code.trimmed().isEmpty()) {
        toast.show(this, q(texts.cloudCouponEnterRequired()));
        co_return;
    }
    QPointer<CloudGoodsDetailsViewModel> self(this);
    toast.loading(this);
    std::exception_ptr failure;
    try {
        // The code goes out as typed.
        const CloudCouponModel answer = co_await screenCloud(m_services.cloud()).checkCoupon(code.toStdString(), Json(m_goodsId));
        if (!self)
            co_return;
        toast.hideLoading(this);
        if (answer.status == "success") {
            // A success may come without a record. The coupon then counts as verified, but the
            // discount is 0 and discounted() stays false.
            m_coupon = answer.data;
            m_couponVerified = true;
            recomputeCouponPreview();
            toast.show(this, q(texts.cloudCouponVerifySuccess()));
        } else {
            // A rejected code also removes a coupon accepted earlier, so the preview returns to
            // the full price.
            m_couponVerified = false;
            m_coupon.reset();
            recomputeCouponPreview();
            toast.show(this, q(texts.cloudCouponVerifyFailed()));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure)
        co_return;
    toast.hideLoading(this);
    // The record stays but no longer applies.
    m_couponVerified = false;
    recomputeCouponPreview();
    toast.show(this, q(CloudRequest::errorMessage(failure)));
}

void CloudGoodsDetailsViewModel::buy(const QString &couponCode)
{
    runDetached(buyTask(couponCode), "plan purchase");
}

QCoro::Task<void> CloudGoodsDetailsViewModel::buyTask(QString couponCode)
{
    // The flag is tested and set with no await in between, so a second press during a running
    // purchase ends here and cannot create another order.
    if (m_purchasing)
        co_return;
    setPurchasing(true);
    QPointer<CloudGoodsDetailsViewModel> self(this);
    const CloudToastRef toast = m_services.toast();
    toast.loading(this);
    bool waitForOrders = false;
    std::exception_ptr failure;
    try {
        const CloudOrderModel orders = co_await screenCloud(m_services.cloud()).getOrderList();
        if (!self)
            co_return;
        // If the order list cannot be judged, the purchase stops before anything is created, and
        // the flag is released so the user can try again.
        if (orders.status != "success") {
            toast.hideLoading(this);
            toast.show(this, cloudAnswerErrorText(orders.error));
            setPurchasing(false);
            co_return;
        }
        // One waiting order is enough to block a new one. A successful answer without a list
        // counts as having no orders.
        for (const auto &order : orders.data.value_or(std::vector<cloud_order_model::Data>{})) {
            if (CloudOrderCardText::status(order.status) == CloudOrderStatus::waiting) {
                waitForOrders = true;
                break;
            }
        }
        if (!waitForOrders) {
            // Sent once: a slow answer must not leave a second order behind.
            const std::string tradeNo = co_await screenCloud(m_services.cloud()).getTradeNo(
                m_selectedKey, Json(m_goodsId), couponCode.toStdString());
            if (!self)
                co_return;
            // The order exists from this point, so its number is kept even if the details request
            // below fails.
            m_tradeNo = q(tradeNo);
            const CloudOrderDetailsModel details = co_await screenCloud(m_services.cloud()).getOrderDetails(tradeNo);
            if (!self)
                co_return;
            // Details without data leave all four amounts at 0. The pointer refers into the local
            // details object and must not be used beyond this block.
            const auto *data = details.data ? &*details.data : nullptr;
            m_orderDiscount = data ? CloudOrderCardText::centsOf(data->discount_amount) : 0;
            m_orderSurplus = data ? CloudOrderCardText::centsOf(data->surplus_amount) : 0;
            m_orderBalance = data ? CloudOrderCardText::centsOf(data->balance_amount) : 0;
            m_orderTotal = data ? CloudOrderCardText::centsOf(data->total_amount) : 0;
            emit orderChanged();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Success, failure and a waiting order all come through here, so one call removes the loading
    // notice for the three of them.
    toast.hideLoading(this);
    if (failure) {
        toastFailure(failure);
        setPurchasing(false);
        co_return;
    }
    if (waitForOrders) {
        // The flag stays set until the order list closes.
        emit unpaidOrderFound();
        co_return;
    }
    // The flag is released before the sheet is requested, so closing the sheet without paying
    // needs no further call to make buying possible again.
    setPurchasing(false);
    emit confirmRequested();
}

void CloudGoodsDetailsViewModel::ordersClosed()
{
    setPurchasing(false);
}

void CloudGoodsDetailsViewModel::toastFailure(const std::exception_ptr &failure)
{
    const HttpError *http = asHttpError(failure);
    // Covers 400 to 499. A 422 whose body is {"message": "Sold out"} shows "Sold out"; a 422
    // without a usable message shows the general text; a 500 or an error that is not HTTP goes to
    // errorMessage() below.
    if (http && http->statusCode() && *http->statusCode() >= 400 && *http->statusCode() < 500) {
        QString text = q(appLocalizations().cloudInviteDataError());
        // Parsing does not throw here: a body that is not JSON comes back as discarded, and the
        // general text stays.
        const Json body = Json::parse(http->response->body.toStdString(), nullptr, false);
        if (!body.is_discarded() && body.is_object()) {
            const auto message = body.find("message");
            if (message != body.end() && !message->is_null())
                text = q(cloudTextForm(*message));
        }
        m_services.toast().show(this, text);
        return;
    }
    m_services.toast().show(this, q(CloudRequest::errorMessage(failure)));
}

void CloudGoodsDetailsViewModel::payNow()
{
    runDetached(payNowTask(), "plan checkout");
}

QCoro::Task<void> CloudGoodsDetailsViewModel::payNowTask()
{
    // Without a trade number there is no order to pay, so the checkout is not started.
    if (m_tradeNo.isEmpty()) {
        m_services.toast().show(this, q(appLocalizations().cloudOrderCreateFailed()));
        co_return;
    }
    QPointer<CloudGoodsDetailsViewModel> self(this);
    // Copied because a later purchase can overwrite m_tradeNo while this checkout is running; the
    // success page has to open with the order that was paid.
    const QString tradeNo = m_tradeNo;
    CloudCheckoutHooks hooks;
    // The hook holds its own QPointer and trade number, so it does nothing if the page has been
    // closed by the time the payment succeeds.
    hooks.succeeded = [self, tradeNo] {
        if (self)
            emit self->navigate(QString::fromLatin1(kSucceedPage), {{QStringLiteral("tradeNo"), tradeNo}});
    };
    co_await cloudCheckout(this, m_services.cloud(), m_services.toast(), tradeNo.toStdString(), m_methodId.toStdString(),
                           std::move(hooks));
}

void CloudGoodsDetailsViewModel::setPurchasing(bool purchasing)
{
    if (m_purchasing == purchasing)
        return;
    m_purchasing = purchasing;
    emit purchasingChanged();
}
