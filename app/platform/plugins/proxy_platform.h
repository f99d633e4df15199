#pragma once

#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

// The native half of the system-proxy plug-in: points the operating system's proxy setting at the
// local proxy, and takes it away again. Answers true on success, false on failure, nothing when
// the platform has nothing to say.
class ProxyPlatform
{
public:
    virtual ~ProxyPlatform() = default;
    // "StartProxy" with {"port": port, "bypassDomain": domains}.
    virtual QCoro::Task<std::optional<bool>> startProxy(int port, std::vector<std::string> bypassDomains) = 0;
    // "StopProxy".
    virtual QCoro::Task<std::optional<bool>> stopProxy() = 0;
};

// The system-proxy facade the managers call (the plug-in's `Proxy`; the name is taken by the
// proxy record). It forwards to the installed platform and returns its answer unchanged.
class ProxyPlugin
{
public:
    QCoro::Task<std::optional<bool>> startProxy(int port, std::vector<std::string> bypassDomains);
    QCoro::Task<std::optional<bool>> stopProxy();
};

ProxyPlugin &proxyPlugin();
// The platform in force: the desktop's own settings unless a test installed another.
ProxyPlatform &proxyPlatform();
// nullptr restores the default. The caller keeps ownership.
void setProxyPlatform(ProxyPlatform *replacement);
