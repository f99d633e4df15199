#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "models/window_props.h"

// The main window as the controller sees it. The shell installs the real one once the window
// exists; until then (and in headless runs without one) callers skip the call.
class Window
{
public:
    virtual ~Window() = default;

    // Sets the window up from the saved setting (size, minimum size, position) without showing it.
    virtual QCoro::Task<void> init(WindowProps props)
    {
        (void)props;
        co_return;
    }

    // Resumes rendering, shows and focuses the window and puts it in the taskbar.
    virtual QCoro::Task<void> show() = 0;
    // Pauses rendering, hides the window and takes it out of the taskbar.
    virtual QCoro::Task<void> hide() = 0;
    // Nothing when the window manager gave no answer.
    virtual QCoro::Task<std::optional<bool>> isVisible() = 0;
};

// The installed window, or nullptr.
Window *window();
// Installs a window (nullptr removes it). The caller keeps ownership.
void setWindow(Window *replacement);
