#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The icon font as QML reads it (the Icon control): its family and the glyph of an icon name.
class IconFont : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT FINAL)

public:
    using QObject::QObject;

    QString family() const;
    // Empty for a name the app does not list.
    Q_INVOKABLE QString glyph(const QString &name) const;
};
