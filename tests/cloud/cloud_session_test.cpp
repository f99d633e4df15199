/*
 * Tests the life of a cloud session against a local server: sign-in, restoring it from stored
 * keys, the plan load, logout with its background clean-up, and the announcements, links and
 * notices around it. The fixture cases share one login object, client and preference store, so
 * what a step writes is what the next one reads. Logout runs in two stages: performCloudLogout
 * clears the login state, and waitForCloudLogoutCleanup waits for the rest, whose calls a
 * recording environment collects in order. Other small fakes stand in for the URL launcher and the
 * dialog host. They are installed through global setters and taken out again before the test body
 * ends.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QGuiApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cloud/announcement_manager.h"
#include "cloud/cloud_errors.h"
#include "cloud/cloud_links.h"
#include "cloud/cloud_logout.h"
#include "cloud/cloud_toast.h"
#include "cloud/vip_state.h"
#include "cloud_test_support.h"
#include "common/app_path.h"
#include "common/completer.h"
#include "common/operator_settings.h"
#include "common/preference_file_store.h"
#include "controller/global_state.h"
#include "controller/screen_host.h"
#include "l10n/app_localizations.h"
#include "theme/color_math.h"

namespace {

// Records the clean-up's calls in order; stopping the proxy can be held open.
class RecordingLogoutEnvironment final : public CloudLogoutEnvironment
{
public:
    bool controllerAttached() override { return attached; }
    bool isStart() override { return started; }
    QCoro::Task<void> stopProxying() override
    {
        // The call is recorded before the wait, so a held stop is already visible in calls while
        // started is still true.
        calls.push_back("stopProxying");
        if (holdStop) {
            // Completing stopReleased resumes the clean-up here. The future is a named local, so
            // it lives in the coroutine frame for as long as the call is suspended.
            const Future<void> release = stopReleased.future();
            co_await release;
        }
        started = false;
    }
    std::vector<std::int64_t> profileIds() override
    {
        calls.push_back("profileIds");
        // Two fixed ids, so the order test can expect one clearEffect call for each: "clearEffect
        // 11", then "clearEffect 12".
        return {11, 12};
    }
    void clearProfiles() override { calls.push_back("clearProfiles"); }
    void clearCurrentProfileId() override { calls.push_back("clearCurrentProfileId"); }
    void showFirstPage() override { calls.push_back("showFirstPage"); }
    void clearEffect(std::int64_t id) override { calls.push_back("clearEffect " + std::to_string(id)); }
    void popToFirstRoute() override { calls.push_back("popToFirstRoute"); }

    // The defaults describe an app that is attached but not proxying. A test changes them before
    // it hands the environment to performCloudLogout.
    bool attached = true;
    bool started = false;
    bool holdStop = false;
    Completer<void> stopReleased;
    std::vector<std::string> calls;
};

class CloudSessionTest : public CloudFixture
{
protected:
    CloudSessionTest() { client->baseUrl = origin(0); }

    // Puts the login state in place without a request. The reset comes first because it also drops
    // the plan flag, so the next loadVipIfNeeded loads again. The email is set before the value,
    // so a listener told of the sign-in already finds the account.
    void signInAs(const std::string &email)
    {
        login.reset();
        login.setAccountEmail(email);
        login.setValue(true);
    }
};

TEST_F(CloudSessionTest, SignInPlanLoadAndLogoutAgainstTheStandin)
{
    int notifications = 0;
    const auto listener = login.addListener([&] { ++notifications; });

    // Sign-in as the sign-in page does it.
    const CloudLoginModel answer = runTask(client->login(CloudOperatorApi::kDemoEmail, CloudOperatorApi::kDemoPassword));
    // A refused login must stop the test here, since the next lines dereference the token and
    // authorization in the answer.
    ASSERT_EQ(answer.status, "success");
    store().setString("token", *answer.data->token);
    store().setString("authData", *answer.data->auth_data);
    store().setString("accountEmail", " DEMO@Orvane.net");
    // A restart with stored keys is signed in without asking the server.
    runTask(login.restoreFromPreferences());
    EXPECT_TRUE(login.value());
    EXPECT_EQ(login.accountEmail(), "demo@orvane.net");
    signInAs("  DEMO@Orvane.net ");
    EXPECT_EQ(login.accountEmail(), "demo@orvane.net");
    EXPECT_TRUE(login.value());

    // The plan loader runs once per sign-in.
    int loads = 0;
    std::optional<CloudSubscribeModel> plan;
    // The loader counts its runs and keeps the answer in locals of this test, so both can be
    // checked after each call.
    login.vipLoader = [&]() -> QCoro::Task<void> {
        ++loads;
        auto pending = client->getSubscribe();
        plan = co_await std::move(pending);
    };
    // The first call sets the plan flag and runs the loader; the second finds the flag set and
    // does nothing, so loads stays 1. refreshVip ignores the flag, which takes loads to 2.
    runTask(login.loadVipIfNeeded());
    runTask(login.loadVipIfNeeded());
    EXPECT_EQ(loads, 1);
    ASSERT_TRUE(plan && plan->data);
    EXPECT_EQ(plan->data->email, "demo@orvane.net");
    runTask(login.refreshVip());
    EXPECT_EQ(loads, 2);

    // Logout while proxying: keys cleared, signed out, then the clean-up in its order.
    store().setString("vip_list", "[1]");
    // Seeds a value for each kind of key: some are cleared at logout, config goes with the
    // clean-up, and the base address and announcement flag must survive.
    store().setBool("dashboard_intranet_ip_visible_v1", true);
    store().setString("baseUrl", origin(0));
    store().setString("config", "{}");
    store().setString("announcement_auto_shown_1", "kept");
    auto environment = std::make_shared<RecordingLogoutEnvironment>();
    environment->started = true;
    // The map has to hold an entry beforehand, or the check that logout empties it would pass
    // without proving anything.
    versionStorage.ddnsDomainMap = {{"n.example", "1.2.3.4"}};
    notifications = 0;
    // Returns once keys and login state are cleared. The proxy and the profiles are dealt with by
    // the clean-up, which is awaited separately further down.
    runTask(performCloudLogout(login, *client, environment));
    EXPECT_FALSE(login.value());
    EXPECT_EQ(login.accountEmail(), "");
    EXPECT_FALSE(login.planLoadStarted());
    // A lower bound only, so a logout that notifies more often still passes.
    EXPECT_GE(notifications, 3);
    for (const char *key : {"token", "authData", "accountEmail", "vip_list", "invite", "expired"})
        EXPECT_EQ(store().getString(key), "") << key;
    // getBool gives an optional, and an empty one does not equal false. The flag must therefore be
    // stored as false, while the intranet key on the next line must be gone altogether.
    EXPECT_EQ(store().getBool("announcement_read"), false);
    EXPECT_FALSE(store().contains("dashboard_intranet_ip_visible_v1"));
    EXPECT_TRUE(versionStorage.ddnsDomainMap.empty());
    // Left alone: the base address and its key, announcement flags.
    EXPECT_EQ(store().getString("baseUrl"), origin(0));
    EXPECT_TRUE(store().contains("announcement_auto_shown_1"));

    // The config key is checked only after this wait, because its removal is tied to the clean-up
    // and not to the first stage of logout.
    runTask(waitForCloudLogoutCleanup());
    EXPECT_FALSE(store().contains("config"));
    // The next start reads the cleared keys: signed out.
    runTask(login.restoreFromPreferences());
    EXPECT_FALSE(login.value());
    // Polls instead of assuming that the last call has arrived when the wait above ends. The order
    // matters: the ids are read before clearProfiles, so clearEffect can still name the profiles
    // that were removed.
    ASSERT_TRUE(waitUntil([&] { return environment->calls.size() == 8; }));
    EXPECT_EQ(environment->calls,
              (std::vector<std::string>{"stopProxying", "profileIds", "clearProfiles", "clearCurrentProfileId",
                                        "showFirstPage", "clearEffect 11", "clearEffect 12", "popToFirstRoute"}));
    // The listener holds a reference to the local counter, and login outlives this test body, so
    // it has to be unregistered here.
    login.removeListener(listener);
}

TEST_F(CloudSessionTest, TheStandinLeavesTheAppSignedInAsTheDemoAccount)
{
    const QString file = QDir(env.paths().homeDirSync()).filePath(QString::fromLatin1(AppPath::kPreferencesFileName));
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Keys already in the file stay.
    {
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        // The file stores keys with the "orvane." prefix, while getString further down asks for
        // plain "invite". Leaving this scope closes the file, so the content is on disk before the
        // preferences are written over it.
        existing.write(R"({"orvane.invite": "kept"})");
    }
    cloud.writeSignedInPreferences(file.toStdString());
    // The file holds login keys, so neither the group nor other users may read it.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // The next start of the app reads the file afresh.
    PreferenceFileStore::resetCache();
    Preferences restarted{env.paths()};
    // Makes the new object the one the app code reads, so the restore below depends on the file
    // and not on values the fixture had in memory.
    setPreferences(&restarted);
    runTask(login.restoreFromPreferences());
    EXPECT_TRUE(login.value());
    EXPECT_EQ(login.accountEmail(), CloudOperatorApi::kDemoEmail);
    EXPECT_EQ(runTask(restarted.getInstance())->getString("invite"), "kept");
    // The stored authorization is the account's: an authenticated call succeeds.
    const CloudSubscribeModel plan = runTask(client->getSubscribe());
    ASSERT_TRUE(plan.data);
    EXPECT_EQ(plan.data->email, CloudOperatorApi::kDemoEmail);
    // Read once, the secrets are kept encrypted in the file (once its write behind has ended).
    PreferenceFileStore::waitForSharedWrites();
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray content = stored.readAll();
    // The plain values come from the server's own account record. Searching the raw bytes for them
    // shows that neither secret is left readable in the file.
    const auto account = cloud.api().account(CloudOperatorApi::kDemoEmail);
    EXPECT_FALSE(content.contains(QByteArray::fromStdString(account["token"].get<std::string>())));
    EXPECT_FALSE(content.contains(QByteArray::fromStdString(account["auth_data"].get<std::string>())));
    // restarted is destroyed when this body ends, so the fixture's own preferences go back in
    // first.
    setPreferences(&prefs);
}

TEST_F(CloudSessionTest, ASignInDuringTheCleanUpWaitsForItAndStopsIt)
{
    auto environment = std::make_shared<RecordingLogoutEnvironment>();
    environment->started = true;
    // Keeps the clean-up suspended inside stopProxying, which leaves room for a new sign-in while
    // it is running.
    environment->holdStop = true;
    signInAs("demo@orvane.net");
    runTask(performCloudLogout(login, *client, environment));

    // The sign-in page waits for the clean-up before it sends its request.
    bool sent = false;
    // The lambda needs a name: its coroutine reaches sent through the lambda object after it has
    // been suspended, so that object must still exist then.
    auto signInRequest = [&]() -> QCoro::Task<bool> {
        auto waiting = waitForCloudLogoutCleanup();
        co_await std::move(waiting);
        sent = true;
        co_return true;
    };
    auto signIn = start(signInRequest());
    // Gives the waiting coroutine a chance to run. If the wait ended too early, sent would already
    // be true at the next check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(sent);
    // The user is signed in again before the proxy has stopped: the profiles stay.
    signInAs("demo@orvane.net");
    // Only now does the clean-up get past the proxy stop, and it finds the user signed in again.
    // It must end without clearProfiles, or the new session would lose its profiles.
    environment->stopReleased.complete();
    ASSERT_TRUE(waitUntil([&] { return signIn->done; }));
    EXPECT_TRUE(sent);
    EXPECT_EQ(std::count(environment->calls.begin(), environment->calls.end(), "clearProfiles"), 0);

    // Before the controller attached: keys and state cleared, nothing else.
    auto early = std::make_shared<RecordingLogoutEnvironment>();
    // With no controller, the proxy and the profiles are not touched, so popToFirstRoute is the
    // only call expected.
    early->attached = false;
    runTask(performCloudLogout(login, *client, early));
    runTask(waitForCloudLogoutCleanup());
    EXPECT_FALSE(login.value());
    ASSERT_TRUE(waitUntil([&] { return !early->calls.empty(); }));
    EXPECT_EQ(early->calls, (std::vector<std::string>{"popToFirstRoute"}));
}

TEST_F(CloudSessionTest, TwoLogoutsInARowWaitForTheNewerCleanUp)
{
    auto first = std::make_shared<RecordingLogoutEnvironment>();
    first->started = true;
    // The first clean-up cannot end until the last line of this test. The wait in between returns
    // only if it follows the second clean-up alone.
    first->holdStop = true;
    runTask(performCloudLogout(login, *client, first));
    auto second = std::make_shared<RecordingLogoutEnvironment>();
    runTask(performCloudLogout(login, *client, second));
    // The newer clean-up is done; the older one still waits for its proxy to stop.
    runTask(waitForCloudLogoutCleanup());
    EXPECT_NE(std::find(second->calls.begin(), second->calls.end(), "clearProfiles"), second->calls.end());
    // Lets the older clean-up finish instead of leaving its coroutine suspended.
    first->stopReleased.complete();
}

TEST(CloudLoginState, NotificationsAndThePlanFlag)
{
    LoginState login;
    int count = 0;
    const auto id = login.addListener([&] { ++count; });
    // Counting the notifications: the new address gives one, the same address after normalizing
    // gives none, and setting false on a value that is already false gives none, so count is 1.
    // reset notifies even when nothing changes, so two resets make it 3.
    login.setAccountEmail(" Mixed@Case.COM ");
    EXPECT_EQ(login.accountEmail(), "mixed@case.com");
    login.setAccountEmail("mixed@case.com");
    login.setValue(false);
    EXPECT_EQ(count, 1);
    login.reset();
    login.reset();
    EXPECT_EQ(count, 3);

    // No loader: the flag is set and stays set.
    count = 0;
    runTask(login.loadVipIfNeeded());
    runTask(login.loadVipIfNeeded());
    EXPECT_EQ(count, 1);
    // A failing loader: two notifications, flag kept.
    login.reset();
    count = 0;
    // The co_return after the throw makes this lambda a coroutine, so the error appears when the
    // task is awaited and not when the loader is called. loadVipIfNeeded has to absorb it, and as
    // the flag stays set, a failed load is not repeated by the next call.
    login.vipLoader = []() -> QCoro::Task<void> {
        throw AppError("plan failed");
        co_return;
    };
    runTask(login.loadVipIfNeeded());
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(login.planLoadStarted());
    login.removeListener(id);
}

TEST(CloudLoginState, TestAccounts)
{
    // The settings are shared with other tests, so the old value is kept and put back below.
    auto saved = operatorSettings().value("testAccountEmails");
    operatorSettings().set("testAccountEmails", Json::array({" QA@Orvane.net "}));
    LoginState login;
    EXPECT_FALSE(isCloudTestAccount(login));
    EXPECT_TRUE(isCloudTestAccount(login, std::string("qa@orvane.NET ")));
    login.setAccountEmail("qa@orvane.net");
    EXPECT_TRUE(isCloudTestAccount(login));
    EXPECT_TRUE(isCloudTestAccount(login, std::string("someone@else")));
    EXPECT_FALSE(isCloudTestAccountEmail(std::nullopt));
    EXPECT_EQ(normalizeCloudAccountEmail(std::nullopt), "");
    operatorSettings().set("testAccountEmails", saved);
    EXPECT_EQ(toString(VipState::abnormal), "VipState.abnormal");
    EXPECT_EQ(VipModel{}.state, VipState::loading);
}

TEST_F(CloudSessionTest, AnnouncementSignaturesAndTheirTwoFlags)
{
    CloudVersionData none;
    // The exact numbers are pinned because the signature becomes part of a stored key, as in
    // dashboard_announcement_read_1035146119 below. A different calculation would no longer find
    // flags that users already have, and old announcements would come back.
    EXPECT_EQ(AnnouncementManager::_signature(none), "1035146119");
    CloudVersionData a;
    a.title = "A";
    EXPECT_EQ(AnnouncementManager::_signature(a), "764515241");

    CloudVersionData shown = fromJson<CloudVersionData>(cloud.defaultVersionData());
    // show is a JSON value, and the floating-point 1.0 must be enough to switch the announcement
    // on. Marking it as shown is then what turns the answer to false.
    shown.show = Json(1.0);
    EXPECT_TRUE(runTask(AnnouncementManager::shouldAutoShow(shown)));
    runTask(AnnouncementManager::markAutoShown(shown));
    EXPECT_FALSE(runTask(AnnouncementManager::shouldAutoShow(shown)));
    // The same texts share the signature; only show changed.
    CloudVersionData same = shown;
    same.show = Json(2);
    EXPECT_EQ(AnnouncementManager::_signature(same), AnnouncementManager::_signature(shown));
    EXPECT_FALSE(runTask(AnnouncementManager::shouldAutoShow(same)));
    // The dashboard flag is independent.
    EXPECT_FALSE(runTask(AnnouncementManager::isDashboardAnnouncementRead(shown)));
    // Marks the data without any texts, so the key name ends in the signature pinned at the top.
    // The auto-show mark set earlier did not count as read on the dashboard.
    runTask(AnnouncementManager::markDashboardAnnouncementRead(none));
    EXPECT_TRUE(runTask(AnnouncementManager::isDashboardAnnouncementRead(none)));
    EXPECT_TRUE(store().getBool("dashboard_announcement_read_1035146119").value_or(false));
    // An edited text is a new announcement.
    CloudVersionData edited = shown;
    edited.content = *shown.content + "!";
    EXPECT_TRUE(runTask(AnnouncementManager::shouldAutoShow(edited)));
}

// Launcher with scripted answers: canOpen is the reply for every mode, and launch succeeds only in
// the mode named by opensWith. Each call is recorded by mode before it replies or throws, so calls
// shows the order of the attempts.
class ScriptedLauncher final : public UrlLauncher
{
public:
    QCoro::Task<bool> canLaunch(QUrl, UrlLaunchMode mode) override
    {
        calls.push_back(std::string("can ") + urlLaunchModeName(mode));
        if (throwOnCan)
            throw AppError("no handler");
        co_return canOpen;
    }
    QCoro::Task<bool> launch(QUrl, UrlLaunchMode mode) override
    {
        calls.push_back(std::string("launch ") + urlLaunchModeName(mode));
        co_return mode == opensWith;
    }
    bool canOpen = false;
    bool throwOnCan = false;
    UrlLaunchMode opensWith = UrlLaunchMode::platformDefault;
    std::vector<std::string> calls;
};

TEST_F(CloudSessionTest, OpeningLinksAndTheSupportAddresses)
{
    ScriptedLauncher launcher;
    setUrlLauncher(&launcher);
    // Nobody says it can, but the default mode opens it on the second pass.
    EXPECT_TRUE(runTask(cloudTryOpenUrl(QUrl("https://orvane.net"))));
    // The first pass asks about all three modes and gets no each time. The second launches without
    // asking and stops at the first success, so no other launch follows.
    EXPECT_EQ(launcher.calls, (std::vector<std::string>{"can platformDefault", "can externalApplication",
                                                        "can inAppBrowserView", "launch platformDefault"}));
    launcher.calls.clear();
    // A question that throws counts as a no and is logged. Launching in the default mode now fails
    // as well, and the attempt must still go on to the in-app browser.
    launcher.throwOnCan = true;
    launcher.opensWith = UrlLaunchMode::inAppBrowserView;
    EXPECT_TRUE(runTask(cloudTryOpenUrl(QUrl("https://orvane.net"))));
    EXPECT_TRUE(log.contains("cloudTryOpenUrl (externalApplication) canLaunch: no handler"));
    // Only http and https ever reach the facility.
    launcher.calls.clear();
    for (const char *url : {"file:///etc/passwd", "javascript:alert(1)", "tg://resolve?domain=x"})
        EXPECT_FALSE(runTask(cloudTryOpenUrl(QUrl(url)))) << url;
    // The scheme is checked before the launcher is asked anything, so there is not even a "can"
    // entry.
    EXPECT_TRUE(launcher.calls.empty());
    setUrlLauncher(nullptr);

    // Blank configured addresses count as missing.
    EXPECT_EQ(resolveCloudTelegramChannelUrl(&versionStorage), operatorSettings().string("telegramChannelUrl"));
    CloudVersionData data;
    // Three spaces are trimmed to nothing, so the channel address falls back to the operator's
    // setting. The service address keeps its value and loses only the spaces around it.
    data.telegramChannelUrl = "   ";
    data.customerServiceUrl = " https://cs.example/chat ";
    versionStorage.model = CloudVersionModel{data};
    EXPECT_EQ(resolveCloudTelegramChannelUrl(&versionStorage), operatorSettings().string("telegramChannelUrl"));
    EXPECT_EQ(getCustomerServiceUrl(&versionStorage), "https://cs.example/chat");

    QObject screen;
    runTask(cloudOpenUrlFailedDialogCopy(&screen, &toast, "https://orvane.net/x"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://orvane.net/x");
    EXPECT_EQ(toast.text(), "Link copied");
}

// Answers every dialog with its copy button and keeps the requests.
class CopyingScreenHost final : public ScreenHost
{
public:
    bool hasMountedContext() const override { return true; }
    QCoro::Task<std::optional<QVariant>> showCommonDialog(CommonDialogRequest request) override
    {
        // Keeping the request lets a test read the title, hint and url after the dialog has been
        // answered.
        dialogs.push_back(std::move(request));
        // This result stands for a press on the copy button, so the code that opened the dialog
        // goes on to fill the clipboard and show the notice.
        co_return QVariant(QStringLiteral("copy"));
    }
    void showNotifier(const std::string &, const QVariant &) override {}
    void launchUrl(const std::string &) override {}
    std::vector<CommonDialogRequest> dialogs;
};

TEST_F(CloudSessionTest, TheOpenLinkDialogAndItsNoticeSpeakTheCurrentLanguage)
{
    CopyingScreenHost screens;
    global.state.setScreenHost(&screens);
    QObject screen;
    // The title and notice are written out here, not read from the catalog, so a dialog in the
    // wrong language fails. English comes last and is the language still loaded after the loop.
    struct Case
    {
        LocaleParts locale;
        QString title, copied;
    };
    const Case cases[] = {
        {{"zh", std::nullopt, "CN"}, QStringLiteral("无法打开链接"), QStringLiteral("链接已复制")},
        {{"en", std::nullopt, "US"}, QStringLiteral("Can't open link"), QStringLiteral("Link copied")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        AppLocalizations::load(c.locale);
        // Drops the previous round's request, so front() below is the dialog of this language.
        screens.dialogs.clear();
        runTask(cloudShowOpenUrlFailedDialog(&screen, &toast, QStringLiteral("https://orvane.net/y")));
        ASSERT_EQ(screens.dialogs.size(), 1u);
        const auto &properties = screens.dialogs.front().properties;
        EXPECT_EQ(properties.value("title").toString(), c.title);
        EXPECT_EQ(properties.value("hint").toString(), QString::fromStdString(appLocalizations().cloudOpenUrlFailedHint()));
        EXPECT_EQ(properties.value("url").toString(), "https://orvane.net/y");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://orvane.net/y");
        EXPECT_EQ(toast.text(), c.copied);
    }
    // A caller's own title and hint replace the catalog's.
    screens.dialogs.clear();
    runTask(cloudShowOpenUrlFailedDialog(&screen, &toast, QStringLiteral("https://orvane.net/z"), "T", "H"));
    ASSERT_EQ(screens.dialogs.size(), 1u);
    EXPECT_EQ(screens.dialogs.front().properties.value("title").toString(), "T");
    EXPECT_EQ(screens.dialogs.front().properties.value("hint").toString(), "H");
    // The host is a local object, so the global state must let go of it before the test ends.
    global.state.setScreenHost(nullptr);
}

TEST(CloudToastViewModel, NoticesReplaceEachOtherAndExpire)
{
    // Time moves by advance, so no real waiting is needed. Being declared before the toast, the
    // clock is also destroyed after it.
    ScopedVirtualScheduler clock;
    CloudToast toast;
    QObject screen;
    toast.show(&screen, "first");
    clock->advance(Millis(2'000));
    toast.show(&screen, "second");
    EXPECT_EQ(toast.text(), "second");
    // At 4,000 ms the second notice is 2,000 ms old and must still be visible. Another full
    // kNoticeDuration takes it past its end.
    clock->advance(Millis(2'000));
    EXPECT_TRUE(toast.noticeVisible());
    clock->advance(CloudToast::kNoticeDuration);
    EXPECT_FALSE(toast.noticeVisible());
    // A screen that is gone shows nothing.
    toast.show(nullptr, "late");
    // Expiry hides a notice but keeps its text, so "second" shows that the call without a screen
    // changed nothing. hideLoading without a screen is ignored in the same way.
    EXPECT_EQ(toast.text(), "second");
    toast.loading(&screen);
    EXPECT_TRUE(toast.loadingVisible());
    toast.hideLoading(nullptr);
    EXPECT_TRUE(toast.loadingVisible());
    toast.hideLoading(&screen);
    EXPECT_FALSE(toast.loadingVisible());

    // Builds a failed request with status 400, where body is what the server sent and message is
    // the error's own text.
    auto httpFailure = [](const std::string &body, const std::string &message) {
        HttpError error(HttpErrorKind::badResponse, message);
        HttpResponse response;
        response.statusCode = 400;
        response.body = QByteArray::fromStdString(body);
        error.response = response;
        return std::make_exception_ptr(error);
    };
    // A message in the body wins, and a number becomes text: 123 gives "123". JSON without a
    // message gives the fallback, a plain body is trimmed and used ahead of "m", and an error that
    // is not an HTTP failure gives the fallback instead of its own text.
    EXPECT_EQ(CloudToast::messageFromRequestError(httpFailure(R"({"message":123})", "m"), "fb"), "123");
    EXPECT_EQ(CloudToast::messageFromRequestError(httpFailure(R"({"status":"x"})", ""), "fb"), "fb");
    EXPECT_EQ(CloudToast::messageFromRequestError(httpFailure(" plain text ", "m"), "fb"), "plain text");
    EXPECT_EQ(CloudToast::messageFromRequestError(std::make_exception_ptr(CloudException("own")), "fb"), "fb");

    const auto dark = CloudLoadingCardStyle::forTheme(true, QColor("#202020"), Qt::white, QColor(), Qt::white, Qt::blue);
    EXPECT_NEAR(dark.background.alphaF(), 0.9, 0.01);
    EXPECT_NEAR(dark.border.alphaF(), 0.16, 0.01);
    EXPECT_EQ(dark.spinner, QColor(Qt::blue)) << "no inverse primary given";
    const auto inverse = CloudLoadingCardStyle::forTheme(true, QColor("#e6e1e5"), Qt::white, QColor(), Qt::white,
                                                         QColor("#d0bcff"), 112, QColor("#6750a4"));
    EXPECT_EQ(inverse.spinner, QColor("#6750a4")) << "a dark spinner on the light inverse-surface card";
    // rgb() leaves out the alpha, so only the colour of the track is compared with the spinner's.
    EXPECT_EQ(inverse.spinnerTrack.rgb(), QColor("#6750a4").rgb());
    // A palette whose inverse primary is too pale on the card as drawn over the dark page (the
    // black-gold one): the spinner moves toward the card's text colour until it reads; one that
    // reads already stays.
    const QColor card("#e8e4dc"), page("#0b0b0b"), onCard("#1a1816");
    const auto gold = CloudLoadingCardStyle::forTheme(true, card, Qt::white, QColor(), Qt::white, QColor("#e8c547"), 112,
                                                      QColor("#9a7b2c"), onCard, page);
    // Works out the colour the eye sees: the card is drawn with alpha 0.9, so a tenth of the page
    // shows through. A channel of 232 over a page channel of 11 gives 232 * 0.9 + 11 * 0.1 = 209.9
    // before rounding. Contrast is measured against this mix, not against the card colour alone.
    const auto drawn = CloudLoadingCardStyle::forTheme(true, card, Qt::white, QColor(), Qt::white, Qt::white).background;
    const QColor over = QColor::fromRgbF(drawn.redF() * 0.9 + page.redF() * 0.1, drawn.greenF() * 0.9 + page.greenF() * 0.1,
                                         drawn.blueF() * 0.9 + page.blueF() * 0.1);
    // Checks the premise first: if the given colour already reached 3.0, the next check would pass
    // without any adjustment.
    EXPECT_LT(ColorMath::contrastRatio(QColor("#9a7b2c").rgba(), over.rgba()), 3.0) << "the case needs the step";
    EXPECT_GE(ColorMath::contrastRatio(gold.spinner.rgba(), over.rgba()), 3.0);
    EXPECT_NE(gold.spinner, onCard) << "only as far as it takes";
    // The opposite case: this spinner already stands out on its card, so it must come back
    // unchanged although a text colour and a page colour are given.
    EXPECT_EQ(CloudLoadingCardStyle::forTheme(true, QColor("#e6e1e5"), Qt::white, QColor(), Qt::white, QColor("#d0bcff"),
                                              112, QColor("#6750a4"), QColor("#313033"), QColor("#141218"))
                  .spinner,
              QColor("#6750a4"));
    // In the light theme the border takes the red passed in, the spinner keeps the primary blue,
    // and the height is handed through as given. The border is compared without its alpha.
    const auto light = CloudLoadingCardStyle::forTheme(false, QColor("#202020"), Qt::black, QColor(), Qt::red, Qt::blue, 106);
    EXPECT_EQ(light.border.rgb(), QColor(Qt::red).rgb());
    EXPECT_NEAR(light.spinnerTrack.alphaF(), 0.2, 0.01);
    EXPECT_EQ(light.height, 106);
    EXPECT_EQ(light.spinner, QColor(Qt::blue));
}

} // namespace
