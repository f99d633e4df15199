/*
 * Turns plan records into the prices, chips, period choices and discounts shown to the user. The
 * price texts and filters go through priceOf, which picks a field by its key and reads it with
 * priceCents, so a missing or unreadable price becomes 0 and drops out of every "above 0" test.
 * Formatting is delegated to CloudOrderCardText, which keeps amounts looking the same here and on
 * the order cards.
 */
#include "cloud/screens/cloud_plan_text.h"

#include <algorithm>
#include <cmath>

#include "cloud/screens/cloud_order_card.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_texts.h"

namespace CloudPlanText {

long long priceCents(const CloudRecord::Value &price)
{
    if (!price)
        return 0;
    // Integers are read directly, since a detour through double could lose digits of very large
    // values.
    if (price->is_number_integer())
        return price->get<long long>();
    if (price->is_number())
        return static_cast<long long>(std::trunc(price->get<double>()));
    if (price->is_string()) {
        bool ok = false;
        const double value = QString::fromStdString(price->get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(value) ? static_cast<long long>(std::trunc(value)) : 0;
    }
    return 0;
}

QString cents(long long amount)
{
    return CloudOrderCardText::cents(std::max(0LL, amount));
}

bool listed(const cloud_goods_model::Data &plan)
{
    // A key that priceOf does not know counts as 0. The threshold is in cents, so a plan whose
    // highest price is 999 is not listed.
    for (const auto &key : cloudBillingPeriods()) {
        if (priceOf(plan, key) >= 1000)
            return true;
    }
    return false;
}

QString headlinePrice(const cloud_goods_model::Data &plan)
{
    // The order of the keys decides, not the amount: with no one-time price, 1990 a month and 990
    // a year, the result is "19.90".
    for (const char *key : {"onetime_price", "month_price", "quarter_price", "half_year_price", "year_price",
                            "two_year_price", "three_year_price"}) {
        const long long price = priceOf(plan, key);
        if (price > 0)
            return cents(price);
    }
    return cents(0);
}

QStringList priceChips(const cloud_goods_model::Data &plan)
{
    // Each key must match a name in priceOf exactly; a misspelt one would read as 0 and its chip
    // would silently vanish.
    const struct
    {
        const char *label;
        const char *key;
    } chips[] = {{FixedText::priceMonthly, "month_price"}, {FixedText::priceQuarterly, "quarter_price"}, {FixedText::priceHalfYearly, "half_year_price"},
                 {FixedText::priceYearly, "year_price"},   {FixedText::priceOneTime, "onetime_price"}};
    QStringList list;
    for (const auto &chip : chips) {
        const long long price = priceOf(plan, chip.key);
        if (price > 0)
            list << QString::fromUtf8(chip.label) + QStringLiteral(" ￥") + cents(price);
    }
    return list;
}

QString maskEmail(const QString &email)
{
    if (email.isEmpty())
        return {};
    const QStringList parts = email.split(QLatin1Char('@'));
    // "a@b@c" splits into three parts and is returned whole, as is a name of up to three
    // characters, whose mask would hide nothing.
    if (parts.size() != 2 || parts[0].size() <= 3)
        return email;
    return parts[0].left(3) + QStringLiteral("****") + parts[1];
}

std::vector<Period> periods(const cloud_goods_details_model::Data &plan)
{
    const AppLocalizations &texts = appLocalizations();
    // The table's order is the order of the returned list, and the keys are passed on as
    // Period::key.
    const std::pair<const char *, std::string> table[] = {
        {"onetime_price", texts.cloudBillingOneTime()},     {"month_price", texts.cloudBillingMonthly()},
        {"quarter_price", texts.cloudBillingQuarterly()},   {"half_year_price", texts.cloudBillingSemiAnnual()},
        {"year_price", texts.cloudBillingYearly()},         {"two_year_price", texts.cloudBillingTwoYear()},
        {"three_year_price", texts.cloudBillingThreeYear()},
    };
    std::vector<Period> list;
    for (const auto &[key, label] : table) {
        if (priceOf(plan, key) > 0)
            list.push_back({key, QString::fromStdString(label)});
    }
    return list;
}

long long couponDiscount(long long price, const cloud_coupon_model::Data &coupon)
{
    // Also keeps the clamp below valid, since std::clamp requires its upper bound not to be under
    // the lower one.
    if (price <= 0)
        return 0;
    const long long type = static_cast<long long>(CloudRecord::toDouble(coupon.type));
    const double value = CloudRecord::toDouble(coupon.value);
    // With a price of 1999, type 2 and value 10 give 199.9, rounded to 200. Another type with
    // value 2500 is cut to 1999 by the clamp.
    const double raw = type == 2 ? double(price) * (value / 100.0) : value;
    return std::clamp<long long>(std::llround(raw), 0, price);
}

} // namespace CloudPlanText
