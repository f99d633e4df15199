#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Pages, sheets and dialogs by name. Each module registers its own pages once at start-up (the
// `ROUTES` of its orvane_add_qml_module; app/qml_modules.cpp.in), so this table knows no feature.
// QML asks for an address by name and hands it to a navigator
// (`item.BaseNavigator.push(Routes.url("EditorPage"), ...)`); a name no module of this program
// registered opens the titled placeholder page instead, so an entry never opens nothing.
class Routes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Routes *create(QQmlEngine *, QJSEngine *);

    // A module's page under its name; a later registration of the name replaces the earlier.
    static void add(const QString &name, const QUrl &address);
    // The page that stands in for a name nobody registered.
    static void setPlaceholder(const QUrl &address);
    // The registered page's address, or the placeholder's.
    static QUrl address(const QString &name);
    // Also for a flow that hands its next page on as a name (the sign-up steps).
    Q_INVOKABLE QUrl url(const QString &name) const { return address(name); }

private:
    explicit Routes(QObject *parent = nullptr) : QObject(parent) {}
};
