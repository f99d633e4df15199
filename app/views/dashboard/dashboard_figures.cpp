/*
 * Turns traffic samples, country codes and process ids into values the dashboard can draw. The
 * traffic and flag functions compute from their arguments alone, while the memory functions ask
 * the operating system, through a process handle on Windows and through /proc elsewhere. A failed
 * memory reading gives no value, which keeps it distinct from zero.
 */
#include "dashboard_figures.h"

#include <QString>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <fstream>
#include <unistd.h>
#endif

namespace DashboardFigures {

std::string countryFlag(const std::string &code)
{
    const QString upper = QString::fromStdString(code).toUpper();
    if (upper.size() != 2)
        return code;
    QString flag;
    for (const QChar c : upper) {
        // The offset moves A (65) to the first regional indicator, 127462, so "DE" becomes 127465
        // and 127466. These lie beyond 16 bits, hence the conversion from UCS-4.
        const char32_t point = char32_t(c.unicode()) + 127397;
        flag += QString::fromUcs4(&point, 1);
    }
    return flag.toStdString();
}

std::vector<std::pair<double, double>> speedPoints(const std::vector<Traffic> &samples)
{
    // The two zero points give the chart a flat line even without samples. A first sample with up
    // 3 and down 5 lands at (2, 8).
    std::vector<std::pair<double, double>> points{{0, 0}, {1, 0}};
    for (std::size_t i = 0; i < samples.size(); ++i)
        points.emplace_back(double(i + 2), samples[i].up + samples[i].down);
    return points;
}

Traffic lastSample(const std::vector<Traffic> &samples)
{
    return samples.empty() ? Traffic{} : samples.back();
}

#ifdef _WIN32
namespace {
std::optional<std::int64_t> workingSet(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(process, &counters, sizeof counters))
        return std::nullopt;
    return static_cast<std::int64_t>(counters.WorkingSetSize);
}
} // namespace

std::optional<std::int64_t> ownResidentBytes()
{
    return workingSet(GetCurrentProcess());
}

std::optional<std::int64_t> residentBytesOf(std::int64_t pid)
{
    // The limited query right is enough for the memory counters and is granted for more processes
    // than the full one.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return std::nullopt;
    // The result is kept in a variable so that the handle is closed whether or not the reading
    // succeeded.
    const auto bytes = workingSet(process);
    CloseHandle(process);
    return bytes;
}
#else
namespace {
// The second field of /proc/<pid>/statm is the resident set in pages.
std::optional<std::int64_t> residentFrom(const std::string &statm)
{
    std::ifstream file(statm);
    std::int64_t size = 0;
    std::int64_t resident = 0;
    // A file that cannot be opened, as when the process has ended, fails this extraction too.
    if (!(file >> size >> resident))
        return std::nullopt;
    // With 4096-byte pages, 2500 pages give 10240000 bytes.
    return resident * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
}
} // namespace

std::optional<std::int64_t> ownResidentBytes()
{
    return residentFrom("/proc/self/statm");
}

std::optional<std::int64_t> residentBytesOf(std::int64_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    return residentFrom("/proc/" + std::to_string(pid) + "/statm");
}
#endif

} // namespace DashboardFigures
