// The "Mine" page on the real scene: signed out and signed in, the account header's texts (masked
// e-mail, plan, expiry, balance, version line), the rows in order in English and Chinese, the
// language choice and the developer row following the stored flag.
#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QJSValue>
#include <QTest>

#include "remote_config/cloud_version_storage.h"
#include "cloud/login_state.h"
#include "cloud/vip_state.h"
#include "common/app_error.h"
#include "controller/app_controller.h"
#include "plugins/service_control.h"
#include "plugins/windows_facade.h"
#include "providers/screen_locale.h"
#include "providers/settings_providers.h"
#include "state/provider_container.h"
#include "support/async_test.h"
#include "support/controller_wiring.h"
#include "support/temp_app_path.h"
#include "views/config/screen/config_screen_support.h"
#include "views/tools/screen/tools_page_support.h"
#include "views/tools/qml/tools_view_model.h"

namespace {

using namespace ConfigScreen;

// Loads the page into a scene over a ToolsViewModel and reads back row names, titles, subtitles
// and stored settings. load() gives the model the fixture's container, login state, toast and
// version storage, so a test steers the page by changing those objects, before or after loading.
// Taps and option choices run the other way: they go through the scene, and the test then reads
// the setting from the container. Two tests load no page and call a view-model directly, one for a
// failing balance and one for the loopback tool. kAllRows holds the row names in page order, and
// the expected lists are this list with rows left out.
const QStringList kAllRows{"accountHeader", "inviteRow", "ticketRow", "orderRow", "officialSiteRow", "_LocaleItem",
                           "_ThemeItem", "_HotkeyItem", "_LoopbackItem", "_ConfigItem", "_AdvancedConfigItem",
                           "_SettingItem", "telegramRow", "updateRow", "_CloudClearRemoteCacheItem", "_CloudLogoutItem",
                           "_DeveloperItem"};

class ToolsPage : public ConfigScreenTest
{
protected:

    // The page in a navigator, with a view-model whose balance and version come from the test.
    bool load(ScreenKit::Scene &scene)
    {
        // The hooks replace the two values the model would otherwise fetch itself, so the tests
        // need neither a server nor an installed package.
        ToolsViewModel::Hooks hooks;
        hooks.loadBalance = [this]() -> QCoro::Task<double> {
            ++balanceLoads;
            co_return balance;
        };
        // The leading v is deliberate input: the signed-in test stores the remote version as 6.6.1
        // without it and still expects the two to count as equal.
        hooks.loadVersion = []() -> QCoro::Task<std::string> { co_return std::string("v6.6.1"); };
        model = new ToolsViewModel(&container, hooks, &login, &toast, &versionStorage);
        return loadToolsPage(scene, model);
    }

