#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Every page, sheet and dialog a screen opens, by name, with its address in one table. QML hands
// a `Routes.<Page>` value to a navigator (`item.BaseNavigator.push(Routes.EditorPage, ...)`); a
// page whose module this program does not hold opens the titled placeholder page instead, so an
// entry never opens nothing.
class Routes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Page {
        // widget library
        ConfirmDialog, InputDialog, OptionsDialog, AddDialog, ListInputPage, MapInputPage, CommonPopupMenu,
        // editor
        EditorPage,
        // settings
        ThemePage, HotKeyPage, BasicConfigPage, AdvancedConfigPage, ApplicationSettingPage, DeveloperPage,
        NetworkPage, DnsPage, PortDialog, HotKeyRecorder,
        // profiles
        AddedRulesView, ScriptsView, OverwriteView, EditGlobalAddedRules, AddOrEditRuleDialog, AddProfileSheet,
        EditProfileSheet, ReorderableProfilesSheet,
        // proxies
        ProvidersView,
        // dashboard
        QuickOptionSheet, OutboundModeSheet, AnnouncementDialog,
        // cloud account
        CloudAnnouncementDialog, CloudRegisterPage, CloudResetPasswordPage, CloudRegisterCodePage, CloudInviterPage,
        CloudRegisterPasswordPage, CloudRegisterSucceedPage, CloudOrderPage, CloudTicketPage, CloudTicketDetailPage, CloudTicketCreateSheet,
        CloudInvitePage,
    };
    Q_ENUM(Page)

    static Routes *create(QQmlEngine *, QJSEngine *);

    // The page's "qrc:/Orvane/<Module>/<Name>.qml", or the placeholder page when it is not built in.
    static QUrl address(Page page);
    Q_INVOKABLE QUrl url(Page page) const { return address(page); }
    // The page a flow names by its key (the sign-up steps hand their next page on as a name); the
    // placeholder page for a name the table does not hold.
    Q_INVOKABLE QUrl named(const QString &name) const;

private:
    explicit Routes(QObject *parent = nullptr) : QObject(parent) {}
};
