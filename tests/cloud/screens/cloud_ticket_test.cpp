// The support ticket screens' logic against the operator stand-in: the list with its card texts,
// the creation with the subject prefix, the conversation with reply and confirmed close; plus the
// label, time and subject rules on their own.
#include <gtest/gtest.h>

#include <QDateTime>

#include "cloud/screens/cloud_ticket_text.h"
#include "cloud/screens/tickets/cloud_ticket_create_view_model.h"
#include "cloud/screens/tickets/cloud_ticket_detail_view_model.h"
#include "cloud/screens/tickets/cloud_ticket_list_view_model.h"
#include "cloud_screens_support.h"
#include "controller/global_state.h"

namespace {

// The ticket list and a single conversation both load from this path, so a fault or a canned
// answer set on it reaches whichever of the two loads next.
constexpr const char *kTicketPath = "/api/v1/user/ticket/fetch";
constexpr const char *kSavePath = "/api/v1/user/ticket/save";
constexpr const char *kReplyPath = "/api/v1/user/ticket/reply";
constexpr const char *kClosePath = "/api/v1/user/ticket/close";

// Goes through the model's own fromJson, so the tables below can leave keys out or write 2.0 and
// test the parsing together with the label rules.
CloudTicket ticket(const char *json)
{
    return CloudTicket::fromJson(Json::parse(json));
}

// Wall-clock time to Unix seconds. QDateTime without a zone argument is local time, so the fixed
// texts expected below, such as 2024-11-20 15:30, do not depend on the zone of the machine.
long long localSeconds(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toSecsSinceEpoch();
}

class CloudTicketTest : public CloudScreensFixture
{
protected:
    // Each test starts on the demo account with an empty notice, so a text found in the toast
    // later comes from the step under test and not from signing in.
    CloudTicketTest()
    {
        signInDemo();
        clearNotice();
    }
    void clearNotice() { toast.show(&toastContext, ""); }
    // The same fault goes to every origin, so the outcome does not depend on which one serves the
    // request; nullopt takes the fault away again.
    void fault(const std::optional<StandinFault> &fault)
    {
        for (int i = 0; i < cloud.originCount(); ++i)
            cloud.origin(i).setFault(fault);
    }
    // The body of the last request to a path, or an empty string if there was none. Origins are
    // walked in index order, so with hits on several of them the highest index wins, whatever the
    // times were.
    std::string lastBody(const char *path)
    {
        std::string body;
        for (int i = 0; i < cloud.originCount(); ++i)
            for (const auto &hit : cloud.origin(i).hits())
                if (hit.path == path)
                    body = hit.body;
        return body;
    }

    QObject toastContext;
};

TEST(CloudTicketText, LevelAndStateLabels)
{
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    const auto &texts = appLocalizations();
    // Only 2 and 1 have labels of their own; an unknown level such as 5 and a missing one both
    // read as Low. A level written as 2.0 counts as 2.
    const std::vector<std::pair<const char *, QString>> levels{
        {R"({"level": 2})", "High"}, {R"({"level": 1})", "Medium"}, {R"({"level": 0})", "Low"},
        {R"({"level": 5})", "Low"}, {R"({})", "Low"}, {R"({"level": 2.0})", "High"}};
    for (const auto &[json, label] : levels)
        EXPECT_EQ(CloudTicketText::levelLabel(ticket(json).level, texts), label) << json;

    // A status of 1 means closed whatever reply_status says. On an open ticket reply_status
    // decides, and with both keys missing the ticket reads as open and replied.
    const std::vector<std::pair<const char *, QString>> states{
        {R"({"status": 1, "reply_status": 1})", "Closed"},
        {R"({"status": 1, "reply_status": 0})", "Closed"},
        {R"({"status": 0, "reply_status": 1})", "Awaiting reply"},
        {R"({"status": 0, "reply_status": 0})", "Replied"},
        {R"({})", "Replied"}};
    for (const auto &[json, label] : states)
        EXPECT_EQ(CloudTicketText::statusLabel(ticket(json), texts), label) << json;
}

TEST(CloudTicketText, CardTitlesSubtitlesAndTimes)
{
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    const auto &texts = appLocalizations();
    // One-digit month, day, hour and minute, so that the expected 2024-03-09 08:05 also checks the
    // zero padding.
    const long long created = localSeconds(2024, 3, 9, 8, 5);
    const long long updated = localSeconds(2024, 11, 20, 15, 30);
    const QString both = QString::asprintf(R"({"id": 7, "subject": "发票", "level": 2, "status": 0, "reply_status": 1,
                                              "created_at": %lld, "updated_at": %lld})", created, updated);
    const CloudTicket withBoth = ticket(both.toUtf8().constData());
    EXPECT_EQ(CloudTicketText::cardTitle(withBoth), "发票");
    // With both times present the card shows the later change, not the creation.
    EXPECT_EQ(CloudTicketText::cardSubtitle(withBoth, texts), "High · Awaiting reply\n2024-11-20 15:30");

