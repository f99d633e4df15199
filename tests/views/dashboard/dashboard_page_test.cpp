// The dashboard page's own state: layout switch, grid, announcement strip, core restart, mode
// cards.
#include <gtest/gtest.h>

#include "cloud/announcement_manager.h"
#include "l10n/fixed_texts.h"
#include "remote_config/cloud_version_storage.h"
#include "dashboard_fixture.h"
#include "l10n/app_localizations.h"
#include "views/dashboard/dashboard_logic.h"
#include "views/dashboard/outbound_mode_logic.h"

namespace {

// Drives DashboardLogic and OutboundModeLogic on a DashboardWorld, which supplies services,
// providers, preferences and a scripted core. A test sets provider state or world.answer, calls
// the page, lets pending work run with runTask, flush or advance, and then checks the page
// together with what the world recorded: questions, notices, opened links and core calls.
// world.answer must be set before the call that asks. Where two pages are built one after the
// other on one world, the second shows what was stored and what lived in the page object.
TEST(DashboardPage, GridColumnsAndCards)
{
    struct Case
    {
        double width;
        int columns;
    };
    // The upper edge belongs to the narrower step: 560 still gives 8 and 561 gives 12, 840 still
    // gives 12 and 841 gives 16. Width 0 must give 8 as well, not 0, so a page that has no size
    // yet still has a usable grid.
    for (const Case c : {Case{0, 8}, Case{500, 8}, Case{560, 8}, Case{561, 12}, Case{600, 12}, Case{840, 12},
                         Case{841, 16}, Case{1000, 16}, Case{1200, 20}})
        EXPECT_EQ(DashboardLogic::columns(c.width), c.columns) << c.width;

    const auto values = enumValues<DashboardWidget>();
    const std::vector<DashboardWidget> all(values.begin(), values.end());
    auto shown = DashboardLogic::visibleCards(all);
    // One card fewer than the full enum, and the next check names it: vpnButton. The two together
    // prove that no other card is filtered out.
    EXPECT_EQ(shown.size(), all.size() - 1);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), DashboardWidget::vpnButton), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), DashboardWidget::tunButton), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), DashboardWidget::systemProxyButton), shown.end());

    // The page follows the stored list and its order.
    DashboardWorld world;
    DashboardLogic page(world.services);
    // The updater returns a changed copy, so the other settings keep their values.
    world.container->notifier(appSettingProvider).update([](const AppSettingProps &p) {
        auto next = p;
        next.dashboardWidgets = {DashboardWidget::memoryInfo, DashboardWidget::vpnButton, DashboardWidget::networkSpeed};
        return next;
    });
    world.container->flush();
    // vpnButton is filtered out of the middle, and the remaining two keep the stored order rather
    // than being sorted or replaced by defaults.
    EXPECT_EQ(page.cards(), (std::vector<DashboardWidget>{DashboardWidget::memoryInfo, DashboardWidget::networkSpeed}));
}

TEST(DashboardPage, TheProfessionalLayoutOnlyAfterConfirmationAndRemembered)
{
    // One world serves both blocks. The first page is gone when the second is built, so the layout
    // can reach it only through the preferences.
    DashboardWorld world;
    {
        DashboardLogic page(world.services);
        runTask(page.load());
        EXPECT_FALSE(page.professional()) << "nothing stored: the simple layout";
        world.answer = false;
        runTask(page.switchLayout());
        EXPECT_FALSE(page.professional());
        // A refusal writes nothing: the key stays absent instead of holding false.
        EXPECT_FALSE(world.preferenceStore().getBool(DashboardLogic::kProfessionalKey).has_value());
        world.answer = std::nullopt; // dismissed
        runTask(page.switchLayout());
        EXPECT_FALSE(page.professional());
        world.answer = true;
        runTask(page.switchLayout());
        EXPECT_TRUE(page.professional());
        // One question per attempt to leave the simple layout: refused, dismissed, confirmed.
        EXPECT_EQ(world.questions.size(), 3u);
        EXPECT_EQ(world.questions.back(), std::string(FixedText::dashboardSwitchTitle) + ": "
                                              + FixedText::dashboardSwitchMessage);
    }
    {
        DashboardLogic page(world.services);
        // The stored layout is read by load, so it has to run before professional() is checked.
        runTask(page.load());
        EXPECT_TRUE(page.professional());
        runTask(page.switchLayout());
        EXPECT_FALSE(page.professional());
        EXPECT_EQ(world.questions.size(), 3u) << "back to simple asks nothing";
        // Going back stores an explicit false. An absent key would fail here, because an empty
        // optional does not equal false.
        EXPECT_EQ(world.preferenceStore().getBool(DashboardLogic::kProfessionalKey), false);
    }
}

