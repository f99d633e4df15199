#pragma once

#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "views/profiles/qml/edit_profile_view_model.h"
#include "views/profiles/qml/override_view_model.h"
#include "views/profiles/qml/profiles_view_model.h"
#include "views/profiles/qml/rule_list_view_model.h"
#include "views/profiles/qml/scripts_view_model.h"

class AppController;

// The view-models as QML creates them: on the process's provider container, file locations and
// controller (the one a test installs, or the one of the view-model's screens, ScreenServices::of;
// a view-model QML creates has its screens once QML begins it, classBegin).
namespace ProfileScreens {
// Null when there is none.
AppController *controller(const QObject *viewModel);
// Whether a controller and a provider container are there (a shell without services shows the
// pages empty).
bool available(const QObject *viewModel);
void setController(AppController *controller);
} // namespace ProfileScreens

class GlobalRulesModel : public GlobalRulesViewModel
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit GlobalRulesModel(QObject *parent = nullptr);
};

class ProfileRulesModel : public ProfileRulesViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString profileId READ profileIdText WRITE setProfileIdText NOTIFY profileIdChanged FINAL)
public:
    explicit ProfileRulesModel(QObject *parent = nullptr);
    QString profileIdText() const { return QString::number(profileId()); }
    void setProfileIdText(const QString &id);
signals:
    void profileIdChanged();
};

class ScriptsModel : public ScriptsViewModel
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit ScriptsModel(QObject *parent = nullptr);
};

class ProfilesModel : public ProfilesViewModel, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
public:
    explicit ProfilesModel(QObject *parent = nullptr);
    void classBegin() override { useController(ProfileScreens::controller(this)); }
    void componentComplete() override {}
};

// The add page's three ways in; the controller does the rest (and closes the sheet).
class AddProfileModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit AddProfileModel(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void addFromUrl(const QString &url);
    Q_INVOKABLE void addFromFile();
    Q_INVOKABLE void addFromQrCode();
    Q_INVOKABLE bool isUrl(const QString &text) const;
};

class EditProfileModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString profileId READ profileId WRITE setProfileId NOTIFY formChanged FINAL)
    Q_PROPERTY(EditProfileViewModel *form READ form NOTIFY formChanged FINAL)
public:
    explicit EditProfileModel(QObject *parent = nullptr) : QObject(parent) {}
    QString profileId() const { return m_profileId; }
    void setProfileId(const QString &id);
    EditProfileViewModel *form() const { return m_form.get(); }
signals:
    void formChanged();

private:
    QString m_profileId;
    std::unique_ptr<EditProfileViewModel> m_form;
};

class OverrideModel : public OverrideViewModel, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString profileId READ profileIdText WRITE setProfileIdText NOTIFY profileChanged FINAL)
public:
    explicit OverrideModel(QObject *parent = nullptr);
    void classBegin() override { useController(ProfileScreens::controller(this)); }
    void componentComplete() override {}
    QString profileIdText() const { return QString::number(profileId()); }
    void setProfileIdText(const QString &id);
};

// Whether the pages can reach the running application (a shell without services shows them empty).
class ProfileServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ProfileServices(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE bool available() const { return ProfileScreens::available(this); }
};