    // The view-model receives the addresses of these three, so they are members of the fixture:
    // they outlive the scene, which is a local of the test body and whose page owns the model.
    LoginState login;
    CloudToast toast;
    CloudVersionStorage versionStorage;
    // Valid after load() has succeeded and only while that scene lives, because the page becomes
    // the model's parent. A second load() points it at a new model.
    ToolsViewModel *model = nullptr;
    // Counted in hundredths: 1234.5 is 12.345, which the header shows rounded up as 12.35.
    double balance = 1234.5;
    // Rises when the hook starts, not when it finishes, so it tells that a load was tried and
    // nothing about its result.
    int balanceLoads = 0;
};

// Nothing signs in here. The account header, the invite, ticket, order and official site rows, the
// update check, the cache clearing and the logout row must then be missing, and no balance may be
// requested.
TEST_F(ToolsPage, SignedOutShowsNoAccountPartsAndOnlyTheChannelAmongTheOtherRows)
{
    ScreenKit::Scene scene({400, 1600});
    ASSERT_TRUE(load(scene)) << scene.errors().join('\n').toStdString();
    EXPECT_EQ(rowNames(scene.find(QStringLiteral("ToolsView")), kAllRows),
              (QStringList{"_LocaleItem", "_ThemeItem", "_HotkeyItem", "_LoopbackItem", "_ConfigItem", "_AdvancedConfigItem",
                           "_SettingItem", "telegramRow"}));
    EXPECT_EQ(balanceLoads, 0);
    // Developer mode adds its row at once.
    container.notifier(appSettingProvider).update([](const AppSettingProps &p) {
        // update() passes the current settings as const. Changing one flag on a copy keeps the
        // other settings as they were.
        AppSettingProps next = p;
        next.developerMode = true;
        return next;
    });
    scene.settle(50, 2000);
    EXPECT_TRUE(scene.find(QStringLiteral("_DeveloperItem"))->isVisible());
}

// The account, the plan and the cached remote version are set once, then each language gets a new
// scene and a new model over that same state. A text that differs between the two rounds therefore
// differs because of the language.
TEST_F(ToolsPage, SignedInHeaderRowsAndVersionLineInEnglishAndChinese)
{
    login.setValue(true);
    login.setAccountEmail("abcdef@orvane.net");
    VipModel vip;
    vip.state = VipState::normal;
    vip.email = "abcdef@orvane.net";
    vip.planName = "Pro";
    vip.expiryText = "2027-01-01";
    container.notifier(vipProvider).setState(vip);
    CloudVersionData data;
    data.version = "6.6.1";
    // Equal to the hook's v6.6.1 once the prefix is gone, which is what makes the version line
    // below say that the program is up to date.
    versionStorage.model = CloudVersionModel{data};

    for (const QString &locale : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
        // Comes before the scene, so that the page is already built in this language.
        prepare(locale);
        ScreenKit::Scene scene({400, 1800});
        ASSERT_TRUE(load(scene)) << scene.errors().join('\n').toStdString();
        // The balance arrives through a coroutine after the page is up. Without this wait the text
        // could be read while it is still the initial one.
        ASSERT_TRUE(waitUntil([&] { return model->balanceLoaded(); }));
        scene.settle(50, 2000);
        QStringList expected = kAllRows;
        // The test leaves the developer flag off, so a signed-in page shows the whole list but for
        // this row.
        expected.removeAll(QStringLiteral("_DeveloperItem"));
        EXPECT_EQ(rowNames(scene.find(QStringLiteral("ToolsView")), kAllRows), expected);
        const bool en = locale == QStringLiteral("en");
        // The mask keeps three characters of the name, adds four asterisks and drops the @ itself.
        EXPECT_EQ(text(scene.find(QStringLiteral("accountEmail"))), QStringLiteral("abc****orvane.net"));
        // The label before the date is translated, so both languages check the end of the text,
        // and the full text is compared for English alone.
        EXPECT_TRUE(text(scene.find(QStringLiteral("accountExpiry"))).endsWith(QStringLiteral("2027-01-01")));
        if (en) {
            EXPECT_EQ(text(scene.find(QStringLiteral("accountExpiry"))), QStringLiteral("Expires: 2027-01-01"));
        }
        EXPECT_TRUE(text(scene.find(QStringLiteral("accountPlan"))).endsWith(QStringLiteral("Pro")));
        // This label is the same Chinese text in both languages, as is the version line further
        // down, so neither depends on en.
        EXPECT_EQ(text(scene.find(QStringLiteral("accountBalance"))), QStringLiteral("钱包余额：￥12.35"));
        EXPECT_EQ(titleOf(scene.find(QStringLiteral("_LocaleItem"))), en ? QStringLiteral("Language") : QStringLiteral("语言"));
        EXPECT_EQ(titleOf(scene.find(QStringLiteral("_CloudLogoutItem"))), en ? QStringLiteral("Log out") : QStringLiteral("退出登录"));
        EXPECT_EQ(titleOf(scene.find(QStringLiteral("updateRow"))), en ? QStringLiteral("Check for updates") : QStringLiteral("检查更新"));
        EXPECT_EQ(scene.find(QStringLiteral("ToolsView"))->property("title").toString(), en ? QStringLiteral("Mine") : QStringLiteral("我的"));
        // The version line: both known and equal.
        EXPECT_TRUE(subtitleOf(scene.find(QStringLiteral("updateRow"))).contains(QStringLiteral("当前已是最新版本")));
        // The eye shows the whole address and masks it again.
        QMetaObject::invokeMethod(model, "toggleEmail");
        scene.settle(50, 2000);
        EXPECT_EQ(text(scene.find(QStringLiteral("accountEmail"))), QStringLiteral("abcdef@orvane.net"));
        // Besides testing the way back, this puts the mask on again before the screenshots are
        // taken.
        QMetaObject::invokeMethod(model, "toggleEmail");
        // The pointer away from the rows: a hovered row is tinted. The display's own pointer too
        // (it starts in the middle of the screen, so a window grown under it would find a row
        // hovered there, on one screen size and not on another).
        QTest::mouseMove(scene.window(), QPoint(2, 2));
        for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
            Theme::instance()->setThemeMode(mode);
            for (const QSize size : {QSize(400, 1800), QSize(1100, 1400)}) {
                scene.resize(size);
                QCursor::setPos(scene.window()->screen(), scene.window()->mapToGlobal(QPoint(2, 2)));
                QTest::mouseMove(scene.window(), QPoint(2, 2));
                scene.settle(100, 2000);
                // The three strings are filled in together, and the width then takes the remaining
                // %4. Language, mode and width make the names distinct, for example
                // tools-zh_CN-dark-1100, so no combination overwrites another.
                scene.save(QStringLiteral("%1/tools-%2-%3-%4").arg(screenshotDir(), locale, mode).arg(size.width()));
                // After the live switch the rows show the page's surface, not black boxes.
                const QImage image = scene.grab().convertToFormat(QImage::Format_RGB32);
                // Read inside the loop, after the mode was set, so the comparison uses the colour
                // of the current mode.
                const QColor surface = Theme::instance()->property("surface").value<QColor>();
                for (const char *name : {"_ThemeItem", "_ConfigItem", "telegramRow", "_CloudLogoutItem"}) {
                    QQuickItem *row = scene.find(QString::fromLatin1(name));
                    // A point 8 units from the right edge and 4 below the top, where the row's
                    // background shows. The grabbed image is in device pixels, hence the factor:
                    // in a row 400 wide at x 0 the point is x 392, and at a ratio of 2 it is pixel
                    // 784.
                    const QPointF spot = row->mapToScene(QPointF(row->width() - 8, 4)) * image.devicePixelRatio();
                    const QColor pixel(image.pixel(spot.toPoint()));
                    // The differences of the three channels are added up. A surface of 250, 250,
                    // 250 against a pixel of 248, 252, 249 gives 2 + 2 + 1 = 5 and passes, while
                    // black would give 750.
                    EXPECT_LE(std::abs(pixel.red() - surface.red()) + std::abs(pixel.green() - surface.green())
                                  + std::abs(pixel.blue() - surface.blue()),
                              6)
                        << name << " in " << mode.toStdString() << " is " << pixel.name().toStdString() << ", the surface "
                        << surface.name().toStdString();
                }
            }
        }
    }
}

