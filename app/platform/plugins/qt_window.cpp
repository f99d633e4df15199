/*
 * Sizes and places the main window from saved properties, then shows, hides and queries it,
 * pausing rendering while it is hidden. The window is not owned: once it is destroyed the pointer
 * reads null and the window steps are skipped, though show and hide still switch rendering.
 */
#include "qt_window.h"

#include <QGuiApplication>
#include <QScreen>

#include "common/render.h"
#include "window_placement.h"

QCoro::Task<void> QtWindow::init(WindowProps props)
{
    if (!m_window)
        co_return;
    const QSizeF size = props.size();
    m_window->setMinimumSize(WindowPlacement::kMinimumSize.toSize());
    // Resized before placing, because centring below uses the window's new width and height.
    m_window->resize(size.toSize());
    std::vector<QRectF> displays;
    for (QScreen *screen : QGuiApplication::screens())
        displays.emplace_back(QPointF(screen->availableGeometry().topLeft()), QSizeF(screen->geometry().size()));
    const auto decision = WindowPlacement::decide(props, displays);
    if (decision.kind == WindowPlacement::Decision::Kind::Center) {
        if (QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Half the window's size back from the centre: a 1920x1080 area at 0,0 has its centre
            // at 959,539, so an 800x600 window goes to 559,239.
            m_window->setPosition(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
        }
    } else if (decision.kind == WindowPlacement::Decision::Kind::Move) {
        m_window->setPosition(decision.position.toPoint());
    }
}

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
    // Nothing, rather than false, tells a missing window from a hidden one.
    if (!m_window)
        co_return std::nullopt;
    co_return m_window->isVisible();
}
