/*
 * Formats byte counts for display: traffic picks the unit, then fixed shortens the number, so 1536
 * becomes "1.5" and "KB".
 */
#include "num_ext.h"

#include <array>
#include <cstdio>

namespace NumExt {

std::string fixed(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

TrafficShow traffic(double bytes)
{
    static constexpr std::array<const char *, 5> kUnits{"B", "KB", "MB", "GB", "TB"};
    std::size_t unit = 0;
    // Stopping at the last unit keeps the index in range; 2048 TB stays "2048".
    while (bytes >= 1024 && unit + 1 < kUnits.size()) {
        bytes /= 1024;
        ++unit;
    }
    return TrafficShow{fixed(bytes), kUnits[unit]};
}

} // namespace NumExt
