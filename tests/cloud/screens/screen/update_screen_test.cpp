// The update offers and the download page on the real scene: the optional and the forced dialog,
// the forced page that cannot be left, and a download from the stand-in with its bar and its
// cancellation (screenshots in both brightnesses).
#include <gtest/gtest.h>

#include <QDir>
#include <QQuickItem>

#include "cloud/cloud_version_update.h"
#include "cloud/screens/installer_launcher.h"
#include "cloud/screens/update/navigator_update_presenter.h"
#include "cloud/screens/update/update_download_view_model.h"
#include "cloud_screens_support.h"
#include "controller/global_state.h"
#include "screen_kit.h"
#include "theme/qml/theme.h"

namespace {

// The smallest scene the update screens need: a navigator to push dialogs and pages on, with a
// plain first page at depth 1. Transitions are off, so a push or a pop has no animation to wait
// for. The toast layer is declared last and is therefore painted above the navigator.
const QByteArray kUpdateStack = R"(
import QtQuick
import Orvane.Widgets
import Orvane.CloudKit
Item {
    BaseNavigator {
        objectName: "nav"
        anchors.fill: parent
        animated: false
        initialPage: Component { Rectangle { objectName: "firstPage"; color: "white" } }
    }
    CloudToastLayer {}
}
)";

// Runs the update prompt and the download page against a stored version answer. A test fills
// versionStorage with store and calls load, which builds the scene and registers the presenter,
// before it asks for a prompt or a page. The theme, the package version, the presenter and the
// download view model are shared by the whole process, so the constructor puts them in a known
// state.
class UpdateScreen : public CloudScreensFixture
{
protected:
    // The running version is one step below the v6.6.2 that store offers, so an update is due.
    // Fixing the ARM64 answer keeps the choice of address independent of the machine running the
    // tests.
    UpdateScreen()
    {
        useController(env.paths());
        Theme::instance()->setAnimationDuration(0);
        Theme::instance()->setThemeMode("light");
        global.state.packageInfo.version = "6.6.1";
        CloudVersionUpdate::setArm64HostForTests(false);
        UpdateDownloadViewModel::instance()->resetForTests();
    }
    // The scene is local to the test body and already gone here, so warnings from its teardown are
    // caught too. The presenter is unregistered before the member that owns it is destroyed, as
    // CloudVersionUpdate was given only a plain pointer.
    ~UpdateScreen() override
    {
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        CloudVersionUpdate::setPresenter(nullptr);
        CloudVersionUpdate::setArm64HostForTests(std::nullopt);
        UpdateDownloadViewModel::instance()->resetForTests();
    }
    // In these tests flag 1 makes the offer optional and 2 makes it forced. The address is the
    // Windows one; Android always has one and the other platforms stay unset, which decides the
    // entries on the download page.
    void store(std::optional<Json> flag, std::string address)
    {
        CloudVersionModel model;
        model.data = CloudVersionData{};
        model.data->forcedFlag = std::move(flag);
        model.data->version = "v6.6.2";
        model.data->versionIntroduction = "Faster start\nFixes for the tray";
        model.data->updateAddress_windows = std::move(address);
        model.data->updateAddress_android = "https://dl.example/ov.apk";
        versionStorage.model = model;
    }
    bool load(ScreenKit::Scene &scene)
    {
        if (!scene.loadSource(kUpdateStack))
            return false;
        scene.settle();
        nav = scene.find("nav");
        // The presenter asks for the navigator on each use through a QPointer, so it gets null
        // rather than a dangling pointer once a scene is gone. A second load destroys the previous
        // presenter here, and the next line registers the new one.
        presenter = std::make_unique<NavigatorUpdatePresenter>([this] { return nav.data(); });
        CloudVersionUpdate::setPresenter(presenter.get());
        return true;
    }
    QQuickItem *top() const { return qvariant_cast<QQuickItem *>(nav->property("currentItem")); }
    // Walks the visual tree (a Repeater's items are not the page's QObject children).
    static QQuickItem *in(QQuickItem *root, const char *name)
    {
        if (!root)
            return nullptr;
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == QLatin1String(name))
                return child;
            if (QQuickItem *found = in(child, name))
                return found;
        }
        return nullptr;
    }
    static void press(QQuickItem *button)
    {
        ASSERT_TRUE(button);
        // Emits the signal directly, without a mouse event, so position, covering items and the
        // enabled state play no part.
        QMetaObject::invokeMethod(button, "clicked");
    }
    static QString dir() { return qEnvironmentVariable("ORVANE_SCREENSHOT_DIR", "screenshots"); }
    void back() { QMetaObject::invokeMethod(nav, "back"); }

    ScreenKit::WarningTrap trap;
    // Clears itself when the scene that owns the navigator is destroyed.
    QPointer<QQuickItem> nav;
    std::unique_ptr<NavigatorUpdatePresenter> presenter;
};

