#include "cloud_colors_object.h"

#include <QQmlEngine>

#include "theme/qml/theme.h"

CloudColorsObject *CloudColorsObject::instance()
{
    static auto *palette = new CloudColorsObject(nullptr);
    return palette;
}

CloudColorsObject *CloudColorsObject::create(QQmlEngine *, QJSEngine *)
{
    auto *palette = instance();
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
    roles.inverseSurface = theme->inverseSurface();
    roles.surfaceContainerLow = theme->surfaceContainerLow();
    roles.surfaceContainerHigh = theme->surfaceContainerHigh();
    return CloudColors::from(roles);
}

CloudColorsObject::CloudColorsObject(QObject *parent) : QObject(parent)
{
    Theme *theme = Theme::instance();
    connect(theme, &Theme::colorsChanged, this, &CloudColorsObject::refresh);
    connect(theme, &Theme::brightnessChanged, this, &CloudColorsObject::refresh);
    m_colors = current();
}

void CloudColorsObject::refresh()
{
    m_colors = current();
    emit changed();
}
