/*
 * Forwards the system-proxy calls to the platform in force, looked up anew on each call, so a
 * replacement counts from the next call while one already running stays with its platform.
 */
#include "proxy_platform.h"

#include "gsettings_proxy_platform.h"

namespace {
ProxyPlatform *g_platform = nullptr;
} // namespace

QCoro::Task<std::optional<bool>> ProxyPlugin::startProxy(int port, std::vector<std::string> bypassDomains)
{
    co_return co_await proxyPlatform().startProxy(port, std::move(bypassDomains));
}

QCoro::Task<std::optional<bool>> ProxyPlugin::stopProxy()
{
    co_return co_await proxyPlatform().stopProxy();
}

ProxyPlugin &proxyPlugin()
{
    static ProxyPlugin plugin;
    return plugin;
}

ProxyPlatform &proxyPlatform()
{
    if (g_platform)
        return *g_platform;
    static GsettingsProxyPlatform desktop;
    return desktop;
}

void setProxyPlatform(ProxyPlatform *replacement)
{
    // A bare pointer: the replacement must outlive both its time here and any call still suspended
    // in it.
    g_platform = replacement;
}
