#pragma once

#include <QString>
#include <QStringList>

#include "cloud/model/cloud_order_model.h"

// What one card of the order list shows, computed from an order record so the page stays a thin
// binding and the texts can be checked without a scene.
enum class CloudOrderStatus { waiting, cancelled, completed };

struct CloudOrderCard
{
    QString planName;
    CloudOrderStatus status = CloudOrderStatus::waiting;
    QString statusLabel;
    // The detail lines in display order; the optional ones only when their amount is above 0.
    QStringList lines;
    // Orders whose status says waiting offer cancel and pay.
    bool payable = false;
};

namespace CloudOrderCardText {

// Whole cents as currency text: 123456 -> "1234.56", 50 -> "0.50", 5 -> "0.05", 0 -> "0.00".
QString cents(long long amount);
// A record number as whole cents (missing or not a number counts as 0).
long long centsOf(const CloudRecord::Value &value);
// The plan's price for the order's period, 0 when the plan, the price or the period is missing.
long long orderPrice(const cloud_order_model::Data &order);
// Seconds since the epoch in local time, with the 24-hour hour.
QString time(long long secondsSinceEpoch);
CloudOrderStatus status(const CloudRecord::Num &value);
QString statusLabel(CloudOrderStatus status);

CloudOrderCard card(const cloud_order_model::Data &order);

} // namespace CloudOrderCardText
