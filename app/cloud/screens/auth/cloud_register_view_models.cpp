/*
 * Carries a person through sign-up or password reset one page at a time. A press checks its input
 * where needed, sends any request the step has, and emits navigate with the next page's values, so
 * e-mail, code and invite code travel as page parameters rather than in shared state. Sending and
 * resending a code share sendCode, which runs the loading overlay and shows request failures. Each
 * coroutine checks a QPointer after its await before touching the step again, since the page can
 * close while the server is answering.
 */
#include "cloud_register_view_models.h"

#include <optional>

#include <QPointer>
#include <QRegularExpression>

#include "cloud/cloud_request.h"
#include "cloud/cloud_toast.h"
#include "cloud/screens/detached.h"
#include "common/operator_settings.h"
#include "l10n/app_localizations.h"
#include "screen_services/screen_services.h"

namespace CloudRegisterRules {

bool isValidEmail(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,4}$"));
    return pattern.match(text).hasMatch();
}

QString filterCode(const QString &previous, const QString &edited)
{
    constexpr int kLength = 6;
    if (previous.size() >= kLength && edited.size() > previous.size())
        return previous;
    QString digits;
    // The cut comes before the digit test, so dropped characters use up places: pasting "12 34 56"
    // into an empty field keeps "12 34 " and yields 1234.
    for (const QChar c : edited.left(kLength)) {
        // An explicit range rather than QChar::isDigit, which also accepts the decimal digits of
        // other scripts.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

QString defaultInviteCode()
{
    return QString::fromStdString(operatorSettings().string("defaultInviteCode"));
}

QString inviteCodeOrDefault(const QString &typed)
{
    return typed.isEmpty() ? defaultInviteCode() : typed;
}

} // namespace CloudRegisterRules

namespace {

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// The notice of a failed request: the answer's message where it has one, else the step's text.
QString requestFailureText(const std::exception_ptr &error, const std::string &fallback)
{
    return q(CloudToast::messageFromRequestError(error, fallback));
}

// Sends a verification code behind the loading overlay. Answers whether the server sent it, or
// nothing when the step went away meanwhile or the request failed (its message is shown then).
QCoro::Task<std::optional<bool>> sendCode(QPointer<CloudRegisterStepViewModel> step, std::string email)
{
    // Both are taken before the await, because the step may be gone when the coroutine resumes.
    const CloudToastRef toast = step->toast();
    CloudRequest *cloud = step->cloud();
    toast.loading(step);
    std::exception_ptr failure;
    bool sent = false;
    try {
        sent = co_await screenCloud(cloud).sendEmail(email);
    } catch (...) {
        // Kept rather than handled here, so that the check for a vanished step and the end of the
        // overlay come first on both outcomes.
        failure = std::current_exception();
    }
    if (!step)
        co_return std::nullopt;
    toast.hideLoading(step);
    if (failure) {
        toast.show(step, requestFailureText(failure, appLocalizations().cloudRegisterSendCodeFailed()));
        co_return std::nullopt;
    }
    co_return sent;
}

} // namespace

CloudRegisterStepViewModel::CloudRegisterStepViewModel(QObject *parent) : QObject(parent) {}

void CloudRegisterStepViewModel::notice(const std::string &text)
{
    m_services.toast().show(this, q(text));
}

void CloudRegisterStepViewModel::push(const char *page, QVariantMap properties)
{
    emit navigate(QString::fromLatin1(page), properties);
}

void CloudRegisterEmailViewModel::edited(const QString &text)
{
    // An emptied field counts as valid, so clearing it removes the mark.
    const bool valid = text.isEmpty() || CloudRegisterRules::isValidEmail(text);
    if (valid == m_emailValid)
        return;
    m_emailValid = valid;
    emit emailValidChanged();
}

void CloudRegisterEmailViewModel::send(const QString &text)
{
    runDetached(sendTask(text), "CloudRegisterPage._send");
}

// The text is taken by value, as the coroutine still needs it when the caller's string may be
// gone.
QCoro::Task<void> CloudRegisterEmailViewModel::sendTask(QString text)
{
    const auto &texts = appLocalizations();
    if (text.isEmpty()) {
        notice(texts.cloudAuthEmailRequired());
        co_return;
    }
    QPointer<CloudRegisterEmailViewModel> self(this);
    const std::optional<bool> sent = co_await sendCode(QPointer<CloudRegisterStepViewModel>(this), text.toStdString());
    // With the step still there, an empty result means sendCode has already shown the failure;
    // only a plain false still needs a notice, given below.
    if (!self || !sent)
        co_return;
    if (*sent)
        self->push(kCodePage, {{QStringLiteral("email"), text}, {QStringLiteral("isReset"), self->m_isReset}});
    else
        self->notice(texts.cloudRegisterSendCodeFailed());
}

void CloudRegisterCodeViewModel::next(const QString &code)
{
    if (code.isEmpty()) {
        notice(appLocalizations().cloudRegisterCodeRequired());
        return;
    }
    // Reset leaves out the inviter page and hands on an empty invite code; sign-up goes through
    // it, and that page passes isReset as false to the password page.
    if (m_isReset)
        push(kPasswordPage, {{QStringLiteral("email"), m_email},
                             {QStringLiteral("code"), code},
                             {QStringLiteral("inviteCode"), QString()},
                             {QStringLiteral("isReset"), true}});
    else
        push(kInviterPage, {{QStringLiteral("email"), m_email}, {QStringLiteral("code"), code}});
}

void CloudRegisterCodeViewModel::resend()
{
    runDetached(resendTask(), "CloudRegisterCodePage._send");
}

QCoro::Task<void> CloudRegisterCodeViewModel::resendTask()
{
    const auto &texts = appLocalizations();
    QPointer<CloudRegisterCodeViewModel> self(this);
    const std::optional<bool> sent = co_await sendCode(QPointer<CloudRegisterStepViewModel>(this), m_email.toStdString());
    if (!self || !sent)
        co_return;
    self->notice(*sent ? texts.cloudRegisterCodeSentSuccess() : texts.cloudRegisterSendCodeFailed());
}

void CloudInviterViewModel::next(const QString &typed)
{
    push(kPasswordPage, {{QStringLiteral("email"), m_email},
                         {QStringLiteral("code"), m_code},
                         {QStringLiteral("inviteCode"), CloudRegisterRules::inviteCodeOrDefault(typed)},
                         {QStringLiteral("isReset"), false}});
}

void CloudRegisterPasswordViewModel::setPending(bool pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    emit pendingChanged();
}

void CloudRegisterPasswordViewModel::submit(const QString &password)
{
    runDetached(submitTask(password), m_isReset ? "CloudRegisterPasswordPage._resetPwd" : "CloudRegisterPasswordPage._register");
}

QCoro::Task<void> CloudRegisterPasswordViewModel::submitTask(QString typed)
{
    const auto &texts = appLocalizations();
    if (m_pending)
        co_return;
    const QString password = typed.trimmed();
    if (password.isEmpty()) {
        notice(texts.cloudAuthPasswordRequired());
        co_return;
    }
    QPointer<CloudRegisterPasswordViewModel> self(this);
    const CloudToastRef toast = m_services.toast();
    // Copied because isReset stays writable while the request runs: the overlay, the failure text
    // and the next page must match the request that was sent.
    const bool reset = m_isReset;
    // Set before the first await, so a second press finds m_pending true and returns at the top.
    setPending(true);
    if (reset)
        toast.loading(this);
    std::exception_ptr failure;
    bool succeeded = false;
    try {
        if (reset) {
            succeeded = co_await screenCloud(m_services.cloud()).resetPwd(m_code.toStdString(), m_email.toStdString(),
                                                               password.toStdString());
        } else {
            const auto answer = co_await screenCloud(m_services.cloud()).register_(
                m_code.toStdString(), m_email.toStdString(), m_inviteCode.toStdString(), password.toStdString());
            succeeded = answer.status && *answer.status == "success";
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    self->setPending(false);
    if (reset)
        toast.hideLoading(self);
    const std::string failedText = reset ? texts.cloudRegisterResetPasswordFailed() : texts.cloudRegisterFailed();
    // The exception is tested first because succeeded is also false then, and the last branch
    // would lose the message carried by the error.
    if (failure)
        toast.show(self, requestFailureText(failure, failedText));
    else if (succeeded)
        self->push(kSucceedPage, {{QStringLiteral("isReset"), reset}});
    else
        self->notice(failedText);
}

CloudRegisterSucceedViewModel::~CloudRegisterSucceedViewModel()
{
    m_timer.cancel();
}

void CloudRegisterSucceedViewModel::shown()
{
    // A repeated call while the timer runs does not restart the wait.
    if (m_timer.isActive())
        return;
    QPointer<CloudRegisterSucceedViewModel> self(this);
    m_timer = scheduler().singleShot(kReturnDelay, [self] {
        if (self)
            emit self->returnToFirst();
    });
}
