#pragma once

#include <qcoro/qcorotask.h>

#include "models/selector_states.h"

// The tray icon and its menu.
class Tray
{
public:
    virtual ~Tray() = default;

    // Rebuilds the icon and menu after the previous update; errors are swallowed.
    virtual QCoro::Task<void> update(TrayState state) = 0;
    // Waits for pending updates, then removes the icon.
    virtual QCoro::Task<void> destroy() = 0;
};

Tray *tray();
void setTray(Tray *replacement);
