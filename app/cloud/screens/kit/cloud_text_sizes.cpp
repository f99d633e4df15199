/*
 * Shares one text size object between QML engines and forwards the theme's text scale signal,
 * while the scale itself is read afresh on each use.
 */
#include "cloud_text_sizes.h"

#include <QQmlEngine>

#include "theme/qml/theme.h"

CloudTextSizes *CloudTextSizes::instance()
{
    static auto *type = new CloudTextSizes(nullptr);
    return type;
}

CloudTextSizes *CloudTextSizes::create(QQmlEngine *, QJSEngine *)
{
    auto *type = instance();
    // Keeps an engine from deleting the object that instance() goes on returning.
    QQmlEngine::setObjectOwnership(type, QQmlEngine::CppOwnership);
    return type;
}

CloudTextSizes::CloudTextSizes(QObject *parent) : QObject(parent)
{
    connect(Theme::instance(), &Theme::textScaleChanged, this, &CloudTextSizes::changed);
}

qreal CloudTextSizes::scale()
{
    return Theme::instance()->textScale();
}
