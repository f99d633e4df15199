/*
 * Backs the sign-in page: it runs the login, turns failures into readable texts, and supplies the
 * website line and the announcement. The services and a copy of the version configuration are set
 * together in use(), and the website and announcement texts are derived from that copy. Longer
 * work runs as detached coroutines that may outlast the page, so they hold a QPointer to it and
 * test it before touching the page again. A successful login stores the session values first and
 * flips the login state last.
 */
#include "cloud_login_view_model.h"

#include <QPointer>
#include <QUrl>

#include "cloud/announcement_manager.h"
#include "cloud/cloud_errors.h"
#include "cloud/cloud_links.h"
#include "cloud/cloud_logout.h"
#include "cloud/cloud_request.h"
#include "cloud/cloud_toast.h"
#include "cloud/login_state.h"
#include "cloud/screens/detached.h"
#include "cloud/screens/web_view_window.h"
#include "common/common_print.h"
#include "common/operator_settings.h"
#include "common/preference_file_store.h"
#include "common/preferences.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_texts.h"
#include "remote_config/cloud_version_storage.h"
#include "screen_services/screen_services.h"

namespace {

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

std::string defaultWebsite()
{
    return operatorSettings().string("officialWebsiteUrl");
}

// What the socket layer said, in the words the failure rules look for.
std::string underlyingText(const HttpError &error)
{
    std::string text;
    switch (error.cause) {
    case HttpErrorCause::refused: text = "Connection refused"; break;
    case HttpErrorCause::proxy: text = "PROXY"; break;
    case HttpErrorCause::tls: text = "HandshakeException"; break;
    case HttpErrorCause::hostLookup: text = "Failed host lookup"; break;
    case HttpErrorCause::closed: text = "Connection closed"; break;
    case HttpErrorCause::none: break;
    }
    // The socket's address is added even without a known cause, since the failure rules look for a
    // loopback address in this text.
    if (!error.socketAddress.empty())
        text += (text.empty() ? "" : " ") + error.socketAddress;
    return text;
}

bool containsText(const std::string &text, const char *needle)
{
    return text.find(needle) != std::string::npos;
}

} // namespace

// Starts without services; classBegin() supplies them later.
CloudLoginViewModel::CloudLoginViewModel(QObject *parent)
    : CloudLoginViewModel(nullptr, nullptr, nullptr, nullptr, parent)
{
}

CloudLoginViewModel::CloudLoginViewModel(LoginState *loginState, CloudToast *toast,
                                         const CloudVersionStorage *versionStorage, CloudRequest *cloud,
                                         QObject *parent)
    : QObject(parent), m_versionText(loadVersionText(ScreenServices{}))
{
    use(loginState, toast, versionStorage, cloud);
}

// Replaces the services and version text set at construction with those found for this object.
void CloudLoginViewModel::classBegin()
{
    const ScreenServices services = ScreenServices::of(this);
    m_versionText = loadVersionText(services);
    use(services.loginState, services.cloudToast, services.cloudVersionStorage, services.cloudRequest);
}

void CloudLoginViewModel::use(LoginState *loginState, CloudToast *toast, const CloudVersionStorage *versionStorage,
                              CloudRequest *cloud)
{
    m_loginState = loginState;
    m_toast = toast;
    m_versionStorage = versionStorage;
    m_cloud = cloud;
    // This is a copy, so a later change in the storage is not seen until use() runs again.
    m_config = versionStorage ? versionStorage->model : std::optional<CloudVersionModel>();
}

QString CloudLoginViewModel::loadVersionText(const ScreenServices &services)
{
    return QString::fromUtf8(FixedText::signInVersionLabel) + q(services.version());
}

QString CloudLoginViewModel::websiteLine() const
{
    return officialSiteDisplayText(m_config, appLocalizations());
}

bool CloudLoginViewModel::announcementEntry() const
{
    const auto *d = data();
    if (!d || !d->show || !d->show->is_number())
        return false;
    // Only the number 1 (or 1.0) shows the entry; an absent value or one that is not a number has
    // already returned false.
    return d->show->get<double>() == 1.0;
}

QString CloudLoginViewModel::announcementTitle() const
{
    const auto *d = data();
    return d && d->title ? q(*d->title) : q(appLocalizations().cloudAnnouncementFallbackTitle());
}

QString CloudLoginViewModel::announcementContent() const
{
    const auto *d = data();
    return d && d->content ? q(*d->content) : QString();
}

QString CloudLoginViewModel::announcementButton() const
{
    const auto *d = data();
    return d && d->btnTitle ? q(*d->btnTitle) : q(appLocalizations().close());
}

