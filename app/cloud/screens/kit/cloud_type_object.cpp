/*
 * Holds one text size object for all QML engines and forwards the theme's text scale signal, so
 * that sizes bound in QML are read again.
 */
#include "cloud_type_object.h"

#include <QQmlEngine>

#include "theme/qml/theme.h"

CloudTypeObject *CloudTypeObject::instance()
{
    static auto *type = new CloudTypeObject(nullptr);
    return type;
}

CloudTypeObject *CloudTypeObject::create(QQmlEngine *, QJSEngine *)
{
    auto *type = instance();
    // Marks the object as not the engine's to delete, since instance() keeps the pointer.
    QQmlEngine::setObjectOwnership(type, QQmlEngine::CppOwnership);
    return type;
}

CloudTypeObject::CloudTypeObject(QObject *parent) : QObject(parent)
{
    connect(Theme::instance(), &Theme::textScaleChanged, this, &CloudTypeObject::changed);
}

qreal CloudTypeObject::scale()
{
    return Theme::instance()->textScale();
}
