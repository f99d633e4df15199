/*
 * Derives the cloud screens' colours from one set of theme roles and keeps nothing between calls,
 * so a changed scheme needs a fresh call to from.
 */
#include "cloud_colors.h"

#include "theme/color_math.h"

QColor CloudColors::blend(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgba(ColorMath::lerp(a.rgba(), b.rgba(), t));
}

CloudColors CloudColors::from(const CloudColorRoles &roles)
{
    // Without a tertiary role, accentEnd and the gradient's end lean toward secondary.
    const QColor towardThird = roles.tertiary.value_or(roles.secondary);
    // Dark mode picks the low container and light mode the high one; where that role is missing,
    // surface stands in below.
    const auto &header = roles.dark ? roles.surfaceContainerLow : roles.surfaceContainerHigh;

    CloudColors c;
    c.accentStart = blend(roles.primary, roles.secondary, 0.12);
    c.accentEnd = blend(roles.primary, towardThird, 0.42);
    c.ctaGradient = {roles.primary, blend(roles.primary, towardThird, 0.45)};
    c.pageHeaderSurface = header.value_or(roles.surface);
    c.orangeAccent = QColor(0xFF, 0x98, 0x00);
    c.onOrangeAccent = QColor(0xFF, 0xFF, 0xFF);
    c.vipGoldStart = QColor(0xF6, 0xD3, 0x8B);
    c.vipGoldEnd = QColor(0xE0, 0xA9, 0x4A);
    c.onVipGold = QColor(0x5A, 0x3A, 0x05);
    c.moneyGreen = roles.dark ? QColor(0x66, 0xBB, 0x6A) : QColor(0x2E, 0x7D, 0x32);
    return c;
}
