// The referral page's logic against the operator stand-in: the figures and code from the cache
// and the service, the one request to create a code per page, the records, and the commission
// transfer with its confirmation; plus the amount, date and code rules on their own.
#include <stdexcept>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

#include "cloud/screens/cloud_referral_text.h"
#include "cloud/screens/referral/cloud_invite_view_model.h"
#include "cloud_screens_support.h"

namespace {

// None of these five paths is a prefix of another, so a fault set for one cannot catch requests to
// the others, and the counts from hits() stay separate.
constexpr const char *kWelfarePath = "/api/v1/user/invite/fetch";
constexpr const char *kCreatePath = "/api/v1/user/invite/save";
constexpr const char *kRecordsPath = "/api/v1/user/invite/details";
constexpr const char *kInfoPath = "/api/v1/user/info";
constexpr const char *kTransferPath = "/api/v1/user/transfer";

// Lets the tables below list plain Json values and converts them to the argument type of the text
// helpers. The absent value is a case of its own and is passed directly as std::nullopt.
CloudRecord::Value num(const Json &value)
{
    return value;
}

class CloudInviteTest : public CloudScreensFixture
{
protected:
    // Begins with a blank notice, so that a notice() of "" later in a test means that the page has
    // shown nothing.
    CloudInviteTest() { toast.show(&toastContext, ""); }

    void signIn(const char *email)
    {
        const auto account = cloud.api().account(email);
        store().setString("token", account["token"].get<std::string>());
        store().setString("authData", account["auth_data"].get<std::string>());
    }
    // Every origin answers with this (the first origin is the one in use).
    void answer(const std::string &path, int status, const std::string &body)
    {
        // A canned answer stays in place until it is replaced or clearResponse() removes it, so it
        // also applies to pages opened later in the same test.
        for (int i = 0; i < cloud.originCount(); ++i)
            cloud.origin(i).setResponse(path, jsonResponse(status, body));
    }
    void fault(const std::optional<StandinFault> &fault)
    {
        for (int i = 0; i < cloud.originCount(); ++i)
            cloud.origin(i).setFault(fault);
    }
    // The order here is the page's, not that of the service's stat array. For stat
    // [7,0,250,15,123456] the result is 7, 1234.56, 2.50 and 15%, that is the indexes 0, 4, 2 and
    // 3; index 1 is not among them.
    std::vector<QString> figures(const CloudInviteViewModel &page)
    {
        return {page.invitedUsers(), page.withdrawableCommission(), page.confirmingCommission(), page.commissionRate()};
    }
    // Gives the body of the first transfer found, going through the origins in order, and an empty
    // string when there was none. It therefore suits a test that sends a single transfer; after
    // several, it would still return the oldest one of that origin.
    std::string transferBody()
    {
        for (int i = 0; i < cloud.originCount(); ++i)
            for (const auto &hit : cloud.origin(i).hits())
                if (hit.path == kTransferPath)
                    return hit.body;
        // An empty result cannot be mistaken for a real transfer, because the expected bodies are
        // JSON objects.
        return {};
    }

