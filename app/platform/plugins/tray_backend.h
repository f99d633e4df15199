#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "tray_menu.h"

// What the tray reports: clicks on its icon and the id of a chosen menu item.
class TrayListener
{
public:
    enum class Click { leftDown, leftUp, rightDown, rightUp };

    virtual ~TrayListener() = default;
    virtual void onTrayClick(Click click) = 0;
    virtual void onTrayMenuItem(std::int64_t id) = 0;
};

// The native half of the tray: draws icon, tool tip and menu. Menu entries carry no actions; a
// chosen item comes back by id to the listener.
class TrayBackend
{
public:
    virtual ~TrayBackend() = default;

    // `path` is relative to the asset folder beside the executable.
    virtual QCoro::Task<void> setIcon(std::string path) = 0;
    virtual QCoro::Task<void> setToolTip(std::string text) = 0;
    virtual QCoro::Task<void> setContextMenu(std::vector<TrayMenuItem> items) = 0;
    // Opens the context menu at the pointer, bringing the application to the front.
    virtual QCoro::Task<void> popUpContextMenu() = 0;
    virtual QCoro::Task<void> destroy() = 0;

    // One listener at a time; nullptr removes it.
    virtual void setListener(TrayListener *listener) = 0;
};
