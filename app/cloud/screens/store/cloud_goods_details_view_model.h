#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_page_services.h"
#include "cloud/model/cloud_goods_model.h"
#include "cloud/model/cloud_order_model.h"
#include "cloud/screens/cloud_plan_text.h"

class CloudRequest;

// The plan details page's state: the plan with its billing periods, the coupon check with the
// local preview of the payable amount, and the purchase: unpaid orders first send the user to the
// order list; otherwise the order is created, its amounts shown for confirmation, and paid in the
// payment window. A purchase is single-flight; the order, its checkout and the coupon check are
// each sent once. The object is the context of its notices: answers after it is gone change nothing.
class CloudGoodsDetailsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int goodsId READ goodsId WRITE setGoodsId NOTIFY goodsIdChanged)
    Q_PROPERTY(QString name READ name NOTIFY planChanged)
    Q_PROPERTY(QStringList contentLines READ contentLines NOTIFY planChanged)
    // One map per period: key and label, in the fixed period order.
    Q_PROPERTY(QVariantList periods READ periods NOTIFY planChanged)
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY selectionChanged)
    Q_PROPERTY(QString priceText READ priceText NOTIFY selectionChanged)
    Q_PROPERTY(QString payableText READ payableText NOTIFY selectionChanged)
    Q_PROPERTY(bool discounted READ discounted NOTIFY selectionChanged)
    Q_PROPERTY(bool purchasing READ purchasing NOTIFY purchasingChanged)
    // The confirmation sheet's rows: label and amount, the optional ones only when not 0.00.
    Q_PROPERTY(QVariantList confirmRows READ confirmRows NOTIFY orderChanged)
    Q_PROPERTY(QString methodId READ methodId NOTIFY methodChanged)

public:
    // The orders' page a paid checkout opens, by its route name.
    static constexpr const char *kSucceedPage = "CloudPaySucceedPage";

    explicit CloudGoodsDetailsViewModel(QObject *parent = nullptr);

    int goodsId() const { return m_goodsId; }
    void setGoodsId(int id);
    QString name() const;
    QStringList contentLines() const { return m_contentLines; }
    QVariantList periods() const;
    QString selectedKey() const { return QString::fromStdString(m_selectedKey); }
    QString selectedLabel() const { return m_selectedLabel; }
    long long currentPriceCents() const;
    QString priceText() const { return CloudPlanText::cents(currentPriceCents()); }
    long long discountCents() const { return m_discount; }
    long long payableCents() const;
    QString payableText() const { return CloudPlanText::cents(payableCents()); }
    bool discounted() const { return m_couponVerified && m_discount > 0; }
    bool couponVerified() const { return m_couponVerified; }
    bool purchasing() const { return m_purchasing; }
    QVariantList confirmRows() const;
    QString methodId() const { return m_methodId; }
    QString tradeNo() const { return m_tradeNo; }

    // The page is on screen: the plan and the payment method load together.
    Q_INVOKABLE void opened();
    QCoro::Task<void> loadTask();
    QCoro::Task<void> loadMethodTask();
    Q_INVOKABLE void selectPeriod(const QString &key);
    Q_INVOKABLE void checkCoupon(const QString &code);
    QCoro::Task<void> checkCouponTask(QString code);
    // Buy now, with the coupon input's text as typed.
    Q_INVOKABLE void buy(const QString &couponCode);
    QCoro::Task<void> buyTask(QString couponCode);
    // The order list opened for an unpaid order has closed: Buy now works again.
    Q_INVOKABLE void ordersClosed();
    // The confirmation sheet's pay button.
    Q_INVOKABLE void payNow();
    QCoro::Task<void> payNowTask();

    // The content lines of a plan's description (the store's rule).
    static QStringList contentOf(const QString &content);

signals:
    void goodsIdChanged();
    void planChanged();
    void selectionChanged();
    void purchasingChanged();
    void orderChanged();
    void methodChanged();
    // Open the confirmation sheet.
    void confirmRequested();
    // Open the order list and call ordersClosed() once it has closed.
    void unpaidOrderFound();
    // Push a page (its route name and properties).
    void navigate(const QString &page, const QVariantMap &properties);

private:
    // The notices and cloud client of the page's screens.
    CloudPageServices m_services{this};

    void recomputeCouponPreview();
    void setPurchasing(bool purchasing);
    void toastFailure(const std::exception_ptr &failure);

    int m_goodsId = 0;
    std::optional<cloud_goods_details_model::Data> m_plan;
    QStringList m_contentLines;
    std::vector<CloudPlanText::Period> m_periods;
    std::string m_selectedKey = "month_price";
    QString m_selectedLabel;
    std::optional<cloud_coupon_model::Data> m_coupon;
    bool m_couponVerified = false;
    long long m_discount = 0;
    bool m_purchasing = false;
    QString m_tradeNo;
    QString m_methodId;
    // The order's amounts from the server, as whole cents.
    long long m_orderDiscount = 0;
    long long m_orderSurplus = 0;
    long long m_orderBalance = 0;
    long long m_orderTotal = 0;
};
