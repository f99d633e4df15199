#pragma once

#include <QCoreApplication>
#include <QString>

// Test programs land beside the stand-in core in the build's bin folder; ctest may name another.
inline QString standinCorePath()
{
    const QString dir = qEnvironmentVariableIsEmpty("ORVANE_BIN_DIR") ? QCoreApplication::applicationDirPath()
                                                                      : qEnvironmentVariable("ORVANE_BIN_DIR");
    return dir + QStringLiteral("/VantorCore");
}