void CloudLoginViewModel::setBusy(bool busy)
{
    // Without this test, listeners would be notified when nothing changed.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void CloudLoginViewModel::login(const QString &email, const QString &password)
{
    runDetached(loginTask(email, password), "CloudLoginPage._login");
}

// The inputs are taken by value because the coroutine goes on after login() has returned, when
// references to its arguments could dangle.
QCoro::Task<void> CloudLoginViewModel::loginTask(QString emailInput, QString passwordInput)
{
    // A second call while a login is running does nothing, so two requests can't overlap.
    if (m_busy)
        co_return;
    setBusy(true);
    QPointer<CloudLoginViewModel> self(this);
    // The sign-in flips even when the page has gone meanwhile: its owner outlives the page.
    LoginState *login = m_loginState;
    CloudRequest *cloud = m_cloud;
    const CloudToastRef toast = m_toast;
    const auto &texts = appLocalizations();
    const QString email = emailInput.trimmed();
    const QString password = passwordInput.trimmed();
    if (email.isEmpty() || password.isEmpty()) {
        // When both fields are empty, the email message is the one shown.
        toast.show(this, q(email.isEmpty() ? texts.cloudAuthEmailRequired() : texts.cloudAuthPasswordRequired()));
        setBusy(false);
        co_return;
    }
    emit hideKeyboard();
    toast.loading(this);
    // Holds the exception until after the try block, where it is handled behind the same test that
    // the page still exists.
    std::exception_ptr failure;
    try {
        // Awaited before the request, so the new session values are written only after this wait
        // has ended.
        co_await waitForCloudLogoutCleanup();
        if (!self)
            co_return;
        auto answer = co_await screenCloud(cloud).login(email.toStdString(), password.toStdString());
        if (!self)
            co_return;
        toast.hideLoading(self);
        if (answer.status && *answer.status == "success") {
            const auto &record = answer.data;
            const std::string lowerEmail = email.toLower().toStdString();
            auto store = co_await preferences().getInstance();
            if (!store)
                throw AppError("the preference store is not available");
            // A missing token is written as an empty text, so a value from an earlier session does
            // not remain. The same goes for authData.
            store->setString("token", record && record->token ? *record->token : std::string());
            store->setString("authData", record && record->auth_data ? *record->auth_data : std::string());
            store->setString("accountEmail", lowerEmail);
            if (login) {
                // The order matters: reset first, then the account, and the value last, so
                // whatever reacts to the flip finds the account and the stored session values
                // already set.
                login->reset();
                login->setAccountEmail(lowerEmail);
                login->setValue(true);
            }
        } else if (self) {
            std::string message;
            // The server's message comes first, then its error in text form, then the general
            // retry text.
            if (answer.message)
                message = *answer.message;
            else if (answer.error)
                message = cloudTextForm(*answer.error);
            else
                message = texts.cloudAuthLoginFailedRetry();
            toast.show(self, q(message));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // Repeated here because an exception from the request skips the call above.
        toast.hideLoading(self);
        toast.show(self, q(mapLoginFailureMessage(failure, texts)));
    }
    // Success, a refused login and an exception all meet here; the earlier exits have either
    // cleared the flag themselves or found the page gone.
    self->setBusy(false);
}

// Works from the most specific source to the least: the server's own message, then words in the
// error text, then the error kind, then the general text. Moving a step changes which message
// wins.
std::string CloudLoginViewModel::mapLoginFailureMessage(const std::exception_ptr &error, const AppLocalizations &texts)
{
    if (const HttpError *http = asHttpError(error)) {
        if (http->response) {
            // With exceptions turned off, a body that is not JSON gives a discarded value and the
            // rules below still apply.
            const Json body = Json::parse(http->response->body.toStdString(), nullptr, false);
            if (!body.is_discarded() && body.is_object()) {
                const auto message = body.find("message");
                if (message != body.end() && !message->is_null())
                    return cloudTextForm(*message);
            }
        }
        const std::string underlying = underlyingText(*http);
        const std::string failure = std::string(http->what()) + " " + underlying;
        // The upper-case copy makes the proxy and certificate searches ignore case; the other
        // searches need the exact spelling from underlyingText().
        const std::string upper = QString::fromStdString(failure).toUpper().toStdString();
        // A local proxy shows in the socket's own address; the message also names the request's
        // address, which may well be a loopback one with its port.
        if (containsText(upper, "PROXY") || containsText(underlying, "127.0.0.1:") ||
            containsText(failure, "Connection refused"))
            return texts.cloudAuthErrorConnectionWindows();
        if (containsText(failure, "HandshakeException") || containsText(upper, "CERTIFICATE") ||
            http->kind() == HttpErrorKind::badCertificate)
            return texts.cloudAuthErrorSslHandshake();
        if (containsText(failure, "Failed host lookup") || containsText(failure, "No address associated with hostname"))
            return texts.cloudAuthErrorBaseUrl();
        // Comes after the text rules because a kind says less: a connectionError caused by a
        // failed host lookup has already returned the base address message.
        switch (http->kind()) {
        case HttpErrorKind::connectionTimeout:
        case HttpErrorKind::sendTimeout:
        case HttpErrorKind::receiveTimeout: return texts.cloudAuthErrorTimeout();
        case HttpErrorKind::connectionError: return texts.cloudAuthErrorConnectionWindows();
        default: break;
        }
    }
    // Reached by failures that are not HTTP errors and by HTTP errors that no rule above matched.
    if (containsText(describeException(error), "BaseUrl"))
        return texts.cloudAuthErrorBaseUrl();
    return texts.cloudAuthErrorGeneric();
}

// Swaps the default website's host inside the localised line for the configured one: with default
// host a.example and configured host b.example, "Site: a.example" becomes "Site: b.example".
QString CloudLoginViewModel::officialSiteDisplayText(const std::optional<CloudVersionModel> &config,
                                                      const AppLocalizations &texts)
{
    const QString line = q(texts.cloudLoginOfficialSiteLine());
    QString imgUrl;
    if (config && config->data && config->data->img_url)
        imgUrl = q(*config->data->img_url).trimmed();
    if (imgUrl.isEmpty())
        return line;
    const QString host = QUrl(imgUrl, QUrl::TolerantMode).host().trimmed();
    // An address without a scheme, such as "b.example/x", parses as a path and has no host, so the
    // trimmed text is shown instead of the line.
    if (host.isEmpty())
        return imgUrl;
    const QString defaultHost = QUrl(q(defaultWebsite())).host();
    QString text = line;
    // If the line does not contain the default host, it is returned unchanged; otherwise only the
    // first occurrence is replaced.
    const auto at = defaultHost.isEmpty() ? -1 : text.indexOf(defaultHost);
    if (at >= 0)
        text.replace(at, defaultHost.size(), host);
    return text;
}

std::string CloudLoginViewModel::officialSiteAddress() const
{
    if (const auto *d = data(); d && d->img_url) {
        const QString trimmed = q(*d->img_url).trimmed();
        // A blank address falls through to the default website, as an absent one does.
        if (!trimmed.isEmpty())
            return trimmed.toStdString();
    }
    return defaultWebsite();
}

// Gives true only when the address was opened. On failure the dialog is awaited before false is
// returned, and it is skipped if the page has gone.
QCoro::Task<bool> CloudLoginViewModel::launchOfficialUrl(std::string address)
{
    QPointer<CloudLoginViewModel> self(this);
    const bool opened = co_await cloudTryOpenUrl(QUrl(q(address)));
    if (opened)
        co_return true;
    if (!self)
        co_return false;
    const auto &texts = appLocalizations();
    co_await cloudShowOpenUrlFailedDialog(self, m_toast, q(address), q(texts.cloudCannotOpenOfficialSiteTitle()),
                                          q(texts.cloudCannotOpenOfficialSiteHint()));
    co_return false;
}

void CloudLoginViewModel::openOfficialSite()
{
    // The empty continuation drops the bool, as nothing here depends on the outcome.
    runDetached(launchOfficialUrl(officialSiteAddress()).then([](bool) {}), "CloudLoginPage._openOfficialSite");
}

void CloudLoginViewModel::openAnnouncementLink()
{
    QPointer<CloudLoginViewModel> self(this);
    // The signal is sent only after a successful opening, and only if the page still exists.
    runDetached(launchOfficialUrl(officialSiteAddress()).then([self](bool opened) {
        if (opened && self)
            emit self->announcementLinkOpened();
    }),
                "CloudLoginPage._showAnnouncementDialog");
}

void CloudLoginViewModel::initAnnouncement()
{
    const auto *d = data();
    if (!d)
        return;
    QPointer<CloudLoginViewModel> self(this);
    // The page and the record are passed as parameters, not captured: parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    runDetached([](QPointer<CloudLoginViewModel> self, CloudVersionData record) -> QCoro::Task<void> {
        try {
            const bool show = co_await AnnouncementManager::shouldAutoShow(record);
            if (show && self) {
                // Set before the signal, so that a close arriving during the emit is already
                // recognised as ending an automatic showing.
                self->m_autoShowing = true;
                emit self->autoShowAnnouncement();
            }
        } catch (...) {
            commonPrint().log(FixedText::cloudLogAnnouncementFailed + describeException(std::current_exception()) + "\n");
        }
    }(self, *d),
                "CloudLoginPage._initAnnouncement");
}

void CloudLoginViewModel::announcementClosed()
{
    const auto *d = data();
    // An announcement the user opened by hand is not marked, since only an automatic showing sets
    // the flag.
    if (!m_autoShowing || !d)
        return;
    // Cleared at once, so a second close does not mark the record again.
    m_autoShowing = false;
    runDetached([](CloudVersionData record) -> QCoro::Task<void> {
        try {
            co_await AnnouncementManager::markAutoShown(record);
        } catch (...) {
            commonPrint().log(FixedText::cloudLogAnnouncementFailed + describeException(std::current_exception()) + "\n");
        }
    }(*d),
                "CloudLoginPage._initAnnouncement");
}

void CloudLoginViewModel::openCustomerService()
{
    // The leading :: selects the free function; without it the name would find this method.
    runDetached(::openCustomerService(this, m_toast, m_versionStorage), "openCustomerService");
}
