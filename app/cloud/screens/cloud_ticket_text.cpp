/*
 * Builds the labels, titles and times of support tickets. Numeric fields are compared through
 * equals and formatted through timeText, both of which accept missing or non-numeric values, so a
 * label falls to its last case and a time becomes empty. The card subtitle joins the level, status
 * and time helpers, and the subject helpers compose the text of a ticket from a mark, an optional
 * version and the user's input.
 */
#include "cloud_ticket_text.h"

#include <cmath>

#include <QDateTime>

#include "l10n/app_localizations.h"
#include "l10n/fixed_texts.h"

namespace CloudTicketText {

namespace {

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

bool equals(const CloudRecord::Num &value, double expected)
{
    return value && value->is_number() && value->get<double>() == expected;
}

QString timeText(const CloudRecord::Num &seconds, const QString &pattern)
{
    if (!seconds || !seconds->is_number())
        return {};
    // Multiplying before cutting keeps fractions of a second as milliseconds: 1.5 becomes 1500.
    const double ms = std::trunc(seconds->get<double>() * 1000);
    // The limit lies inside the qint64 range, so the cast below cannot overflow.
    if (!std::isfinite(ms) || std::fabs(ms) > 8.64e18)
        return {};
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms)).toString(pattern);
}

} // namespace

QString levelLabel(const CloudRecord::Num &level, const AppLocalizations &texts)
{
    if (equals(level, 2))
        return q(texts.cloudTicketLevelHigh());
    if (equals(level, 1))
        return q(texts.cloudTicketLevelMedium());
    // Low is the fallback for a missing level as well as for any number other than 1 and 2.
    return q(texts.cloudTicketLevelLow());
}

QString statusLabel(const CloudTicket &ticket, const AppLocalizations &texts)
{
    // Tested first, so a closed ticket shows as closed even while its reply status is 1.
    if (ticket.isClosed())
        return q(texts.cloudTicketClosed());
    if (equals(ticket.reply_status, 1))
        return q(texts.cloudTicketWaitingReply());
    return q(texts.cloudTicketReplied());
}

QString listTime(const CloudRecord::Num &seconds)
{
    return timeText(seconds, QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString conversationTime(const CloudRecord::Num &seconds)
{
    return timeText(seconds, QStringLiteral("MM-dd HH:mm"));
}

QString cardTitle(const CloudTicket &ticket)
{
    // A subject that is present wins even when it is empty; the "#" form, such as "#42", needs the
    // subject to be absent.
    if (ticket.subject)
        return q(*ticket.subject);
    QString id;
    if (ticket.id && ticket.id->is_number_integer())
        id = QString::number(ticket.id->get<long long>());
    else if (ticket.id)
        id = q(ticket.id->dump());
    return QStringLiteral("#") + id;
}

QString cardSubtitle(const CloudTicket &ticket, const AppLocalizations &texts)
{
    // A ticket without an update time shows its creation time on the second line.
    return levelLabel(ticket.level, texts) + QStringLiteral(" · ") + statusLabel(ticket, texts) + QLatin1Char('\n')
           + listTime(ticket.updated_at ? ticket.updated_at : ticket.created_at);
}

QString subjectPrefix(const std::string &version)
{
    const QString trimmed = q(version).trimmed();
    const QString mark = QString::fromUtf8(FixedText::ticketSubjectMark);
    // Version " 1.2 " adds "[v1.2]" after the mark; a blank version adds nothing, which avoids an
    // empty "[v]".
    return trimmed.isEmpty() ? mark : mark + QStringLiteral("[v") + trimmed + QLatin1Char(']');
}

QString fullSubject(const QString &prefix, const QString &subjectInput)
{
    // Only the user's input is trimmed; any spacing in the prefix is kept.
    return prefix + subjectInput.trimmed();
}

} // namespace CloudTicketText
