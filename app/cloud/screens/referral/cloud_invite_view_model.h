#pragma once

#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_page_services.h"
#include "cloud/model/cloud_invite_model.h"
#include "cloud/model/cloud_record.h"
#include "cloud/screens/cloud_pending_answer.h"

class CloudRequest;

// The referral page's view-model: the figures and the invite code (shown from the cached last answer
// at once, then from the service), the one request per page to create a code when the account has
// none, the commission records, and the transfer of the commission into the account balance with
// its confirmation. The view-model lives as long as its page: answers that arrive after it has
// gone change nothing and show nothing.
class CloudInviteViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString invitedUsers READ invitedUsers NOTIFY figuresChanged)
    Q_PROPERTY(QString withdrawableCommission READ withdrawableCommission NOTIFY figuresChanged)
    Q_PROPERTY(QString confirmingCommission READ confirmingCommission NOTIFY figuresChanged)
    Q_PROPERTY(QString commissionRate READ commissionRate NOTIFY figuresChanged)
    Q_PROPERTY(bool canTransfer READ canTransfer NOTIFY figuresChanged)
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY figuresChanged)
    // [{date, amount}] in answer order.
    Q_PROPERTY(QVariantList records READ records NOTIFY recordsChanged)
    Q_PROPERTY(int recordCount READ recordCount NOTIFY recordsChanged)

public:
    // The preference holding the last good welfare answer (emptied at logout).
    static constexpr const char *kPreferenceKey = "invite";

    explicit CloudInviteViewModel(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    QString invitedUsers() const;
    QString withdrawableCommission() const;
    QString confirmingCommission() const;
    QString commissionRate() const;
    bool canTransfer() const;
    QString inviteCode() const { return QString::fromStdString(m_inviteCode); }
    QVariantList records() const;
    int recordCount() const;

    // The page starts the load once it is shown; a successful transfer loads again.
    Q_INVOKABLE void load();
    QCoro::Task<void> loadTask();
    // The transfer button. Ignored while a load or a transfer runs.
    Q_INVOKABLE void transfer();
    QCoro::Task<void> transferTask();
    // Puts the code on the clipboard; nothing without a code.
    Q_INVOKABLE void copyInviteCode();
    // The confirmation dialog's result (true, false, or anything else for "closed").
    Q_INVOKABLE void answerConfirmation(const QVariant &result) { m_confirmation.answer(result); }

    bool inviteCodeCreateTried() const { return m_inviteCodeCreateTried; }

signals:
    void loadingChanged();
    void figuresChanged();
    void recordsChanged();
    // Show the transfer confirmation; answer through answerConfirmation.
    void confirmationRequested(const QString &title, const QString &text);

private:
    // The notices and cloud client of the page's screens.
    CloudPageServices m_services{this};

    void setLoading(bool loading);
    void applyWelfare(const CloudInviteWelfareModel &model);
    void notice(const std::string &text);
    // One of the five figures; none unless the server sent all five.
    CloudRecord::Value stat(std::size_t position) const;

    bool m_loading = false;
    bool m_inviteCodeCreateTried = false;
    std::vector<Json> m_stat;
    std::string m_inviteCode;
    std::optional<CloudInviteUsersModel> m_inviteUsers;
    CloudPendingAnswer m_confirmation;
};
