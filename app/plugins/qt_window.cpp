/*
 * Shows and hides the window and keeps rendering paused while it is hidden; without a window only
 * the rendering changes, and isVisible returns nothing.
 */
#include "qt_window.h"

#include "common/render.h"

QCoro::Task<void> QtWindow::show()
{
    render().resume();
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
    }
    co_return;
}

QCoro::Task<void> QtWindow::hide()
{
    render().pause();
    if (m_window)
        m_window->hide();
    co_return;
}

QCoro::Task<std::optional<bool>> QtWindow::isVisible()
{
    if (!m_window)
        co_return std::nullopt;
    co_return m_window->isVisible();
}
