#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/completer.h"
#include "common/scheduler.h"
#include "core/core_calls.h"
#include "models/core_messages.h"

// The calls sent to the core that wait for their answer, each with its deadline. At its deadline
// (counted from the send) a caller gets nothing; its entry stays kLateCleanup longer, so an answer
// in between still finds (and drops) it. While an answer is arriving no deadline passes: it may
// be the answer of the call whose time is up, and a caller that gave up on an answer of megabytes
// half read would ask again and queue a second one behind it.
class PendingCalls
{
public:
    using Result = std::optional<ActionResult>;
    static constexpr Millis kLateCleanup{300};
    // How long after the last sign of an arriving answer the deadlines count again.
    static constexpr Millis kArrivalGrace{5000};

    PendingCalls();
    ~PendingCalls();
    PendingCalls(const PendingCalls &) = delete;
    PendingCalls &operator=(const PendingCalls &) = delete;

    // Registers a call whose answer goes to `completer`; its deadline starts with startDeadline,
    // once its line is sent. `timeoutMs` is never negative.
    void add(const std::string &id, const Completer<Result> &completer, AnswerKind kind, qint64 timeoutMs)
    {
        m_calls.emplace(id, Call{completer, kind, timeoutMs});
    }
    void startDeadline(qint64 timeoutMs, const std::string &id);
    // Hands an answer to its call; an answer nobody waits for is dropped. Throws when the answer
    // is not of the kind the call takes.
    void complete(ActionResult &&result);
    // Forgets a call whose line was never sent.
    void erase(const std::string &id) { m_calls.erase(id); }
    bool contains(const std::string &id) const { return m_calls.contains(id); }
    // An answer is on its way: part of a line was read, or a long line is being decoded.
    void noteArriving() { m_arrivingAt = scheduler().monotonicMs(); }
    // Ends every call with nothing.
    void clear();
    std::size_t size() const { return m_calls.size(); }
    std::vector<std::string> ids() const;

private:
    struct Call
    {
        Completer<Result> completer;
        AnswerKind kind = AnswerKind::any;
        // The queue of m_deadlines holding this call's deadline.
        qint64 queue = 0;
        bool expired = false;
    };
    struct Deadline
    {
        qint64 at = 0; // monotonic ms
        std::string id;
    };
    struct DeadlineQueue
    {
        std::deque<Deadline> entries;
        // Entries whose call was answered while not at the front: only then does taking the
        // front off need a look into the table.
        std::size_t answeredBehind = 0;
    };
    // The queue of the entries kept past their caller's deadline for a late answer.
    static constexpr qint64 kLateQueue = -1;

    void dropAnsweredDeadline(qint64 queue, const std::string &id);
    void armTimer();
    void expire();

    std::unordered_map<std::string, Call> m_calls;
    // Every pending call's next deadline, one queue per time-out (and one for the late entries),
    // each in send order and so earliest first: a call adds to the back, an answer takes the
    // answered entries off the front, and one scheduler timer stands for the earliest front, so
    // thousands of calls in flight cost one timer and no ordered insert each.
    std::map<qint64, DeadlineQueue> m_deadlines;
    TimerHandle m_timer;
    qint64 m_timerAt = 0;
    // When an answer was last seen arriving (monotonic ms); none yet: nullopt.
    std::optional<qint64> m_arrivingAt;
    // The timer checks this, so a destroyed table is never touched.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
