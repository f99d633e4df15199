#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Where the pages of other screen modules are: their address when the module provides the page,
// else the titled placeholder page, so an entry never opens nothing.
class ConfigPages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ConfigPages *create(QQmlEngine *, QJSEngine *);

    // "qrc:/Orvane/<Module>/<Name>.qml" when it exists, else the placeholder page.
    Q_INVOKABLE QString pageOf(const QString &module, const QString &name) const;

private:
    explicit ConfigPages(QObject *parent) : QObject(parent) {}
};
