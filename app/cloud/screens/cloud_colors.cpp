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

QColor CloudColors::withOpacity(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

CloudColors CloudColors::from(const CloudColorRoles &roles)
{
    const QColor towardThird = roles.tertiary.value_or(roles.secondary);
    const QColor variant = roles.onSurfaceVariant.value_or(roles.onSurface);
    const auto &header = roles.dark ? roles.surfaceContainerLow : roles.surfaceContainerHigh;

    CloudColors c;
    c.brandPrimary = roles.primary;
    c.accent = roles.primary;
    c.onAccent = roles.onPrimary;
    c.accentStart = blend(roles.primary, roles.secondary, 0.12);
    c.accentEnd = blend(roles.primary, towardThird, 0.42);
    c.ctaGradient = {roles.primary, blend(roles.primary, towardThird, 0.45)};
    c.pageBackground = roles.surface;
    c.pageHeaderSurface = header.value_or(roles.surface);
    c.onPage = roles.onSurface;
    c.onPageSecondary = variant;
    c.textPrimary = roles.onSurface;
    c.textSecondary = variant;
    c.hint = withOpacity(variant, 0.85);
    c.inputBorder = roles.outline.value_or(roles.onBackground);
    c.error = roles.error;
    c.overlaySurface = roles.inverseSurface.value_or(roles.onSurface);
    c.overlayOnSurface = roles.onInverseSurface.value_or(roles.surface);
    return c;
}
