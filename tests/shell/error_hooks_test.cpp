// The entry point's error hooks: what reaches the start-up crash log before and after the
// controller attaches, and the web view's title-bar mode on the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QtGlobal>

#include "common/app_error.h"
#include "common/uncaught_errors.h"
#include "shell/startup/error_hooks.h"

namespace {

TEST(ErrorHooks, ToolkitErrorsReachTheLogOnlyUntilTheControllerAttaches)
{
    std::vector<std::string> written;
    UncaughtErrors::setWriter([&](const std::string &error, const std::string &) { written.push_back(error); });
    ErrorHooks::handleToolkitMessage(QtDebugMsg, "qml", "debug chatter");
    ErrorHooks::handleToolkitMessage(QtWarningMsg, "qml", "Binding loop detected");
    UncaughtErrors::report(std::make_exception_ptr(AppError("zone failure")));
    ErrorHooks::controllerAttached();
    ErrorHooks::handleToolkitMessage(QtWarningMsg, "qml", "after attach");
    UncaughtErrors::report(std::make_exception_ptr(AppError("zone after attach")));
    UncaughtErrors::setWriter({});
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], "qml: Binding loop detected");
    EXPECT_NE(written[1].find("zone failure"), std::string::npos);
    EXPECT_NE(written[2].find("zone after attach"), std::string::npos);
}

TEST(ErrorHooks, TitleBarModeNeedsAnIntegerId)
{
    using Args = std::vector<std::string>;
    auto request = ErrorHooks::titleBarRequest(Args{"web_view_title_bar", "12"});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->webViewId, 12);
    EXPECT_EQ(request->topInset, 0);
    EXPECT_EQ(ErrorHooks::titleBarRequest(Args{"web_view_title_bar", "12", "30"})->topInset, 30);
    EXPECT_EQ(ErrorHooks::titleBarRequest(Args{"web_view_title_bar", "12", "x"})->topInset, 0);
    EXPECT_FALSE(ErrorHooks::titleBarRequest(Args{"web_view_title_bar", "x"}));
    EXPECT_FALSE(ErrorHooks::titleBarRequest(Args{}));
    EXPECT_FALSE(ErrorHooks::titleBarRequest(Args{"--auto-run", "12"}));
}

// A title-bar command line that is no request starts the application: its words are set aside,
// the host's own options after them are kept.
TEST(ErrorHooks, TitleBarWordsOfANormalStartAreSetAside)
{
    using Args = std::vector<std::string>;
    const struct
    {
        Args arguments;
        std::size_t words;
    } cases[] = {
        {{"web_view_title_bar", "x"}, 2},
        {{"web_view_title_bar", "x", "30", "--auto-run"}, 3},
        {{"web_view_title_bar", "x", "--auto-run"}, 2},
        {{"web_view_title_bar"}, 1},
        {{"web_view_title_bar", "--auto-run"}, 1},
        {{"web_view_title_bar", "12"}, 0}, // a request: the title bar alone runs
        {{"--auto-run", "web_view_title_bar", "x"}, 0},
        {{}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ErrorHooks::titleBarWordCount(c.arguments), c.words) << ::testing::PrintToString(c.arguments);
}

} // namespace
