/*
 * Orders latencies by ranking each as measured, untested or failed, then comparing the values
 * within a rank.
 */
#include "models/delay_state.h"

namespace {

int delayClass(std::int64_t delay)
{
    return delay > 0 ? 0 : delay == 0 ? 1 : 2;
}

} // namespace

// Delays sort as 80, 200, 0, -2, -1.
int DelayState::compareTo(const DelayState &other) const
{
    int mine = delayClass(delay);
    int theirs = delayClass(other.delay);
    if (mine != theirs)
        return mine < theirs ? -1 : 1;
    return delay < other.delay ? -1 : delay > other.delay ? 1 : 0;
}
