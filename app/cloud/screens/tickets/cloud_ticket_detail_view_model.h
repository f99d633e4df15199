#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_page_services.h"
#include "cloud/model/cloud_ticket_model.h"
#include "cloud/screens/cloud_pending_answer.h"

class CloudRequest;

// The conversation of one ticket: its messages, the reply and the close with its confirmation.
// `busy` keeps a second reply or close from starting while one runs; loads may overlap and the
// last answer to arrive wins. A closed ticket is read-only.
class CloudTicketDetailViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Given by the list: the ticket's id and its subject (null when it has none).
    Q_PROPERTY(QVariant ticketId READ ticketId WRITE setTicketId NOTIFY ticketChanged)
    Q_PROPERTY(QVariant subject READ subject WRITE setSubject NOTIFY ticketChanged)
    Q_PROPERTY(QString title READ title NOTIFY ticketChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Only a loaded ticket can be closed.
    Q_PROPERTY(bool closed READ closed NOTIFY ticketChanged)
    // [{mine, text, time}] in answer order.
    Q_PROPERTY(QVariantList messages READ messages NOTIFY ticketChanged)

public:
    explicit CloudTicketDetailViewModel(QObject *parent = nullptr);

    QVariant ticketId() const { return m_ticketId; }
    void setTicketId(const QVariant &id);
    QVariant subject() const { return m_subject; }
    void setSubject(const QVariant &subject);
    QString title() const;
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool closed() const { return m_ticket && m_ticket->isClosed(); }
    QVariantList messages() const;
    const std::optional<CloudTicket> &ticket() const { return m_ticket; }

    Q_INVOKABLE void loadDetail();
    QCoro::Task<void> loadDetailTask();
    // The send button. Ignored while busy.
    Q_INVOKABLE void reply(const QString &input);
    QCoro::Task<void> replyTask(QString input);
    // The close button: asks first. Ignored while busy.
    Q_INVOKABLE void closeTicket();
    QCoro::Task<void> closeTicketTask();
    Q_INVOKABLE void answerConfirmation(const QVariant &result) { m_confirmation.answer(result); }

signals:
    void ticketChanged();
    void loadingChanged();
    void busyChanged();
    // A new conversation arrived: show its newest message.
    void conversationLoaded();
    // The reply was sent: empty the input.
    void replySent();
    void confirmationRequested(const QString &title, const QString &text);
    // The ticket was closed: leave the page with this result.
    void finished(const QVariant &result);

private:
    // The notices and cloud client of the page's screens.
    CloudPageServices m_services{this};

    void setLoading(bool loading);
    void setBusy(bool busy);
    void notice(const QString &text);

    QVariant m_ticketId;
    QVariant m_subject;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<CloudTicket> m_ticket;
    CloudPendingAnswer m_confirmation;
};
