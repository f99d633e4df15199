#pragma once

#include <QJsonObject>
#include <QQuickItem>

#include "l10n/app_localizations.h"
#include "screen_kit.h"
#include "screen_services/screen_services.h"
#include "theme/qml/theme.h"

namespace DashboardScreen {

// English texts and a theme without animation in the given brightness.
inline void prepare(const QString &mode)
{
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    Theme *theme = Theme::instance();
    theme->setAnimationDuration(0);
    theme->setThemeMode(mode);
}

// The dashboard inside a navigator, as the home page shows it.
inline const char *kPage = R"(
import QtQuick
import Orvane.Widgets
BaseNavigator {
    animated: false
    initialPage: "qrc:/Orvane/Dashboard/DashboardPage.qml"
}
)";

// The services the view-models take while it lives.
struct InstalledServices
{
    explicit InstalledServices(ScreenServices services) { ScreenServices::install(std::move(services)); }
    ~InstalledServices() { ScreenServices::install(std::nullopt); }
};

inline QString screenshotDir()
{
    return qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", QStringLiteral("screenshots"));
}

inline QQuickItem *visibleItem(const ScreenKit::Scene &scene, const QString &name)
{
    QQuickItem *item = scene.find(name);
    return item && item->isVisible() ? item : nullptr;
}

inline QObject *modelOf(const ScreenKit::Scene &scene, const QString &name)
{
    QQuickItem *item = scene.find(name);
    return item ? qvariant_cast<QObject *>(item->property("model")) : nullptr;
}

} // namespace DashboardScreen
