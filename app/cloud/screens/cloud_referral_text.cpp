/*
 * Formats the figures of the referral page and picks the invite code to show. The service's
 * numbers may arrive as integers or reals, so amounts and counts first pass through wholeNumber,
 * which accepts a real only when it has no fraction. Values that cannot be used fall back to a
 * fixed text such as "0.00", "0" or "0%" and raise no error. The choice of invite code works on
 * pointers into the answer, so the records themselves are neither copied nor reordered.
 */
#include "cloud_referral_text.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>

#include "common/string_extension.h"

namespace CloudReferralText {

namespace {

// A JSON value that holds a whole number (an integer, or a real without a fractional part).
std::optional<long long> wholeNumber(const CloudRecord::Value &value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<long long>();
    const double real = value->get<double>();
    // The bound lies below 2^53, up to which a double holds each whole number exactly, and it
    // keeps the cast in range.
    if (!std::isfinite(real) || std::trunc(real) != real || std::fabs(real) > 9e15)
        return std::nullopt;
    return static_cast<long long>(real);
}

} // namespace

QString totalAmount(const QString &cents)
{
    // Works on length alone and does not check for digits, so callers must pass an unsigned
    // decimal text.
    switch (cents.size()) {
    case 0: return QStringLiteral("0.00");
    case 1: return QStringLiteral("0.0") + cents;
    case 2: return QStringLiteral("0.") + cents;
    default: return cents.left(cents.size() - 2) + QLatin1Char('.') + cents.right(2);
    }
}

QString amountOf(const CloudRecord::Value &cents)
{
    const auto whole = wholeNumber(cents);
    // A sign would count as a digit in totalAmount: "-5" has two characters and would become
    // "0.-5".
    if (!whole || *whole < 0)
        return QStringLiteral("0.00");
    return totalAmount(QString::number(*whole));
}

QString countOf(const CloudRecord::Value &value)
{
    if (!value || !value->is_number())
        return QStringLiteral("0");
    if (const auto whole = wholeNumber(value))
        return QString::number(*whole);
    // Only fractional, very large or non-finite reals get here; 2.5 stays "2.5".
    return QString::number(value->get<double>());
}

QString rateOf(const CloudRecord::Value &value)
{
    if (!value || value->is_null())
        return QStringLiteral("0%");
    // Text is passed on unparsed, so "10" gives "10%". Numbers go through countOf, where 10.0 also
    // gives "10%".
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>()) + QLatin1Char('%');
    return countOf(value) + QLatin1Char('%');
}

QString date(const CloudRecord::Value &seconds)
{
    // Stays 0 for a missing or non-numeric value, so the epoch itself is shown then, not an empty
    // text.
    long long whole = 0;
    if (seconds && seconds->is_number_integer())
        whole = seconds->get<long long>();
    else if (seconds && seconds->is_number() && std::isfinite(seconds->get<double>()))
        whole = static_cast<long long>(std::trunc(std::clamp(seconds->get<double>(), -9e15, 9e15)));
    return QDateTime::fromSecsSinceEpoch(whole).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

long long normalizeTransferAmount(double balance)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0.
    if (!(balance > 0) || !std::isfinite(balance))
        return 0;
    // 1234 stays 1234 cents, while 12.5 has a fraction and becomes 1250.
    if (std::fmod(balance, 1.0) == 0)
        return static_cast<long long>(balance);
    return static_cast<long long>(std::round(balance * 100));
}

std::string inviteCodeFromModel(const CloudInviteWelfareModel &model)
{
    if (!model.data)
        return {};
    if (const QString own = QString::fromStdString(StringExtension::trimUnicodeWhitespaceOrEmpty(model.data->invite_code)); !own.isEmpty())
        return own.toStdString();
    if (!model.data->codes)
        return {};
    std::vector<const cloud_invite_welfare_model::Codes *> records;
    for (const auto &record : *model.data->codes)
        records.push_back(&record);
    const auto stamp = [](const cloud_invite_welfare_model::Codes *record) {
        // created_at is used only when updated_at is absent; the two are not compared.
        return CloudRecord::toDouble(record->updated_at ? record->updated_at : record->created_at);
    };
    std::stable_sort(records.begin(), records.end(),
                     [&](const auto *a, const auto *b) { return stamp(a) > stamp(b); });
    // Blank codes are skipped after sorting: for stamps 5, 9, 9 with codes "A", blank and "C", the
    // result is "C".
    for (const auto *record : records) {
        if (const QString code = QString::fromStdString(StringExtension::trimUnicodeWhitespaceOrEmpty(record->code)); !code.isEmpty())
            return code.toStdString();
    }
    return {};
}

std::string errorText(const CloudRecord::Value &error)
{
    if (!error)
        return {};
    return error->is_string() ? error->get<std::string>() : error->dump();
}

} // namespace CloudReferralText
