/*
 * Raises a flag for a fixed time; a restart cancels the pending timer, so the old expiry cannot
 * end the new period early.
 */
#include "snack_bar_clock.h"

void SnackBarClock::start()
{
    m_timer.cancel();
    setRunning(true);
    m_timer = scheduler().singleShot(kDuration, [this] { setRunning(false); });
}

void SnackBarClock::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged();
}