// Builds the operator's announcement. show is Json so that a case can pass a number, null or text,
// and a missing title or content (nullopt) stays distinct from an empty one. The link travels in
// img_url.
CloudVersionModel announcement(std::optional<std::string> title, std::optional<std::string> content, Json show,
                               std::optional<std::string> link = std::nullopt)
{
    CloudVersionData data;
    data.title = std::move(title);
    data.content = std::move(content);
    data.show = std::move(show);
    data.img_url = std::move(link);
    return CloudVersionModel{data};
}

struct AnnouncementFixture : ::testing::Test
{
    // Replaces the configuration in place. The tests call syncAnnouncement afterwards to make a
    // page take it up.
    void publish(const CloudVersionModel &model) { world.cloudVersion.model = model; }
    DashboardWorld world;
};

TEST_F(AnnouncementFixture, ShowOneDismissedOnceStaysHiddenUntilItChanges)
{
    publish(announcement("Maintenance", "Tonight", 1));
    {
        DashboardLogic page(world.services);
        page.syncAnnouncement();
        // syncAnnouncement returns no task to wait for, so time is advanced to let whatever it
        // started finish before the strip is read.
        world.advance(Millis(10));
        auto a = page.announcement();
        EXPECT_TRUE(a.visible);
        EXPECT_TRUE(a.unread);
        EXPECT_EQ(a.stripText, "官方公告：Maintenance");
        EXPECT_EQ(a.buttonText, "关闭");
        // The argument tells how the dialog ended: false is a plain close, true is the press on
        // its link button.
        page.announcementClosed(false);
        world.advance(Millis(10));
        EXPECT_FALSE(page.announcement().visible);
    }
    {
        DashboardLogic page(world.services);
        page.syncAnnouncement();
        world.advance(Millis(10));
        EXPECT_FALSE(page.announcement().visible) << "the dismissal is remembered";
        // Title and show value are unchanged, so the content alone must be enough to bring the
        // strip back as unread.
        publish(announcement("Maintenance", "Tomorrow", 1));
        page.syncAnnouncement();
        world.advance(Millis(10));
        EXPECT_TRUE(page.announcement().visible) << "changed content: a new signature";
        EXPECT_TRUE(page.announcement().unread);
    }
}

TEST_F(AnnouncementFixture, ShowTwoStaysAndOnlyLosesItsDot)
{
    publish(announcement("News", "Body", 2));
    DashboardLogic page(world.services);
    page.syncAnnouncement();
    EXPECT_TRUE(page.announcement().visible);
    EXPECT_TRUE(page.announcement().unread);
    page.announcementClosed(false);
    // With show 1 the same close hides the strip; with show 2 it clears just the unread mark.
    EXPECT_TRUE(page.announcement().visible);
    EXPECT_FALSE(page.announcement().unread);
    // A page built afresh shows the dot again (the opened set lives with the page).
    DashboardLogic again(world.services);
    again.syncAnnouncement();
    EXPECT_TRUE(again.announcement().unread);
}

TEST_F(AnnouncementFixture, ItsButtonOpensTheLinkThroughTheScreensClosingItOpensNothing)
{
    // The link has blanks around it on purpose: the address opened below must come out trimmed.
    publish(announcement("News", "Body", 1, "  https://example.com/news "));
    DashboardLogic page(world.services);
    page.syncAnnouncement();
    page.announcementClosed(false);
    world.advance(Millis(10));
    EXPECT_TRUE(world.opened.empty());
    // The same page is closed a second time, now through the button. The exact list below also
    // proves that the earlier plain close added no address.
    page.announcementClosed(true);
    world.advance(Millis(10));
    EXPECT_EQ(world.opened, (std::vector<std::string>{"https://example.com/news"}));
}

