#pragma once

#include <string>

#include <QString>

#include "cloud/model/cloud_ticket_model.h"

class AppLocalizations;

// The support ticket screens' texts, computed from the records so the pages stay thin bindings.
namespace CloudTicketText {

// 2 high, 1 medium, anything else (0, missing, another number) low.
QString levelLabel(const CloudRecord::Num &level, const AppLocalizations &texts);
// Closed first, then waiting for a reply, else replied.
QString statusLabel(const CloudTicket &ticket, const AppLocalizations &texts);
// Unix seconds (any number) in local time; a missing value is the empty text.
QString listTime(const CloudRecord::Num &seconds);
QString conversationTime(const CloudRecord::Num &seconds);
// The subject, or "#" and the id when the ticket has none.
QString cardTitle(const CloudTicket &ticket);
// The card's second line: level, state, a line break, and the time of the last change.
QString cardSubtitle(const CloudTicket &ticket, const AppLocalizations &texts);

// The client's mark in front of every subject, with the running version when it is known.
QString subjectPrefix(const std::string &version);
// The subject as sent: the prefix with the trimmed input directly after it.
QString fullSubject(const QString &prefix, const QString &subjectInput);

} // namespace CloudTicketText
