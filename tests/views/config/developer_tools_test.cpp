// The developer page's notices go to the screens of the run the page belongs to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "l10n/app_localizations.h"
#include "screen_services/screen_services.h"
#include "views/config/qml/developer_tools_view_model.h"

TEST(DeveloperTools, TheMessageTestIsToldOnTheScreensOfItsRun)
{
    std::vector<std::string> told;
    ScreenServices services;
    services.notify = [&told](const std::string &text) { told.push_back(text); };
    ScreenServices::install(services);
    DeveloperToolsViewModel tools;
    tools.messageTest();
    ScreenServices::install(std::nullopt);
    EXPECT_EQ(told, (std::vector<std::string>{appLocalizations().messageTestTip()}));

    // Screens without a way to tell drop it.
    DeveloperToolsViewModel alone;
    alone.messageTest();
    EXPECT_EQ(told.size(), 1u);
}
