#pragma once

#include <string>
#include <vector>

#include "common/completer.h"
#include "proxy_platform.h"

// Records every call and answers with a set value (tests). While `hold` is set, a call is recorded
// at once but answers only at release(), like a slow system; `applied` is what the system was set
// to by the last call that answered (a port, or nothing once cleared).
class RecordingProxyPlatform final : public ProxyPlatform
{
public:
    QCoro::Task<std::optional<bool>> startProxy(int port, std::vector<std::string> bypassDomains) override
    {
        std::string call = "StartProxy(" + std::to_string(port);
        for (const auto &domain : bypassDomains)
            call += ", " + domain;
        calls.push_back(call + ")");
        co_await gate();
        applied = port;
        co_return std::optional<bool>(answer);
    }
    QCoro::Task<std::optional<bool>> stopProxy() override
    {
        calls.push_back("StopProxy()");
        co_await gate();
        applied.reset();
        co_return std::optional<bool>(answer);
    }

    // Lets every held call answer, in the order they were made.
    void release()
    {
        auto waiting = std::move(m_held);
        m_held.clear();
        for (auto &held : waiting)
            held.complete();
    }
    std::size_t heldCalls() const { return m_held.size(); }

    std::vector<std::string> calls;
    std::optional<bool> answer = true;
    bool hold = false;
    std::optional<int> applied;

private:
    QCoro::Task<void> gate()
    {
        if (!hold)
            co_return;
        Completer<void> held;
        m_held.push_back(held);
        co_await held.future();
    }

    std::vector<Completer<void>> m_held;
};
