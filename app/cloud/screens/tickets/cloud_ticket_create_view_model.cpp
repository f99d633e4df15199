/*
 * Sends one support ticket from the creation sheet and holds the level and progress flag the sheet
 * shows. The button's entry point starts a detached task that trims and checks the message, raises
 * the flag, and awaits the request. Failure clears the flag and allows another try; success shows
 * a notice and emits created.
 */
#include "cloud_ticket_create_view_model.h"

#include <QPointer>

#include "cloud/cloud_request.h"
#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_ticket_text.h"
#include "cloud/screens/detached.h"
#include "l10n/app_localizations.h"
#include "screen_services/screen_services.h"

CloudTicketCreateViewModel::CloudTicketCreateViewModel(QObject *parent) : QObject(parent) {}

QString CloudTicketCreateViewModel::subjectPrefix() const
{
    // Looked up at the first read and then kept, which is why the member is mutable. An empty
    // result is not remembered and is asked for again.
    if (m_prefix.isEmpty())
        m_prefix = CloudTicketText::subjectPrefix(ScreenServices::of(this).version());
    return m_prefix;
}

void CloudTicketCreateViewModel::setLevel(int level)
{
    // Levels run from 0 to 2. A value such as 3 is ignored without a signal, and the previous
    // level stays.
    if (level < 0 || level > 2 || level == m_level)
        return;
    m_level = level;
    emit levelChanged();
}

void CloudTicketCreateViewModel::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
}

QString CloudTicketCreateViewModel::fullSubject(const QString &subjectInput) const
{
    return CloudTicketText::fullSubject(subjectPrefix(), subjectInput);
}

void CloudTicketCreateViewModel::submit(const QString &subjectInput, const QString &messageInput)
{
    if (m_submitting)
        return;
    runDetached(submitTask(subjectInput, messageInput), "CloudTicketCreateSheet submit");
}

// The texts are taken by value so that the coroutine owns them; references could dangle once the
// caller has returned.
QCoro::Task<void> CloudTicketCreateViewModel::submitTask(QString subjectInput, QString messageInput)
{
    QPointer<CloudTicketCreateViewModel> self(this);
    const QString message = messageInput.trimmed();
    if (message.isEmpty()) {
        m_services.toast().show(this, QString::fromStdString(appLocalizations().cloudTicketMessageRequired()));
        co_return;
    }
    // Checked again because this task is public and can be started without going through submit.
    // Nothing is awaited between this test and setting the flag.
    if (m_submitting)
        co_return;
    setSubmitting(true);
    std::exception_ptr failure;
    try {
        co_await screenCloud(m_services.cloud()).createTicket(m_level, message.toStdString(),
                                                   fullSubject(subjectInput).toStdString());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_services.toast().show(this, QString::fromStdString(CloudRequest::errorMessage(failure)));
        setSubmitting(false);
        co_return;
    }
    m_services.toast().show(this, QString::fromStdString(appLocalizations().cloudTicketCreateSuccess()));
    emit created();
}
