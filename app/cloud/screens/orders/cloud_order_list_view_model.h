#pragma once

#include <string>
#include <vector>

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_page_services.h"
#include "cloud/model/cloud_order_model.h"
#include "cloud/screens/cloud_order_card.h"

class CloudRequest;

// The order list's state and its calls: loading the orders and the payment methods, paying an
// order that waits for payment (method sheet, checkout, payment window) and cancelling one.
// Loading stays true until the first load has ended, whatever its outcome; a failed load keeps the
// cards already shown. Checkouts and cancels never overlap (busy), and neither call is sent twice.
// The object is the context of its notices: answers that arrive after it is gone change nothing.
class CloudOrderListViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY ordersChanged)
    // One map per payment method: name ("支付" without one) and id (decimal text, "" without one).
    Q_PROPERTY(QVariantList methods READ methods NOTIFY methodsChanged)
    Q_PROPERTY(QString chosenMethodId READ chosenMethodId WRITE setChosenMethodId NOTIFY chosenMethodIdChanged)

public:
    explicit CloudOrderListViewModel(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    const std::vector<cloud_order_model::Data> &orders() const { return m_orders; }
    // One map per order: planName, statusLabel, status ("waiting", "cancelled", "completed"),
    // lines, payable, tradeNo.
    QVariantList cards() const;
    QVariantList methods() const;
    QString chosenMethodId() const { return m_chosenMethodId; }
    void setChosenMethodId(const QString &id);

    // The page is on screen: the orders and the payment methods load together.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void load();
    QCoro::Task<void> loadTask();
    QCoro::Task<void> loadMethodsTask();
    // The pay press of a card: the method sheet when methods are known, else the checkout at once.
    Q_INVOKABLE void pay(const QString &tradeNo);
    // The sheet's "去支付", or the pay press without methods.
    Q_INVOKABLE void checkout(const QString &tradeNo);
    QCoro::Task<void> checkoutTask(QString tradeNo);
    Q_INVOKABLE void cancel(const QString &tradeNo);
    QCoro::Task<void> cancelTask(QString tradeNo);

    // Route names of the payment result pages.
    static constexpr const char *kSucceedPage = "CloudPaySucceedPage";
    static constexpr const char *kFailedPage = "CloudPayFailedPage";

signals:
    void loadingChanged();
    void busyChanged();
    void ordersChanged();
    void methodsChanged();
    void chosenMethodIdChanged();
    // Open the payment-method sheet for this order.
    void methodSheetRequested(const QString &tradeNo);
    // Push a page (its route name and properties).
    void navigate(const QString &page, const QVariantMap &properties);

private:
    // The notices and cloud client of the page's screens.
    CloudPageServices m_services{this};

    void setBusy(bool busy);
    void endLoading();

    std::vector<cloud_order_model::Data> m_orders;
    std::vector<cloud_goods_pay_method::Data> m_methods;
    QString m_chosenMethodId;
    bool m_loading = true;
    bool m_busy = false;
};
