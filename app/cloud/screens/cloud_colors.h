#pragma once

#include <array>
#include <optional>

#include <QColor>

// The cloud look's own colours: the accent gradients and the header surface, blended from the
// theme's current colour scheme so they follow the preset and the light or dark mode. Everything
// else on the cloud screens is a theme role itself. A role the scheme does not have is left empty
// here and its stand-in role is used instead.
struct CloudColorRoles
{
    bool dark = false;
    QColor primary;
    QColor secondary;
    std::optional<QColor> tertiary;
    QColor surface;
    std::optional<QColor> surfaceContainerLow;
    std::optional<QColor> surfaceContainerHigh;
};

struct CloudColors
{
    QColor accentStart;
    QColor accentEnd;
    std::array<QColor, 2> ctaGradient;
    QColor pageHeaderSurface;
    // Fixed colours of the cloud look that keep their meaning in every scheme: the orange of a
    // limited offer and of a completed order, the golden plan badge, and the green of money earned
    // (a lighter green on a dark page, where the deep one would sink in).
    QColor orangeAccent;
    QColor onOrangeAccent;
    QColor vipGoldStart;
    QColor vipGoldEnd;
    QColor onVipGold;
    QColor moneyGreen;

    static CloudColors from(const CloudColorRoles &roles);
    // Each channel of a, alpha included, moved toward b by t.
    static QColor blend(const QColor &a, const QColor &b, double t);
};