TEST_F(UpdateScreen, AnOptionalOfferCanWaitAForcedOneCannot)
{
    store(Json(1), "https://dl.example/ov.exe");
    ScreenKit::Scene scene({500, 800});
    ASSERT_TRUE(load(scene)) << scene.errors().join('\n').toStdString();
    // The prompt starts at once and its task stays open while the dialog waits for an answer. It
    // is kept here and finished with runTask only after a button is pressed; waiting sooner would
    // block on an answer that cannot come.
    auto optional = CloudVersionUpdate::checkAndPrompt(&versionStorage);
    scene.settle();
    QQuickItem *dialog = scene.find("CloudVersionUpdateDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(in(dialog, "title")->property("text").toString(), "有新版本啦");
    // The stored v6.6.2 appears here without its v, while the download page shows both versions
    // with one.
    EXPECT_EQ(in(dialog, "updateVersionLine")->property("text").toString(), "最新版本：6.6.2  当前版本：6.6.1");
    EXPECT_TRUE(in(dialog, "updateLater")->isVisible());
    EXPECT_EQ(in(dialog, "updateNow")->property("text").toString(), "立即更新");
    scene.save(dir() + "/update-dialog-optional");
    press(in(dialog, "updateLater"));
    runTask(std::move(optional));
    scene.settle();
    EXPECT_FALSE(scene.find("CloudVersionUpdateDialog"));
    EXPECT_FALSE(CloudVersionUpdate::dialogShowing());

    // Forced with no address for this computer: the button says so and the dialog stays.
    store(Json(2), "");
    auto forced = CloudVersionUpdate::checkAndPrompt(&versionStorage);
    scene.settle();
    dialog = scene.find("CloudVersionUpdateDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(in(dialog, "title")->property("text").toString(), "版本更新");
    EXPECT_FALSE(in(dialog, "updateLater")->isVisible());
    scene.save(dir() + "/update-dialog-forced");
    // The navigator's own back action, which the dialog may refuse.
    back();
    scene.settle();
    EXPECT_TRUE(scene.find("CloudVersionUpdateDialog")) << "the back action does not close a forced offer";
    press(in(dialog, "updateNow"));
    scene.settle();
    EXPECT_EQ(notice(), "更新地址异常，请联系客服处理");
    EXPECT_TRUE(scene.find("CloudVersionUpdateDialog"));
    EXPECT_TRUE(CloudVersionUpdate::dialogShowing());
    // A second start-up prompt meanwhile stacks nothing.
    runTask(CloudVersionUpdate::checkAndPrompt(&versionStorage));
    // The second check returned although the dialog is still open, and the depth is still 2: the
    // first page and one dialog.
    EXPECT_EQ(nav->property("depth").toInt(), 2);
}

TEST_F(UpdateScreen, TheForcedPageCannotBeLeft)
{
    store(Json(2), "https://dl.example/ov.exe");
    ScreenKit::Scene scene({1000, 700});
    ASSERT_TRUE(load(scene)) << scene.errors().join('\n').toStdString();
    auto forced = CloudVersionUpdate::checkAndPrompt(&versionStorage);
    scene.settle();
    press(in(scene.find("CloudVersionUpdateDialog"), "updateNow"));
    // The page opens after the dialog has gone, so the top item can be null or another page for a
    // moment.
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "UpdateDownloadPage"; }));
    scene.settle();
    QQuickItem *page = top();
    EXPECT_FALSE(CloudVersionUpdate::dialogShowing()) << "the dialog closed before the page opened";
    EXPECT_EQ(in(page, "updateTitle")->property("text").toString(), "请更新版本");
    EXPECT_EQ(in(page, "updateHeadline")->property("text").toString(), "当前版本过低，请下载安装新版本后重新登录使用。");
    EXPECT_FALSE(in(page, "updateBack")->isVisible());
    // The running version is set as 6.6.1 and the offered one as v6.6.2; the page gives both
    // exactly one v.
    EXPECT_EQ(in(page, "updateVersions")->property("text").toString(), "远端版本：v6.6.2   本地版本：v6.6.1");
    EXPECT_TRUE(in(page, "updateEntry_Android"));
    EXPECT_FALSE(in(page, "updateEntry_iOS")) << "blank addresses have no entry";
    scene.save(dir() + "/update-page-forced-1000");
    back();
    scene.settle();
    // Comparing pointers shows that it is the same page, not a new one opened in its place.
    EXPECT_EQ(top(), page);
}