    // Without a subject the title is built from the id, giving #42, and without updated_at the
    // time comes from created_at.
    const QString onlyCreated = QString::asprintf(R"({"id": 42, "created_at": %lld})", created);
    const CloudTicket created_ = ticket(onlyCreated.toUtf8().constData());
    EXPECT_EQ(CloudTicketText::cardTitle(created_), "#42");
    EXPECT_EQ(CloudTicketText::cardSubtitle(created_, texts), "Low · Replied\n2024-03-09 08:05");
    // With neither time the line break stays and nothing follows it, so the subtitle still has two
    // lines.
    EXPECT_EQ(CloudTicketText::cardSubtitle(ticket(R"({"id": 1})"), texts), "Low · Replied\n");

    // Inside a conversation the year is left out. A fractional timestamp is accepted too: half a
    // second more stays within the same minute.
    EXPECT_EQ(CloudTicketText::conversationTime(Json(updated)), "11-20 15:30");
    EXPECT_EQ(CloudTicketText::conversationTime(Json(static_cast<double>(updated) + 0.5)), "11-20 15:30");
    EXPECT_EQ(CloudTicketText::listTime(std::nullopt), "");
}

TEST(CloudTicketText, TheSubjectPrefix)
{
    // The version is trimmed before it goes into the brackets; an empty one drops the whole
    // bracket instead of leaving a bare v.
    EXPECT_EQ(CloudTicketText::subjectPrefix("6.6.1"), "【客户端-Windows】[v6.6.1]");
    EXPECT_EQ(CloudTicketText::subjectPrefix("  6.6.1 "), "【客户端-Windows】[v6.6.1]");
    EXPECT_EQ(CloudTicketText::subjectPrefix(""), "【客户端-Windows】");
    const QString prefix = CloudTicketText::subjectPrefix("6.6.1");
    // The typed subject is trimmed and joined to the prefix without a space, so blanks alone leave
    // just the prefix.
    EXPECT_EQ(CloudTicketText::fullSubject(prefix, "  无法连接  "), prefix + "无法连接");
    EXPECT_EQ(CloudTicketText::fullSubject(prefix, "   "), prefix);
}

