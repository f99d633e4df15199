#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_page_services.h"

#include <qcoro/qcorotask.h>

class CloudRequest;

// The ticket creation sheet: the subject prefix (the client and its version), the chosen level
// and the one submission under way. After a successful submission the sheet goes away, so
// `submitting` stays set and no second ticket can be sent from it.
class CloudTicketCreateViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString subjectPrefix READ subjectPrefix CONSTANT)
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)

public:
    explicit CloudTicketCreateViewModel(QObject *parent = nullptr);

    QString subjectPrefix() const;
    int level() const { return m_level; }
    void setLevel(int level);
    bool submitting() const { return m_submitting; }

    Q_INVOKABLE QString fullSubject(const QString &subjectInput) const;
    // The submit button. Ignored while a submission runs.
    Q_INVOKABLE void submit(const QString &subjectInput, const QString &messageInput);
    QCoro::Task<void> submitTask(QString subjectInput, QString messageInput);

signals:
    void levelChanged();
    void submittingChanged();
    // The ticket exists: close the sheet and load the list again.
    void created();

private:
    // The notices and cloud client of the page's screens.
    CloudPageServices m_services{this};

    void setSubmitting(bool submitting);

    int m_level = 1;
    bool m_submitting = false;
    mutable QString m_prefix;
};
