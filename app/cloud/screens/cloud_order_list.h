#pragma once

#include <vector>

#include <QObject>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include "cloud/screens/cloud_order_card.h"

// The order list's state and its calls: loading the orders and cancelling one waiting for payment.
// Loading stays true until the first load has ended, whatever its outcome; a failed load keeps the
// cards already shown. Cancels never overlap (busy), and the cancel call is never sent twice. The
// object is the context of its notices: answers that arrive after it is gone change nothing.
class CloudOrderList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY ordersChanged)

public:
    explicit CloudOrderList(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    const std::vector<cloud_order_model::Data> &orders() const { return m_orders; }
    // One map per order: planName, statusLabel, status ("waiting", "cancelled", "completed"),
    // lines, payable, tradeNo.
    QVariantList cards() const;

    Q_INVOKABLE void load();
    QCoro::Task<void> loadTask();
    Q_INVOKABLE void cancel(const QString &tradeNo);
    QCoro::Task<void> cancelTask(QString tradeNo);

signals:
    void loadingChanged();
    void busyChanged();
    void ordersChanged();

private:
    void setBusy(bool busy);
    void endLoading();

    std::vector<cloud_order_model::Data> m_orders;
    bool m_loading = true;
    bool m_busy = false;
};
