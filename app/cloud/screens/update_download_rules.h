#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <QString>

// The update download's plain rules: the saved file's name, the version comparison of the page,
// the speed label and the sampling of progress and speed.
namespace UpdateDownloadRules {

constexpr const char *kFallbackName = "vantor_update";

// The file name for a download address: its last path segment (percent-decoded, trimmed, only
// what follows the last "/" or "\"), made safe for Windows: characters Windows forbids in names
// become "_", trailing dots and blanks go, reserved device names (CON, NUL, COM1, ...) get a "_"
// in front; "vantor_update" when nothing is left; ".exe" when it has no extension.
QString resolveSaveFileName(const QString &address);
// Whole decimal parts ("1-beta" counts 0), missing parts 0, one leading lower-case "v" dropped.
int compareVersion(const QString &a, const QString &b);
// "--" when not above 0, else KB/s with one decimal, or MB/s with two from 1024 KB/s.
QString formatSpeedLabel(double bytesPerSecond);

// Progress and speed, sampled at most every 700 ms (and once when the transfer completes);
// the speed is an exponential average with weight 0.18 for each new sample.
class ProgressSampler
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{700};

    void start(Clock::time_point now);
    void reset();
    // True when something changed (the page is then told).
    bool sample(long long received, long long total, Clock::time_point now);

    double progress() const { return m_progress; }
    double speed() const { return m_speed; }

private:
    double m_progress = 0.0;
    double m_speed = 0.0;
    long long m_speedBytes = 0;
    std::optional<Clock::time_point> m_speedTime;
    std::optional<Clock::time_point> m_progressTime;
};

} // namespace UpdateDownloadRules
