// The sign-in page's controller against the operator stand-in: the input rules, the single
// flight, the failure texts, the stored keys and the sign-in state, the wait for a logout's
// clean-up, the website line and the announcement.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "cloud/announcement_manager.h"
#include "cloud/cloud_errors.h"
#include "cloud/screens/auth/cloud_login_view_model.h"
#include "common/preference_file_store.h"
#include "cloud_screens_support.h"

namespace {

// Serves both to count sign-in requests and to choose which requests the faults below hold back.
constexpr const char *kLoginPath = "/api/v1/passport/auth/login";

// Tests that need to act while a sign-in is under way call loginTask() themselves and keep the
// task; press() is for those that only look at the outcome.
class CloudLoginTest : public CloudScreensFixture
{
protected:
    // Runs one press to its end.
    void press(CloudLoginViewModel &controller, const QString &email, const QString &password)
    {
        runTask(controller.loginTask(email, password));
    }
};

TEST_F(CloudLoginTest, InputsAreTrimmedAndTestedEmailFirstWithoutARequest)
{
    struct Case
    {
        QString email;
        QString password;
        std::string notice;
    };
    // The order of the checks shows in the first row: with both fields empty the e-mail text
    // appears. Fields of blanks count as empty, for the password too.
    const Case cases[] = {
        {"", "", texts().cloudAuthEmailRequired()},
        {"   ", "secret", texts().cloudAuthEmailRequired()},
        {"demo@orvane.net", "", texts().cloudAuthPasswordRequired()},
        {"demo@orvane.net", "   ", texts().cloudAuthPasswordRequired()},
    };
    // A new controller for each row, so that no busy state carries over.
    for (const auto &c : cases) {
        CloudLoginViewModel controller(&login, &toast, &versionStorage, client.get());
        press(controller, c.email, c.password);
        EXPECT_EQ(notice(), c.notice) << c.email.toStdString() << "/" << c.password.toStdString();
        EXPECT_FALSE(controller.busy());
        EXPECT_FALSE(toast.loadingVisible());
    }
    // Counted once after all rows: none of the refused inputs reached the network.
    EXPECT_EQ(hits(kLoginPath), 0);
}

TEST_F(CloudLoginTest, RefusedSignInsShowTheServersMessageAndStoreNothing)
{
    // A wrong password and an unknown address lead to the same text, which is the server's own.
    for (const auto &[email, password] : {std::pair{"demo@orvane.net", "wrong-password"},
                                         std::pair{"nobody@orvane.net", CloudOperatorApi::kDemoPassword}}) {
        CloudLoginViewModel controller(&login, &toast, &versionStorage, client.get());
        press(controller, email, password);
        EXPECT_EQ(notice(), "邮箱或密码错误") << email;
        EXPECT_FALSE(login.value());
        // A refused sign-in must leave no token behind, or a later start could take the user for
        // signed in.
        EXPECT_FALSE(store().getString("token"));
        EXPECT_FALSE(toast.loadingVisible());
        EXPECT_FALSE(controller.busy());
    }
}

TEST_F(CloudLoginTest, SuccessStoresTheKeysEncryptedAndSignsIn)
{
    // Changed by the listener through a reference, which is why the listener is removed before
    // this variable goes out of scope; the login state belongs to the fixture and lives longer.
    int notified = 0;
    const auto listener = login.addListener([&] { ++notified; });
    CloudLoginViewModel controller(&login, &toast, &versionStorage, client.get());
    QSignalSpy keyboard(&controller, &CloudLoginViewModel::hideKeyboard);
    // Blanks around the password are removed; the e-mail goes as typed (trimmed) and is stored
    // in lower case.
    press(controller, "  demo@orvane.net ", QStringLiteral("  ") + CloudOperatorApi::kDemoPassword + " ");
    login.removeListener(listener);

    const auto account = cloud.api().account(CloudOperatorApi::kDemoEmail);
    EXPECT_EQ(store().getString("token"), account["token"].get<std::string>());
    EXPECT_EQ(store().getString("authData"), account["auth_data"].get<std::string>());
    EXPECT_EQ(store().getString("accountEmail"), "demo@orvane.net");
    EXPECT_TRUE(login.value());
    EXPECT_EQ(login.accountEmail(), "demo@orvane.net");
    EXPECT_GE(notified, 2) << "reset and the flip each notify";
    // The keyboard is asked to hide once for the press.
    EXPECT_EQ(keyboard.count(), 1);
    EXPECT_FALSE(toast.loadingVisible());
    EXPECT_FALSE(controller.busy());

    // On disk the two secrets are never in clear (the file is written behind the change).
    PreferenceFileStore::waitForSharedWrites();
    QFile file(runTask(env.paths().sharedPreferencesPath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_FALSE(content.contains(QByteArray::fromStdString(account["token"].get<std::string>())));
    EXPECT_FALSE(content.contains(QByteArray::fromStdString(account["auth_data"].get<std::string>())));
    // The address is stored in clear. Finding it also shows that this is the right file with the
    // new content, without which the two checks above would hold for an empty file as well.
    EXPECT_TRUE(content.contains("demo@orvane.net"));
}

TEST_F(CloudLoginTest, PressesWhileASignInRunsAreIgnored)
{
    StandinFault hold;
    hold.pathPrefix = kLoginPath;
    // The request stays open until releaseHeld(), which keeps the first sign-in running for as
    // long as the test needs.
    hold.hold = true;
    cloud.origin(0).setFault(hold);
    CloudLoginViewModel controller(&login, &toast, &versionStorage, client.get());
    auto first = controller.loginTask("demo@orvane.net", CloudOperatorApi::kDemoPassword);
    // Waits until the request has really arrived, so that the further presses fall into a running
    // sign-in.
    ASSERT_TRUE(waitUntil([&] { return cloud.origin(0).inFlight() == 1; }));
    EXPECT_TRUE(controller.busy());
    EXPECT_TRUE(toast.loadingVisible());
    // These two end while the first is still held. A press that sent its own request would be held
    // as well, and the count below would be more than 1.
    runTask(controller.loginTask("demo@orvane.net", CloudOperatorApi::kDemoPassword));
    runTask(controller.loginTask("demo@orvane.net", CloudOperatorApi::kDemoPassword));
    // The fault goes first and the held request after it, so nothing that follows is caught again.
    cloud.origin(0).setFault(std::nullopt);
    cloud.origin(0).releaseHeld();
    runTask(std::move(first));
    EXPECT_EQ(hits(kLoginPath), 1);
    EXPECT_TRUE(login.value());
}

TEST_F(CloudLoginTest, ASignInDuringALogoutCleanUpWaitsForIt)
{
    // Keeps the clean-up of the logout open until the test completes its released member.
    auto environment = std::make_shared<HeldLogoutEnvironment>();
    // Returns although the clean-up is still waiting, so a new sign-in can begin in between.
    runTask(performCloudLogout(login, *client, environment));
    CloudLoginViewModel controller(&login, &toast, &versionStorage, client.get());
    auto pending = controller.loginTask("demo@orvane.net", CloudOperatorApi::kDemoPassword);
    // The condition is never true, so this simply keeps the event loop running for 200 ms and
    // gives a request sent too early the time to arrive.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(hits(kLoginPath), 0) << "no request before the clean-up has ended";
    // The user sees the overlay from the press on, also while only the clean-up is being waited
    // for.
    EXPECT_TRUE(toast.loadingVisible());
    environment->released.complete();
    runTask(std::move(pending));
    EXPECT_EQ(hits(kLoginPath), 1);
    EXPECT_TRUE(login.value());
}

TEST_F(CloudLoginTest, AnAnswerForAPageThatHasGoneIsDropped)
{
    StandinFault hold;
    hold.pathPrefix = kLoginPath;
    hold.hold = true;
    cloud.origin(0).setFault(hold);
    auto controller = std::make_unique<CloudLoginViewModel>(&login, &toast, &versionStorage, client.get());
    // The wrong password matters: a page that was still there would show the server's refusal, so
    // the missing notice below proves something.
    auto pending = controller->loginTask("demo@orvane.net", "wrong-password");
    ASSERT_TRUE(waitUntil([&] { return cloud.origin(0).inFlight() == 1; }));
    // Comparing the serial also catches a notice whose text is the same as the one before, which a
    // comparison of texts would miss.
    const int serial = toast.noticeSerial();
    EXPECT_TRUE(toast.loadingVisible());
    // Destroyed while its request is in flight; the task goes on without it and must drop the
    // answer.
    controller.reset();
    cloud.origin(0).setFault(std::nullopt);
    cloud.origin(0).releaseHeld();
    runTask(std::move(pending));
    EXPECT_EQ(toast.noticeSerial(), serial) << "no notice for a page that has gone";
    EXPECT_FALSE(toast.loadingVisible()) << "the overlay went with its page";
}

// A fixture of its own, because the time limit is handed over when the base is constructed and the
// other tests should not run with such a short one.
class CloudLoginTimeoutTest : public CloudScreensFixture
{
protected:
    // 300 ms keeps the test quick, since it has to wait for the limit to run out.
    CloudLoginTimeoutTest() : CloudScreensFixture(1, Millis(300)) {}
};

TEST_F(CloudLoginTimeoutTest, AnAnswerThatNeverComesShowsTheTimeOutText)
{
    StandinFault slow;
    slow.pathPrefix = kLoginPath;
    slow.hold = true;
    cloud.origin(0).setFault(slow);
    CloudLoginViewModel controller(&login, &toast, &versionStorage, client.get());
    // The answer is held and not released before this returns, so only the client's time limit can
    // end the task.
    runTask(controller.loginTask("demo@orvane.net", CloudOperatorApi::kDemoPassword));
    EXPECT_EQ(notice(), texts().cloudAuthErrorTimeout());
    EXPECT_FALSE(toast.loadingVisible());
    EXPECT_FALSE(login.value());
    cloud.origin(0).setFault(std::nullopt);
    cloud.origin(0).releaseHeld();
}

TEST(CloudLoginFailureText, EachKindOfFailureHasItsText)
{
    // Fixes the language, so that the expected texts do not depend on the machine or on a test
    // that ran before.
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    const auto &t = appLocalizations();
    // Builds a failure from the parts the mapping looks at; the defaults describe one with no
    // known cause, address or body.
    auto http = [](HttpErrorKind kind, HttpErrorCause cause = HttpErrorCause::none, std::string address = {},
                   std::string message = "request failed") {
        HttpError error(kind, message);
        error.cause = cause;
        error.socketAddress = std::move(address);
        return error;
    };
    // A connection error that also carries a body: the message in the body has to win over the
    // text for the kind.
    HttpError withBody = http(HttpErrorKind::connectionError);
    withBody.response = HttpResponse{};
    withBody.response->statusCode = 400;
    withBody.response->body = R"({"message":"账号已被封禁"})";
    // A null message must count as no message, so the text for the time-out appears and not an
    // empty line.
    HttpError nullMessage = http(HttpErrorKind::receiveTimeout);
    nullMessage.response = HttpResponse{};
    nullMessage.response->body = R"({"message":null})";
    struct Case
    {
        const char *name;
        std::exception_ptr error;
        std::string text;
    };
    const Case cases[] = {
        {"body message", std::make_exception_ptr(withBody), "账号已被封禁"},
        {"null message", std::make_exception_ptr(nullMessage), t.cloudAuthErrorTimeout()},
        {"local proxy refused",
         std::make_exception_ptr(http(HttpErrorKind::connectionError, HttpErrorCause::refused, "127.0.0.1:7890")),
         t.cloudAuthErrorConnectionWindows()},
        {"proxy", std::make_exception_ptr(http(HttpErrorKind::unknown, HttpErrorCause::proxy)), t.cloudAuthErrorConnectionWindows()},
        {"certificate", std::make_exception_ptr(http(HttpErrorKind::badCertificate, HttpErrorCause::tls)),
         t.cloudAuthErrorSslHandshake()},
        {"host lookup", std::make_exception_ptr(http(HttpErrorKind::connectionError, HttpErrorCause::hostLookup)),
         t.cloudAuthErrorBaseUrl()},
        {"connect time-out", std::make_exception_ptr(http(HttpErrorKind::connectionTimeout)), t.cloudAuthErrorTimeout()},
        {"receive time-out", std::make_exception_ptr(http(HttpErrorKind::receiveTimeout)), t.cloudAuthErrorTimeout()},
        {"time-out of a request to a loopback address",
         std::make_exception_ptr(http(HttpErrorKind::receiveTimeout, HttpErrorCause::none, {},
                                      "Receive timeout: http://127.0.0.1:9/api/v1/passport/auth/login")),
         t.cloudAuthErrorTimeout()},
        {"connection error", std::make_exception_ptr(http(HttpErrorKind::connectionError)), t.cloudAuthErrorConnectionWindows()},
        {"bad response without body", std::make_exception_ptr(http(HttpErrorKind::badResponse)), t.cloudAuthErrorGeneric()},
        {"no base address", std::make_exception_ptr(CloudException("BaseUrl 未初始化，请先调用 refreshBaseUrl()")),
         t.cloudAuthErrorBaseUrl()},
        {"anything else", std::make_exception_ptr(std::runtime_error("boom")), t.cloudAuthErrorGeneric()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CloudLoginViewModel::mapLoginFailureMessage(c.error, t), c.text) << c.name;
}

TEST(CloudLoginWebsiteLine, TheConfiguredHostReplacesTheDefaultOne)
{
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    const auto &t = appLocalizations();
    const std::string line = t.cloudLoginOfficialSiteLine();
    // The cases below rely on this text: the default host in it is the part that gets replaced. If
    // the translation changes, the test stops here and not with a misleading difference later.
    ASSERT_EQ(line, "Website: orvane.net");
    // Wraps an address in an otherwise default configuration; std::nullopt gives a configuration
    // that is present but has no address, which is a different case from no configuration at all.
    auto config = [](std::optional<std::string> imgUrl) {
        CloudVersionModel model;
        model.data = CloudVersionData{};
        model.data->img_url = std::move(imgUrl);
        return std::optional<CloudVersionModel>(model);
    };
    struct Case
    {
        std::optional<CloudVersionModel> config;
        QString text;
    };
    const Case cases[] = {
        {std::nullopt, "Website: orvane.net"},
        {config(std::nullopt), "Website: orvane.net"},
        {config("   "), "Website: orvane.net"},
        {config(" https://mirror.example.org/home "), "Website: mirror.example.org"},
        {config("orvane-mirror"), "orvane-mirror"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CloudLoginViewModel::officialSiteDisplayText(c.config, t), c.text);
}

TEST_F(CloudLoginTest, TheAnnouncementShowsByItselfOncePerAnnouncementAndOnlyWhenActive)
{
    CloudVersionModel model;
    model.data = CloudVersionData{};
    // The value 1 makes the announcement active; with the 2 used further down the page offers no
    // entry.
    model.data->show = Json(1);
    model.data->title = "Maintenance";
    model.data->content = "Tonight 2-3 am";
    // Set before the controller is created, since the page takes its configuration at that point.
    versionStorage.model = model;
    {
        CloudLoginViewModel controller(&login, &toast, &versionStorage, client.get());
        EXPECT_TRUE(controller.announcementEntry());
        EXPECT_EQ(controller.announcementTitle(), "Maintenance");
        EXPECT_EQ(controller.announcementButton(), QString::fromStdString(texts().close()));
        // Connected before initAnnouncement(), so that a signal sent early is not missed.
        QSignalSpy shown(&controller, &CloudLoginViewModel::autoShowAnnouncement);
        controller.initAnnouncement();
        // Whether to show it is decided asynchronously, so the signal may come after
        // initAnnouncement() has returned.
        ASSERT_TRUE(waitUntil([&] { return shown.count() == 1; }));
        controller.announcementClosed();
        // Waits until the closing has been recorded. Without this the second page could ask too
        // early and show the same announcement again.
        ASSERT_TRUE(waitUntil([&] { return runTask(AnnouncementManager::shouldAutoShow(*model.data)) == false; }));
    }
    {
        CloudLoginViewModel again(&login, &toast, &versionStorage, client.get());
        QSignalSpy shown(&again, &CloudLoginViewModel::autoShowAnnouncement);
        again.initAnnouncement();
        // Runs the event loop for the full 100 ms, since a signal that must not come can only be
        // checked by giving it time to arrive.
        waitUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(shown.count(), 0) << "already shown by itself once";
        EXPECT_TRUE(again.announcementEntry()) << "the entry stays";
    }
    model.data->show = Json(2);
    // A different title makes this an announcement not shown before, so the missing entry can only
    // be due to the changed show value.
    model.data->title = "Other";
    versionStorage.model = model;
    CloudLoginViewModel inactive(&login, &toast, &versionStorage, client.get());
    EXPECT_FALSE(inactive.announcementEntry());
    // A configuration that arrives after the page was created is not picked up.
    versionStorage.model.reset();
    EXPECT_FALSE(inactive.announcementEntry());
}

} // namespace
