#include "routes.h"

#include <QFile>
#include <QMetaEnum>
#include <QQmlEngine>

namespace {

// The module that holds each page; the file is named after the page.
const char *moduleOf(Routes::Page page)
{
    switch (page) {
    case Routes::ConfirmDialog:
    case Routes::InputDialog:
    case Routes::OptionsDialog:
    case Routes::AddDialog:
    case Routes::ListInputPage:
    case Routes::MapInputPage:
    case Routes::CommonPopupMenu: return "Widgets";
    case Routes::EditorPage: return "Editor";
    case Routes::ThemePage:
    case Routes::HotKeyPage:
    case Routes::BasicConfigPage:
    case Routes::AdvancedConfigPage:
    case Routes::ApplicationSettingPage:
    case Routes::DeveloperPage:
    case Routes::NetworkPage:
    case Routes::DnsPage:
    case Routes::PortDialog:
    case Routes::HotKeyRecorder: return "Config";
    case Routes::AddedRulesView:
    case Routes::ScriptsView:
    case Routes::OverwriteView:
    case Routes::EditGlobalAddedRules:
    case Routes::AddOrEditRuleDialog:
    case Routes::AddProfileSheet:
    case Routes::EditProfileSheet:
    case Routes::ReorderableProfilesSheet: return "Profiles";
    case Routes::ProvidersView: return "Proxies";
    case Routes::QuickOptionSheet:
    case Routes::OutboundModeSheet:
    case Routes::AnnouncementDialog: return "Dashboard";
    case Routes::CloudAnnouncementDialog:
    case Routes::CloudRegisterPage:
    case Routes::CloudResetPasswordPage:
    case Routes::CloudRegisterCodePage:
    case Routes::CloudInviterPage:
    case Routes::CloudRegisterPasswordPage:
    case Routes::CloudRegisterSucceedPage: return "CloudAuth";
    case Routes::CloudOrderPage: return "CloudOrders";
    case Routes::CloudTicketPage:
    case Routes::CloudTicketDetailPage:
    case Routes::CloudTicketCreateSheet: return "CloudTickets";
    case Routes::CloudInvitePage: return "CloudReferral";
    }
    return "";
}

} // namespace

Routes *Routes::create(QQmlEngine *, QJSEngine *)
{
    static Routes *instance = new Routes();
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QUrl Routes::named(const QString &name) const
{
    bool known = false;
    const int value = QMetaEnum::fromType<Page>().keyToValue(name.toLatin1().constData(), &known);
    return known ? address(Page(value)) : QUrl(QStringLiteral("qrc:/Orvane/Shell/TopLevelPage.qml"));
}

QUrl Routes::address(Page page)
{
    const char *name = QMetaEnum::fromType<Page>().valueToKey(page);
    const QString path = QStringLiteral(":/Orvane/%1/%2.qml").arg(QLatin1String(moduleOf(page)), QLatin1String(name ? name : ""));
    if (name && QFile::exists(path))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl(QStringLiteral("qrc:/Orvane/Shell/TopLevelPage.qml"));
}