TEST_F(CloudTicketTest, TheListShowsTheAccountsTicketsAndKeepsThemWhenALoadFails)
{
    CloudTicketListViewModel list;
    // Loading is already true before the first request, so an empty list at this point does not
    // mean an account without tickets.
    EXPECT_TRUE(list.loading());
    runTask(list.loadTask());
    EXPECT_FALSE(list.loading());
    const QVariantList tickets = list.tickets();
    ASSERT_EQ(tickets.size(), 2);
    const QVariantMap open = tickets.at(0).toMap();
    EXPECT_EQ(open["id"].toLongLong(), 500);
    EXPECT_EQ(open["title"].toString(), "【客户端-Windows】6.6.0 无法连接");
    EXPECT_EQ(open["subtitle"].toString(), "Medium · Replied\n" + CloudTicketText::listTime(Json(1'726'000'500)));
    EXPECT_EQ(tickets.at(1).toMap()["subtitle"].toString(),
              "Low · Closed\n" + CloudTicketText::listTime(Json(1'727'000'000)));

    fault(StandinFault{kTicketPath, 500, R"({"message":"工单服务维护中"})"});
    runTask(list.loadTask());
    EXPECT_FALSE(list.loading());
    EXPECT_EQ(notice(), "工单服务维护中");
    // The failed load showed the server's message, but the two tickets from the load before are
    // still listed.
    EXPECT_EQ(list.tickets().size(), 2);
}

TEST_F(CloudTicketTest, CreatingSendsThePrefixedSubjectAndTheChosenLevelOnce)
{
    const QString prefix = CloudTicketText::subjectPrefix(global.state.packageInfo.version);
    CloudTicketCreateViewModel sheet;
    EXPECT_EQ(sheet.subjectPrefix(), prefix);
    EXPECT_EQ(sheet.level(), 1);
    QSignalSpy created(&sheet, &CloudTicketCreateViewModel::created);

    // An empty message sends nothing.
    runTask(sheet.submitTask("主题", "   \n "));
    // Spaces and a line break count as empty, and the filled-in subject does not make up for it.
    EXPECT_EQ(notice(), "Please enter your feedback");
    EXPECT_EQ(hits(kSavePath), 0);

    // A failure keeps the sheet usable.
    fault(StandinFault{kSavePath, 422, R"({"message":"内容过短"})"});
    runTask(sheet.submitTask("主题", "太短"));
    EXPECT_EQ(notice(), "内容过短");
    EXPECT_FALSE(sheet.submitting());
    EXPECT_EQ(created.count(), 0);
    fault(std::nullopt);

    // A slow answer: the second press does not send a second ticket.
    fault(StandinFault{kSavePath, 0, {}, {}, false, true, 1});
    sheet.setLevel(2);
    const int before = cloud.api().ticketCount(CloudOperatorApi::kDemoEmail);
    auto running = sheet.submitTask("  无法连接  ", "  香港节点超时  ");
    // The second press has to overlap the first, so the test waits until the request is really
    // held at the origin.
    ASSERT_TRUE(waitUntil([&] { return sheet.submitting() && cloud.origin(0).inFlight() == 1; }));
    sheet.submit("again", "again");
    runTask(sheet.submitTask("again", "again"));
    // The release comes after both extra presses and before the first task is awaited; in the
    // other order runTask would wait for an answer that is still held.
    cloud.origin(0).releaseHeld();
    runTask(std::move(running));
    EXPECT_EQ(created.count(), 1);
    // Success leaves submitting set, where the refusal above cleared it: a sheet that has sent its
    // ticket takes no other, and the next ticket uses a new view model.
    EXPECT_TRUE(sheet.submitting());
    EXPECT_EQ(notice(), "Feedback submitted");
    EXPECT_EQ(cloud.api().ticketCount(CloudOperatorApi::kDemoEmail), before + 1);
    const Json sent = Json::parse(lastBody(kSavePath));
    // Subject and message were typed with blanks around them and arrive trimmed, the subject
    // behind its prefix.
    EXPECT_EQ(sent["subject"], (prefix + "无法连接").toStdString());
    EXPECT_EQ(sent["level"], 2);
    EXPECT_EQ(sent["message"], "香港节点超时");

    // An empty subject sends the prefix alone.
    CloudTicketCreateViewModel second;
    second.setLevel(0);
    runTask(second.submitTask("   ", "只有内容"));
    const Json alone = Json::parse(lastBody(kSavePath));
    EXPECT_EQ(alone["subject"], prefix.toStdString());
    EXPECT_EQ(alone["level"], 0);
}

TEST_F(CloudTicketTest, TheConversationLoadsRepliesAndTitlesItself)
{
    CloudTicketDetailViewModel page;
    page.setTicketId(500);
    EXPECT_TRUE(page.loading());
    // Until a ticket is loaded the page counts as open and shows a general title.
    EXPECT_FALSE(page.closed());
    EXPECT_EQ(page.title(), "Feedback");
    QSignalSpy loaded(&page, &CloudTicketDetailViewModel::conversationLoaded);
    runTask(page.loadDetailTask());
    EXPECT_FALSE(page.loading());
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(page.title(), "【客户端-Windows】6.6.0 无法连接");
    page.setSubject("来自列表");
    // A subject set from outside wins over the one loaded with the conversation.
    EXPECT_EQ(page.title(), "来自列表");
    ASSERT_EQ(page.messages().size(), 2);
    const QVariantMap mine = page.messages().at(0).toMap();
    EXPECT_TRUE(mine["mine"].toBool());
    EXPECT_EQ(mine["text"].toString(), "香港节点连不上");
    EXPECT_EQ(mine["time"].toString(), CloudTicketText::conversationTime(Json(1'726'000'000)));
    EXPECT_FALSE(page.messages().at(1).toMap()["mine"].toBool());

    // An empty reply sends nothing; a reply is sent, the input emptied, the conversation reloaded.
    QSignalSpy sent(&page, &CloudTicketDetailViewModel::replySent);
    runTask(page.replyTask("  "));
    EXPECT_EQ(notice(), "Please enter your feedback");
    EXPECT_EQ(hits(kReplyPath), 0);
    runTask(page.replyTask("  还是不行  "));
    EXPECT_EQ(sent.count(), 1);
    EXPECT_FALSE(page.busy());
    ASSERT_EQ(page.messages().size(), 3);
    EXPECT_EQ(page.messages().at(2).toMap()["text"].toString(), "还是不行");
    EXPECT_EQ(Json::parse(lastBody(kReplyPath))["message"], "还是不行");

    // A failed reply keeps the input (no replySent) and clears busy.
    fault(StandinFault{kReplyPath, 500, R"({"message":"回复失败了"})"});
    runTask(page.replyTask("再试"));
    EXPECT_EQ(notice(), "回复失败了");
    // Still the one signal from the successful reply.
    EXPECT_EQ(sent.count(), 1);
    EXPECT_FALSE(page.busy());
}

TEST_F(CloudTicketTest, ClosingAsksFirstThenLeavesWithTrue)
{
    CloudTicketDetailViewModel page;
    page.setTicketId(500);
    runTask(page.loadDetailTask());
    QSignalSpy asked(&page, &CloudTicketDetailViewModel::confirmationRequested);
    QSignalSpy finished(&page, &CloudTicketDetailViewModel::finished);

    // Dismissed or refused: nothing is sent.
    for (const QVariant &reply : {QVariant(), QVariant(false)}) {
        // The task runs up to its question and is suspended there, so the signal has been emitted
        // by the time the call returns.
        auto running = page.closeTicketTask();
        ASSERT_EQ(asked.count(), 1);
        EXPECT_EQ(asked.at(0).at(0).toString(), "Close feedback");
        EXPECT_EQ(asked.at(0).at(1).toString(), "Close this feedback? You will not be able to reply after closing.");
        // Emptied so that the second round can again expect exactly one question at index 0.
        asked.clear();
        // The answer has to be given before runTask, since the task cannot finish while its
        // question is open.
        page.answerConfirmation(reply);
        runTask(std::move(running));
    }
    EXPECT_EQ(hits(kClosePath), 0);
    EXPECT_FALSE(page.closed());

    // A failure leaves the page open.
    fault(StandinFault{kClosePath, 500, R"({"message":"暂时无法关闭"})", {}, false, false, 1});
    // From here on every question is confirmed from inside the signal itself, so the answer
    // arrives while the task is still asking and runTask alone is enough.
    QObject::connect(&page, &CloudTicketDetailViewModel::confirmationRequested, &page, [&] { page.answerConfirmation(true); });
    runTask(page.closeTicketTask());
    EXPECT_EQ(notice(), "暂时无法关闭");
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(page.busy());

    runTask(page.closeTicketTask());
    EXPECT_TRUE(page.closed());
    EXPECT_FALSE(page.busy());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0), QVariant(true));
}

TEST_F(CloudTicketTest, UnsuccessfulConversationAnswers)
{
    // The server's message comes first, then its error value as JSON text, then the catalog text.
    // Success without data counts as a failure as well.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"status":"fail","message":"没有权限"})", "没有权限"},
        {R"({"status":"fail","error":{"code":3}})", R"({"code":3})"},
        {R"({"status":"fail"})", "Failed to load"},
        {R"({"status":"success"})", "Failed to load"},
    };
    CloudTicketDetailViewModel page;
    page.setTicketId(501);
    runTask(page.loadDetailTask());
    // Ticket 501 is closed, while a page with nothing loaded reports open, so closed() below tells
    // whether the earlier ticket survived.
    ASSERT_TRUE(page.closed());
    for (const auto &[body, shown] : cases) {
        for (int i = 0; i < cloud.originCount(); ++i)
            cloud.origin(i).setResponse(kTicketPath, jsonResponse(200, body));
        // The last two cases expect the same text; without clearing, the notice of one could pass
        // for the other's.
        clearNotice();
        runTask(page.loadDetailTask());
        EXPECT_EQ(notice(), shown) << body;
        EXPECT_FALSE(page.loading());
        // The ticket loaded before stays.
        EXPECT_TRUE(page.closed()) << body;
    }
}

TEST_F(CloudTicketTest, ScreensThatGoAwayAreLeftAlone)
{
    fault(StandinFault{kTicketPath, 500, R"({"message":"迟到"})", {}, false, true, 1});
    auto list = std::make_unique<CloudTicketListViewModel>();
    auto loading = list->loadTask();
    ASSERT_TRUE(waitUntil([&] { return cloud.origin(0).inFlight() == 1; }));
    // The list goes away while its request is held. The late failure must neither touch it nor
    // show a notice, and the task still has to finish.
    list.reset();
    cloud.origin(0).releaseHeld();
    runTask(std::move(loading));
    EXPECT_EQ(notice(), "");

    fault(std::nullopt);
    auto page = std::make_unique<CloudTicketDetailViewModel>();
    page->setTicketId(500);
    auto closing = page->closeTicketTask();
    // Here the page goes away with its question unanswered: the waiting task has to end by itself
    // and must not take this as a yes.
    page.reset();
    runTask(std::move(closing));
    EXPECT_EQ(hits(kClosePath), 0);
}

} // namespace
