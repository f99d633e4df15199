/*
 * Finds a screen page among the compiled-in resources, through one process-wide instance.
 */
#include "config_pages.h"

#include <QFile>
#include <QQmlEngine>

ConfigPages *ConfigPages::create(QQmlEngine *, QJSEngine *)
{
    static ConfigPages *instance = new ConfigPages(nullptr);
    // Without this the engine would delete the instance and leave the static pointer dangling.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QString ConfigPages::pageOf(const QString &module, const QString &name) const
{
    const QString path = QStringLiteral(":/Orvane/%1/%2.qml").arg(module, name);
    if (QFile::exists(path))
        return QStringLiteral("qrc") + path;
    return QStringLiteral("qrc:/Orvane/Shell/TopLevelPage.qml");
}
