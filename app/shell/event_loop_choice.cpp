/*
 * Sets QT_NO_GLIB around the building of the application object, with m_set recording whether this
 * object was the one that set it.
 */
#include "event_loop_choice.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QtGlobal>

namespace {

constexpr char kNoGlib[] = "QT_NO_GLIB";

#ifdef Q_OS_LINUX
bool gtkThemeInstalled()
{
    const QString themes = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/");
    return QFileInfo::exists(themes + QStringLiteral("libqgtk3.so"));
}
#endif

} // namespace

EventLoopChoice::EventLoopChoice()
{
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsSet(kNoGlib) || gtkThemeInstalled())
        return;
    m_set = qputenv(kNoGlib, "1");
#endif
}

EventLoopChoice::~EventLoopChoice()
{
    release();
}

void EventLoopChoice::release()
{
    if (m_set)
        qunsetenv(kNoGlib);
    // Makes the destructor's call do nothing after an explicit release().
    m_set = false;
}