// The model lives on the stack here and no page is loaded, so the test itself has to call start().
TEST_F(ToolsPage, AFailedBalanceKeepsTheTextAndIsTriedAgainAndVersionsFallBack)
{
    login.setValue(true);
    ScreenKit::Scene scene({400, 1600});
    ToolsViewModel::Hooks hooks;
    hooks.loadBalance = [this]() -> QCoro::Task<double> {
        ++balanceLoads;
        // The co_return below is not reached, but it makes the lambda a coroutine. The error then
        // travels inside the task to whoever awaits it, as a failed request would, and does not
        // escape from the call itself.
        throw AppError("offline");
        co_return 0.0;
    };
    hooks.loadVersion = []() -> QCoro::Task<std::string> { co_return std::string("6.6.0"); };
    ToolsViewModel failing(&container, hooks, &login, &toast, &versionStorage);
    failing.start();
    // Both conditions are needed: the counter rises before the throw, so on its own it could be
    // met while the failure is still being handled.
    ASSERT_TRUE(waitUntil([&] { return balanceLoads == 1 && !failing.balanceLoading(); }));
    EXPECT_EQ(failing.balanceText(), QStringLiteral("0.00"));
    // Still due after the failure, which is what lets a later attempt load the balance again.
    EXPECT_TRUE(failing.balanceDue());
    ASSERT_TRUE(waitUntil([&] { return failing.localVersion() == QStringLiteral("6.6.0"); }));
    QString line;
    // The line comes as separately styled parts. Joining their texts gives the sentence a user
    // reads, with a dash for the remote version because the storage is empty.
    for (const QVariant &part : failing.versionParts())
        line += part.toMap().value(QStringLiteral("text")).toString();
    EXPECT_EQ(line, QStringLiteral("当前版本 本地 v6.6.0  最新版本 v-"));
}

