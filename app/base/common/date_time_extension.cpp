/*
 * Formats times in local time and words their age in the largest whole unit that fits, taking the
 * present from scheduler().
 */
#include "date_time_extension.h"

#include "l10n/app_localizations.h"
#include "scheduler.h"

namespace DateTimeExtension {

std::string show(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

std::string showFull(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

bool isBeforeNow(const QDateTime &time)
{
    return time < scheduler().now();
}

std::string lastUpdateTimeDesc(const QDateTime &time)
{
    const auto &texts = appLocalizations();
    const qint64 ms = time.msecsTo(scheduler().now());
    const qint64 days = ms / 86'400'000;
    // Starting at 365 days keeps the quotient at 1 or more; 364 days reads as 12 months.
    if (days > 364)
        return texts.yearsAgo(days / 365);
    if (days >= 30)
        return texts.monthsAgo(days / 30);
    if (days >= 1)
        return texts.daysAgo(days);
    const qint64 hours = ms / 3'600'000;
    if (hours > 0)
        return texts.hoursAgo(hours);
    const qint64 minutes = ms / 60'000;
    // Times in the future give negative values, fail each test above and end here as "just now".
    if (minutes < 1)
        return texts.justNow();
    return texts.minutesAgo(minutes);
}

} // namespace DateTimeExtension
