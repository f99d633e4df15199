#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The update check for QML (the tools page's check-for-updates action): fetches the remote
// configuration again and opens the update download page, whatever it says.
class CloudVersionUpdateViewModel : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CloudVersionUpdate)
    QML_SINGLETON

public:
    static CloudVersionUpdateViewModel *create(QQmlEngine *, QJSEngine *);
    Q_INVOKABLE void checkFromUser();

private:
    explicit CloudVersionUpdateViewModel(QObject *parent) : QObject(parent) {}
};
