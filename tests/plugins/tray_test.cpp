/*
 * Checks how a tray state becomes an icon and a menu, and how LocalTray hands these to its
 * backend. An update makes three calls in a fixed order, icon, tooltip and menu, and a later
 * update or destroy waits until the earlier one has ended. RecordingTrayBackend logs the calls and
 * can hold or refuse one, which makes order and failures visible. The loaded language is shared by
 * the whole program, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/app_error.h"
#include "l10n/app_localizations.h"
#include "plugins/local_tray.h"
#include "plugins/recording_tray_backend.h"
#include "plugins/tray_menu.h"
#include "support/async_test.h"

namespace {

// Loads a language for the life of the object. The destructor puts US English back, not whatever
// was loaded before, and does so even when a fatal assertion leaves the scope early.
struct Localized
{
    explicit Localized(LocaleParts locale) { AppLocalizations::load(locale); }
    ~Localized() { AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"}); }
};

// Port 7890 is fixed here and turns up again in the copied proxy text.
TrayState started(Mode mode, bool systemProxy, bool tun)
{
    TrayState state;
    state.isStart = true;
    state.mode = mode;
    state.systemProxy = systemProxy;
    state.tunEnable = tun;
    state.port = 7890;
    return state;
}

// "label[kind,checked]" per item, separators as "-".
std::vector<std::string> describe(const std::vector<TrayMenuItem> &menu)
{
    std::vector<std::string> lines;
    for (const auto &item : menu) {
        if (item.kind == TrayMenuItem::Kind::separator) {
            // Checked while describing, so each described menu is also tested for this rule:
            // separators are disabled and other items are not.
            EXPECT_TRUE(item.disabled);
            lines.push_back("-");
            continue;
        }
        EXPECT_FALSE(item.disabled) << item.label;
        std::string line = item.label;
        if (item.kind == TrayMenuItem::Kind::check)
            line += item.checked ? " [x]" : " [ ]";
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(TrayMenu, IconFollowsTheFirstMatchingRow)
{
    struct Case
    {
        bool isStart;
        Mode mode;
        bool systemProxy;
        bool tun;
        int icon;
    };
    // The order of the checks can be read from the rows: stopped gives 1 whatever else is set,
    // then TUN gives 5 in each mode, then no system proxy gives 2. With the proxy on, the mode
    // decides: global 4, rule 3, direct 1.
    const std::vector<Case> cases{
        {false, Mode::rule, true, true, 1},      {false, Mode::global, false, false, 1},
        {true, Mode::rule, true, true, 5},       {true, Mode::direct, false, true, 5},
        {true, Mode::global, false, true, 5},    {true, Mode::rule, false, false, 2},
        {true, Mode::global, false, false, 2},   {true, Mode::direct, false, false, 2},
        {true, Mode::global, true, false, 4},    {true, Mode::rule, true, false, 3},
        {true, Mode::direct, true, false, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrayMenu::iconPath(c.isStart, c.mode, c.systemProxy, c.tun),
                  "assets/images/icon/status_" + std::to_string(c.icon) + ".ico")
            << c.isStart << " " << enumName(c.mode) << " proxy " << c.systemProxy << " tun " << c.tun;
}

TEST(TrayMenu, OrderAndLabelsInEnglishAndChinese)
{
    // While stopped, the menu has no TUN and system proxy entries and loses one separator with
    // them, so it has 11 items instead of 14.
    TrayState stopped;
    stopped.mode = Mode::global;
    stopped.autoLaunch = true;
    struct Case
    {
        LocaleParts locale;
        TrayState state;
        std::vector<std::string> menu;
    };
    const std::vector<Case> cases{
        {LocaleParts{"en", std::nullopt, "US"}, stopped,
         {"Show", "Start [ ]", "-", "Rule [ ]", "Global [x]", "Direct [ ]", "-", "Auto launch [x]",
          "Copying environment variables", "-", "Exit"}},
        {LocaleParts{"en", std::nullopt, "US"}, started(Mode::rule, true, false),
         {"Show", "Stop [ ]", "-", "Rule [x]", "Global [ ]", "Direct [ ]", "-", "TUN [ ]", "System proxy [x]", "-",
          "Auto launch [ ]", "Copying environment variables", "-", "Exit"}},
        {LocaleParts{"zh", std::nullopt, "CN"}, started(Mode::direct, false, true),
         {"显示", "停止 [ ]", "-", "规则 [ ]", "全局 [ ]", "直连 [x]", "-", "TUN [x]", "系统代理 [ ]", "-",
          "开机自启 [ ]", "复制环境变量", "-", "退出"}},
        {LocaleParts{"zh", std::nullopt, "CN"}, stopped,
         {"显示", "启动 [ ]", "-", "规则 [ ]", "全局 [x]", "直连 [ ]", "-", "开机自启 [x]", "复制环境变量", "-", "退出"}},
    };
    for (const auto &c : cases) {
        // Must stay alive through the build and the comparison, because the labels are taken from
        // the language loaded at that moment.
        Localized language(c.locale);
        EXPECT_EQ(describe(TrayMenu::build(c.state, appLocalizations(), {})), c.menu) << c.locale.languageCode;
    }
}

TEST(TrayMenu, ItemsRunTheirActionsAndEveryBuildHasFreshIds)
{
    std::vector<std::string> ran;
    TrayActions actions;
    actions.show = [&] { ran.push_back("show"); };
    actions.toggleStart = [&] { ran.push_back("start"); };
    actions.changeMode = [&](Mode mode) { ran.push_back(std::string("mode ") + std::string(enumName(mode))); };
    actions.toggleTun = [&] { ran.push_back("tun"); };
    actions.toggleSystemProxy = [&] { ran.push_back("proxy"); };
    actions.toggleAutoLaunch = [&] { ran.push_back("launch"); };
    actions.copyText = [&](const std::string &text) { ran.push_back("copy " + text); };
    actions.exit = [&] { ran.push_back("exit"); };
    const auto menu = TrayMenu::build(started(Mode::rule, true, false), appLocalizations(), actions);
    // Runs the items from top to bottom, so the recorded order is the menu order. Items without an
    // action, such as separators, are skipped.
    for (const auto &item : menu)
        if (item.action)
            item.action();
    EXPECT_EQ(ran, (std::vector<std::string>{"show", "start", "mode rule", "mode global", "mode direct", "tun", "proxy",
                                             "launch", "copy set $env:all_proxy=http://127.0.0.1:7890", "exit"}));

    // Collects the ids of three builds in one set; insert reports false for an id already there.
    // As ids are not reused, one from an older menu cannot start an item of the current menu.
    std::set<std::int64_t> ids;
    for (int build = 0; build < 3; ++build)
        for (const auto &item : TrayMenu::build(started(Mode::rule, true, false), appLocalizations(), actions))
            EXPECT_TRUE(ids.insert(item.id).second) << "id " << item.id << " handed out twice";
}

TEST(LocalTray, UpdatesApplyInOrderAndAFailureDoesNotBlockTheNext)
{
    RecordingTrayBackend backend;
    LocalTray tray(backend);

    // The first update holds at the icon; two more queue behind it.
    backend.holdNext = true;
    // The updates start running when they are called, before being awaited. Their icons differ, 3,
    // 4 and 1, so the log shows which update a call belongs to.
    auto first = tray.update(started(Mode::rule, true, false));
    auto second = tray.update(started(Mode::global, true, false));
    auto third = tray.update(TrayState{});
    // One entry alone proves that neither queued update has touched the backend while the first is
    // held.
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"icon assets/images/icon/status_3.ico"}));
    backend.release();
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(third));
    EXPECT_EQ(backend.calls,
              (std::vector<std::string>{"icon assets/images/icon/status_3.ico", "tip OV", "menu",
                                        "icon assets/images/icon/status_4.ico", "tip OV", "menu",
                                        "icon assets/images/icon/status_1.ico", "tip OV", "menu"}));
    EXPECT_EQ(backend.icon, "assets/images/icon/status_1.ico");
    EXPECT_EQ(backend.toolTip, "OV");
    // Eleven items is the menu of a stopped state; a started one would have 14.
    ASSERT_EQ(backend.menu.size(), 11u) << "the last state's menu stays";

    // A refused update fails its own caller only.
    backend.calls.clear();
    // The next backend call, the icon of the failing update, is refused. Its tooltip and menu are
    // then skipped, so the log goes straight from icon 2 to icon 5.
    backend.failNext = true;
    auto failing = tray.update(started(Mode::rule, false, false));
    auto after = tray.update(started(Mode::rule, false, true));
    // The error stays in the task until it is awaited here, while the update queued after it goes
    // on.
    EXPECT_THROW(runTask(std::move(failing)), AppError);
    runTask(std::move(after));
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"icon assets/images/icon/status_2.ico",
                                                       "icon assets/images/icon/status_5.ico", "tip OV", "menu"}));
    EXPECT_EQ(backend.icon, "assets/images/icon/status_5.ico");
}

TEST(LocalTray, DestroyWaitsForThePendingUpdateAndMenuIdsComeBackToTheirActions)
{
    RecordingTrayBackend backend;
    int exits = 0;
    TrayActions actions;
    actions.exit = [&] { ++exits; };
    LocalTray tray(backend, actions);
    backend.holdNext = true;
    auto pending = tray.update(TrayState{});
    // Called while the update is held at its icon. If it overtook the update, the remaining calls
    // would reach a tray that is already removed.
    auto destroy = tray.destroy();
    EXPECT_FALSE(backend.removed);
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"icon assets/images/icon/status_1.ico"}));
    backend.release();
    runTask(std::move(pending));
    runTask(std::move(destroy));
    EXPECT_TRUE(backend.removed);
    EXPECT_EQ(backend.calls.back(), "destroy");

    ASSERT_FALSE(tray.currentMenu().empty());
    // The menu is still available after destroy, and Exit is its last item. The id is what a
    // backend would report for a click, and runMenuItem looks up its action and tells whether it
    // found one.
    const auto exitId = tray.currentMenu().back().id;
    EXPECT_TRUE(tray.runMenuItem(exitId));
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(tray.runMenuItem(exitId + 1000)) << "an id of no current item does nothing";
    EXPECT_EQ(exits, 1);
}