    // Stands for a page when a test blanks the notice itself. It lives as long as the fixture, so
    // the blank notice does not depend on a view model that a test may destroy.
    QObject toastContext;
};

TEST(CloudReferralText, AmountsCountsAndRates)
{
    // The input is a number of cents as text. Short values are padded, so "5" becomes 0.05 and not
    // 0.50 or 5.00, and "123456" gets no thousands separator.
    const std::vector<std::pair<QString, QString>> texts{
        {"", "0.00"}, {"5", "0.05"}, {"7", "0.07"}, {"50", "0.50"}, {"100", "1.00"}, {"12345", "123.45"}, {"123456", "1234.56"}};
    for (const auto &[cents, shown] : texts)
        EXPECT_EQ(CloudReferralText::totalAmount(cents), shown) << cents.toStdString();

    // Only a whole, non-negative number counts as cents. 5.0 is whole although stored as a
    // floating-point value and gives 0.05, while 1.5, -5, the string "12" and null all fall back
    // to 0.00 instead of being rounded, converted or reported.
    const std::vector<std::pair<Json, QString>> figures{
        {Json(0), "0.00"}, {Json(3600), "36.00"}, {Json(99), "0.99"}, {Json(5.0), "0.05"},
        {Json(-5), "0.00"}, {Json(1.5), "0.00"}, {Json("12"), "0.00"}, {Json(nullptr), "0.00"}};
    for (const auto &[value, shown] : figures)
        EXPECT_EQ(CloudReferralText::amountOf(num(value)), shown) << value.dump();
    // An absent value gives the same text as one that cannot be used.
    EXPECT_EQ(CloudReferralText::amountOf(std::nullopt), "0.00");

    // Three invited users are three, not 0.03.
    EXPECT_EQ(CloudReferralText::countOf(num(Json(3))), "3");
    // The same 120 read as an amount would be 1.20; a count is not divided by 100.
    EXPECT_EQ(CloudReferralText::countOf(num(Json(120))), "120");
    EXPECT_EQ(CloudReferralText::countOf(std::nullopt), "0");
    EXPECT_EQ(CloudReferralText::rateOf(num(Json(20))), "20%");
    // A rate keeps its fraction, while 20 above is shown without a trailing ".0".
    EXPECT_EQ(CloudReferralText::rateOf(num(Json(12.5))), "12.5%");
    EXPECT_EQ(CloudReferralText::rateOf(std::nullopt), "0%");
}

TEST(CloudReferralText, TransferAmountsAreWholeCents)
{
    // A whole balance is taken as cents already, a fractional one as currency units to be
    // multiplied by 100 and rounded: 1234 stays 1234, but 12.5 becomes 1250. A half rounds up, so
    // 0.125 gives 12.5 and then 13. 1.005 gives 100 and not 101, because the nearest double lies
    // slightly below it and the product stays under 100.5. Zero and negative balances give 0,
    // which the page treats as nothing to transfer.
    const std::vector<std::pair<double, long long>> cases{
        {1234, 1234}, {3000, 3000}, {12.5, 1250}, {0.125, 13}, {0.004, 0}, {0, 0}, {-3, 0}, {-0.5, 0}, {1.005, 100}};
    for (const auto &[balance, cents] : cases)
        EXPECT_EQ(CloudReferralText::normalizeTransferAmount(balance), cents) << balance;
}

TEST(CloudReferralText, DatesUseTheTwentyFourHourClock)
{
    // Built in local time and turned into epoch seconds below, so the expected text holds in
    // whatever time zone the test runs. An hour after noon is needed: a twelve-hour format would
    // print 03 instead of 15.
    const QDateTime afternoon(QDate(2024, 9, 10), QTime(15, 30, 5));
    EXPECT_EQ(CloudReferralText::date(num(Json(afternoon.toSecsSinceEpoch()))), "2024-09-10 15:30:05");
    // Fractions are cut, not rounded.
    EXPECT_EQ(CloudReferralText::date(num(Json(static_cast<double>(afternoon.toSecsSinceEpoch()) + 0.9))),
              "2024-09-10 15:30:05");
    // An absent date is shown as second 0 of the epoch. Its local text depends on the time zone,
    // so the expected value is computed and not written out.
    EXPECT_EQ(CloudReferralText::date(std::nullopt), QDateTime::fromSecsSinceEpoch(0).toString("yyyy-MM-dd HH:mm:ss"));
}

TEST(CloudReferralText, TheInviteCodeOfAnAnswer)
{
    // Goes through the real JSON parsing, so the cases cover both the spelling of the keys and the
    // choice among the codes.
    const auto model = [](const char *json) { return CloudInviteWelfareModel::fromJson(Json::parse(json)); };
    // The answer's own code wins over the list once its blanks are trimmed, and a blank one counts
    // as missing. In the list of three, MID is ranked by its updated_at of 20 and not by its
    // created_at of 99, so NEW with 30 comes first; taking the larger of the two times would
    // choose MID.
    const std::vector<std::pair<const char *, std::string>> cases{
        {R"({})", ""},
        {R"({"data": {"invite_code": "  OWN1 ", "codes": [{"code": "LIST"}]}})", "OWN1"},
        {R"({"data": {"inviteCode": "CAMEL"}})", "CAMEL"},
        {R"({"data": {"invite_code": "   ", "codes": [{"code": "LIST"}]}})", "LIST"},
        // Newest first: updated_at, else created_at, else 0.
        {R"({"data": {"codes": [{"code": "OLD", "updated_at": 10}, {"code": "NEW", "created_at": 30},
                                 {"code": "MID", "updated_at": 20, "created_at": 99}]}})", "NEW"},
        // Equal times keep the answer's order; blank codes are passed over.
        {R"({"data": {"codes": [{"code": " ", "updated_at": 50}, {"code": "FIRST", "updated_at": 5},
                                 {"code": "SECOND", "updated_at": 5}]}})", "FIRST"},
        {R"({"data": {"codes": [{"code": "", "updated_at": 1}]}})", ""},
    };
    for (const auto &[json, code] : cases)
        EXPECT_EQ(CloudReferralText::inviteCodeFromModel(model(json)), code) << json;
}

