#pragma once

#include <vector>

#include <QString>
#include <QtGlobal>

class QProcess;

// Keeps the core from outliving the application that started it.
namespace CoreProcessGuard {

// The environment variable that names the application instance that started a core
// ("<pid>:<start time>"), so a later start can tell a core left behind from one another instance runs.
inline constexpr const char *kOwnerVariable = "ORVANE_CORE_OWNER";

// Prepares a core process before it is started: it carries this instance's owner mark, and it
// ends with the application even when the application is killed (a parent-death signal here, a
// job object that kills on close on Windows).
void prepare(QProcess &process);

// This instance's owner mark.
QString ownerMark();
// Whether the instance named by an owner mark still runs.
bool ownerAlive(const QString &mark);

// Kills cores left behind by an application instance that no longer runs: processes running
// `corePath`, of this user, whose owner mark names a dead instance and that listen on one of
// `ports`. Returns the process ids that were ended. Only this machine's own process table is read.
std::vector<qint64> endStaleCores(const QString &corePath, const std::vector<quint16> &ports);

} // namespace CoreProcessGuard
