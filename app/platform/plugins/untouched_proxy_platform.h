#pragma once

#include <optional>
#include <string>
#include <vector>

#include "proxy_platform.h"

// Leaves the desktop's proxy settings alone (--no-system-proxy): no call reaches the desktop, not
// even the clearing at start-up and exit.
class UntouchedProxyPlatform final : public ProxyPlatform
{
public:
    QCoro::Task<std::optional<bool>> startProxy(int, std::vector<std::string>) override { co_return std::nullopt; }
    QCoro::Task<std::optional<bool>> stopProxy() override { co_return std::nullopt; }
};
