#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "screen_services/screen_services.h"

// The payment-succeeded page's state: refreshing while the plan, the order and the profile are
// brought up to date (from the first frame), then "confirmed" when the server reports the order
// as paid, and the sync hint whenever the order is not confirmed or the plan is not reported yet.
// Overlapping refreshes each run to their end; the last one to finish sets the flags.
class CloudPaySucceedViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tradeNo READ tradeNo WRITE setTradeNo NOTIFY tradeNoChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(bool confirmed READ confirmed NOTIFY changed)
    Q_PROPERTY(bool syncHint READ syncHint NOTIFY changed)

public:
    using Logout = std::function<QCoro::Task<void>()>;

    explicit CloudPaySucceedViewModel(QObject *parent = nullptr);
    CloudPaySucceedViewModel(ScreenServices services, Logout logout, QObject *parent = nullptr);

    QString tradeNo() const { return m_tradeNo; }
    void setTradeNo(const QString &tradeNo);
    bool refreshing() const { return m_refreshing; }
    bool confirmed() const { return m_confirmed; }
    bool syncHint() const { return m_syncHint; }

    Q_INVOKABLE void refresh();
    QCoro::Task<void> refreshTask();
    // Refreshes again, then returns to the first page (popToFirst) while the page is shown.
    Q_INVOKABLE void backToDashboard();
    QCoro::Task<void> backToDashboardTask();
    // Signs the user out; the root page then shows the sign-in page.
    Q_INVOKABLE void relogin();

signals:
    void tradeNoChanged();
    void changed();
    void popToFirst();

private:
    // The ones given; the QML type's are those of its screens (ScreenServices::of).
    std::optional<ScreenServices> m_services;
    Logout m_logout;
    QString m_tradeNo;
    bool m_refreshing = true;
    bool m_confirmed = false;
    bool m_syncHint = false;
};
