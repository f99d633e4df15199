#pragma once

#include <functional>
#include <string>

#include <QNetworkProxy>
#include <QUrl>

class QNetworkAccessManager;

// The proxy decision of the application's HTTP connections: through the core's local mixed port
// while proxying runs and the core is connected, directly otherwise. The HTTP layer (Request) holds
// the one in force. Debian's Qt would follow the desktop's proxy (which points at ourselves while
// proxying), so every manager gets its decision from here or is explicitly direct.
class VantorHttpOverrides
{
public:
    // What the decision needs of the application controller; the application services hand the
    // overrides to their HTTP layer once the global state is up.
    struct Environment
    {
        std::function<bool()> canUseLocalProxy;
        // The kernel patch's mixed port.
        std::function<int()> mixedPort;
        // The subscription User-Agent (the kernel patch's global-ua, else the package default).
        std::function<std::string()> ua;
    };

    explicit VantorHttpOverrides(Environment environment);

    bool canUseLocalProxy() const;
    std::string ua() const;

    // The proxy directive for one request address, logged as a debug line.
    std::string handleFindProxy(const QUrl &url) const;
    static std::string resolveProxyDirective(bool usable, int mixedPort, const QUrl &url);
    // "DIRECT" or "PROXY host:port" as a Qt proxy.
    static QNetworkProxy toNetworkProxy(const std::string &directive);

    // Makes a manager always connect directly.
    static void applyDirectTo(QNetworkAccessManager &manager);

private:
    Environment m_environment;
};
