#include "cloud/screens/orders/cloud_pay_succeed_view_model.h"

#include <QPointer>

#include "cloud/screens/cloud_pay_refresh.h"
#include "cloud/screens/detached.h"

CloudPaySucceedViewModel::CloudPaySucceedViewModel(QObject *parent) : QObject(parent)
{
    // The running program's logout, looked up when asked for: the page may outlive its services.
    m_logout = [this]() -> QCoro::Task<void> {
        const ScreenServices services = ScreenServices::of(this);
        if (services.logout)
            co_await services.logout();
    };
}

CloudPaySucceedViewModel::CloudPaySucceedViewModel(ScreenServices services, Logout logout, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_logout(std::move(logout))
{
}

void CloudPaySucceedViewModel::setTradeNo(const QString &tradeNo)
{
    if (m_tradeNo == tradeNo)
        return;
    m_tradeNo = tradeNo;
    emit tradeNoChanged();
}

void CloudPaySucceedViewModel::refresh()
{
    runDetached(refreshTask(), "payment result refresh");
}

QCoro::Task<void> CloudPaySucceedViewModel::refreshTask()
{
    QPointer<CloudPaySucceedViewModel> self(this);
    m_refreshing = true;
    m_syncHint = false;
    emit changed();
    // The page's screens are looked up now: QML gives the page its engine only after its constructor.
    const ScreenServices services = m_services ? *m_services : ScreenServices::of(this);
    const CloudPayRefreshOutcome outcome = co_await CloudPayRefresh::refresh(services, m_tradeNo.toStdString());
    if (!self)
        co_return;
    m_refreshing = false;
    m_confirmed = outcome.confirmed;
    // A success address alone is no proof of payment: without the server's word the page stays
    // pending and offers the re-login.
    m_syncHint = !outcome.synced || !outcome.confirmed;
    emit changed();
}

void CloudPaySucceedViewModel::backToDashboard()
{
    runDetached(backToDashboardTask(), "payment result back");
}

QCoro::Task<void> CloudPaySucceedViewModel::backToDashboardTask()
{
    QPointer<CloudPaySucceedViewModel> self(this);
    co_await refreshTask();
    if (self)
        emit popToFirst();
}

void CloudPaySucceedViewModel::relogin()
{
    if (m_logout)
        runDetached(m_logout(), "payment result sign-out");
}
