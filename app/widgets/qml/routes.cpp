#include "routes.h"

#include <QHash>
#include <QQmlEngine>

namespace {

// Written while the modules are set up, before any engine loads a page; read on the GUI thread.
struct Table
{
    QHash<QString, QUrl> pages;
    QUrl placeholder;
};

Table &table()
{
    static Table instance;
    return instance;
}

} // namespace

Routes *Routes::create(QQmlEngine *, QJSEngine *)
{
    static Routes *instance = new Routes();
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

void Routes::add(const QString &name, const QUrl &address)
{
    table().pages.insert(name, address);
}

void Routes::setPlaceholder(const QUrl &address)
{
    table().placeholder = address;
}

QUrl Routes::address(const QString &name)
{
    return table().pages.value(name, table().placeholder);
}
