#pragma once

#include "render_target.h"
#include "scheduler.h"
#include "throttler.h"

// Stops frame rendering while the window is minimised or hidden, so a hidden window costs no
// drawing. A pause takes effect 5 s after it is asked for; resuming is immediate.
class Render
{
public:
    static constexpr Millis kPauseDelay{5000};

    // The window registers itself once it exists; nullptr detaches it.
    void setTarget(RenderTarget *target);

    // Asks for a pause in 5 s; calls while one is pending change nothing.
    void pause();
    // Drops a pending pause and resumes at once.
    void resume();
    // Keeps rendering on for at least 5 more seconds (tray interaction).
    void active();

    bool isPaused() const { return m_paused; }

private:
    void pauseNow();
    void resumeNow();

    // Its own: the pause is the only action held back this way.
    Throttler m_throttler;
    RenderTarget *m_target = nullptr;
    bool m_paused = false;
};

Render &render();
