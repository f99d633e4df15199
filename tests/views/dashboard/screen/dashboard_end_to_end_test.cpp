// The dashboard on the whole application with the real stand-in core: press start, watch the run
// time count and the speed card show the bytes sent through the mixed port, press stop.
#include <gtest/gtest.h>

#include "controller/global_state.h"
#include "dashboard_screen_support.h"
#include "e2e/harness.h"
#include "e2e/e2e_support.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"
#include "support/subscription_profile.h"

namespace {

using namespace DashboardScreen;

// Drives the dashboard page against a started application and follows one session from start to
// stop. The harness loads a profile served as its own subscription and starts the application, and
// the page is loaded only once the core reports connected. One press on the button's view-model
// begins the run and a second ends it, with h.advance moving time on in between. Bytes echoed
// through the mixed port have to show up in two places: the speed texts on the card and the list
// of samples.
TEST(DashboardEndToEnd, StartRunTimeSpeedAndStopOnTheStandInCore)
{
    EchoServer echo;
    SubscriptionProfile document;
    document.proxyCount = 2;
    document.ports = {echo.port(), echo.port()};
    document.autoMembers = 0;
    RecordingScreenHost screen;
    Harness h;
    seedStoredProfile(h, h.serveSubscription("/sub", document.document()), document.document());
    h.load();
    // The application is given a plain pointer to this local, so it is set back to null at the end
    // of the test.
    h.app().global().setScreenHost(&screen);
    h.start();
    ASSERT_TRUE(h.until([&] { return h.read(coreStatusProvider) == CoreStatus::connected; }));

    prepare(QStringLiteral("light"));
    ScreenKit::WarningTrap trap;
    ScreenKit::Scene scene({1000, 900});
    ASSERT_TRUE(scene.loadSource(kPage)) << scene.errors().join('\n').toStdString();
    scene.settle();
    QObject *button = modelOf(scene, "StartButton");
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->property("shown").toBool());
    EXPECT_EQ(scene.find("runTimeText")->property("text").toString(), "00:00:00");

    QMetaObject::invokeMethod(button, "press");
    EXPECT_TRUE(button->property("isStart").toBool()) << "the look changes at once";
    ASSERT_TRUE(h.until([&] { return h.read(isStartProvider); }));
    h.advance(std::chrono::seconds(3));
    scene.settle();
    const QString runTime = scene.find("runTimeText")->property("text").toString();
    EXPECT_NE(runTime, "00:00:00");
    // Three seconds were advanced; the prefix accepts any single-digit second, so a tick more or
    // less does not fail the test.
    EXPECT_TRUE(runTime.startsWith("00:00:0")) << runTime.toStdString();

    constexpr int kBytes = 256 * 1024;
    ASSERT_TRUE(echoThroughMixedPort(static_cast<quint16>(h.read(patchClashConfigProvider).mixedPort), echo.port(), kBytes));
    // The next per-second samples carry the bytes; the card shows the newest one.
    QString up;
    QString down;
    // Each poll moves the time on by a second and reads both texts anew. They are captured by
    // reference, so the check below sees the pair that ended the wait.
    ASSERT_TRUE(h.until([&] {
        h.advance(std::chrono::seconds(1));
        scene.settle(50, 1000);
        up = scene.find("speedUp")->property("text").toString();
        down = scene.find("speedDown")->property("text").toString();
        return up != "\u2191 0B/s" || down != "\u2193 0B/s";
    }, std::chrono::seconds(60)));
    EXPECT_TRUE(up.endsWith("/s"));
    const auto samples = h.read(trafficsProvider).list();
    ASSERT_FALSE(samples.empty());
    double sent = 0;
    for (const auto &sample : samples)
        sent += sample.up + sample.down;
    // Both directions of 262144 bytes make 524288, of which nine tenths, about 471859, must be
    // found in the samples.
    EXPECT_GE(sent, 2.0 * kBytes * 0.9) << "both directions of the echoed bytes were counted";
    scene.save(screenshotDir() + "/end-to-end-running");

    QMetaObject::invokeMethod(button, "press");
    ASSERT_TRUE(h.until([&] { return !h.read(isStartProvider); }));
    scene.settle();
    EXPECT_FALSE(button->property("isStart").toBool());
    EXPECT_EQ(scene.find("runTimeText")->property("text").toString(), "00:00:00");
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
    h.exit();
    h.app().global().setScreenHost(nullptr);
}

} // namespace
