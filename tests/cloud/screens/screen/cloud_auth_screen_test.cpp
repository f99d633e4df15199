// The sign-in, sign-up and reset pages on the real scene against the operator stand-in: the
// layout in both brightnesses at a narrow and a wide width (screenshots), the sign-in that brings
// the home page, and both chains pressed through page by page.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>

#include "cloud/announcement_manager.h"
#include "cloud_screens_support.h"
#include "screen_kit.h"
#include "shell/qml/shell.h"
#include "theme/qml/theme.h"

namespace {

// Drives the pages by finding items by objectName, setting their properties and invoking their
// signals, then reads back text, visibility and the navigator's depth. The QML below puts the
// login page at the bottom of an unanimated navigator, so the depth starts at 1 and a push adds
// one. A chain repeats one order: press, wait until the next page is on top, then fetch top(nav)
// again, since the old pointer still names the page beneath. Shell and Theme are singletons, so
// the fixture sets them for each test.
const QByteArray kAuthStack = R"(
import QtQuick
import Orvane.Widgets
import Orvane.CloudKit
import Orvane.CloudAuth
Item {
    BaseNavigator {
        objectName: "nav"
        anchors.fill: parent
        animated: false
        initialPage: Component { CloudLoginPage {} }
    }
    CloudToastLayer {}
}
)";

class CloudAuthScreen : public CloudScreensFixture
{
protected:
    // The mode has to be set here because the layout test leaves the theme dark and the reset test
    // runs in it; without this the next test in the process would start dark.
    CloudAuthScreen()
    {
        Shell::instance()->resetForTests();
        Theme::instance()->setAnimationDuration(0);
        Theme::instance()->setThemeMode("light");
    }
    ~CloudAuthScreen() override
    {
        // A test's local scene is already destroyed when this body runs, while trap still exists,
        // so a warning raised during the page's teardown fails the test as well.
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        Shell::instance()->resetForTests();
    }

