#include "main_window_events.h"

#include <QEvent>
#include <QQuickWindow>
#include <QWindowStateChangeEvent>

#include "common/render.h"

MainWindowEvents::MainWindowEvents(QQuickWindow *window, Hooks hooks) : m_window(window), m_hooks(std::move(hooks))
{
    m_window->installEventFilter(this);
    render().setTarget(this);
}

MainWindowEvents::~MainWindowEvents()
{
    render().setTarget(nullptr);
    if (m_window)
        m_window->removeEventFilter(this);
}

// Qt draws no frames for a hidden or minimised window by itself; the flag records the pause for
// whoever inspects the window, and resuming asks for a frame at once.
void MainWindowEvents::pauseFrames()
{
    m_window->setProperty("orvaneFramesPaused", true);
}

void MainWindowEvents::resumeFrames()
{
    m_window->setProperty("orvaneFramesPaused", false);
    m_window->update();
}

bool MainWindowEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        // Closing is the application's decision: hide with minimise-on-exit, else exit.
        event->ignore();
        if (m_hooks.close)
            m_hooks.close();
        return true;
    case QEvent::Resize:
        if (m_hooks.resized && m_window->windowState() == Qt::WindowNoState)
            m_hooks.resized(m_window->width(), m_window->height());
        break;
    case QEvent::Move:
        if (m_hooks.moved && m_window->windowState() == Qt::WindowNoState && m_window->isVisible())
            m_hooks.moved(m_window->x(), m_window->y());
        break;
    case QEvent::WindowStateChange:
        if (m_window->windowState() & Qt::WindowMinimized) {
            if (m_hooks.minimized)
                m_hooks.minimized();
            render().pause();
        } else {
            render().resume();
        }
        break;
    case QEvent::FocusIn:
    case QEvent::Expose:
        if (m_window->isExposed())
            render().resume();
        break;
    default:
        break;
    }
    return false;
}
