#pragma once

#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "views/profiles/qml/edit_profile_logic.h"
#include "views/profiles/qml/override_logic.h"
#include "views/profiles/qml/profiles_logic.h"
#include "views/profiles/qml/rule_list_logic.h"
#include "views/profiles/qml/scripts_logic.h"

// The view-models as QML creates them: on the process's file locations and the provider
// container and controller of the view-model's screens (ScreenServices::of), taken once QML has
// given the view-model its engine (classBegin) or, for one only used after it is created, at use.
namespace ProfileScreens {
// Whether the screens have a controller and a provider container (a shell without services shows
// the pages empty).
bool available(const QObject *viewModel);
} // namespace ProfileScreens

class GlobalRulesViewModel : public GlobalRulesLogic, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
public:
    explicit GlobalRulesViewModel(QObject *parent = nullptr);
    void classBegin() override;
    void componentComplete() override {}
};

class ProfileRulesViewModel : public ProfileRulesLogic, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString profileId READ profileIdText WRITE setProfileIdText NOTIFY profileIdChanged FINAL)
public:
    explicit ProfileRulesViewModel(QObject *parent = nullptr);
    void classBegin() override;
    void componentComplete() override {}
    QString profileIdText() const { return QString::number(profileId()); }
    void setProfileIdText(const QString &id);
signals:
    void profileIdChanged();
};

class ScriptsViewModel : public ScriptsLogic, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
public:
    explicit ScriptsViewModel(QObject *parent = nullptr);
    void classBegin() override;
    void componentComplete() override {}
};

class ProfilesViewModel : public ProfilesLogic, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
public:
    explicit ProfilesViewModel(QObject *parent = nullptr);
    void classBegin() override;
    void componentComplete() override {}
};

// The add page's three ways in; the controller does the rest (and closes the sheet).
class AddProfileViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit AddProfileViewModel(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void addFromUrl(const QString &url);
    Q_INVOKABLE void addFromFile();
    Q_INVOKABLE void addFromQrCode();
    Q_INVOKABLE bool isUrl(const QString &text) const;
};

class EditProfileViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString profileId READ profileId WRITE setProfileId NOTIFY formChanged FINAL)
    Q_PROPERTY(EditProfileLogic *form READ form NOTIFY formChanged FINAL)
public:
    explicit EditProfileViewModel(QObject *parent = nullptr) : QObject(parent) {}
    QString profileId() const { return m_profileId; }
    void setProfileId(const QString &id);
    EditProfileLogic *form() const { return m_form.get(); }
signals:
    void formChanged();

private:
    QString m_profileId;
    std::unique_ptr<EditProfileLogic> m_form;
};

class OverrideViewModel : public OverrideLogic, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString profileId READ profileIdText WRITE setProfileIdText NOTIFY profileChanged FINAL)
public:
    explicit OverrideViewModel(QObject *parent = nullptr);
    void classBegin() override;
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
