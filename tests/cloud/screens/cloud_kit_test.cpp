// The screen kit's palette and launchers: the role table with its blends and stand-in roles, and
// the web-view window's availability rule with the support launcher's fallback.
#include <gtest/gtest.h>

#include "cloud/cloud_errors.h"
#include "cloud/cloud_links.h"
#include "cloud/screens/cloud_colors.h"
#include "cloud/screens/web_view_window.h"
#include "cloud_screens_support.h"

namespace {

// Round values make the expected blends easy to work out by hand. The three surfaces differ from
// one another, so a test can tell which one was chosen, and the tertiary colour is partly
// transparent to show whether alpha is blended as well.
CloudColorRoles roles(bool dark)
{
    CloudColorRoles r;
    r.dark = dark;
    r.primary = QColor(0, 100, 200);
    r.secondary = QColor(100, 100, 100);
    r.tertiary = QColor(200, 0, 100, 155);
    r.surface = QColor(250, 250, 250);
    r.surfaceContainerLow = QColor(240, 240, 240);
    r.surfaceContainerHigh = QColor(230, 230, 230);
    return r;
}

TEST(CloudColors, TheAccentsBlendAndStandInForMissingRoles)
{
    const auto light = CloudColors::from(roles(false));
    // Red goes from 0 to 12 and blue from 200 to 188, each by 0.12 of the distance of 100; green
    // is 100 in both colours and stays.
    EXPECT_EQ(light.accentStart, QColor(12, 100, 188)) << "primary toward secondary by 0.12";
    // Alpha blends too: 255 toward 155 by 0.42.
    EXPECT_EQ(light.accentEnd, QColor(84, 58, 158, 213));
    EXPECT_EQ(light.ctaGradient[0], QColor(0, 100, 200));
    // Primary toward tertiary by 0.45: red 0 to 90, green 100 to 55, blue 200 to 155, and alpha
    // 255 to 210. The gradient's other end above is the primary colour itself.
    EXPECT_EQ(light.ctaGradient[1], QColor(90, 55, 155, 210));
    EXPECT_EQ(light.pageHeaderSurface, QColor(230, 230, 230)) << "light: surface-container-high";
    EXPECT_EQ(CloudColors::from(roles(true)).pageHeaderSurface, QColor(240, 240, 240)) << "dark: surface-container-low";
    // The green of money earned stays readable on the page of either mode.
    EXPECT_GT(CloudColors::from(roles(true)).moneyGreen.lightness(), light.moneyGreen.lightness());

    // A scheme without the optional roles: their stand-ins.
    auto sparse = roles(true);
    sparse.tertiary.reset();
    sparse.surfaceContainerLow.reset();
    const auto fallback = CloudColors::from(sparse);
    // Without a tertiary colour the secondary takes its place at the same share of 0.42, so the
    // accent still differs from plain primary.
    EXPECT_EQ(fallback.accentEnd, CloudColors::blend(sparse.primary, sparse.secondary, 0.42));
    EXPECT_EQ(fallback.ctaGradient[1], CloudColors::blend(sparse.primary, sparse.secondary, 0.45));
    // In dark mode the header wants the low container; when that is missing it takes the plain
    // surface and not the high container, which is still set here.
    EXPECT_EQ(fallback.pageHeaderSurface, sparse.surface);
    // A tertiary equal to the secondary gives the same colours as none.
    auto same = roles(false);
    same.tertiary = same.secondary;
    EXPECT_EQ(CloudColors::from(same).accentEnd, CloudColors::blend(same.primary, same.secondary, 0.42));
}

// Puts a recording plugin in the place of the real one for the length of a test, so that settings
// and addresses can be read back.
class CloudWebViewTest : public CloudScreensFixture
{
protected:
    CloudWebViewTest() { setWebViewWindowPlugin(&plugin); }
    // The registration holds a pointer to the member below. The destructor body runs before
    // members are destroyed, so the pointer is withdrawn while the plugin still exists.
    ~CloudWebViewTest() override { setWebViewWindowPlugin(nullptr); }
    RecordingPlugin plugin;
};

TEST_F(CloudWebViewTest, EachCallOpensAWindowWithTheKitsSettingsAndReportsRequests)
{
    std::vector<QString> requested;
    auto view = runTask(cloudOpenDesktopWebView("Pay", QUrl("https://pay.example/order/1"),
                                                [&](const QString &url, const std::shared_ptr<WebViewHandle> &) {
                                                    requested.push_back(url);
                                                }));
    // Stops the test if no window was recorded, since the next lines index the first entry.
    ASSERT_EQ(plugin.created.size(), 1u);
    const auto &settings = plugin.created[0];
    EXPECT_EQ(settings.width, 580);
    EXPECT_EQ(settings.height, 680);
    EXPECT_FALSE(settings.usePositionAndSize);
    EXPECT_FALSE(settings.openMaximized);
    EXPECT_EQ(settings.title, "Pay");
    EXPECT_EQ(settings.titleBarHeight, 40);
    EXPECT_EQ(settings.titleBarTopInset, 0);
    EXPECT_EQ(settings.userDataFolder, webViewUserDataFolder());
    EXPECT_EQ(plugin.views[0]->loaded, std::vector<QUrl>{QUrl("https://pay.example/order/1")});
    // Plays the part of the page asking for an address. The caller must get it unchanged with its
    // query, because that is where a payment result is found.
    plugin.views[0]->callback("https://pay.example/return?trade_status=TRADE_SUCCESS");
    EXPECT_EQ(requested, std::vector<QString>{"https://pay.example/return?trade_status=TRADE_SUCCESS"});

    // The support button twice: two windows on the live-support address.
    QObject page;
    runTask(openCustomerService(&page, &toast, &versionStorage));
    runTask(openCustomerService(&page, &toast, &versionStorage));
    // One payment window plus one for each press: an open support window is not reused.
    ASSERT_EQ(plugin.created.size(), 3u);
    EXPECT_EQ(plugin.created[2].title, "线上客服");
    // The expected address comes from the same function and storage that the launcher is given, so
    // the check follows the configuration.
    EXPECT_EQ(plugin.views[2]->loaded[0], QUrl(QString::fromStdString(getCustomerServiceUrl(&versionStorage))));
}

TEST_F(CloudWebViewTest, OnlyWebAddressesOpenAWindow)
{
    // Besides other schemes, the list has an empty address and one with the right scheme but no
    // host; both must be refused too.
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "ms-settings:network", "", "https://",
                                "ftp://pay.example/"}) {
        SCOPED_TRACE(address);
        EXPECT_THROW(runTask(cloudOpenDesktopWebView("Pay", QUrl(address))), CloudStateError);
    }
    // The refusal comes before the plugin is used, so no empty window is left behind.
    EXPECT_TRUE(plugin.created.empty());
    // The scheme is compared without regard to case; QUrl turns it into lower case.
    runTask(cloudOpenDesktopWebView("Pay", QUrl("HTTP://pay.example/order/1")));
    EXPECT_EQ(plugin.created.size(), 1u);
}

TEST_F(CloudWebViewTest, WithoutTheRuntimeNoWindowOpensAndSupportSaysSo)
{
    plugin.available = false;
    try {
        runTask(cloudOpenDesktopWebView("Pay", QUrl("https://pay.example/")));
        // Without this line the test would pass silently if no exception were thrown.
        FAIL() << "expected the runtime error";
    } catch (const CloudStateError &error) {
        EXPECT_STREQ(error.what(), "Windows WebView2 Runtime is not available");
    }
    QObject page;
    // Starts after the direct call above, so a line found here comes from the support launcher.
    LogCapture lines;
    // The direct call throws, while the launcher handles the failure itself: its task ends
    // normally, and the user gets a notice and the log a line.
    runTask(openCustomerService(&page, &toast, &versionStorage));
    EXPECT_TRUE(plugin.created.empty());
    EXPECT_EQ(notice(), texts().cloudCsCannotOpenWindowToast());
    EXPECT_TRUE(lines.contains("客服"));
}

} // namespace
