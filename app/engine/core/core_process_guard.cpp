#include "core/core_process_guard.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include "common/common_print.h"
#include "core/socket_peer.h"

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace CoreProcessGuard {

namespace {

#if defined(Q_OS_LINUX)
// Field 22 of /proc/<pid>/stat (clock ticks since boot): with the pid it names one process, even
// after the pid was reused. Fields are counted after the command name, which may hold blanks.
QByteArray processStartTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // After the name: state is field 3, start time field 22.
    return fields.size() > 19 ? fields[19] : QByteArray();
}

bool isZombieOrGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

// Inodes of the TCP sockets (IPv4 and IPv6) that listen on one of the ports.
std::vector<quint64> listeningInodes(const std::vector<quint16> &ports)
{
    std::vector<quint64> inodes;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // header
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 10 || fields[3] != "0A") // 0A: listening
                continue;
            const int colon = fields[1].lastIndexOf(':');
            bool ok = false;
            const quint16 port = quint16(fields[1].mid(colon + 1).toUInt(&ok, 16));
            if (!ok || std::find(ports.begin(), ports.end(), port) == ports.end())
                continue;
            const quint64 inode = fields[9].toULongLong(&ok);
            if (ok && inode != 0)
                inodes.push_back(inode);
        }
    }
    return inodes;
}

QString ownerMarkOf(qint64 pid)
{
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = QByteArray(kOwnerVariable) + '=';
    for (const QByteArray &entry : environ.readAll().split('\0'))
        if (entry.startsWith(prefix))
            return QString::fromLatin1(entry.mid(prefix.size()));
    return {};
}
#endif

#if defined(Q_OS_WIN)
// One job for every core of this instance: when the last handle closes (the application ends,
// however it ends), the system ends every process in it.
HANDLE coreJob()
{
    static HANDLE job = [] {
        HANDLE created = CreateJobObjectW(nullptr, nullptr);
        if (created) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
                CloseHandle(created);
                created = nullptr;
            }
        }
        return created;
    }();
    return job;
}
#endif

} // namespace

QString ownerMark()
{
#if defined(Q_OS_LINUX)
    const qint64 pid = QCoreApplication::applicationPid();
    return QStringLiteral("%1:%2").arg(pid).arg(QString::fromLatin1(processStartTime(pid)));
#else
    return QString::number(QCoreApplication::applicationPid());
#endif
}

bool ownerAlive(const QString &mark)
{
#if defined(Q_OS_LINUX)
    const int colon = mark.indexOf(QLatin1Char(':'));
    bool ok = false;
    const qint64 pid = mark.left(colon).toLongLong(&ok);
    if (!ok || colon < 0 || pid <= 0)
        return false;
    const QByteArray started = processStartTime(pid);
    return !started.isEmpty() && started == mark.mid(colon + 1).toLatin1() && !isZombieOrGone(pid);
#else
    Q_UNUSED(mark);
    return true;
#endif
}

void prepare(QProcess &process)
{
    QProcessEnvironment environment = process.processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kOwnerVariable), ownerMark());
    process.setProcessEnvironment(environment);
#if defined(Q_OS_LINUX)
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([parent]() {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before the signal was armed.
        if (::getppid() != parent)
            ::_exit(1);
    });
#elif defined(Q_OS_WIN)
    QObject::connect(&process, &QProcess::started, &process, [&process]() {
        HANDLE job = coreJob();
        if (!job)
            return;
        HANDLE child = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(process.processId()));
        if (!child)
            return;
        if (!AssignProcessToJobObject(job, child))
            commonPrint().log("Core could not join the application's job; it may outlive the application");
        CloseHandle(child);
    });
#endif
}

std::vector<qint64> endStaleCores(const QString &corePath, const std::vector<quint16> &ports)
{
    std::vector<qint64> ended;
#if defined(Q_OS_LINUX)
    const QString core = QFileInfo(corePath).canonicalFilePath();
    if (core.isEmpty() || ports.empty())
        return ended;
    const std::vector<quint64> inodes = listeningInodes(ports);
    if (inodes.empty())
        return ended;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == QCoreApplication::applicationPid() || SocketPeer::processExecutable(pid) != core)
            continue;
        // Another user's core (the helper's) has an unreadable environment; one without a mark
        // was not started by this application.
        const QString mark = ownerMarkOf(pid);
        if (mark.isEmpty() || ownerAlive(mark) || isZombieOrGone(pid))
            continue;
        const bool holdsPort = std::any_of(inodes.begin(), inodes.end(),
                                           [pid](quint64 inode) { return SocketPeer::processHoldsSocket(pid, inode); });
        if (!holdsPort)
            continue;
        commonPrint().log("Ending a core left behind by an earlier run (pid " + std::to_string(pid) + ")");
        if (::kill(pid_t(pid), SIGKILL) != 0)
            continue;
        ended.push_back(pid);
    }
    // The ports are free once the processes are gone (their parent, not us, reaps them).
    QDeadlineTimer deadline(2000);
    for (qint64 pid : ended)
        while (!isZombieOrGone(pid) && !deadline.hasExpired())
            QThread::msleep(5);
#else
    Q_UNUSED(corePath);
    Q_UNUSED(ports);
#endif
    return ended;
}

} // namespace CoreProcessGuard
