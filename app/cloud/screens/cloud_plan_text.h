#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "cloud/model/cloud_goods_model.h"
#include "cloud/model/cloud_order_model.h"

// What the plan store and the plan details page show of a plan: prices, chips, billing periods,
// the coupon preview, and the masked account e-mail. Every amount is whole cents.
namespace CloudPlanText {

// A price as whole cents: numbers cut to a whole number, numeric texts read; anything else 0.
long long priceCents(const CloudRecord::Value &price);

template<PlanColumn C>
long long priceOf(const CloudPlanRecord<C> &plan, const std::string &key)
{
    const CloudRecord::Value *fields[] = {&plan.month_price,    &plan.quarter_price,  &plan.half_year_price,
                                          &plan.year_price,     &plan.two_year_price, &plan.three_year_price,
                                          &plan.onetime_price};
    const char *keys[] = {"month_price",    "quarter_price",    "half_year_price", "year_price",
                          "two_year_price", "three_year_price", "onetime_price"};
    for (size_t i = 0; i < std::size(keys); ++i) {
        if (key == keys[i])
            return priceCents(*fields[i]);
    }
    return 0;
}

// Cents as currency text; a negative amount counts as 0 (1990 -> "19.90", 5 -> "0.05").
QString cents(long long amount);

// The store lists a plan when one of its seven prices is at least 10.00.
bool listed(const cloud_goods_model::Data &plan);
// The first positive price in the order one-time, month, quarter, half year, year, two years,
// three years (not the smallest one).
QString headlinePrice(const cloud_goods_model::Data &plan);
// "月付 ￥19.90" and so on for the month, quarter, half-year, year and one-time prices above 0.
QStringList priceChips(const cloud_goods_model::Data &plan);
// "abc****example.com" for "abcdef@example.com"; texts that are not one name and one domain,
// or whose name has three characters or fewer, unchanged.
QString maskEmail(const QString &email);

struct Period
{
    std::string key;
    QString label;
};
// The plan's billing periods with a positive price, always in the order one-time, month, quarter,
// half year, year, two years, three years, with their localized labels.
std::vector<Period> periods(const cloud_goods_details_model::Data &plan);

// The coupon's discount on a price: a percentage (type 2) or a fixed amount, to the nearest
// cent (halves away from zero), never below 0 nor above the price; 0 when the price is not
// positive.
long long couponDiscount(long long price, const cloud_coupon_model::Data &coupon);

} // namespace CloudPlanText