TEST_F(ToolsPage, LanguageChoiceStoresTheLocaleOrNullForDefault)
{
    ScreenKit::Scene scene({400, 1600});
    ASSERT_TRUE(load(scene));
    QQuickItem *row = scene.find(QStringLiteral("_LocaleItem"));
    EXPECT_EQ(subtitleOf(row), QStringLiteral("Default"));
    tap(row);
    scene.settle(50, 2000);
    // Options are chosen by position. In these tests 0 is the default, 1 English, 2 Japanese and 4
    // Simplified Chinese, so a language inserted among them shifts the numbers.
    ASSERT_TRUE(chooseOption(scene, 4));
    scene.settle(50, 2000);
    EXPECT_EQ(container.read(appSettingProvider).locale, std::optional<std::string>("zh_CN"));
    // The name is in English although Chinese was chosen, since this test sets up no ScreenLocale
    // to follow the stored setting.
    EXPECT_EQ(subtitleOf(row), QStringLiteral("Simplified Chinese"));
    tap(row);
    scene.settle(50, 2000);
    // Closed while zh_CN is stored, not the default: if a dismissed dialog were taken for the
    // default choice, the locale would become empty here and the next check would notice.
    dismiss(scene);
    scene.settle(50, 2000);
    EXPECT_EQ(container.read(appSettingProvider).locale, std::optional<std::string>("zh_CN"));
    tap(row);
    scene.settle(50, 2000);
    ASSERT_TRUE(chooseOption(scene, 0));
    scene.settle(50, 2000);
    EXPECT_EQ(container.read(appSettingProvider).locale, std::nullopt);
}