    static QString dir() { return qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", "screenshots"); }

    // The page on top of the navigator and a named item inside it.
    static QQuickItem *top(QQuickItem *nav) { return qvariant_cast<QQuickItem *>(nav->property("currentItem")); }
    // Passes a null page on as a null item, so calls can be nested and a missing page is reported
    // by the assertion in press() or type().
    static QQuickItem *in(QQuickItem *page, const char *name)
    {
        return page ? page->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
    }
    static QObject *step(QQuickItem *page) { return page ? page->findChild<QObject *>("cloudRegisterStep") : nullptr; }
    // Invokes the signal by name instead of sending a mouse event, so neither position nor
    // visibility matters. On a null button ASSERT_TRUE leaves only this helper; the calling test
    // goes on.
    static void press(QQuickItem *button)
    {
        ASSERT_TRUE(button);
        QMetaObject::invokeMethod(button, "clicked");
    }
    // Only sets the property. Where a page has to react to an edit, the test must also invoke
    // "edited" on its step, as the sign-up test does.
    static void type(QQuickItem *box, const QString &text)
    {
        ASSERT_TRUE(box);
        box->setProperty("text", text);
    }
    // Reads the current item anew on each poll, because a push replaces it while the wait runs.
    bool waitForPage(QQuickItem *nav, const char *objectName)
    {
        return waitUntil([&] { return top(nav) && top(nav)->objectName() == QLatin1String(objectName); });
    }

    ScreenKit::WarningTrap trap;
};

TEST_F(CloudAuthScreen, TheSignInPageInBothBrightnessesNarrowAndWide)
{
    CloudVersionModel model;
    model.data = CloudVersionData{};
    model.data->show = Json(1);
    model.data->title = "Maintenance";
    // The website label is expected to show this address without its scheme.
    model.data->img_url = "https://mirror.example.org";
    versionStorage.model = model;
    // Recorded before the first scene loads. The announcement entry must still be visible on the
    // page afterwards.
    runTask(AnnouncementManager::markAutoShown(*model.data));
    for (const QString mode : {"light", "dark"}) {
        Theme::instance()->setThemeMode(mode);
        ScreenKit::Scene scene({500, 800});
        ASSERT_TRUE(scene.loadSource(kAuthStack)) << scene.errors().join('\n').toStdString();
        scene.settle();
        // Both sizes use one scene, so the second pass also checks that a page already laid out
        // follows a resize.
        for (const QSize size : {QSize(500, 800), QSize(1000, 700)}) {
            scene.resize(size);
            scene.settle();
            QQuickItem *column = scene.find("cloudLoginColumn");
            ASSERT_TRUE(column);
            EXPECT_LE(column->width(), 440);
            // The middle of the column must lie at 250 in the 500 wide scene and at 500 in the
            // 1000 wide one, give or take a pixel.
            EXPECT_NEAR(column->mapToScene({column->width() / 2, 0}).x(), size.width() / 2.0, 1.0);
            EXPECT_EQ(scene.find("cloudLoginWebsite")->property("text").toString(), "Website: mirror.example.org");
            EXPECT_EQ(scene.find("cloudLoginVersion")->property("text").toString(), "当前版本：v6.6.0");
            EXPECT_TRUE(scene.find("cloudAnnouncementEntry")->isVisible());
            EXPECT_TRUE(scene.find("cloudSupportButton")->isVisible());
            EXPECT_EQ(scene.find("CloudBrandWordmark")->property("text").toString(), "OV");
            QQuickItem *button = scene.find("cloudLoginButton");
            EXPECT_NEAR(button->width(), column->width(), 0.5);
            scene.save(dir() + QStringLiteral("/sign-in-%1-%2").arg(size.width()).arg(mode));
        }
    }
}

TEST_F(CloudAuthScreen, ASuccessfulSignInBringsTheHomePage)
{
    ScopedVirtualScheduler clock;
    // Hands each change of the login state to Shell, so that the root page can switch to the home
    // page. The callback captures the fixture and is therefore removed at the end of the test.
    const auto listener = login.addListener([this] { Shell::instance()->setSignedIn(login.value()); });
    ScreenKit::Scene scene({1000, 700});
    ASSERT_TRUE(scene.loadSource(R"(
import QtQuick
import Orvane.Shell
import Orvane.CloudKit
Item {
    AppRootPage { anchors.fill: parent }
    CloudToastLayer {}
}
)")) << scene.errors().join('\n').toStdString();
    // Time on the virtual scheduler moves only when the test advances it, so this step has to come
    // before the login page is looked for.
    clock->advance(Millis(1200));
    scene.settle();
    ASSERT_TRUE(scene.find("CloudLoginPage"));
    type(scene.find("cloudLoginEmail"), "demo@orvane.net");
    type(scene.find("cloudLoginPassword"), "wrong");
    press(scene.find("cloudLoginButton"));
    ASSERT_TRUE(waitUntil([&] { return notice() == "邮箱或密码错误"; }));
    scene.settle();
    EXPECT_EQ(scene.find("cloudToastText")->property("text").toString(), "邮箱或密码错误");
    scene.save(dir() + "/sign-in-refused");

    // The address typed before the refusal is still in its box, so only the password is replaced.
    type(scene.find("cloudLoginPassword"), CloudOperatorApi::kDemoPassword);
    press(scene.find("cloudLoginButton"));
    ASSERT_TRUE(waitUntil([this] { return login.value(); }));
    scene.settle();
    EXPECT_TRUE(scene.find("HomePage"));
    EXPECT_FALSE(scene.find("CloudLoginPage"));
    login.removeListener(listener);
}

TEST_F(CloudAuthScreen, SignUpChainPageByPage)
{
    ScopedVirtualScheduler clock;
    ScreenKit::Scene scene({500, 800});
    ASSERT_TRUE(scene.loadSource(kAuthStack)) << scene.errors().join('\n').toStdString();
    scene.settle();
    QQuickItem *nav = scene.find("nav");
    press(scene.find("cloudLoginCreateAccount"));
    ASSERT_TRUE(waitForPage(nav, "CloudRegisterPage"));
    scene.settle();

    QQuickItem *page = top(nav);
    QQuickItem *box = in(page, "cloudAuthInput");
    // An address the pattern refuses is marked (border and line) as it is typed.
    type(box, "someone@host.travel");
    // Called with the same text as the box, since setting the property in type() is not relied on
    // to report an edit.
    QMetaObject::invokeMethod(step(page), "edited", Q_ARG(QString, "someone@host.travel"));
    scene.settle();
    EXPECT_TRUE(in(page, "cloudAuthError")->isVisible());
    scene.save(dir() + "/sign-up-email-invalid");
    type(box, "fresh@orvane.net");
    QMetaObject::invokeMethod(step(page), "edited", Q_ARG(QString, "fresh@orvane.net"));
    press(in(page, "cloudAuthPrimary"));
    ASSERT_TRUE(waitForPage(nav, "CloudRegisterCodePage"));
    scene.settle();

    // Pasting into the empty code field: cut to six, then only the digits.
    page = top(nav);
    EXPECT_EQ(in(page, "cloudAuthSubtitle")->property("text").toString().toStdString(),
              texts().cloudRegisterCodeSentTo("fresh@orvane.net"));
    // The named box wraps an inner item called "input". The paste has to go to that one, as
    // setting the box's text would bypass the paste handling.
    QQuickItem *input = in(in(page, "cloudAuthInput"), "input");
    QGuiApplication::clipboard()->setText("12a4567");
    input->forceActiveFocus();
    QMetaObject::invokeMethod(input, "paste");
    // "12a4567" is cut to "12a456" and then loses the letter, which leaves five digits. Filtering
    // before cutting would give "124567", so this value pins the order of the two steps.
    EXPECT_EQ(input->property("text").toString(), "12456");
    scene.save(dir() + "/sign-up-code");
    type(in(page, "cloudAuthInput"), QString::fromStdString(cloud.api().lastEmailCode("fresh@orvane.net")));
    press(in(page, "cloudAuthPrimary"));
    ASSERT_TRUE(waitForPage(nav, "CloudInviterPage"));
    scene.settle();
    scene.save(dir() + "/sign-up-inviter");

    press(in(top(nav), "cloudAuthSecondary"));
    ASSERT_TRUE(waitForPage(nav, "CloudRegisterPasswordPage"));
    page = top(nav);
    // No code was typed on the inviter page and its secondary button was pressed, yet the demo
    // invite code must reach the password page.
    EXPECT_EQ(page->property("inviteCode").toString(), CloudOperatorApi::kDemoInviteCode);
    type(in(page, "cloudAuthInput"), "Fresh-Password-3");
    scene.settle();
    scene.save(dir() + "/sign-up-password");
    // The two presses follow each other with no wait between them, so the second arrives before
    // the first request has been answered.
    press(in(page, "cloudAuthPrimary"));
    press(in(page, "cloudAuthPrimary"));
    ASSERT_TRUE(waitForPage(nav, "CloudRegisterSucceedPage"));
    EXPECT_EQ(hits("/api/v1/passport/auth/register"), 1) << "a second press while pending sends nothing";
    scene.settle();
    EXPECT_EQ(in(top(nav), "cloudRegisterSucceedText")->property("text").toString(), "Registration successful");
    scene.save(dir() + "/sign-up-done");
    // The success page returns by itself after 3000 ms: at 2999 all six pages (login, address,
    // code, inviter, password, success) are still stacked, and one more millisecond drops the
    // stack to the login page.
    clock->advance(Millis(2999));
    EXPECT_EQ(nav->property("depth").toInt(), 6);
    clock->advance(Millis(1));
    scene.settle();
    EXPECT_EQ(nav->property("depth").toInt(), 1);
    EXPECT_EQ(top(nav)->objectName(), "CloudLoginPage");
}

TEST_F(CloudAuthScreen, ResetChainSkipsTheInviterAndEndsSignedOut)
{
    ScopedVirtualScheduler clock;
    Theme::instance()->setThemeMode("dark");
    ScreenKit::Scene scene({1000, 700});
    ASSERT_TRUE(scene.loadSource(kAuthStack)) << scene.errors().join('\n').toStdString();
    scene.settle();
    QQuickItem *nav = scene.find("nav");
    type(scene.find("cloudLoginEmail"), "typed-on-sign-in@orvane.net");
    press(scene.find("cloudLoginForgotPassword"));
    ASSERT_TRUE(waitForPage(nav, "CloudResetPasswordPage"));
    QQuickItem *page = top(nav);
    EXPECT_EQ(in(page, "cloudAuthInput")->property("text").toString(), "") << "the reset page starts empty";
    EXPECT_FALSE(in(page, "cloudAuthError")->isVisible());
    scene.settle();
    scene.save(dir() + "/reset-email-dark");
    type(in(page, "cloudAuthInput"), CloudOperatorApi::kDemoEmail);
    press(in(page, "cloudAuthPrimary"));
    ASSERT_TRUE(waitForPage(nav, "CloudRegisterCodePage"));
    page = top(nav);
    type(in(page, "cloudAuthInput"), QString::fromStdString(cloud.api().lastEmailCode(CloudOperatorApi::kDemoEmail)));
    press(in(page, "cloudAuthPrimary"));
    ASSERT_TRUE(waitForPage(nav, "CloudRegisterPasswordPage"));
    page = top(nav);
    // The password page serves both chains, and its button text shows that it was opened for a
    // reset. It follows the code page directly here, with no inviter page between.
    EXPECT_EQ(in(page, "cloudAuthPrimary")->property("text").toString(), "Reset password");
    type(in(page, "cloudAuthInput"), "Reset-Password-4");
    press(in(page, "cloudAuthPrimary"));
    ASSERT_TRUE(waitForPage(nav, "CloudRegisterSucceedPage"));
    scene.settle();
    EXPECT_EQ(in(top(nav), "cloudRegisterSucceedText")->property("text").toString(), "Password reset successful");
    scene.save(dir() + "/reset-done-dark");
    // The back arrow returns at once; the later timer changes nothing.
    press(in(top(nav), "cloudAppBarBack"));
    scene.settle();
    EXPECT_EQ(nav->property("depth").toInt(), 1);
    // This is the full delay after which the success page returns by itself in the sign-up chain,
    // so a timer left over from the closed page would fire within it.
    clock->advance(Millis(3000));
    EXPECT_EQ(nav->property("depth").toInt(), 1);
    EXPECT_FALSE(login.value());
}

} // namespace
