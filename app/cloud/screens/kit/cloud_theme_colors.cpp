/*
 * Derives the cloud palette and the loading card's style from the theme and caches both for QML.
 * The constructor fills the two caches, and a change of colours or brightness recomputes them
 * together. The changed signal comes last, so a binding never sees one cache renewed and the other
 * still old.
 */
#include "cloud_theme_colors.h"

#include <QQmlEngine>

#include "theme/qml/theme.h"

CloudThemeColors *CloudThemeColors::instance()
{
    // Never deleted, so the pointer stays valid for the whole run.
    static auto *palette = new CloudThemeColors(nullptr);
    return palette;
}

CloudThemeColors *CloudThemeColors::create(QQmlEngine *, QJSEngine *)
{
    auto *palette = instance();
    // An engine may otherwise delete a singleton it was given, while other engines and C++ code
    // still use this one.
    QQmlEngine::setObjectOwnership(palette, QQmlEngine::CppOwnership);
    return palette;
}

CloudColors CloudThemeColors::current()
{
    const Theme *theme = Theme::instance();
    CloudColorRoles roles;
    roles.dark = theme->dark();
    roles.primary = theme->primary();
    roles.secondary = theme->secondary();
    roles.tertiary = theme->tertiary();
    roles.surface = theme->surface();
    roles.surfaceContainerLow = theme->surfaceContainerLow();
    roles.surfaceContainerHigh = theme->surfaceContainerHigh();
    return CloudColors::from(roles);
}

CloudThemeColors::CloudThemeColors(QObject *parent) : QObject(parent)
{
    Theme *theme = Theme::instance();
    connect(theme, &Theme::colorsChanged, this, &CloudThemeColors::refresh);
    connect(theme, &Theme::brightnessChanged, this, &CloudThemeColors::refresh);
    m_colors = current();
    m_loadingCard = currentLoadingCard();
}

CloudLoadingCardStyle CloudThemeColors::currentLoadingCard()
{
    const Theme *theme = Theme::instance();
    // Arguments go by position and onSurface fills two of them, so keep the order in step with
    // forTheme.
    return CloudLoadingCardStyle::forTheme(theme->dark(), theme->inverseSurface(), theme->onSurface(),
                                           theme->outlineVariant(), theme->onSurface(), theme->primary(),
                                           CloudLoadingCardStyle::kDefaultHeight, theme->inversePrimary(),
                                           theme->onInverseSurface(), theme->surface());
}

void CloudThemeColors::refresh()
{
    m_colors = current();
    m_loadingCard = currentLoadingCard();
    emit changed();
}
