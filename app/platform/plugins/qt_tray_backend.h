#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "tray_backend.h"

class QMenu;
class QSystemTrayIcon;

// The tray on this desktop: a QSystemTrayIcon with a widget menu. Icons are read from the asset
// folder beside the executable. Needs a QApplication; a shown icon docks in the desktop's tray
// host whenever there is one, also one that starts later.
class QtTrayBackend final : public QObject, public TrayBackend
{
public:
    explicit QtTrayBackend(QString assetRoot);
    ~QtTrayBackend() override;

    QCoro::Task<void> setIcon(std::string path) override;
    QCoro::Task<void> setToolTip(std::string text) override;
    QCoro::Task<void> setContextMenu(std::vector<TrayMenuItem> items) override;
    QCoro::Task<void> popUpContextMenu() override;
    QCoro::Task<void> destroy() override;
    void setListener(TrayListener *listener) override { m_listener = listener; }

private:
    QSystemTrayIcon &icon();

    QString m_assetRoot;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    TrayListener *m_listener = nullptr;
};
