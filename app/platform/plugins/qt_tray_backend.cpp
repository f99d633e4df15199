#include "qt_tray_backend.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

QtTrayBackend::QtTrayBackend(QString assetRoot) : m_assetRoot(std::move(assetRoot)) {}

QtTrayBackend::~QtTrayBackend() = default;

QSystemTrayIcon &QtTrayBackend::icon()
{
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        // Qt reports a press of either button as one activation; the release is not reported.
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
            if (!m_listener)
                return;
            if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
                m_listener->onTrayClick(TrayListener::Click::leftDown);
            else if (why == QSystemTrayIcon::Context)
                m_listener->onTrayClick(TrayListener::Click::rightDown);
        });
    }
    return *m_icon;
}

QCoro::Task<void> QtTrayBackend::setIcon(std::string path)
{
    icon().setIcon(QIcon(QDir(m_assetRoot).filePath(QString::fromStdString(path))));
    icon().show();
    co_return;
}

QCoro::Task<void> QtTrayBackend::setToolTip(std::string text)
{
    icon().setToolTip(QString::fromStdString(text));
    co_return;
}

QCoro::Task<void> QtTrayBackend::setContextMenu(std::vector<TrayMenuItem> items)
{
    auto menu = std::make_unique<QMenu>();
    for (const auto &item : items) {
        if (item.kind == TrayMenuItem::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(QString::fromStdString(item.label));
        action->setCheckable(item.kind == TrayMenuItem::Kind::check);
        action->setChecked(item.checked);
        action->setEnabled(!item.disabled);
        const auto id = item.id;
        QObject::connect(action, &QAction::triggered, this, [this, id] {
            if (m_listener)
                m_listener->onTrayMenuItem(id);
        });
    }
    icon().setContextMenu(menu.get());
    // The old menu goes only after the icon holds the new one.
    m_menu = std::move(menu);
    co_return;
}

QCoro::Task<void> QtTrayBackend::popUpContextMenu()
{
    // The icon holds the menu, so the tray host opens it itself on the right click; opening it
    // here as well would show it twice.
    if (m_menu && (!m_icon || m_icon->contextMenu() != m_menu.get()))
        m_menu->popup(QCursor::pos());
    co_return;
}

QCoro::Task<void> QtTrayBackend::destroy()
{
    if (m_icon)
        m_icon->hide();
    m_icon.reset();
    m_menu.reset();
    co_return;
}
