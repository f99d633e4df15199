#pragma once

#include <QPointer>
#include <QWindow>

#include "window.h"

// The main window on Qt: hiding pauses rendering, showing resumes it first.
class QtWindow final : public Window
{
public:
    explicit QtWindow(QWindow *window) : m_window(window) {}

    QCoro::Task<void> init(WindowProps props) override;
    QCoro::Task<void> show() override;
    QCoro::Task<void> hide() override;
    QCoro::Task<std::optional<bool>> isVisible() override;

private:
    QPointer<QWindow> m_window;
};