TEST_F(AnnouncementFixture, PayloadShowValuesAndTitles)
{
    // strip and dialogTitle are compared for visible rows alone, so hidden rows leave them empty.
    struct Case
    {
        const char *name;
        CloudVersionModel model;
        bool visible;
        std::string strip;
        std::string dialogTitle;
    };
    // Blank title, content and link hide the strip even with show 2, while a link alone is enough
    // to show it. The text "2" does not count as the number 2. An empty and a missing title give
    // the same strip, but the dialog title stays empty for the first and falls back to "公告" for
    // the second.
    const std::vector<Case> cases{
        {"blank texts", announcement("  ", " \n", 2, " "), false, "", ""},
        {"show 0", announcement("T", "C", 0), false, "", ""},
        {"show missing", announcement("T", "C", nullptr), false, "", ""},
        {"show negative", announcement("T", "C", -1), false, "", ""},
        {"show text", announcement("T", "C", "2"), false, "", ""},
        {"empty title", announcement("", "C", 3), true, "官方公告", ""},
        {"missing title", announcement(std::nullopt, "C", 3), true, "官方公告", "公告"},
        {"link only", announcement(std::nullopt, std::nullopt, 2, "https://example.com/n"), true, "官方公告", "公告"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        publish(c.model);
        DashboardLogic page(world.services);
        page.syncAnnouncement();
        world.advance(Millis(10));
        const auto a = page.announcement();
        EXPECT_EQ(a.visible, c.visible);
        if (c.visible) {
            EXPECT_EQ(a.stripText, c.strip);
            EXPECT_EQ(a.dialogTitle, c.dialogTitle);
        }
    }
    world.cloudVersion.clear();
    // A new page is used after the clear, so nothing synced by the rows above can keep a strip
    // visible.
    DashboardLogic page(world.services);
    page.syncAnnouncement();
    EXPECT_FALSE(page.announcement().visible) << "no configuration";
}

TEST(DashboardPage, RestartingTheCoreAsksFirstAndNeverWhileConnecting)
{
    DashboardWorld world(Profile::normal("main"));
    DashboardLogic page(world.services);
    // While the core is connecting, restartCore must end before the question, not merely before
    // the restart.
    world.container->notifier(coreStatusProvider).setState(CoreStatus::connecting);
    runTask(page.restartCore());
    EXPECT_TRUE(world.questions.empty());

    world.container->notifier(coreStatusProvider).setState(CoreStatus::disconnected);
    world.answer = false;
    runTask(page.restartCore());
    ASSERT_EQ(world.questions.size(), 1u);
    const std::string tip = appLocalizations().tip();
    EXPECT_EQ(world.questions[0], tip + ": Are you sure you want to restart the core?");
    EXPECT_TRUE(world.core->calls.empty()) << "cancelled: nothing happens";

    world.connect();
    // Calls made while connecting are dropped; otherwise the wait below could be satisfied by them
    // instead of by the restart.
    world.core->calls.clear();
    world.answer = true;
    runTask(page.restartCore());
    // The wording depends on the core's state: a plain restart when disconnected, a forced one
    // when connected.
    EXPECT_EQ(world.questions.back(), tip + ": Are you sure you want to force restart the core?");
    EXPECT_TRUE(world.until([&] { return !world.core->calls.empty(); })) << "the restart ran";
}

TEST(DashboardPage, DdnsTapTexts)
{
    DashboardWorld world;
    DashboardLogic page(world.services);
    for (const auto status : {DdnsDetectionStatus::checking, DdnsDetectionStatus::success, DdnsDetectionStatus::failed}) {
        world.container->notifier(ddnsSmartDetectionProvider).update(status, "");
        page.ddnsTapped();
        EXPECT_EQ(world.notices.back(), DashboardLogic::ddnsTapText(status));
    }
    // Index 1 is the success status, second in the loop above. This relies on each tap adding
    // exactly one notice.
    EXPECT_EQ(world.notices[1], "智能检测模式已自动开启");
}

TEST(OutboundMode, TheSheetChangesOnlyToAnotherModeAndBothCardsFollowChangesFromElsewhere)
{
    DashboardWorld world;
    OutboundModeLogic state(world.services);
    int changes = 0;
    state.onChanged = [&] { ++changes; };
    EXPECT_EQ(state.mode(), Mode::rule);
    // The first argument is the mode the sheet was opened with, the second the choice. No choice
    // and the same choice must both leave the configuration alone and not call onChanged.
    state.sheetClosed(Mode::rule, std::nullopt);
    state.sheetClosed(Mode::rule, Mode::rule);
    world.container->flush();
    EXPECT_EQ(world.container->read(patchClashConfigProvider).mode, Mode::rule);
    EXPECT_EQ(changes, 0);
    state.sheetClosed(Mode::rule, Mode::direct);
    world.container->flush();
    EXPECT_EQ(world.container->read(patchClashConfigProvider).mode, Mode::direct);
    EXPECT_EQ(state.mode(), Mode::direct);
    EXPECT_EQ(changes, 1);
    // From elsewhere (tray, hot key).
    world.controller->changeMode(Mode::global);
    world.container->flush();
    // sheetClosed was not involved this time, so the state must have picked up the new mode from
    // the provider.
    EXPECT_EQ(state.mode(), Mode::global);
    EXPECT_EQ(OutboundModeLogic::labelKey(Mode::global), "global");
    EXPECT_EQ(OutboundModeLogic::descriptionKey(Mode::direct), "outboundModeDirectDesc");
}

} // namespace
