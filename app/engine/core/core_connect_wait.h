#pragma once

#include <optional>
#include <string>

#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTcpSocket>

#include "common/completer.h"
#include "common/scheduler.h"

// One start's wait for its core to connect back.
namespace CoreConnectWait {

// Starts `process` (null for a core the helper service starts) on `corePath` with `arg`, and waits
// for `attached`: the outcome is nothing once the core has connected, else the failure text (the
// core exited first, with the tail of its error output, or could not start, or did not connect
// within `connectWait`, or the channel closed). Of the error output, the log takes the first
// `errorTailBytes` and the failure text the last.
Future<std::optional<std::string>> begin(QProcess *process, const QString &corePath, const QString &arg,
                                         Future<QPointer<QTcpSocket>> attached, Millis connectWait,
                                         qsizetype errorTailBytes);

} // namespace CoreConnectWait
