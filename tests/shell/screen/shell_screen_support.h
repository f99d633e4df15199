#pragma once

#include <QJsonObject>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "common/scheduler.h"
#include "l10n/app_localizations.h"
#include "screen_kit.h"
#include "shell/qml/shell.h"
#include "theme/qml/theme.h"

namespace ShellScreen {

// Every shell screen test starts from the same Shell, English texts and a theme without
// animation in the given brightness.
inline void prepare(const QString &mode = QStringLiteral("light"))
{
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    Shell::instance()->resetForTests();
    Shell::instance()->setBootstrap(nullptr);
    Theme *theme = Theme::instance();
    theme->setAnimationDuration(0);
    theme->setThemeMode(mode);
}

inline QString textOf(const ScreenKit::Scene &scene, const QString &objectName)
{
    QQuickItem *item = scene.find(objectName);
    return item ? item->property("text").toString() : QString();
}

inline bool shown(const ScreenKit::Scene &scene, const QString &objectName)
{
    QQuickItem *item = scene.find(objectName);
    return item && item->isVisible();
}

// A shell screen test on a virtual clock: any QML warning fails it, and the Shell is reset after.
class ClockedShellTest : public ::testing::Test
{
protected:
    void SetUp() override { prepare(); }
    void TearDown() override
    {
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        Shell::instance()->resetForTests();
    }
    // The shell's back-or-exit is counted in backOrExits instead of run.
    void countBackOrExit()
    {
        Shell::Hooks hooks;
        hooks.backOrExit = [this]() -> QCoro::Task<void> {
            ++backOrExits;
            co_return;
        };
        Shell::instance()->setHooks(hooks);
    }

    ScreenKit::WarningTrap trap;
    ScopedVirtualScheduler clock;
    int backOrExits = 0;
};

inline QString screenshotDir()
{
    return qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", QStringLiteral("screenshots"));
}

} // namespace ShellScreen