TEST_F(CloudInviteTest, TheDemoAccountShowsItsFiguresCodeAndRecordsAndCachesThem)
{
    signIn(CloudOperatorApi::kDemoEmail);
    CloudInviteViewModel page;
    // Creating the page reads neither the cache nor the service; the figures stay at their
    // defaults until loadTask() runs.
    EXPECT_EQ(figures(page), (std::vector<QString>{"0", "0.00", "0.00", "0%"}));
    runTask(page.loadTask());

    EXPECT_FALSE(page.loading());
    // The withdrawable amount comes from the last stat value, 3600 cents, and not from the 6378 in
    // second place.
    EXPECT_EQ(figures(page), (std::vector<QString>{"3", "36.00", "0.00", "20%"}));
    EXPECT_TRUE(page.canTransfer());
    EXPECT_EQ(page.inviteCode(), CloudOperatorApi::kDemoInviteCode);
    // Stops the test here if the count differs, since at(0) and at(1) below need both records.
    // Their amounts, 3.98 and 59.80, add up to 63.78, which matches the 6378 cents in the stat
    // array.
    ASSERT_EQ(page.recordCount(), 2);
    const QVariantMap first = page.records().at(0).toMap();
    EXPECT_EQ(first["amount"].toString(), "3.98");
    // The expected text is made from the epoch second, so it follows the local time zone just as
    // the page does.
    EXPECT_EQ(first["date"].toString(), QDateTime::fromSecsSinceEpoch(1'720'000'100).toString("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(page.records().at(1).toMap()["amount"].toString(), "59.80");
    // The account already has a code, so loading must not ask for a new one.
    EXPECT_EQ(hits(kCreatePath), 0);
    EXPECT_EQ(notice(), "");

    // A missing entry becomes the JSON text null, which parses and then fails the is_object()
    // check, so the lookups below never run on something that is not an object.
    const Json cached = Json::parse(store().getString("invite").value_or("null"));
    ASSERT_TRUE(cached.is_object());
    EXPECT_EQ(cached["data"]["stat"], Json::parse("[3, 6378, 0, 20, 3600]"));

    // The copy button.
    page.copyInviteCode();
    // What is copied is the bare code, with no label or link around it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), CloudOperatorApi::kDemoInviteCode);
    EXPECT_EQ(notice(), "复制邀请码成功");
}

TEST_F(CloudInviteTest, TheCachedAnswerShowsBeforeTheServiceAnswersAndABadCacheIsIgnored)
{
    signIn(CloudOperatorApi::kDemoEmail);
    store().setString("invite", R"({"status":"success","data":{"codes":[],"stat":[7,0,250,15,123456],"invite_code":"CACHED"}})");
    // The request is held open until releaseHeld(), which leaves a stretch of time in which only
    // the cache can have filled the page.
    fault(StandinFault{kWelfarePath, 0, {}, {}, false, true, 1});
    {
        CloudInviteViewModel page;
        auto running = page.loadTask();
        // Waiting for the request to be in flight proves that the service was asked and has not
        // answered, so the figures checked next can come only from the stored text.
        ASSERT_TRUE(waitUntil([&] { return page.loading() && cloud.origin(0).inFlight() == 1; }));
        EXPECT_EQ(figures(page), (std::vector<QString>{"7", "1234.56", "2.50", "15%"}));
        EXPECT_EQ(page.inviteCode(), "CACHED");
        cloud.origin(0).releaseHeld();
        runTask(std::move(running));
        // The service's answer replaces the cached one completely, the code included.
        EXPECT_EQ(page.inviteCode(), CloudOperatorApi::kDemoInviteCode);
        EXPECT_EQ(page.withdrawableCommission(), "36.00");
    }

    // Three ways to be unusable: text that is not JSON, and two valid JSON values that are not
    // objects. A check for parse errors alone would let the last two through.
    for (const char *bad : {"not json", "[1, 2, 3]", "\"text\""}) {
        store().setString("invite", bad);
        // The service fails as well, so a figure or code on this page could only have come from
        // the bad text.
        fault(StandinFault{kWelfarePath, 503, R"({"message":"维护中"})"});
        CloudInviteViewModel page;
        auto running = page.loadTask();
        // Nothing was taken from the bad text.
        EXPECT_EQ(figures(page), (std::vector<QString>{"0", "0.00", "0.00", "0%"})) << bad;
        runTask(std::move(running));
        EXPECT_EQ(notice(), "维护中") << bad;
        EXPECT_EQ(page.inviteCode(), "");
        // Removed again so that each pass sets its own fault from a clean state.
        fault(std::nullopt);
    }
}

TEST_F(CloudInviteTest, AnUnreachableServiceLeavesTheEmptyPageWithANotice)
{
    signIn(CloudOperatorApi::kDemoEmail);
    cloud.stop();
    CloudInviteViewModel page;
    // A marker: the copy attempt further down must leave it in place, since an empty code must not
    // overwrite what the user had on the clipboard.
    QGuiApplication::clipboard()->setText("before");
    runTask(page.loadTask());
    EXPECT_FALSE(page.loading());
    EXPECT_EQ(figures(page), (std::vector<QString>{"0", "0.00", "0.00", "0%"}));
    EXPECT_FALSE(page.canTransfer());
    EXPECT_EQ(page.inviteCode(), "");
    EXPECT_EQ(page.recordCount(), 0);
    const std::string shown = notice();
    // Only the presence of a text is checked, not its wording.
    EXPECT_FALSE(shown.empty());

    // Clears the load failure, so that a notice from the copy attempt would be noticed.
    toast.show(&toastContext, "");
    page.copyInviteCode();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_EQ(notice(), "");
}

TEST_F(CloudInviteTest, ACodeIsCreatedAtMostOncePerPage)
{
    // This account starts without a code, which is what makes loading ask for the creation.
    signIn(CloudOperatorApi::kNewcomerEmail);
    {
        // The creation fails: the page keeps the first answer, logs it, and does not ask again.
        // (A refusal: the client does not try a refused request again by itself.)
        fault(StandinFault{kCreatePath, 400, R"({"message":"稍后再试"})"});
        CloudInviteViewModel page;
        runTask(page.loadTask());
        EXPECT_TRUE(page.inviteCodeCreateTried());
        EXPECT_EQ(page.inviteCode(), "");
        EXPECT_EQ(hits(kCreatePath), 1);
        // The records request depends on having a code, so it is not sent after a failed creation.
        EXPECT_EQ(hits(kRecordsPath), 0);
        EXPECT_TRUE(log.contains("createInviteCode failed: "));
        // The failed creation goes to the log only; the user sees no notice.
        EXPECT_EQ(notice(), "");
        // The second load fetches the figures again, hence two welfare hits, but the page
        // remembers that it already tried and the creation count stays at 1.
        runTask(page.loadTask());
        EXPECT_EQ(hits(kCreatePath), 1);
        EXPECT_EQ(hits(kWelfarePath), 2);
    }
    fault(std::nullopt);
    {
        // A new visit asks again; the service creates one and the records follow.
        CloudInviteViewModel page;
        runTask(page.loadTask());
        // Hits add up over both pages and include refused requests: one refused before and one
        // successful now. The memory of an attempt belongs to the page object, so a new page may
        // ask again.
        EXPECT_EQ(hits(kCreatePath), 2);
        EXPECT_FALSE(page.inviteCode().isEmpty());
        EXPECT_EQ(hits(kRecordsPath), 1);
        EXPECT_EQ(page.recordCount(), 0);
        const QString code = page.inviteCode();
        // With a code present, another load neither creates a second one nor changes the first.
        runTask(page.loadTask());
        EXPECT_EQ(hits(kCreatePath), 2);
        EXPECT_EQ(page.inviteCode(), code);
    }
}

TEST_F(CloudInviteTest, AnswersThatAreNotGoodShowTheirErrorAndKeepTheCache)
{
    signIn(CloudOperatorApi::kDemoEmail);
    // The last stat value is 500 cents, which is where the 5.00 below comes from.
    store().setString("invite", R"({"data":{"stat":[1,0,0,10,500],"invite_code":"CACHED"}})");
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"status":"fail","error":"账户受限"})", "账户受限"},
        {R"({"status":"fail"})", "加载失败"},
    };
    // Both answers have HTTP status 200, so the failure has to be read from the status in the
    // body. A new page is made in each pass and takes its figures from the cache; the second pass
    // thus also proves that the first failed answer did not overwrite the stored one.
    for (const auto &[body, shown] : cases) {
        answer(kWelfarePath, 200, body);
        CloudInviteViewModel page;
        runTask(page.loadTask());
        EXPECT_EQ(notice(), shown);
        EXPECT_EQ(page.inviteCode(), "CACHED");
        EXPECT_EQ(page.withdrawableCommission(), "5.00");
    }
    // The records step still runs with the cached code; its failure has its own fallback text
    // only for failures without a server message.
    answer(kRecordsPath, 500, R"({"message":"明细暂不可用"})");
    // The welfare answer is still the canned failure from the last pass, so this page gets its
    // code from the cache. Its records failure comes after that one, and the later notice is what
    // stays visible.
    CloudInviteViewModel page;
    runTask(page.loadTask());
    EXPECT_EQ(notice(), "明细暂不可用");
}

