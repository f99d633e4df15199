#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_toast.h"
#include "cloud/screens/cloud_page_services.h"
#include "common/scheduler.h"

class CloudRequest;

// The sign-up chain (e-mail, code, inviter, password, result) and, in reset mode, the password
// reset, which shares the code, password and result pages. Each page has one controller; the page
// object owns it, so an answer that arrives after the page has gone is dropped. A step that
// succeeds asks its page to push the next one (navigate) with that page's parameters.
namespace CloudRegisterRules {
// The whole text matches the address pattern (letters, digits and ._%+- before the at sign, a
// dotted host, and a final part of 2 to 4 ASCII letters).
bool isValidEmail(const QString &text);
// The code field's filter for one edit: the new text cut to 6 characters (an edit that grows a
// field already holding 6 is refused), then everything but the digits 0 to 9 removed.
QString filterCode(const QString &previous, const QString &edited);
// The invite code sent: the typed text, or the operator's default code when it is exactly empty.
QString inviteCodeOrDefault(const QString &typed);
QString defaultInviteCode();
}

class CloudRegisterStepViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the steps")
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY parametersChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY parametersChanged)
    Q_PROPERTY(QString inviteCode READ inviteCode WRITE setInviteCode NOTIFY parametersChanged)
    Q_PROPERTY(bool isReset READ isReset WRITE setIsReset NOTIFY parametersChanged)

public:
    // The notices go to the running program's toast, the requests to its cloud client
    // (ScreenServices::of).
    explicit CloudRegisterStepViewModel(QObject *parent = nullptr);

    CloudToastRef toast() const { return m_services.toast(); }
    CloudRequest *cloud() const { return m_services.cloud(); }

    QString email() const { return m_email; }
    void setEmail(const QString &v) { m_email = v; emit parametersChanged(); }
    QString code() const { return m_code; }
    void setCode(const QString &v) { m_code = v; emit parametersChanged(); }
    QString inviteCode() const { return m_inviteCode; }
    void setInviteCode(const QString &v) { m_inviteCode = v; emit parametersChanged(); }
    bool isReset() const { return m_isReset; }
    void setIsReset(bool v) { m_isReset = v; emit parametersChanged(); }

    // Page names of the chain (qrc:/Orvane/CloudAuth/<page>.qml).
    static constexpr const char *kCodePage = "CloudRegisterCodePage";
    static constexpr const char *kInviterPage = "CloudInviterPage";
    static constexpr const char *kPasswordPage = "CloudRegisterPasswordPage";
    static constexpr const char *kSucceedPage = "CloudRegisterSucceedPage";

signals:
    void parametersChanged();
    // Push `page` with these parameters.
    void navigate(const QString &page, const QVariantMap &properties);
    // Pop every page above the first one of the stack.
    void returnToFirst();

protected:
    void notice(const std::string &text);
    void push(const char *page, QVariantMap properties);

    // The notices and cloud client of the page's screens.
    CloudPageServices m_services{this};
    QString m_email;
    QString m_code;
    QString m_inviteCode;
    bool m_isReset = false;
};

// The e-mail page of sign-up and the reset page: the validity mark and the send-code press.
class CloudRegisterEmailViewModel : public CloudRegisterStepViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool emailValid READ emailValid NOTIFY emailValidChanged)

public:
    using CloudRegisterStepViewModel::CloudRegisterStepViewModel;

    bool emailValid() const { return m_emailValid; }
    // Every change of the field (the clear icon passes the empty text).
    Q_INVOKABLE void edited(const QString &text);
    Q_INVOKABLE void send(const QString &text);
    QCoro::Task<void> sendTask(QString text);

signals:
    void emailValidChanged();

private:
    bool m_emailValid = true;
};

// The code page: next (1 to 6 digits pass) and resend.
class CloudRegisterCodeViewModel : public CloudRegisterStepViewModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    using CloudRegisterStepViewModel::CloudRegisterStepViewModel;

    Q_INVOKABLE QString filter(const QString &previous, const QString &edited) const
    {
        return CloudRegisterRules::filterCode(previous, edited);
    }
    Q_INVOKABLE void next(const QString &code);
    Q_INVOKABLE void resend();
    QCoro::Task<void> resendTask();
};

// The inviter page: next and skip both send the field's text, the default code when empty.
class CloudInviterViewModel : public CloudRegisterStepViewModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    using CloudRegisterStepViewModel::CloudRegisterStepViewModel;
    Q_INVOKABLE void next(const QString &typed);
};

// The password page: registration, or the reset in reset mode. The password is trimmed as the
// sign-in trims it, and a press while a submission is pending sends nothing.
class CloudRegisterPasswordViewModel : public CloudRegisterStepViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)

public:
    using CloudRegisterStepViewModel::CloudRegisterStepViewModel;

    bool pending() const { return m_pending; }
    Q_INVOKABLE void submit(const QString &password);
    QCoro::Task<void> submitTask(QString password);

signals:
    void pendingChanged();

private:
    void setPending(bool pending);
    bool m_pending = false;
};

// The result page: back to the first page at its back arrow or 3 seconds after it was shown.
class CloudRegisterSucceedViewModel : public CloudRegisterStepViewModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr Millis kReturnDelay{3'000};
    using CloudRegisterStepViewModel::CloudRegisterStepViewModel;
    ~CloudRegisterSucceedViewModel() override;

    // The page is on screen: the one-shot timer starts.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void back() { emit returnToFirst(); }

private:
    TimerHandle m_timer;
};
