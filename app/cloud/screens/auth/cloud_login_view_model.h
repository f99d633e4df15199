#pragma once

#include <exception>
#include <optional>
#include <string>

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_toast.h"
#include "models/cloud_version_model.h"

class AppLocalizations;
class CloudRequest;
class CloudVersionStorage;
class LoginState;
struct ScreenServices;

// The sign-in page's view-model: the sign-in itself (single-flight, trimmed inputs, waiting for a
// logout clean-up, storing the sign-in keys, flipping the sign-in state), the failure texts, the
// website line and the announcement. The page object is the context of its notices: once it is
// destroyed, answers that arrive are dropped.
//
// The remote configuration is the one loaded when the view-model is created (the QML type: when
// QML begins it); a configuration that arrives later is picked up by the next page (after a
// logout). The sign-in state it flips, the notices it shows, the remote configuration it reads and
// the cloud client it signs in with are the ones given, or for the QML type those of its engine's
// screens (ScreenServices::of, taken in classBegin).
class CloudLoginViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString websiteLine READ websiteLine CONSTANT)
    Q_PROPERTY(bool announcementEntry READ announcementEntry CONSTANT)
    Q_PROPERTY(QString announcementTitle READ announcementTitle CONSTANT)
    Q_PROPERTY(QString announcementContent READ announcementContent CONSTANT)
    Q_PROPERTY(QString announcementButton READ announcementButton CONSTANT)

public:
    explicit CloudLoginViewModel(QObject *parent = nullptr);
    CloudLoginViewModel(LoginState *loginState, CloudToast *toast, const CloudVersionStorage *versionStorage,
                        CloudRequest *cloud, QObject *parent = nullptr);
    void classBegin() override;
    void componentComplete() override {}

    bool busy() const { return m_busy; }
    QString versionText() const { return m_versionText; }
    QString websiteLine() const;
    bool announcementEntry() const;
    QString announcementTitle() const;
    QString announcementContent() const;
    QString announcementButton() const;

    // The sign-in press. Presses while one runs are ignored.
    Q_INVOKABLE void login(const QString &email, const QString &password);
    QCoro::Task<void> loginTask(QString email, QString password);
    // The website line's press; and the announcement button's, which closes its dialog
    // (announcementLinkOpened) only when the site opened.
    Q_INVOKABLE void openOfficialSite();
    Q_INVOKABLE void openAnnouncementLink();
    // The page asks once it is on screen; autoShowAnnouncement() follows when the announcement has
    // not been shown automatically yet. The page reports the dialog's closing.
    Q_INVOKABLE void initAnnouncement();
    Q_INVOKABLE void announcementClosed();
    // The support button: the live-support page in a web-view window.
    Q_INVOKABLE void openCustomerService();

    // The address the website line and the announcement open: img_url, else the built-in one.
    std::string officialSiteAddress() const;
    QCoro::Task<bool> launchOfficialUrl(std::string address);

    static std::string mapLoginFailureMessage(const std::exception_ptr &error, const AppLocalizations &texts);
    static QString officialSiteDisplayText(const std::optional<CloudVersionModel> &config, const AppLocalizations &texts);
    static QString loadVersionText(const ScreenServices &services);

signals:
    void busyChanged();
    // Take the keyboard focus away from the fields.
    void hideKeyboard();
    void autoShowAnnouncement();
    void announcementLinkOpened();

private:
    void use(LoginState *loginState, CloudToast *toast, const CloudVersionStorage *versionStorage, CloudRequest *cloud);
    void setBusy(bool busy);
    const CloudVersionData *data() const { return m_config && m_config->data ? &*m_config->data : nullptr; }

    LoginState *m_loginState = nullptr;
    CloudToastRef m_toast;
    const CloudVersionStorage *m_versionStorage = nullptr;
    CloudRequest *m_cloud = nullptr;
    bool m_busy = false;
    bool m_autoShowing = false;
    QString m_versionText;
    std::optional<CloudVersionModel> m_config;
};
