/*
 * Test double that stores each call as text, in call order, and returns the current value of
 * answer, which a test may change between calls.
 */
#pragma once

#include <string>
#include <vector>

#include "proxy_platform.h"

// Records every call and answers with a set value (tests).
class RecordingProxyPlatform final : public ProxyPlatform
{
public:
    QCoro::Task<std::optional<bool>> startProxy(int port, std::vector<std::string> bypassDomains) override
    {
        // Port 8080 with the domains localhost and lan is stored as StartProxy(8080, localhost,
        // lan).
        std::string call = "StartProxy(" + std::to_string(port);
        for (const auto &domain : bypassDomains)
            call += ", " + domain;
        calls.push_back(call + ")");
        co_return answer;
    }
    QCoro::Task<std::optional<bool>> stopProxy() override
    {
        calls.push_back("StopProxy()");
        co_return answer;
    }

    std::vector<std::string> calls;
    std::optional<bool> answer = true;
};
