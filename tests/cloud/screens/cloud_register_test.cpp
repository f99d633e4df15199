// The sign-up and reset chains' controllers against the operator stand-in: every step's rules,
// notices and the page each success opens, and the whole chains end to end.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "cloud/screens/auth/cloud_register_view_models.h"
#include "cloud/screens/auth/cloud_login_view_model.h"
#include "cloud_screens_support.h"

namespace {

// These paths serve to count requests and to plant held or canned answers, so a test can prove
// whether a step reached the server at all.
constexpr const char *kSendPath = "/api/v1/passport/comm/sendEmailVerify";
constexpr const char *kRegisterPath = "/api/v1/passport/auth/register";
constexpr const char *kForgetPath = "/api/v1/passport/auth/forget";

// The last page a step asked for, with its parameters.
struct Navigation
{
    // The lambda writes into this object through this, so it must not be copied or moved, and it
    // has to live as long as the step can navigate. Using the step as context ends the connection
    // when the step goes.
    explicit Navigation(CloudRegisterStepViewModel &step)
    {
        QObject::connect(&step, &CloudRegisterStepViewModel::navigate, &step, [this](const QString &p, const QVariantMap &props) {
            page = p;
            properties = props;
            ++count;
        });
    }
    QString page;
    QVariantMap properties;
    // Tells a step that did not navigate from one that asked for the same page again, which page
    // alone cannot show.
    int count = 0;
};

class CloudRegisterTest : public CloudScreensFixture
{
};

TEST(CloudRegisterRules, AddressPatternCodeFilterAndInviteCode)
{
    // The ending after the last dot decides several cases: two and three letters pass, one letter
    // and the six of museum do not. Upper case is accepted.
    struct Email
    {
        const char *text;
        bool valid;
    };
    for (const auto &c : {Email{"user@example.com", true}, Email{"a.b+c_d%e-f@sub.host.org", true},
                          Email{"USER@EXAMPLE.IO", true}, Email{"user@example.museum", false},
                          Email{"user@example", false}, Email{"user example@x.com", false},
                          Email{"user@example.c", false}, Email{"@example.com", false}})
        EXPECT_EQ(CloudRegisterRules::isValidEmail(c.text), c.valid) << c.text;

    // The input 1x2y3z4w5v6u is first cut to 1x2y3z and then filtered to 123, so digits beyond the
    // sixth character are lost. In the same way 12a4567 becomes 12a456 and ends as the five digits
    // 12456.
    struct Edit
    {
        const char *previous;
        const char *edited;
        const char *kept;
    };
    // The cut to six characters comes before the digit filter.
    for (const auto &c : {Edit{"", "1x2y3z4w5v6u", "123"}, Edit{"", "12a4567", "12456"}, Edit{"12345", "123456", "123456"},
                          Edit{"123456", "1234567", "123456"}, Edit{"123456", "12345", "12345"},
                          Edit{"12", "12a", "12"}, Edit{"", "abc", ""}})
        EXPECT_EQ(CloudRegisterRules::filterCode(c.previous, c.edited), c.kept) << c.previous << " -> " << c.edited;

    // The default comes from the operator's settings, so it is set here to a known value before
    // the fallback is checked.
    operatorSettings().set("defaultInviteCode", "AB12CD34");
    EXPECT_EQ(CloudRegisterRules::inviteCodeOrDefault(""), "AB12CD34");
    EXPECT_EQ(CloudRegisterRules::inviteCodeOrDefault("   "), "   ") << "spaces are not empty";
    EXPECT_EQ(CloudRegisterRules::inviteCodeOrDefault("MYCODE"), "MYCODE");
}

TEST_F(CloudRegisterTest, TheEmailStepMarksButStillSendsAnAddressThePatternRefuses)
{
    CloudRegisterEmailViewModel step;
    Navigation nav(step);
    // Editing only updates the mark on the field. The same address is sent successfully at the end
    // of this test, which shows that sendTask does not depend on the mark.
    step.edited("someone@host.travel");
    EXPECT_FALSE(step.emailValid());
    step.edited("");
    EXPECT_TRUE(step.emailValid()) << "an empty field (the clear icon) shows no error";

    // An empty address is the one input stopped locally, which the unchanged request count
    // confirms.
    runTask(step.sendTask(""));
    EXPECT_EQ(notice(), texts().cloudAuthEmailRequired());
    EXPECT_EQ(hits(kSendPath), 0);

    // The service decides: it refuses an address without an at sign.
    runTask(step.sendTask("not-an-address"));
    EXPECT_EQ(notice(), "邮箱格式不正确");
    EXPECT_EQ(nav.count, 0);
    EXPECT_FALSE(toast.loadingVisible());

    step.edited("someone@host.travel");
    runTask(step.sendTask("someone@host.travel"));
    EXPECT_EQ(nav.page, CloudRegisterStepViewModel::kCodePage);
    EXPECT_EQ(nav.properties.value("email"), "someone@host.travel");
    EXPECT_EQ(nav.properties.value("isReset"), false);
    // The server holds a code for this address, so the request was really carried out and the page
    // did not just move on.
    EXPECT_FALSE(cloud.api().lastEmailCode("someone@host.travel").empty());
}

TEST_F(CloudRegisterTest, TheCodeStepGoesToTheInviterOrInResetModeToThePassword)
{
    // Both modes run the same inputs; only the page that follows and the properties passed to it
    // differ.
    for (const bool reset : {false, true}) {
        CloudRegisterCodeViewModel step;
        step.setEmail("new@orvane.net");
        step.setIsReset(reset);
        Navigation nav(step);
        step.next("");
        EXPECT_EQ(notice(), texts().cloudRegisterCodeRequired());
        EXPECT_EQ(nav.count, 0);
        // Three digits are enough to go on, because this step only refuses an empty code and does
        // not check its length.
        step.next("123");
        EXPECT_EQ(nav.page, reset ? CloudRegisterStepViewModel::kPasswordPage : CloudRegisterStepViewModel::kInviterPage);
        EXPECT_EQ(nav.properties.value("code"), "123");
        if (reset) {
            // Reset mode skips the inviter page, so the invite code is handed on empty.
            EXPECT_EQ(nav.properties.value("inviteCode"), "");
            EXPECT_EQ(nav.properties.value("isReset"), true);
        }
    }
    // This has to stand before the resend below, which does send requests to the same path.
    EXPECT_EQ(hits(kSendPath), 0) << "the code is judged only at the final submission";

    CloudRegisterCodeViewModel resend;
    resend.setEmail("new@orvane.net");
    // Resending uses the address stored in the step and shows its result as a notice, without
    // opening a page.
    runTask(resend.resendTask());
    EXPECT_EQ(notice(), texts().cloudRegisterCodeSentSuccess());
    resend.setEmail("no-at-sign");
    runTask(resend.resendTask());
    EXPECT_EQ(notice(), "邮箱格式不正确");
    EXPECT_FALSE(toast.loadingVisible());
}

TEST_F(CloudRegisterTest, TheInviterStepSendsTheTypedCodeOrTheDefault)
{
    CloudInviterViewModel step;
    step.setEmail("new@orvane.net");
    step.setCode("123456");
    Navigation nav(step);
    // Only a truly empty field is replaced by the default. Three spaces are passed on as typed,
    // and the e-mail code travels along unchanged each time.
    for (const auto &[typed, sent] : {std::pair{QString(), QString(CloudOperatorApi::kDemoInviteCode)},
                                      std::pair{QString("   "), QString("   ")},
                                      std::pair{QString("FRIEND1"), QString("FRIEND1")}}) {
        step.next(typed);
        EXPECT_EQ(nav.page, CloudRegisterStepViewModel::kPasswordPage);
        EXPECT_EQ(nav.properties.value("inviteCode"), sent);
        EXPECT_EQ(nav.properties.value("isReset"), false);
        EXPECT_EQ(nav.properties.value("code"), "123456");
    }
}

TEST_F(CloudRegisterTest, SignUpEndToEndWithTheDefaultInviteCodeAndOneRequestPerPendingPress)
{
    const QString email = "fresh@orvane.net";
    CloudRegisterEmailViewModel first;
    Navigation toCode(first);
    runTask(first.sendTask(email));
    ASSERT_EQ(toCode.page, CloudRegisterStepViewModel::kCodePage);

    CloudRegisterCodeViewModel code;
    code.setEmail(email);
    Navigation toInviter(code);
    // The test server keeps the code it would have mailed, and reading it there stands for the
    // user opening the message.
    code.next(QString::fromStdString(cloud.api().lastEmailCode(email.toStdString())));
    ASSERT_EQ(toInviter.page, CloudRegisterStepViewModel::kInviterPage);

    CloudInviterViewModel inviter;
    inviter.setEmail(email);
    // Each step is filled from the properties the previous one navigated with, as the pages would
    // do it, so a value dropped along the way would make the final registration fail.
    inviter.setCode(toInviter.properties.value("code").toString());
    Navigation toPassword(inviter);
    inviter.next("");

    CloudRegisterPasswordViewModel password;
    password.setEmail(email);
    password.setCode(toPassword.properties.value("code").toString());
    password.setInviteCode(toPassword.properties.value("inviteCode").toString());
    Navigation toResult(password);
    // The empty password is refused before the fault is set up, so it adds nothing to the request
    // count checked later.
    runTask(password.submitTask(""));
    EXPECT_EQ(notice(), texts().cloudAuthPasswordRequired());

    // The fault keeps the answer to the registration back, which holds the first submission in its
    // pending state for as long as the test needs.
    StandinFault hold;
    hold.pathPrefix = kRegisterPath;
    hold.hold = true;
    cloud.origin(0).setFault(hold);
    // Blanks at the edges are trimmed, as the sign-in trims them.
    auto pending = password.submitTask("  New-Password-1  ");
    // The first request must have reached the server before the next presses, otherwise they would
    // not prove anything about a submission in flight.
    ASSERT_TRUE(waitUntil([&] { return cloud.origin(0).inFlight() == 1; }));
    EXPECT_TRUE(password.pending());
    EXPECT_FALSE(toast.loadingVisible()) << "registration shows no overlay";
    // These two presses have to finish at once while the first is still held. If they sent
    // requests of their own, they would be held too and the count below would exceed 1.
    runTask(password.submitTask("  New-Password-1  "));
    runTask(password.submitTask("  New-Password-1  "));
    // The fault is removed before the held answer is released, so no later request gets caught by
    // it.
    cloud.origin(0).setFault(std::nullopt);
    cloud.origin(0).releaseHeld();
    runTask(std::move(pending));
    EXPECT_EQ(hits(kRegisterPath), 1);
    ASSERT_EQ(toResult.page, CloudRegisterStepViewModel::kSucceedPage);
    EXPECT_EQ(toResult.properties.value("isReset"), false);
    EXPECT_FALSE(login.value()) << "sign-up does not sign in";
    EXPECT_FALSE(store().getString("token"));

    // The inviter is the stand-in's demo account (the default code); the trimmed password signs in.
    const auto account = cloud.api().account(email.toStdString());
    const auto demo = cloud.api().account(CloudOperatorApi::kDemoEmail);
    // The invite field was left empty, so a link to the demo account shows that the default code
    // reached the server and was credited to its owner.
    EXPECT_EQ(account["invited_by"], demo["id"]);
    CloudLoginViewModel signIn(&login, &toast, &versionStorage, client.get());
    // The password is given here without the blanks it was registered with, so signing in works
    // only if they were removed before sending.
    runTask(signIn.loginTask(email, "New-Password-1"));
    EXPECT_TRUE(login.value());
}

TEST_F(CloudRegisterTest, RefusedRegistrationsShowTheServersMessageOrTheFailureText)
{
    CloudRegisterPasswordViewModel password;
    // The demo address already has an account, so the server refuses the registration whatever
    // password is given.
    password.setEmail(CloudOperatorApi::kDemoEmail);
    password.setCode("000000");
    Navigation nav(password);
    runTask(password.submitTask("x"));
    EXPECT_EQ(notice(), "邮箱已在系统中存在") << "the HTTP error's JSON message";
    EXPECT_EQ(nav.count, 0);
    // Pending must fall after a refusal too, or the second submission below would be ignored as a
    // repeated press.
    EXPECT_FALSE(password.pending());

    // A success at HTTP level whose status is not "success".
    StandinResponse odd;
    odd.contentType = "application/json";
    // The answer carries its own message, quota, but the notice must be the app's general failure
    // text. The server's wording is shown only for the HTTP error above.
    odd.body = R"({"status":"fail","message":"quota","data":null})";
    cloud.origin(0).setResponse(kRegisterPath, odd);
    runTask(password.submitTask("x"));
    EXPECT_EQ(notice(), texts().cloudRegisterFailed());
    EXPECT_EQ(nav.count, 0);
}

TEST_F(CloudRegisterTest, ResetEndToEndAndAFalseAnswerKeepsThePage)
{
    const QString email = CloudOperatorApi::kDemoEmail;
    CloudRegisterEmailViewModel first;
    // The reset flag is not shared between the steps. It is set on each of them, and the
    // navigation properties carry it from page to page.
    first.setIsReset(true);
    Navigation toCode(first);
    runTask(first.sendTask(email));
    ASSERT_EQ(toCode.page, CloudRegisterStepViewModel::kCodePage);
    EXPECT_EQ(toCode.properties.value("isReset"), true);

    CloudRegisterCodeViewModel code;
    code.setEmail(email);
    code.setIsReset(true);
    Navigation toPassword(code);
    code.next(QString::fromStdString(cloud.api().lastEmailCode(email.toStdString())));
    ASSERT_EQ(toPassword.page, CloudRegisterStepViewModel::kPasswordPage);

    CloudRegisterPasswordViewModel password;
    password.setEmail(email);
    // No invite code is set on this step, since the reset chain never passes the inviter page.
    password.setCode(toPassword.properties.value("code").toString());
    password.setIsReset(true);
    Navigation toResult(password);

    // A false answer: the overlay goes, the failure text shows, the page stays usable.
    StandinResponse refused;
    refused.contentType = "application/json";
    // The status says success and only data is false, so a reset has to be judged by data. Looking
    // at the status alone would open the success page with the old password still in force.
    refused.body = R"({"status":"success","message":"","data":false})";
    cloud.origin(0).setResponse(kForgetPath, refused);
    runTask(password.submitTask("Another-Password-2"));
    EXPECT_EQ(notice(), texts().cloudRegisterResetPasswordFailed());
    EXPECT_FALSE(toast.loadingVisible());
    EXPECT_EQ(toResult.count, 0);
    // Without this the retry would get the same false answer again. The same step and the same
    // code are then used once more, which shows that a failed try leaves both usable.
    cloud.origin(0).clearResponse(kForgetPath);

    runTask(password.submitTask(" Another-Password-2 "));
    ASSERT_EQ(toResult.page, CloudRegisterStepViewModel::kSucceedPage);
    EXPECT_EQ(toResult.properties.value("isReset"), true);
    EXPECT_FALSE(login.value());
    CloudLoginViewModel signIn(&login, &toast, &versionStorage, client.get());
    // Signing in with the trimmed password proves that the reset changed the account, and the
    // check before it that the reset alone signs nobody in.
    runTask(signIn.loginTask(email, "Another-Password-2"));
    EXPECT_TRUE(login.value());
}

TEST_F(CloudRegisterTest, TheResultPageReturnsAfterThreeSecondsOrAtItsBackArrow)
{
    // The virtual clock is in place before any page is created, so the timers started by shown run
    // on it and the test does not really wait.
    ScopedVirtualScheduler clock;
    {
        CloudRegisterSucceedViewModel step;
        QSignalSpy back(&step, &CloudRegisterSucceedViewModel::returnToFirst);
        step.shown();
        // One millisecond short of three seconds nothing may happen, and the next millisecond must
        // bring exactly one return.
        clock->advance(Millis(2999));
        EXPECT_EQ(back.count(), 0);
        clock->advance(Millis(1));
        EXPECT_EQ(back.count(), 1);
    }
    // Held by pointer so that the page can be destroyed in the middle of the test, while its timer
    // is still due.
    auto early = std::make_unique<CloudRegisterSucceedViewModel>();
    QSignalSpy back(early.get(), &CloudRegisterSucceedViewModel::returnToFirst);
    early->shown();
    // The back arrow returns at once, with no time having passed on the clock.
    early->back();
    EXPECT_EQ(back.count(), 1);
    // The page goes while its three-second timer is still due, and the advance below passes that
    // moment. A callback that still used the page would then reach into freed memory.
    early.reset();
    clock->advance(Millis(5000)); // the timer of a page that has gone does nothing
}

} // namespace
