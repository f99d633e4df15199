#pragma once

#include <functional>

#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_toast.h"
#include "state/subscription.h"

class CloudRequest;
class CloudVersionStorage;
class LoginState;
namespace state {
class ProviderContainer;
}

// The "Mine" page's own state: the account header (e-mail shown masked until asked, plan, expiry,
// wallet balance), the version line, and the actions of its rows. The state lives as long as the
// page; settings rows bind to their settings fields directly.
class ToolsViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn CONSTANT)
    Q_PROPERTY(QString email READ email NOTIFY accountChanged)
    Q_PROPERTY(QString shownEmail READ shownEmail NOTIFY accountChanged)
    Q_PROPERTY(bool showFullEmail READ showFullEmail NOTIFY accountChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY accountChanged)
    Q_PROPERTY(QString planName READ planName NOTIFY accountChanged)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY balanceChanged)
    Q_PROPERTY(bool balanceLoading READ balanceLoading NOTIFY balanceChanged)
    Q_PROPERTY(bool balanceLoaded READ balanceLoaded NOTIFY balanceChanged)
    Q_PROPERTY(QString localVersion READ localVersion NOTIFY versionChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY versionChanged)
    // [{text, style}] with style "plain", "current", "latest" or "outdated".
    Q_PROPERTY(QVariantList versionParts READ versionParts NOTIFY versionChanged)

public:
    struct Hooks
    {
        // The wallet balance in hundredths (default: the cloud client).
        std::function<QCoro::Task<double>()> loadBalance;
        // The running application's version text (default: the package information).
        std::function<QCoro::Task<std::string>()> loadVersion;
    };

    // The QML type: the container, sign-in state, cloud notices, remote configuration and cloud
    // client of its engine's screens (ScreenServices::of), taken in classBegin.
    explicit ToolsViewModel(QObject *parent = nullptr);
    // No account rows without a container; signed out without a sign-in state, no
    // notices without a toast, no remote configuration without a storage, and the cloud rows fail
    // without a client.
    ToolsViewModel(state::ProviderContainer *container, Hooks hooks, LoginState *loginState, CloudToast *toast,
                   CloudVersionStorage *versionStorage, CloudRequest *cloud = nullptr, QObject *parent = nullptr);
    ~ToolsViewModel() override;
    void classBegin() override;
    void componentComplete() override {}

    bool signedIn() const { return m_signedIn; }
    QString email() const;
    QString shownEmail() const;
    bool showFullEmail() const { return m_showFullEmail; }
    QString expiryText() const;
    QString planName() const;
    QString balanceText() const { return m_balanceText; }
    bool balanceLoading() const { return m_balanceLoading; }
    bool balanceLoaded() const { return m_balanceLoaded; }
    QString localVersion() const { return m_localVersion; }
    QString latestVersion() const { return m_latestVersion; }
    QVariantList versionParts() const;

    // The page appeared: versions and balance start loading (neither awaited).
    Q_INVOKABLE void start();
    Q_INVOKABLE void toggleEmail();
    // At most one request at a time, only while signed in.
    Q_INVOKABLE void loadBalance();
    // Whether the header should ask again (built while nothing was received and nothing runs).
    Q_INVOKABLE bool balanceDue() const { return m_signedIn && !m_balanceLoaded && !m_balanceLoading; }

    // The language row: its subtitle and the options ("" for the default first, then en, ja, ru,
    // zh_CN).
    Q_INVOKABLE QString localeText(const QVariant &locale) const;
    Q_INVOKABLE QVariantList localeOptions() const;

    Q_INVOKABLE void openOfficialSite();
    Q_INVOKABLE void openTelegramChannel();
    Q_INVOKABLE void checkUpdate();
    // The remote configuration cache clearing (the caller asked first).
    Q_INVOKABLE void clearRemoteCache();
    // Signs out (the caller asked first).
    Q_INVOKABLE void logout();
    // The Windows loopback tool beside the executable; nothing where the facade is absent.
    Q_INVOKABLE void runLoopback();

signals:
    void accountChanged();
    void balanceChanged();
    void versionChanged();
    // Shown as a snack bar by the page.
    void snackBar(const QString &text);
    // A job of a row ended (tests wait for it).
    void finished(const QString &job);

private:
    void use(LoginState *loginState, CloudToast *toast, CloudVersionStorage *versionStorage, CloudRequest *cloud);
    void useContainer(state::ProviderContainer *container);
    QCoro::Task<void> loadVersionInfo();
    QCoro::Task<void> runBalance();

    state::ProviderContainer *m_container = nullptr;
    Hooks m_hooks;
    LoginState *m_loginState = nullptr;
    CloudToastRef m_toast;
    CloudVersionStorage *m_versionStorage = nullptr;
    CloudRequest *m_cloud = nullptr;
    state::Subscription m_vip;
    bool m_signedIn = false;
    bool m_showFullEmail = false;
    bool m_started = false;
    QString m_balanceText = QStringLiteral("0.00");
    bool m_balanceLoading = false;
    bool m_balanceLoaded = false;
    QString m_localVersion = QStringLiteral("-");
    QString m_latestVersion = QStringLiteral("-");
};
