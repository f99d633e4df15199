#pragma once

#include <vector>

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_page_services.h"
#include "cloud/model/cloud_ticket_model.h"

class CloudRequest;

// The support ticket list: loads the account's tickets (on first show, pull-to-refresh, after a
// ticket was created or closed) and gives each its card texts. Loads may overlap; the last answer
// to arrive wins. A failed load keeps the tickets shown before.
class CloudTicketListViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // [{id, subject, title, subtitle}] in answer order; id and subject are null when missing.
    Q_PROPERTY(QVariantList tickets READ tickets NOTIFY ticketsChanged)

public:
    explicit CloudTicketListViewModel(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    QVariantList tickets() const;
    const std::vector<CloudTicket> &ticketRecords() const { return m_tickets; }

    Q_INVOKABLE void load();
    QCoro::Task<void> loadTask();

signals:
    void loadingChanged();
    void ticketsChanged();

private:
    // The notices and cloud client of the page's screens.
    CloudPageServices m_services{this};

    void setLoading(bool loading);

    bool m_loading = true;
    std::vector<CloudTicket> m_tickets;
};
