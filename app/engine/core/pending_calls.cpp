#include "pending_calls.h"

#include <algorithm>

#include "common/app_error.h"

PendingCalls::PendingCalls() = default;

PendingCalls::~PendingCalls()
{
    *m_alive = false;
}

void PendingCalls::startDeadline(qint64 timeoutMs, const std::string &id)
{
    const qint64 at = scheduler().monotonicMs() + timeoutMs;
    m_deadlines[timeoutMs].entries.push_back(Deadline{at, id});
    if (m_timerAt == 0 || at < m_timerAt)
        armTimer();
}

void PendingCalls::complete(ActionResult &&result)
{
    auto it = m_calls.find(*result.id);
    if (it == m_calls.end())
        return; // its caller has given up or was cleared
    if (!CoreCalls::hasKind(result, it->second.kind)) {
        // Left to the caller's time-out, whose clean-up removes the entry.
        throw AppError("the answer to " + *result.id + " is not of the expected kind");
    }
    Call call = std::move(it->second);
    m_calls.erase(it);
    dropAnsweredDeadline(call.queue, *result.id);
    if (!call.completer.isCompleted())
        call.completer.complete(std::move(result));
}

void PendingCalls::dropAnsweredDeadline(qint64 queue, const std::string &id)
{
    // Answers mostly come in send order, so the answered entry is usually the front one and no
    // look-up is needed. The timer stays armed: when it fires with nothing due it re-arms for the
    // next deadline.
    auto it = m_deadlines.find(queue);
    if (it == m_deadlines.end())
        return;
    DeadlineQueue &q = it->second;
    if (q.entries.empty() || q.entries.front().id != id) {
        ++q.answeredBehind;
        return;
    }
    q.entries.pop_front();
    while (q.answeredBehind > 0 && !q.entries.empty() && !m_calls.contains(q.entries.front().id)) {
        q.entries.pop_front();
        --q.answeredBehind;
    }
}

void PendingCalls::clear()
{
    // Callers resume inside complete() and may send again: empty the table first.
    auto calls = std::exchange(m_calls, {});
    m_deadlines.clear();
    m_timer.cancel();
    m_timerAt = 0;
    m_arrivingAt.reset();
    for (auto &[id, entry] : calls)
        entry.completer.safeComplete();
}

std::vector<std::string> PendingCalls::ids() const
{
    std::vector<std::string> ids;
    ids.reserve(m_calls.size());
    for (const auto &[id, entry] : m_calls)
        ids.push_back(id);
    return ids;
}

void PendingCalls::armTimer()
{
    m_timer.cancel();
    m_timerAt = 0;
    std::optional<qint64> earliest;
    for (const auto &[key, queue] : m_deadlines)
        if (!queue.entries.empty() && (!earliest || queue.entries.front().at < *earliest))
            earliest = queue.entries.front().at;
    if (!earliest)
        return;
    const qint64 at = m_arrivingAt ? std::max(*earliest, *m_arrivingAt + kArrivalGrace.count()) : *earliest;
    m_timerAt = at;
    m_timer = scheduler().singleShot(Millis(std::max<qint64>(0, at - scheduler().monotonicMs())),
                                     [this, alive = m_alive] {
                                         if (*alive)
                                             expire();
                                     });
}

void PendingCalls::expire()
{
    m_timerAt = 0;
    const qint64 now = scheduler().monotonicMs();
    if (m_arrivingAt && now < *m_arrivingAt + kArrivalGrace.count()) {
        armTimer();
        return;
    }
    std::vector<Completer<Result>> due;
    // The late queue comes first (its key is the smallest), so the entries moved into it below
    // wait their full 300 ms.
    for (auto &[key, queue] : m_deadlines) {
        while (!queue.entries.empty() && queue.entries.front().at <= now) {
            Deadline entry = std::move(queue.entries.front());
            queue.entries.pop_front();
            auto it = m_calls.find(entry.id);
            if (it == m_calls.end()) {
                queue.answeredBehind -= std::min<std::size_t>(queue.answeredBehind, 1);
                continue;
            }
            due.push_back(it->second.completer);
            if (it->second.expired) {
                m_calls.erase(it);
                continue;
            }
            it->second.expired = true;
            it->second.queue = kLateQueue;
            // Fired in time order, so the late queue stays in order too.
            m_deadlines[kLateQueue].entries.push_back(Deadline{now + kLateCleanup.count(), std::move(entry.id)});
        }
    }
    armTimer();
    // Callers resume inside safeComplete and may send again: the tables are consistent first.
    for (auto &completer : due)
        completer.safeComplete();
}
