#pragma once

#include <QFile>
#include <QtGlobal>

// The resident memory of this test process, or of a program it started (Linux /proc): the peak
// since the last reset, so a case can bound what one hostile input made the process hold.
namespace PeakResident {

// A size field of /proc/<process>/status in bytes ("self" or a process id); -1 when unreadable.
inline qint64 statusBytes(const QString &process, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Starts a new peak at the present resident size; false when the system does not allow it.
inline bool reset()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

inline qint64 peakBytes()
{
    return statusBytes(QStringLiteral("self"), "VmHWM");
}

inline qint64 currentBytes()
{
    return statusBytes(QStringLiteral("self"), "VmRSS");
}

// The most resident memory a started program has held so far.
inline qint64 peakBytesOf(qint64 pid)
{
    return statusBytes(QString::number(pid), "VmHWM");
}

} // namespace PeakResident

// Under AddressSanitizer the allocator's quarantine and shadow memory dwarf the figures: a bound on
// them is checked in the optimised build only.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPeakResidentMeaningful = false;
#else
inline constexpr bool kPeakResidentMeaningful = true;
#endif
