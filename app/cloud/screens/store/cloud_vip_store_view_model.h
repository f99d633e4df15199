#pragma once

#include <vector>

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_page_services.h"
#include "cloud/model/cloud_goods_model.h"
#include "state/provider_container.h"

class CloudRequest;

// The plan store's state: the plans worth buying (from the cached list when there is one, else
// from the server, whose answer is then cached), the account's e-mail (masked until shown), plan
// name and expiry from the plan state, and the card taps that open a plan's details. The QML type
// reads the plan state of its engine's services from classBegin; before that it shows none.
class CloudVipStoreViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // One map per plan: id, name, badge (bool), headline, chips, benefits (at most three), more
    // ("" or the line that counts the benefits not shown).
    Q_PROPERTY(QVariantList plans READ plans NOTIFY plansChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool emailShown READ emailShown WRITE setEmailShown NOTIFY emailShownChanged)
    Q_PROPERTY(QString emailText READ emailText NOTIFY accountChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY accountChanged)
    Q_PROPERTY(QString planName READ planName NOTIFY accountChanged)

public:
    static constexpr const char *kCacheKey = "vip_list";
    // Route name of the plan details page.
    static constexpr const char *kDetailsPage = "CloudGoodsDetailsPage";

    explicit CloudVipStoreViewModel(QObject *parent = nullptr);
    CloudVipStoreViewModel(state::ProviderContainer *container, QObject *parent = nullptr);
    ~CloudVipStoreViewModel() override;
    void classBegin() override;
    void componentComplete() override {}

    QVariantList plans() const;
    const std::vector<cloud_goods_model::Data> &shownPlans() const { return m_plans; }
    bool loading() const { return m_loading; }
    bool emailShown() const { return m_emailShown; }
    void setEmailShown(bool shown);
    QString emailText() const;
    QString expiryText() const;
    QString planName() const;

    // The first load (the cache when it holds a list) and the refresh button (always the server).
    Q_INVOKABLE void load(bool forceRefresh = false);
    QCoro::Task<void> loadTask(bool forceRefresh = false);
    // A card's tap: the plan's details when the plan has a positive id.
    Q_INVOKABLE void openPlan(int index);

    void setGoodsList(const CloudGoodsModel &answer);

signals:
    void plansChanged();
    void loadingChanged();
    void emailShownChanged();
    void accountChanged();
    // Push a page (its route name and properties).
    void navigate(const QString &page, const QVariantMap &properties);

private:
    // The notices and cloud client of the page's screens.
    CloudPageServices m_services{this};

    void setLoading(bool loading);
    void watch(state::ProviderContainer *container);

    state::ProviderContainer *m_container = nullptr;
    std::vector<state::Subscription> m_subscriptions;
    std::vector<cloud_goods_model::Data> m_plans;
    bool m_loading = false;
    bool m_emailShown = false;
};
