/*
 * Passes pause and resume requests on to the window's render target, delaying pauses through a
 * throttler and forwarding only real changes of state.
 */
#include "render.h"

void Render::setTarget(RenderTarget *target)
{
    m_target = target;
    // A window that arrives during a pause starts paused too.
    if (m_target && m_paused)
        m_target->pauseFrames();
}

void Render::pause()
{
    m_throttler.call(FunctionTag::renderPause, [this] { pauseNow(); }, kPauseDelay);
}

void Render::resume()
{
    m_throttler.cancel();
    resumeNow();
}

void Render::active()
{
    // Resuming first drops a pending pause; otherwise pause() would keep the older, earlier
    // deadline.
    resume();
    pause();
}

void Render::pauseNow()
{
    if (m_paused)
        return;
    m_paused = true;
    if (m_target)
        m_target->pauseFrames();
}

void Render::resumeNow()
{
    if (!m_paused)
        return;
    m_paused = false;
    if (m_target)
        m_target->resumeFrames();
}

Render &render()
{
    static Render instance;
    return instance;
}
