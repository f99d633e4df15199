// The dispatcher choice made before the application object: Qt's own unless the environment chose,
// and taken back afterwards so child processes start with the environment they were given.
#include <gtest/gtest.h>

#include <optional>

#include <QFileInfo>
#include <QLibraryInfo>
#include <QtGlobal>

#include "shell/event_loop_choice.h"

namespace {

constexpr char kNoGlib[] = "QT_NO_GLIB";

class EnvironmentKept
{
public:
    EnvironmentKept() : m_set(qEnvironmentVariableIsSet(kNoGlib)), m_value(qgetenv(kNoGlib)) {}
    ~EnvironmentKept()
    {
        if (m_set)
            qputenv(kNoGlib, m_value);
        else
            qunsetenv(kNoGlib);
    }

private:
    bool m_set;
    QByteArray m_value;
};

TEST(EventLoopChoice, ChoosesQtsOwnDispatcherOnlyWhileTheApplicationIsMade)
{
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "only Linux builds of Qt run GLib's loop";
#endif
    if (QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platformthemes/libqgtk3.so"))
        GTEST_SKIP() << "a GTK platform theme is installed: GLib's loop stays";
    const struct
    {
        const char *name;
        std::optional<QByteArray> before;
        QByteArray during;
    } cases[] = {
        {"unset", std::nullopt, "1"},
        {"chosen by the environment", QByteArray("0"), "0"},
        {"set empty", QByteArray(), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EnvironmentKept kept;
        if (c.before)
            qputenv(kNoGlib, *c.before);
        else
            qunsetenv(kNoGlib);
        {
            EventLoopChoice choice;
            EXPECT_EQ(qgetenv(kNoGlib), c.during);
            choice.release();
            EXPECT_EQ(qEnvironmentVariableIsSet(kNoGlib), c.before.has_value());
            EXPECT_EQ(qgetenv(kNoGlib), c.before.value_or(QByteArray()));
        }
        // Released once: going out of scope changes nothing more.
        EXPECT_EQ(qEnvironmentVariableIsSet(kNoGlib), c.before.has_value());
    }
}

} // namespace
