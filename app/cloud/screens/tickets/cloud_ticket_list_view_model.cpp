/*
 * Fetches the ticket list and turns each record into the map its card shows. The records are kept
 * as received and the maps are built on each read, so the texts follow the localization in use at
 * that moment. A load replaces the list in one step or, on failure, leaves it and shows a notice.
 */
#include "cloud_ticket_list_view_model.h"

#include <QPointer>

#include "cloud/cloud_request.h"
#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_ticket_text.h"
#include "cloud/screens/detached.h"
#include "cloud_ticket_ids.h"
#include "l10n/app_localizations.h"
#include "screen_services/screen_services.h"

CloudTicketListViewModel::CloudTicketListViewModel(QObject *parent) : QObject(parent) {}

QVariantList CloudTicketListViewModel::tickets() const
{
    const AppLocalizations &texts = appLocalizations();
    QVariantList list;
    for (const CloudTicket &ticket : m_tickets) {
        // A missing subject stays a null value and not an empty string, so the detail page can
        // tell that there is none and use its own fallback title.
        list.append(QVariantMap{
            {QStringLiteral("id"), ticketIdToVariant(ticket.id)},
            {QStringLiteral("subject"), ticket.subject ? QVariant(QString::fromStdString(*ticket.subject)) : QVariant()},
            {QStringLiteral("title"), CloudTicketText::cardTitle(ticket)},
            {QStringLiteral("subtitle"), CloudTicketText::cardSubtitle(ticket, texts)},
        });
    }
    return list;
}

void CloudTicketListViewModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void CloudTicketListViewModel::load()
{
    runDetached(loadTask(), "CloudTicketPage load");
}

QCoro::Task<void> CloudTicketListViewModel::loadTask()
{
    QPointer<CloudTicketListViewModel> self(this);
    setLoading(true);
    std::exception_ptr failure;
    try {
        CloudTicketListModel answer = co_await screenCloud(m_services.cloud()).getTicketList();
        if (!self)
            co_return;
        // Stored and announced before loading ends, so the view does not see a finished load with
        // the old list.
        m_tickets = std::move(answer.data);
        emit ticketsChanged();
        setLoading(false);
    } catch (...) {
        failure = std::current_exception();
    }
    // Success has been dealt with above; the pointer is tested first because the lines below use
    // this object.
    if (!self || !failure)
        co_return;
    m_services.toast().show(this, QString::fromStdString(CloudRequest::errorMessage(failure)));
    setLoading(false);
}