// The window follows the setting as the application does: the page and a dialog opened
// afterwards change language at once, without the page being built again.
TEST_F(ToolsPage, AChosenLanguageRelabelsThePageAndLaterDialogsAtOnce)
{
    // The starting language comes from this fixed list, en with US, and not from the machine the
    // test runs on.
    ScreenLocale screen([] { return std::vector<LocaleParts>{{"en", std::nullopt, "US"}}; });
    // Must come before the choice below: this link from the stored setting to the displayed
    // language is what the test observes.
    screen.follow(container);
    ScreenKit::Scene scene({400, 1600});
    ASSERT_TRUE(load(scene));
    // Both pointers are kept across the language changes. The comparison further down shows that
    // the view is still the same object before its title is read again.
    QQuickItem *view = scene.find(QStringLiteral("ToolsView"));
    QQuickItem *row = scene.find(QStringLiteral("_LocaleItem"));
    EXPECT_EQ(view->property("title").toString(), QStringLiteral("Mine"));
    tap(row);
    scene.settle(50, 2000);
    ASSERT_TRUE(chooseOption(scene, 2));
    scene.settle(50, 2000);
    EXPECT_EQ(container.read(appSettingProvider).locale, std::optional<std::string>("ja"));
    EXPECT_EQ(scene.find(QStringLiteral("ToolsView")), view) << "the page was built again";
    EXPECT_EQ(view->property("title").toString(), QStringLiteral("マイページ"));
    EXPECT_EQ(titleOf(row), QStringLiteral("言語"));
    // Opened a second time to show that a dialog created after the change takes its title from the
    // new language.
    tap(row);
    scene.settle(50, 2000);
    QQuickItem *dialog = scene.find(QStringLiteral("OptionsDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("言語"));
    ASSERT_TRUE(chooseOption(scene, 1));
    scene.settle(50, 2000);
    EXPECT_EQ(view->property("title").toString(), QStringLiteral("Mine"));
    EXPECT_EQ(titleOf(row), QStringLiteral("Language"));
}

// The flag is set before loading, so the row is there from the start and its tap opens the
// developer page. Turning the switch off must clear the stored flag and hide the row on the first
// page, yet leave the open DeveloperView in place.
TEST_F(ToolsPage, SwitchingDeveloperModeOffOnItsPageHidesTheRowWhileThePageStaysOpen)
{
    container.notifier(appSettingProvider).update([](const AppSettingProps &p) {
        AppSettingProps next = p;
        next.developerMode = true;
        return next;
    });
    ScreenKit::Scene scene({1100, 900});
    ASSERT_TRUE(load(scene));
    QQuickItem *row = scene.find(QStringLiteral("_DeveloperItem"));
    ASSERT_TRUE(row->isVisible());
    tap(row);
    scene.settle(50, 3000);
    QQuickItem *developerSwitch = scene.find(QStringLiteral("developerModeSwitch"));
    ASSERT_TRUE(developerSwitch);
    tap(developerSwitch);
    scene.settle(50, 2000);
    EXPECT_FALSE(container.read(appSettingProvider).developerMode);
    EXPECT_FALSE(row->isVisible());
    EXPECT_TRUE(scene.find(QStringLiteral("DeveloperView")));
}

// File locations whose executable lies in a folder of its own.
class ExecutableInRoot final : public AppPathPlatform
{
public:
    // The folders below derive from this root, so paths built on them stay inside the test's
    // temporary directory.
    explicit ExecutableInRoot(QString root) : m_root(std::move(root)) {}
    QString roamingAppDataDir() const override { return m_root + QStringLiteral("/Roaming"); }
    QString systemTempDir() const override { return m_root + QStringLiteral("/Temp"); }
    // The file is never created; the test needs only the folder it would lie in.
    QString resolvedExecutable() const override { return m_root + QStringLiteral("/bin/orvane"); }

private:
    QString m_root;
};

// Records the elevated starts; nothing runs.
class RecordingServiceControl final : public ServiceControl
{
public:
    QCoro::Task<Result> serviceQuery(const std::vector<std::string> &) override { co_return Result{}; }
    // Reports success, so the caller carries on as after a real start. The program is kept as
    // passed, quotes included, and the arguments are dropped.
    bool runElevated(const std::string &program, const std::string &) override
    {
        elevated.push_back(program);
        return true;
    }
    QCoro::Task<bool> pingHelper() override { co_return false; }
    std::string powerShellPath() const override { return "powershell.exe"; }
    std::vector<std::string> elevated;
};

// The view-model is not given the paths directly: they go from the platform object into AppPath,
// from there into the controller, and reach it through the installed ScreenServices. The services
// therefore have to be installed before runLoopback().
TEST_F(ToolsPage, TheLoopbackToolIsTheOneBesideTheRunsExecutable)
{
    QTemporaryDir root;
    AppPath runs(std::make_shared<ExecutableInRoot>(root.path()));
    const std::unique_ptr<AppController> controller = pathsOnlyController(runs);
    ScreenServices services;
    services.container = &container;
    services.controller = controller.get();
    ScreenServices::install(services);
    RecordingServiceControl control;
    WindowsFacade windows(control, "", "");
    // Registers a pointer to a local object, so it has to be reset to null before this scope ends.
    setWindowsFacade(&windows);
    ToolsViewModel tools(&container, {}, &login, &toast, &versionStorage);
    tools.runLoopback();
    setWindowsFacade(nullptr);
    const QString tool = QDir(root.path()).filePath(QStringLiteral("bin/EnableLoopback.exe"));
    // The path is expected in native separators and inside double quotes, which keep a folder name
    // with spaces in one piece. On Windows, C:/T as root gives "C:\T\bin\EnableLoopback.exe",
    // quotes included.
    EXPECT_EQ(control.elevated, std::vector<std::string>{"\"" + QDir::toNativeSeparators(tool).toStdString() + "\""});
}

} // namespace
