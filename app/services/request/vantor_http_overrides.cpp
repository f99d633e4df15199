/*
 * Decides whether a request address goes through the local proxy port or directly. handleFindProxy
 * reads the present state from the environment's functions, resolveProxyDirective turns it into a
 * text directive, and toNetworkProxy makes a Qt proxy of that. Nothing of the state is cached, so
 * a change counts from the next decision. An unset function, a missing port or an unreadable
 * directive ends in a direct connection.
 */
#include "vantor_http_overrides.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>

#include "common/common_print.h"
#include "common/operator_settings.h"
#include "request/redact_url.h"

namespace {

// Hosts of the mirrors of the remote version configuration: always reached directly so a broken
// local proxy never blocks the configuration that could repair it.
bool isMirrorHost(const QString &host)
{
    const auto mirrors = operatorSettings().value("versionMirrorUrls");
    if (!mirrors.is_array())
        return false;
    for (const auto &mirror : mirrors) {
        // Only the host counts; scheme, port and path of the mirror address are ignored.
        if (mirror.is_string() && QUrl(QString::fromStdString(mirror.get<std::string>())).host() == host)
            return true;
    }
    return false;
}

class DirectFactory final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &) override
    {
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
};

} // namespace

VantorHttpOverrides::VantorHttpOverrides(Environment environment) : m_environment(std::move(environment)) {}

bool VantorHttpOverrides::canUseLocalProxy() const
{
    return m_environment.canUseLocalProxy && m_environment.canUseLocalProxy();
}

std::string VantorHttpOverrides::ua() const
{
    return m_environment.ua ? m_environment.ua() : std::string();
}

std::string VantorHttpOverrides::handleFindProxy(const QUrl &url) const
{
    const bool usable = canUseLocalProxy();
    const int port = usable && m_environment.mixedPort ? m_environment.mixedPort() : 0;
    commonPrint().log("find " + redactUrl(url) + " proxyReady:" + (usable ? "true" : "false"));
    return resolveProxyDirective(usable, port, url);
}

std::string VantorHttpOverrides::resolveProxyDirective(bool usable, int mixedPort, const QUrl &url)
{
    const QString host = url.host();
    // Checked before the proxy state, so local services are reached directly even while proxying
    // runs.
    if (host == "127.0.0.1" || host == "localhost" || host == "::1")
        return "DIRECT";
    if (isMirrorHost(host))
        return "DIRECT";
    // Port 7890 gives "PROXY localhost:7890"; a usable proxy with port 0 falls through to direct.
    if (usable && mixedPort > 0)
        return "PROXY localhost:" + std::to_string(mixedPort);
    return "DIRECT";
}

QNetworkProxy VantorHttpOverrides::toNetworkProxy(const std::string &directive)
{
    static const std::string prefix = "PROXY ";
    if (directive.rfind(prefix, 0) != 0)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const std::string endpoint = directive.substr(prefix.size());
    const auto colon = endpoint.rfind(':');
    if (colon == std::string::npos)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    bool ok = false;
    const int port = QString::fromStdString(endpoint.substr(colon + 1)).toInt(&ok);
    // Keeps the cast below in range: 65536 would wrap to port 0.
    if (!ok || port <= 0 || port > 65535)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, QString::fromStdString(endpoint.substr(0, colon)),
                         static_cast<quint16>(port));
}

void VantorHttpOverrides::applyDirectTo(QNetworkAccessManager &manager)
{
    // The manager takes ownership of the factory, so it is not deleted here.
    manager.setProxyFactory(new DirectFactory());
}