TEST_F(UpdateScreen, ADownloadFromTheStandinShowsItsBarAndCancels)
{
    for (const QString mode : {"light", "dark"}) {
        Theme::instance()->setThemeMode(mode);
        StandinResponse slow;
        slow.body = std::string(512 * 1024, 'x');
        slow.contentType = "application/octet-stream";
        slow.hold = true;
        cloud.origin(0).setResponse("/download/setup.exe", slow);
        const QString address = QString::fromStdString(origin(0)) + "/download/setup.exe";
        ScreenKit::Scene scene({500, 800});
        ASSERT_TRUE(load(scene)) << scene.errors().join('\n').toStdString();
        UpdateDownloadPageArgs args;
        args.latestVersion = "6.6.2";
        args.currentVersion = "6.6.1";
        args.releaseNotes = {"Faster start"};
        args.downloadUrl = address;
        // macOS shares the main address on purpose, so one running download concerns two entries.
        args.otherPlatformUrls = {{"Android", ""}, {"iOS", ""}, {"macOS", address}};
        // The task ends when the page is left, so it is kept until back has been called at the end
        // of the pass.
        auto opened = presenter->openDownloadPage(args);
        ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "UpdateDownloadPage"; }));
        scene.settle();
        QQuickItem *page = top();
        EXPECT_EQ(in(page, "updateHeadline")->property("text").toString(), "发现新版本 v6.6.2");
        QQuickItem *main = in(page, "updateMainButton");
        EXPECT_EQ(main->property("text").toString(), "在线升级（下载并安装）");
        press(main);
        scene.settle();
        QQuickItem *confirm = scene.find("ConfirmDialog");
        ASSERT_TRUE(confirm);
        EXPECT_EQ(confirm->property("title").toString(), "确认升级");
        EXPECT_EQ(in(confirm, "cancelButton")->property("text").toString(), "取消");
        press(in(confirm, "confirmButton"));
        ASSERT_TRUE(waitUntil([&] { return cloud.origin(0).inFlight() == 1; }));
        scene.settle();
        // No byte has arrived yet, hence 0 %, no speed and an indeterminate bar.
        EXPECT_EQ(in(page, "updateProgressLine")->property("text").toString(), "Windows 0%");
        EXPECT_EQ(in(page, "updateSpeed")->property("text").toString(), "--");
        EXPECT_TRUE(in(page, "updateProgressBar")->property("indeterminate").toBool());
        EXPECT_EQ(main->property("text").toString(), "取消下载");
        // The same address on the macOS entry shows the stop button too.
        EXPECT_EQ(in(in(page, "updateEntry_macOS"), "entryDownload")->property("enabled").toBool(), true);
        scene.save(dir() + "/update-page-downloading-" + mode);
        // The same button now cancels. It is pressed before the held answer is released, as
        // otherwise the download could run to its end first.
        press(main);
        cloud.origin(0).releaseHeld();
        ASSERT_TRUE(waitUntil([] { return !UpdateDownloadViewModel::instance()->downloading(); }));
        EXPECT_EQ(notice(), "已取消下载");
        // A cancelled download leaves no partial file in the packages directory.
        EXPECT_TRUE(QDir(runTask(env.paths().updatePackagesDirPath())).entryList(QDir::Files).isEmpty());
        scene.settle();
        EXPECT_FALSE(in(page, "updateProgressBar")->isVisible());
        EXPECT_EQ(main->property("text").toString(), "在线升级（下载并安装）");

        // A whole download: fetched, refused unsigned, never started.
        slow.hold = false;
        // Replaces the held answer with one sent at once, with the same 524288 bytes of x, which
        // are no signed installer.
        cloud.origin(0).setResponse("/download/setup.exe", slow);
        // Called on the view model directly, which skips the confirmation already covered above.
        UpdateDownloadViewModel::instance()->downloadAndInstall(page, "Windows", address);
        ASSERT_TRUE(waitUntil([] { return !UpdateDownloadViewModel::instance()->downloading(); }));
        EXPECT_EQ(notice(), "下载失败，请稍后重试");
        back();
        runTask(std::move(opened));
        // The refused download may have left files; removing the directory lets the dark pass
        // start empty, as its check after cancelling expects.
        QDir(runTask(env.paths().updatePackagesDirPath())).removeRecursively();
    }
}

} // namespace
