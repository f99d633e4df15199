#include "cloud_colors.h"

#include <cmath>

QColor CloudColors::blend(const QColor &a, const QColor &b, double t)
{
    auto channel = [t](int from, int to) {
        return static_cast<int>(std::lround(from + (to - from) * t));
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
                  channel(a.alpha(), b.alpha()));
}

CloudColors CloudColors::from(const CloudColorRoles &roles)
{
    const QColor towardThird = roles.tertiary.value_or(roles.secondary);
    const auto &header = roles.dark ? roles.surfaceContainerLow : roles.surfaceContainerHigh;

    CloudColors c;
    c.accentStart = blend(roles.primary, roles.secondary, 0.12);
    c.accentEnd = blend(roles.primary, towardThird, 0.42);
    c.ctaGradient = {roles.primary, blend(roles.primary, towardThird, 0.45)};
    c.pageHeaderSurface = header.value_or(roles.surface);
    return c;
}
