#pragma once

#include <array>
#include <optional>

#include <QColor>

// The colours of the cloud screens, each derived from the theme's current colour scheme so the
// screens follow the theme preset and the light or dark mode. A role the scheme does not have is
// left empty here and the table's stand-in role is used instead.
struct CloudColorRoles
{
    bool dark = false;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    std::optional<QColor> tertiary;
    QColor surface;
    QColor onSurface;
    std::optional<QColor> onSurfaceVariant;
    std::optional<QColor> outline;
    std::optional<QColor> surfaceContainerLow;
    std::optional<QColor> surfaceContainerHigh;
    std::optional<QColor> inverseSurface;
    std::optional<QColor> onInverseSurface;
    QColor onBackground;
    QColor error;
};

struct CloudColors
{
    QColor brandPrimary;
    QColor accent;
    QColor onAccent;
    QColor accentStart;
    QColor accentEnd;
    std::array<QColor, 2> ctaGradient;
    QColor pageBackground;
    QColor pageHeaderSurface;
    QColor onPage;
    QColor onPageSecondary;
    QColor textPrimary;
    QColor textSecondary;
    QColor hint;
    QColor inputBorder;
    QColor error;
    QColor overlaySurface;
    QColor overlayOnSurface;

    static CloudColors from(const CloudColorRoles &roles);
    // Each channel of a, alpha included, moved toward b by t.
    static QColor blend(const QColor &a, const QColor &b, double t);
    static QColor withOpacity(QColor color, double opacity);
};