TEST_F(CloudInviteTest, TheTransferAsksFirstAndSendsTheFreshBalance)
{
    signIn(CloudOperatorApi::kDemoEmail);
    CloudInviteViewModel page;
    runTask(page.loadTask());
    // A starting point for the later count, so that the test doesn't depend on how many requests
    // the first load needed.
    const int welfareLoads = hits(kWelfarePath);

    // "取消" and closing the dialog send nothing.
    for (const QVariant &reply : {QVariant(false), QVariant()}) {
        // A new spy in each pass starts counting at zero, so the wait for one signal does not end
        // on the question of the pass before.
        QSignalSpy asked(&page, &CloudInviteViewModel::confirmationRequested);
        auto running = page.transferTask();
        // transferTask() stops at the question and goes on only after answerConfirmation(), so the
        // dialog's texts can be checked in between.
        ASSERT_TRUE(waitUntil([&] { return asked.count() == 1; }));
        EXPECT_EQ(asked.at(0).at(0).toString(), "提现到余额");
        EXPECT_EQ(asked.at(0).at(1).toString(), "确认将可提现佣金 ￥36.00 转入账户余额？转化到余额之后可用来续费套餐。");
        // The page does not count as loading while the question is open.
        EXPECT_FALSE(page.loading());
        page.answerConfirmation(reply);
        runTask(std::move(running));
        EXPECT_EQ(hits(kTransferPath), 0);
    }

    // Signal and receiver live on the same thread, so this runs directly inside the emit. The
    // reply arrives before the signal returns, and transferTask() has to cope with an answer that
    // is there before it starts waiting.
    QObject::connect(&page, &CloudInviteViewModel::confirmationRequested, &page,
                     [&] { page.answerConfirmation(true); });
    runTask(page.transferTask());
    EXPECT_EQ(transferBody(), R"({"transfer_amount":3600})");
    EXPECT_EQ(notice(), "提现成功");
    EXPECT_FALSE(page.loading());
    // The figures were loaded again and cached again.
    EXPECT_EQ(hits(kWelfarePath), welfareLoads + 1);
    EXPECT_EQ(page.withdrawableCommission(), "0.00");
    EXPECT_FALSE(page.canTransfer());
    // If the cache had lost the entry, the lookup would yield null, and null is not equal to 0, so
    // the check fails in that case too.
    EXPECT_EQ(Json::parse(store().getString("invite").value_or("{}"))["data"]["stat"][4], 0);
    const auto account = cloud.api().account(CloudOperatorApi::kDemoEmail);
    EXPECT_EQ(account["balance"], 1250 + 3600);
    EXPECT_EQ(account["commission_balance"], 0);
}

