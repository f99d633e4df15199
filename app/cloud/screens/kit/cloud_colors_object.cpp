/*
 * Derives the cloud palette from the theme and keeps it cached for QML. The theme's roles are
 * copied into CloudColorRoles, and CloudColors::from turns them into the palette. A theme signal
 * rebuilds the cache before changed is emitted, so bindings that react to it read the new values.
 */
#include "cloud_colors_object.h"

#include <QQmlEngine>

#include "theme/qml/theme.h"

CloudColorsObject *CloudColorsObject::instance()
{
    // Created on the first call and never deleted, so it outlives the engines that use it.
    static auto *palette = new CloudColorsObject(nullptr);
    return palette;
}

CloudColorsObject *CloudColorsObject::create(QQmlEngine *, QJSEngine *)
{
    auto *palette = instance();
    // Without C++ ownership an engine could delete the shared object, and instance() would keep
    // returning a dangling pointer.
    QQmlEngine::setObjectOwnership(palette, QQmlEngine::CppOwnership);
    return palette;
}

CloudColors CloudColorsObject::current()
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

CloudColorsObject::CloudColorsObject(QObject *parent) : QObject(parent)
{
    Theme *theme = Theme::instance();
    connect(theme, &Theme::colorsChanged, this, &CloudColorsObject::refresh);
    // The palette depends on dark as well as on the colours, so either signal has to rebuild it.
    connect(theme, &Theme::brightnessChanged, this, &CloudColorsObject::refresh);
    m_colors = current();
    m_loadingCard = currentLoadingCard();
}

CloudLoadingCardStyle CloudColorsObject::currentLoadingCard()
{
    const Theme *theme = Theme::instance();
    return CloudLoadingCardStyle::forTheme(theme->dark(), theme->inverseSurface(), theme->onSurface(),
                                           theme->outlineVariant(), theme->onSurface(), theme->primary(),
                                           CloudLoadingCardStyle::kDefaultHeight, theme->inversePrimary(),
                                           theme->onInverseSurface(), theme->surface());
}

void CloudColorsObject::refresh()
{
    m_colors = current();
    m_loadingCard = currentLoadingCard();
    emit changed();
}
