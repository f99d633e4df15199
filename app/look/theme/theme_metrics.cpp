/*
 * Two stateless helpers bound the text scale and the top inset; at height 600, an inset of 181
 * becomes 20.
 */
#include "theme/theme_metrics.h"

#include <algorithm>

namespace ThemeMetrics {

double textScaleFactor(const TextScale &setting, double platformFactor)
{
    return std::clamp(setting.enable ? setting.scale : platformFactor, kMinTextScale, kMaxTextScale);
}

double topInset(double inset, double windowHeight)
{
    return inset > kTopInsetLimitFraction * windowHeight ? kReplacedTopInset : inset;
}

} // namespace ThemeMetrics