TEST_F(CloudInviteTest, TransferOutcomes)
{
    signIn(CloudOperatorApi::kDemoEmail);
    struct Case
    {
        const char *name;
        std::string info;   // canned user/info answer ("" for the stand-in's own)
        // A negative value makes the balance request fail with status 500 instead, so the transfer
        // is never reached.
        int transferStatus; // 0: the stand-in's own answer
        std::string transferBody;
        std::string notice;
        std::string sent; // expected transfer body ("" for none)
    };
    // The successful transfer comes last: it lowers the balance the others read.
    const std::vector<Case> cases{
        {"nothing to transfer", R"({"data":{"commission_balance":0.004}})", 0, "", "暂无可提现佣金", ""},
        {"no balance at all", R"({"data":{}})", 0, "", "暂无可提现佣金", ""},
        {"the balance cannot be read", "", -1, "", "余额服务不可用", ""},
        {"the service declines", "", 200, R"({"data":false})", "提现失败", R"({"transfer_amount":3600})"},
        {"the service fails", "", 422, R"({"message":"推广佣金余额不足"})", "推广佣金余额不足", R"({"transfer_amount":3600})"},
        {"units are turned into cents", R"({"data":{"commission_balance":12.5}})", 0, "", "提现成功", R"({"transfer_amount":1250})"},
    };
    for (const auto &c : cases) {
        for (int i = 0; i < cloud.originCount(); ++i) {
            cloud.origin(i).clearResponse(kInfoPath);
            cloud.origin(i).clearResponse(kTransferPath);
            cloud.origin(i).setFault(std::nullopt);
        }
        if (!c.info.empty())
            answer(kInfoPath, 200, c.info);
        if (c.transferStatus > 0)
            answer(kTransferPath, c.transferStatus, c.transferBody);
        if (c.transferStatus < 0)
            answer(kInfoPath, 500, R"({"message":"余额服务不可用"})");
        const int before = hits(kTransferPath);
        // loadTask() is not run here: the transfer reads the balance by itself and doesn't rely on
        // figures the page already shows.
        CloudInviteViewModel page;
        QSignalSpy asked(&page, &CloudInviteViewModel::confirmationRequested);
        QObject::connect(&page, &CloudInviteViewModel::confirmationRequested, &page, [&] { page.answerConfirmation(true); });
        runTask(page.transferTask());
        EXPECT_EQ(notice(), c.notice) << c.name;
        // The question appears only when there is an amount to send. An empty, missing or
        // unreadable balance ends the task before the dialog.
        EXPECT_EQ(asked.count(), c.sent.empty() ? 0 : 1) << c.name;
        EXPECT_EQ(hits(kTransferPath) - before, c.sent.empty() ? 0 : 1) << c.name;
        EXPECT_FALSE(page.loading()) << c.name;
        if (!c.sent.empty()) {
            // Takes the last transfer, because bodies of earlier cases are still among the hits;
            // transferBody() would return the first of them.
            std::string last;
            for (int i = 0; i < cloud.originCount(); ++i)
                for (const auto &hit : cloud.origin(i).hits())
                    if (hit.path == kTransferPath)
                        last = hit.body;
            EXPECT_EQ(last, c.sent) << c.name;
        }
        // Without this, a case that showed no notice could pass on the text left by the one before
        // it.
        toast.show(&toastContext, "");
    }
}

