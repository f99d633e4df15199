/*
 * Loads one ticket's conversation and runs the reply and close actions on it. Both actions hold
 * the busy flag over their request and the reload that follows, so the page shows the server's
 * state before it accepts another action. Loading has its own flag and reports its own errors,
 * which lets the actions await it without a handler. Any wait may outlive the page, so each is
 * followed by a weak pointer check.
 */
#include "cloud_ticket_detail_view_model.h"

#include <QPointer>

#include "cloud/cloud_request.h"
#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_referral_text.h"
#include "cloud/screens/cloud_ticket_text.h"
#include "cloud/screens/detached.h"
#include "cloud_ticket_ids.h"
#include "l10n/app_localizations.h"
#include "screen_services/screen_services.h"

namespace {

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

CloudTicketDetailViewModel::CloudTicketDetailViewModel(QObject *parent) : QObject(parent) {}

void CloudTicketDetailViewModel::setTicketId(const QVariant &id)
{
    // Only stores the id; nothing is fetched until loadDetail is called. An equal value sends no
    // signal.
    if (id == m_ticketId)
        return;
    m_ticketId = id;
    emit ticketChanged();
}

void CloudTicketDetailViewModel::setSubject(const QVariant &subject)
{
    if (subject == m_subject)
        return;
    m_subject = subject;
    emit ticketChanged();
}

QString CloudTicketDetailViewModel::title() const
{
    // The subject given by the list wins, so the title is there before the load ends and does not
    // change with it. The loaded subject comes next, then the generic title.
    if (m_subject.isValid() && !m_subject.isNull())
        return m_subject.toString();
    if (m_ticket && m_ticket->subject)
        return q(*m_ticket->subject);
    return q(appLocalizations().cloudTicketTitle());
}

QVariantList CloudTicketDetailViewModel::messages() const
{
    QVariantList list;
    if (!m_ticket || !m_ticket->message)
        return list;
    for (const CloudTicketMessage &message : *m_ticket->message) {
        list.append(QVariantMap{
            {QStringLiteral("mine"), message.is_me},
            {QStringLiteral("text"), message.message ? q(*message.message) : QString()},
            {QStringLiteral("time"), CloudTicketText::conversationTime(message.created_at)},
        });
    }
    return list;
}

void CloudTicketDetailViewModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void CloudTicketDetailViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void CloudTicketDetailViewModel::notice(const QString &text)
{
    m_services.toast().show(this, text);
}

void CloudTicketDetailViewModel::loadDetail()
{
    runDetached(loadDetailTask(), "CloudTicketDetailPage load");
}

QCoro::Task<void> CloudTicketDetailViewModel::loadDetailTask()
{
    QPointer<CloudTicketDetailViewModel> self(this);
    setLoading(true);
    std::exception_ptr failure;
    try {
        CloudTicketDetailModel answer = co_await screenCloud(m_services.cloud()).getTicketDetail(ticketIdFromVariant(m_ticketId));
        if (!self)
            co_return;
        // A success status without data counts as a failed load, since there would be no ticket to
        // show. On failure the earlier ticket is kept.
        if (answer.isSuccess() && answer.data) {
            m_ticket = std::move(answer.data);
            // The messages are announced before conversationLoaded, so that the view has the new
            // list by the time it is told to show the newest entry.
            emit ticketChanged();
            setLoading(false);
            emit conversationLoaded();
        } else {
            // The notice takes the first text that is not empty: the answer's message, then the
            // text for its error, then the generic one. An empty message string is treated like a
            // missing one.
            std::string text = answer.message.value_or("");
            if (text.empty())
                text = CloudReferralText::errorText(answer.error);
            notice(text.empty() ? q(appLocalizations().cloudTicketLoadFailed()) : q(text));
            setLoading(false);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure)
        co_return;
    notice(q(CloudRequest::errorMessage(failure)));
    setLoading(false);
}

void CloudTicketDetailViewModel::reply(const QString &input)
{
    if (m_busy)
        return;
    runDetached(replyTask(input), "CloudTicketDetailPage reply");
}

QCoro::Task<void> CloudTicketDetailViewModel::replyTask(QString input)
{
    QPointer<CloudTicketDetailViewModel> self(this);
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        notice(q(appLocalizations().cloudTicketMessageRequired()));
        co_return;
    }
    // Repeated for callers that start the task directly. The flag is set right after it, with no
    // wait between.
    if (m_busy)
        co_return;
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await screenCloud(m_services.cloud()).replyTicket(ticketIdFromVariant(m_ticketId), text.toStdString());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        notice(q(CloudRequest::errorMessage(failure)));
    } else {
        // Sent before the reload, so the input is emptied even if fetching the conversation then
        // fails; the reply itself has gone through.
        emit replySent();
        co_await loadDetailTask();
        // The reload is another wait, so the earlier check no longer holds.
        if (!self)
            co_return;
    }
    setBusy(false);
}

void CloudTicketDetailViewModel::closeTicket()
{
    if (m_busy)
        return;
    runDetached(closeTicketTask(), "CloudTicketDetailPage close");
}

QCoro::Task<void> CloudTicketDetailViewModel::closeTicketTask()
{
    QPointer<CloudTicketDetailViewModel> self(this);
    const AppLocalizations &texts = appLocalizations();
    // Opened before the signal is emitted, so that a handler answering at once already finds a
    // pending question.
    const Future<std::optional<bool>> asked = m_confirmation.open();
    emit confirmationRequested(q(texts.cloudTicketClose()), q(texts.cloudTicketCloseConfirm()));
    const std::optional<bool> yes = co_await asked;
    // No answer may come from the view-model's own destruction: stop before touching it.
    if (yes != true || !self || m_busy)
        co_return;
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await screenCloud(m_services.cloud()).closeTicket(ticketIdFromVariant(m_ticketId));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        notice(q(CloudRequest::errorMessage(failure)));
        setBusy(false);
        co_return;
    }
    // A failed reload shows its notice but does not stop finished below, because the close request
    // has already succeeded.
    co_await loadDetailTask();
    if (!self)
        co_return;
    setBusy(false);
    emit finished(true);
}
