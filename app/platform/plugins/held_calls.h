#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "common/completer.h"

// For recording fakes of desktop services: a call can be made to wait until the test lets it go
// (`holdNext`), so the order of overlapping calls shows. The fake awaits waitIfHeld() in each call.
class HeldCalls
{
public:
    // Releases the call that waits.
    void release()
    {
        auto held = std::move(m_held);
        m_held.reset();
        if (held)
            held->complete();
    }
    bool holding() const { return m_held.has_value(); }

    bool holdNext = false;

protected:
    QCoro::Task<void> waitIfHeld()
    {
        if (!holdNext)
            co_return;
        holdNext = false;
        m_held.emplace();
        const auto waiting = m_held->future();
        co_await waiting;
    }

private:
    std::optional<Completer<void>> m_held;
};