TEST_F(CloudInviteTest, ABalanceFailureWithoutATextOfItsOwnShowsTheFallback)
{
    // Every failure of the HTTP client names itself; a failure of another kind carries no text
    // for the user. Here the balance request fails on the stand-in, and the look-up of the
    // system's proxy for the second route fails too, without a text the page could show.
    signIn(CloudOperatorApi::kDemoEmail);
    fault(StandinFault{kInfoPath, 500, "", {}, false, false, -1});
    // The text of this exception is technical and must not reach the user; the page has to put its
    // own fallback in its place.
    environmentProxy = [](const QUrl &) -> std::string { throw std::runtime_error("proxy settings unreadable"); };
    CloudInviteViewModel page;
    QSignalSpy asked(&page, &CloudInviteViewModel::confirmationRequested);
    runTask(page.transferTask());
    EXPECT_EQ(notice(), "佣金余额获取失败");
    // The failure comes before the question, so the user is never asked to confirm an amount that
    // could not be read.
    EXPECT_EQ(asked.count(), 0);
    EXPECT_EQ(hits(kTransferPath), 0);
    EXPECT_FALSE(page.loading());
}

TEST_F(CloudInviteTest, APageThatGoesAwayIsLeftAlone)
{
    signIn(CloudOperatorApi::kDemoEmail);
    // Closed during the load: no notice, no crash.
    fault(StandinFault{kWelfarePath, 500, R"({"message":"迟到的错误"})", {}, false, true, 1});
    // Held by pointer so that the test can destroy the page while its task is still running.
    auto page = std::make_unique<CloudInviteViewModel>();
    auto loading = page->loadTask();
    ASSERT_TRUE(waitUntil([&] { return cloud.origin(0).inFlight() == 1; }));
    // The task outlives its page from here on. When the answer arrives it has to notice this and
    // finish without touching the page or showing the late message.
    page.reset();
    cloud.origin(0).releaseHeld();
    runTask(std::move(loading));
    EXPECT_EQ(notice(), "");

    // Closed while the confirmation is open: nothing is sent.
    fault(std::nullopt);
    page = std::make_unique<CloudInviteViewModel>();
    QSignalSpy asked(page.get(), &CloudInviteViewModel::confirmationRequested);
    // This time the task is waiting for the user and not for the network.
    auto transfer = page->transferTask();
    ASSERT_TRUE(waitUntil([&] { return asked.count() == 1; }));
    page.reset();
    // Nobody can answer the question any more, so this returns only if the page's end also ends
    // the wait; otherwise the task would stay suspended.
    runTask(std::move(transfer));
    EXPECT_EQ(hits(kTransferPath), 0);
}

} // namespace
