/*
 * Turns an order record into the texts and flags of its card. The card function joins the rest: it
 * reads the status, picks the plan's price for the order's period and formats the amounts. Amounts
 * stay whole cents until cents writes them out, and centsOf turns missing or non-numeric values
 * into 0, so a sparse record still gives a card.
 */
#include "cloud/screens/cloud_order_card.h"

#include <QDateTime>

#include <cmath>
#include <cstdlib>

#include "l10n/fixed_texts.h"

namespace CloudOrderCardText {

QString cents(long long amount)
{
    const bool negative = amount < 0;
    // Negating in unsigned arithmetic stays defined for the smallest long long, where -amount
    // would overflow. For -1205 the magnitude is 1205, split into 12 and 5, and the two-digit
    // padding gives -12.05.
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(amount)
                                                  : static_cast<unsigned long long>(amount);
    const QString text = QStringLiteral("%1.%2")
                             .arg(magnitude / 100)
                             .arg(static_cast<unsigned>(magnitude % 100), 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

long long centsOf(const CloudRecord::Value &value)
{
    if (!value || !value->is_number())
        return 0;
    if (value->is_number_integer())
        return value->get<long long>();
    // A fractional number is rounded to the nearest cent, halves away from zero: 1999.5 becomes
    // 2000.
    return std::llround(value->get<double>());
}

long long orderPrice(const cloud_order_model::Data &order)
{
    if (!order.plan)
        return 0;
    const auto &plan = *order.plan;
    const struct
    {
        const char *period;
        const CloudRecord::Value *price;
    } prices[] = {
        {"month_price", &plan.month_price},       {"quarter_price", &plan.quarter_price},
        {"half_year_price", &plan.half_year_price}, {"year_price", &plan.year_price},
        {"two_year_price", &plan.two_year_price},   {"three_year_price", &plan.three_year_price},
        {"onetime_price", &plan.onetime_price},
    };
    // The period name selects the price; a period outside the table gives 0, as does a matching
    // price that is missing.
    for (const auto &entry : prices) {
        if (order.period == entry.period)
            return centsOf(*entry.price);
    }
    return 0;
}

// The card passes updated_at through centsOf only to read the number; the value is in seconds and
// is shown in the machine's local time zone.
QString time(long long secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

CloudOrderStatus status(const CloudRecord::Num &value)
{
    // A missing status reads as 0 and so as waiting; every number other than 0 and 2 counts as
    // completed.
    switch (centsOf(value)) {
    case 0:
        return CloudOrderStatus::waiting;
    case 2:
        return CloudOrderStatus::cancelled;
    default:
        return CloudOrderStatus::completed;
    }
}

QString statusLabel(CloudOrderStatus status)
{
    switch (status) {
    case CloudOrderStatus::waiting:
        return QString::fromUtf8(FixedText::orderStatusWaiting);
    case CloudOrderStatus::cancelled:
        return QString::fromUtf8(FixedText::orderStatusCancelled);
    case CloudOrderStatus::completed:
        break;
    }
    return QString::fromUtf8(FixedText::orderStatusCompleted);
}

CloudOrderCard card(const cloud_order_model::Data &order)
{
    CloudOrderCard card;
    card.planName = order.plan && order.plan->name ? QString::fromStdString(*order.plan->name) : QString();
    card.status = status(order.status);
    card.statusLabel = statusLabel(card.status);
    // An order without a status reads as waiting but offers nothing: only a known unpaid order can
    // be paid or cancelled.
    card.payable = order.status.has_value() && card.status == CloudOrderStatus::waiting;

    const QString yuan = QStringLiteral("：￥");
    card.lines << QString::fromUtf8(FixedText::orderNumberLabel) + QString::fromStdString(order.trade_no)
               << QString::fromUtf8(FixedText::orderTimeLabel) + time(centsOf(order.updated_at))
               << QString::fromUtf8(FixedText::orderPriceLabel) + yuan + cents(orderPrice(order));
    const struct
    {
        const char *label;
        long long amount;
    } optional[] = {
        {FixedText::orderDiscountLabel, centsOf(order.discount_amount)},
        {FixedText::orderSurplusLabel, centsOf(order.surplus_amount)},
        {FixedText::orderBalanceLabel, centsOf(order.balance_amount)},
    };
    for (const auto &entry : optional) {
        // Zero and negative amounts get no line, while the price and total lines are added
        // regardless: a discount of 500 adds a line ending in 5.00.
        if (entry.amount > 0)
            card.lines << QString::fromUtf8(entry.label) + yuan + cents(entry.amount);
    }
    card.lines << QString::fromUtf8(FixedText::orderTotalLabel) + yuan + cents(centsOf(order.total_amount));
    return card;
}

} // namespace CloudOrderCardText
