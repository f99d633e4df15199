#pragma once

#include <QString>
#include <QStringList>

#include "common/scheduler.h"
#include "proxy_platform.h"

// The desktop's proxy setting on this machine: the GNOME proxy schema (org.gnome.system.proxy),
// which GNOME, Cinnamon, Budgie and most GTK and Qt programs follow, written through the
// `gsettings` tool. Where the tool or the schema is missing, every call answers false.
class GsettingsProxyPlatform final : public ProxyPlatform
{
public:
    static constexpr Millis kCommandTimeout{5'000};

    // The gsettings program; by default /usr/bin/gsettings (none when it is not installed).
    explicit GsettingsProxyPlatform(QString program = {});
    static QString defaultProgram();

    QCoro::Task<std::optional<bool>> startProxy(int port, std::vector<std::string> bypassDomains) override;
    QCoro::Task<std::optional<bool>> stopProxy() override;

    // A GVariant string array literal of the texts (quotes and backslashes escaped).
    static QString stringArrayLiteral(const std::vector<std::string> &texts);

private:
    QCoro::Task<bool> run(QStringList arguments);

    QString m_program;
};
