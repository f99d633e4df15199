#pragma once

#include <functional>

#include <QObject>

#include "common/render_target.h"

class QQuickWindow;

// The window manager's side of the main window: a close is intercepted and becomes the
// controller's back-or-exit; the end of a resize or move updates the window setting; minimising
// saves the settings and pauses rendering, focus and restore resume it. Frames pause and resume
// through the window's own rendering (the render target of `render()`).
class MainWindowEvents final : public QObject, public RenderTarget
{
public:
    struct Hooks
    {
        std::function<void()> close;
        std::function<void(double width, double height)> resized;
        std::function<void(double left, double top)> moved;
        std::function<void()> minimized;
    };

    MainWindowEvents(QQuickWindow *window, Hooks hooks);
    ~MainWindowEvents() override;

    void pauseFrames() override;
    void resumeFrames() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QQuickWindow *m_window;
    Hooks m_hooks;
};
