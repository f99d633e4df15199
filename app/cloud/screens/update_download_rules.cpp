/*
 * Turns server-supplied text and transfer counters into values that are fit to use or show. The
 * functions outside the sampler keep no state; a file name passes through the anonymous helpers in
 * order, so the fallback and extension are decided on the cleaned name. The sampler is a small
 * state machine fed with the caller's clock: a start or reset first, then samples whose times and
 * byte counts are measured against the last accepted ones.
 */
#include "update_download_rules.h"

#include <algorithm>

#include <QStringList>
#include <QUrl>

namespace UpdateDownloadRules {

namespace {

bool isReservedDeviceName(const QString &name)
{
    // Windows reserves these with any extension ("con.exe" opens the console too).
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (fixed.contains(stem))
        return true;
    // The size check keeps stem[3] in range and limits the match to one digit: "COM1" is reserved,
    // "COM10" and "COM0" are not.
    if (stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))))
        return stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
    return false;
}

QString windowsSafe(QString name)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || forbidden.contains(c))
            c = QLatin1Char('_');
    }
    // A name of dots alone, such as "..", ends up empty here, and the caller then takes the
    // fallback name.
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace()))
        name.chop(1);
    if (!name.isEmpty() && isReservedDeviceName(name))
        name.prepend(QLatin1Char('_'));
    return name;
}

} // namespace

QString resolveSaveFileName(const QString &address)
{
    QString name;
    const QUrl url(address.trimmed());
    if (url.isValid()) {
        const QString path = url.path(QUrl::FullyDecoded);
        const QStringList segments = path.split(QLatin1Char('/'));
        if (path.startsWith(QLatin1Char('/')) && segments.size() > 1)
            name = segments.back().trimmed();
    }
    // The path was decoded before it was split, so an encoded backslash can still sit inside the
    // last segment: "a%5Cb.exe" becomes "b.exe".
    const auto cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    name = windowsSafe(name);
    if (name.isEmpty())
        name = QString::fromLatin1(kFallbackName);
    // The search starts at index 1 so that a leading dot is no extension: ".setup" becomes
    // ".setup.exe".
    if (name.indexOf(QLatin1Char('.'), 1) < 0)
        name += QStringLiteral(".exe");
    return name;
}

int compareVersion(const QString &a, const QString &b)
{
    auto parts = [](QString text) {
        text = text.trimmed();
        if (text.startsWith(QLatin1Char('v')))
            text.remove(0, 1);
        std::vector<long long> values;
        for (const QString &part : text.split(QLatin1Char('.'))) {
            bool ok = false;
            const long long value = part.toLongLong(&ok);
            values.push_back(ok ? value : 0);
        }
        return values;
    };
    const auto x = parts(a);
    const auto y = parts(b);
    // Parts compare as numbers, so "1.10" is newer than "1.9", and the padding makes "1.2" equal
    // to "1.2.0".
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const long long p = i < x.size() ? x[i] : 0;
        const long long q = i < y.size() ? y[i] : 0;
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

QString formatSpeedLabel(double speed)
{
    // The negated test also catches NaN, which "speed <= 0" would let through.
    if (!(speed > 0))
        return QStringLiteral("--");
    const double kb = speed / 1024.0;
    if (kb >= 1024.0)
        return QString::number(kb / 1024.0, 'f', 2) + QStringLiteral(" MB/s");
    return QString::number(kb, 'f', 1) + QStringLiteral(" KB/s");
}

void ProgressSampler::start(Clock::time_point now)
{
    m_progress = 0.0;
    m_speed = 0.0;
    m_speedBytes = 0;
    m_speedTime = now;
    m_progressTime = now;
}

void ProgressSampler::reset()
{
    m_progress = 0.0;
    m_speed = 0.0;
    m_speedBytes = 0;
    m_speedTime.reset();
    m_progressTime.reset();
}

bool ProgressSampler::sample(long long received, long long total, Clock::time_point now)
{
    // After a reset both times are empty, so the next sample is due at once; it only sets the
    // baseline for speed, as there is no interval to divide by.
    const bool speedDue = !m_speedTime || now - *m_speedTime >= kInterval;
    const bool finished = total > 0 && received >= total;
    const bool progressDue = !m_progressTime || now - *m_progressTime >= kInterval || finished;
    if (!speedDue && !progressDue)
        return false;
    if (speedDue) {
        if (m_speedTime) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - *m_speedTime).count();
            const long long delta = received - m_speedBytes;
            // A count below the baseline, as when a second attempt starts from zero, leaves the
            // speed alone; the baseline still moves, so the following sample measures correctly.
            if (elapsed >= 1 && delta >= 0) {
                const double instant = static_cast<double>(delta) * 1000.0 / static_cast<double>(elapsed);
                // From 1000 B/s, an instant 2000 B/s gives 820 + 360 = 1180. A speed of zero takes
                // the new value whole instead of climbing slowly.
                m_speed = m_speed == 0.0 ? instant : m_speed * 0.82 + instant * 0.18;
            }
        }
        m_speedTime = now;
        m_speedBytes = received;
    }
    if (progressDue) {
        // With an unknown total (-1) the last progress stays.
        if (total > 0)
            m_progress = std::clamp(static_cast<double>(received) / static_cast<double>(total), 0.0, 1.0);
        m_progressTime = now;
    }
    return true;
}

} // namespace UpdateDownloadRules
