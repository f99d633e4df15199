#pragma once

#include <QDir>
#include <QString>

// Where the widget screen tests write their pictures (the suite sets ORVANE_SCREENSHOT_DIR).
inline QString shot(const QString &name)
{
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", QDir::tempPath() + QStringLiteral("/orvane-screenshots"));
    return dir + QLatin1Char('/') + name;
}
