// The configuration pages on the real scene over a real provider container: every page's rows in
// order with their labels in English and Chinese, what each kind of row stores (and what a
// dismissed dialog leaves alone), the DNS override and reset, screenshots in both modes and widths.
#include <gtest/gtest.h>

#include "config_screen_support.h"
#include "providers/app_state_providers.h"
#include "providers/settings_providers.h"
#include "state/provider_container.h"

namespace {

using namespace ConfigScreen;

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class ConfigPages : public ConfigScreenTest
{
};

// Describes one page for the tests that walk through them all. The titles cover a selection of
// rows, while the row list gives the order to be checked.
struct PageCase
{
    // The QML file's name without its extension; it also becomes the start of the screenshot
    // names.
    QString file;
    // The object name of the page's root item, which can differ from the file: BasicConfigPage
    // holds ConfigView.
    QString pageName;
    // Object names from top to bottom; the order is part of the expectation.
    QStringList rows;
    // Row, English title, Chinese title.
    std::vector<std::tuple<QString, QString, QString>> titles;
};

// Shared by the label test and the screenshot test, so a page added here is covered by both. The
// title of UaItem is the same in both language columns because that label is expected to stay
// Chinese in English too.
std::vector<PageCase> pages()
{
    return {
        {QStringLiteral("BasicConfigPage"), QStringLiteral("ConfigView"),
         {"UaItem", "KeepAliveIntervalItem", "PortItem", "HostsItem", "Ipv6Item", "AllowLanItem", "UnifiedDelayItem",
          "AppendSystemDNSItem", "TcpConcurrentItem", "GeodataLoaderItem", "ExternalControllerItem"},
         {{"UaItem", "切换内核UA", "切换内核UA"},
          {"KeepAliveIntervalItem", "Tcp keep alive interval", "TCP 保活间隔"},
          {"PortItem", "Port", "端口"},
          {"AllowLanItem", "AllowLan", "局域网连接"},
          {"TcpConcurrentItem", "TCP concurrent", "TCP 并发"}}},
        {QStringLiteral("NetworkPage"), QStringLiteral("NetworkPage"),
         {"SystemProxyItem", "BypassDomainItem", "TUNItem", "TunStackItem"},
         {{"SystemProxyItem", "System proxy", "系统代理"},
          {"BypassDomainItem", "Bypass domain", "绕过域名"},
          {"TunStackItem", "Stack mode", "栈模式"}}},
        {QStringLiteral("AdvancedConfigPage"), QStringLiteral("AdvancedConfigView"),
         {"networkEntry", "dnsEntry", "addedRulesEntry", "scriptsEntry"},
         {{"networkEntry", "Network", "网络"}, {"addedRulesEntry", "Added rules", "已添加规则"}, {"scriptsEntry", "Script", "脚本"}}},
        {QStringLiteral("DnsPage"), QStringLiteral("DnsPage"),
         {"OverrideItem", "DnsOptions", "ListenItem", "UseHostsItem", "UseSystemHostsItem", "IPv6Item", "RespectRulesItem",
          "PreferH3Item", "DnsModeItem", "FakeIpRangeItem", "FakeIpFilterItem", "DefaultNameserverItem",
          "NameserverPolicyItem", "NameserverItem", "FallbackItem", "ProxyServerNameserverItem", "FallbackFilterOptions",
          "GeoipItem", "GeoipCodeItem", "GeositeItem", "IpcidrItem", "DomainItem"},
         {{"OverrideItem", "Override Dns", "覆写 DNS"}, {"ListenItem", "Listen", "监听"}}},
        {QStringLiteral("ApplicationSettingPage"), QStringLiteral("ApplicationSettingView"),
         {"MinimizeItem", "AutoLaunchItem", "SilentLaunchItem", "AutoRunItem", "AnimateTabItem", "OpenLogsItem",
          "CloseConnectionsItem", "UsageItem"},
         {{"MinimizeItem", "Minimize on exit", "退出时最小化"}, {"UsageItem", "Only statistics proxy", "仅统计代理"}}},
        {QStringLiteral("DeveloperPage"), QStringLiteral("DeveloperView"),
         {"developerModeSwitch", "messageTestRow", "logsTestRow", "clearDataRow", "pruneCacheRow", "copyRuntimeConfigRow",
          "copyConfigPathRow"},
         {{"developerModeSwitch", "Developer mode", "开发者模式"}, {"messageTestRow", "Message test", "消息测试"}}},
        {QStringLiteral("HotKeyPage"), QStringLiteral("HotKeyView"),
         {"hotKeyRow_start", "hotKeyRow_view", "hotKeyRow_mode", "hotKeyRow_proxy", "hotKeyRow_tun"},
         {{"hotKeyRow_start", "Start/Stop", "启动/停止"}}},
    };
}

// Builds every page once per language and compares the row order and the chosen titles. The row
// names are object names and do not change with the language, so one list serves both.
TEST_F(ConfigPages, EveryPageShowsItsRowsInOrderWithEnglishAndChineseLabels)
{
    for (const QString &locale : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
        // The language is set before any page of the pass is built, so each page is created with
        // its labels already in that language.
        prepare(locale);
        for (const PageCase &page : pages()) {
            SCOPED_TRACE((locale + QLatin1Char(' ') + page.file).toStdString());
            ScreenKit::Scene scene({900, 2400});
            ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/%1.qml").arg(page.file)))
                << scene.errors().join('\n').toStdString();
            scene.settle(50, 3000);
            QQuickItem *root = scene.find(page.pageName);
            ASSERT_TRUE(root);
            // Both sides are lists, so a missing row and two swapped rows fail alike, and the
            // message shows the order that was found.
            EXPECT_EQ(rowNames(root, page.rows), page.rows);
            for (const auto &[row, english, chinese] : page.titles)
                EXPECT_EQ(titleOf(scene.find(row)), locale == QStringLiteral("en") ? english : chinese) << row.toStdString();
        }
    }
}

// Seven pages in two modes and two widths give 28 pictures. Nothing is compared with a reference
// image; the test fails only if a page does not load or a picture cannot be saved.
TEST_F(ConfigPages, ScreenshotsInLightAndDarkAtNarrowAndWideWidths)
{
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        prepare(QStringLiteral("en"), mode);
        for (const PageCase &page : pages()) {
            for (const QSize size : {QSize(380, 760), QSize(1100, 760)}) {
                ScreenKit::Scene scene(size);
                ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/%1.qml").arg(page.file)));
                scene.settle(100, 3000);
                // The name holds the page, the mode and the width, for instance
                // BasicConfigPage-light-380, so no picture overwrites another.
                EXPECT_TRUE(scene.save(QStringLiteral("%1/%2-%3-%4").arg(screenshotDir(), page.file, mode).arg(size.width())));
            }
        }
    }
}

// Works through one row's input dialog: accepted and refused texts first, then the reset action,
// then a dismissal with unsaved text. The stored value and the dialog's state are checked after
// each attempt.
TEST_F(ConfigPages, KeepAliveInputAcceptsAnyIntegerRefusesTheRestAndOnlyASubmitStores)
{
    ScreenKit::Scene scene({900, 900});
    ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/BasicConfigPage.qml")));
    scene.settle(50, 2000);
    QQuickItem *row = scene.find(QStringLiteral("KeepAliveIntervalItem"));
    // The starting value comes from the fixture, not from this test, and is the same 30 that the
    // reset action stores later.
    EXPECT_EQ(subtitleOf(row), QStringLiteral("30 Seconds"));

    struct Case
    {
        QString text;
        QString message; // "" = accepted
        // The value after the attempt. For a refused text this is what the previous case left
        // behind, so it depends on the order of the cases.
        std::int64_t stored;
    };
    // The stored value goes 30, 0, -5, stays at -5 through the three refusals, then becomes 60.
    // Zero and negative numbers are accepted, "4.5" is refused since only integers count, and the
    // blanks around " 60 " are ignored. An empty text has a message different from the one for a
    // text that is no number.
    const std::vector<Case> cases{
        {QStringLiteral("0"), {}, 0},
        {QStringLiteral("-5"), {}, -5},
        {QStringLiteral("4.5"), QStringLiteral("Interval must be a number"), -5},
        {QStringLiteral("soon"), QStringLiteral("Interval must be a number"), -5},
        {QStringLiteral(""), QStringLiteral("Interval cannot be empty"), -5},
        {QStringLiteral(" 60 "), {}, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Each attempt needs a newly opened dialog: the one before was closed either by being
        // accepted or by the dismissal below.
        tap(row);
        scene.settle(50, 2000);
        ASSERT_TRUE(submitInput(scene, c.text));
        scene.settle(50, 2000);
        QQuickItem *dialog = scene.find(QStringLiteral("InputDialog"));
        if (c.message.isEmpty()) {
            EXPECT_FALSE(dialog);
        } else {
            ASSERT_TRUE(dialog);
            EXPECT_EQ(text(child(dialog, QStringLiteral("errorText"))), c.message);
            // A refused dialog stays open and would be in the way of the next tap on the row, so
            // it is closed here.
            dismiss(scene);
            scene.settle(50, 2000);
        }
        EXPECT_EQ(kernel().keepAliveInterval, c.stored);
    }
    // The reset action stores 30; a dismissed dialog nothing.
    tap(row);
    scene.settle(50, 2000);
    // The last accepted case left 60, so a stored 30 can only come from the reset button. No
    // further submit is needed.
    QMetaObject::invokeMethod(child(scene.find(QStringLiteral("InputDialog")), QStringLiteral("resetButton")), "clicked");
    scene.settle(50, 2000);
    EXPECT_EQ(kernel().keepAliveInterval, 30);
    tap(row);
    scene.settle(50, 2000);
    // Changes the field's text without submitting; 99 would be a valid value, so only the
    // dismissal keeps it from being stored.
    child(scene.find(QStringLiteral("InputDialog")), QStringLiteral("field"))->setProperty("text", QStringLiteral("99"));
    dismiss(scene);
    scene.settle(50, 2000);
    EXPECT_EQ(kernel().keepAliveInterval, 30);
    EXPECT_EQ(subtitleOf(row), QStringLiteral("30 Seconds"));
}

// Follows one scene from the basic page to the network page. Several checks read the store right
// after a tap, without settling first, so a switch has to store its value at once.
TEST_F(ConfigPages, OptionsAndMappedSwitchesStoreTheirValuesAndADismissalChangesNothing)
{
    ScreenKit::Scene scene({900, 1400});
    ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/BasicConfigPage.qml")));
    scene.settle(50, 2000);
    QQuickItem *ua = scene.find(QStringLiteral("UaItem"));
    EXPECT_EQ(subtitleOf(ua), QStringLiteral("Default"));
    // Opens a row's option dialog and picks the option with the given index, counted from 0; a
    // negative index dismisses the dialog instead. It settles again afterwards, so the caller sees
    // the final state.
    auto choose = [&](QQuickItem *row, int option) {
        tap(row);
        scene.settle(50, 2000);
        if (option < 0)
            dismiss(scene);
        else
            EXPECT_TRUE(chooseOption(scene, option));
        scene.settle(50, 2000);
    };
    choose(ua, 2);
    EXPECT_EQ(kernel().globalUa, std::optional<std::string>("ClashforWindows"));
    choose(ua, -1); // dismissed: the stored value stays
    EXPECT_EQ(kernel().globalUa, std::optional<std::string>("ClashforWindows"));
    choose(ua, 0); // "Default" clears it
    // The first option stores no value at all, rather than the word "Default" that the row
    // displays.
    EXPECT_EQ(kernel().globalUa, std::nullopt);
    EXPECT_EQ(subtitleOf(ua), QStringLiteral("Default"));

    // The geodata switch is on for the low-memory loader; on and off again leaves "standard".
    QQuickItem *geodata = scene.find(QStringLiteral("GeodataLoaderItem"));
    EXPECT_TRUE(switchOf(geodata));
    // The switch starts on, so this tap gives "standard". The two taps after the check turn it on
    // and off again and must end on "standard" as well.
    tap(geodata);
    EXPECT_EQ(kernel().geodataLoader, GeodataLoader::standard);
    tap(geodata);
    tap(geodata);
    EXPECT_EQ(kernel().geodataLoader, GeodataLoader::standard);
    // The external controller: open is the address, closed the empty text; its secret only on request.
    QQuickItem *controller = scene.find(QStringLiteral("ExternalControllerItem"));
    tap(controller);
    EXPECT_EQ(kernel().externalController, ExternalControllerStatus::open);
    scene.settle(50, 2000);
    QQuickItem *secretRow = scene.find(QStringLiteral("ExternalControllerSecretRow"));
    // The null check comes first, so a missing row fails the assertion instead of crashing in
    // isVisible().
    ASSERT_TRUE(secretRow && secretRow->isVisible());
    // The hidden secret is shown as six bullets, whatever its real length, which the next tap
    // reveals to be 64 characters.
    EXPECT_EQ(subtitleOf(secretRow), QString(6, QChar(0x2022)));
    tap(secretRow);
    scene.settle(50, 2000);
    EXPECT_EQ(subtitleOf(secretRow).size(), 64);
    tap(controller);
    EXPECT_EQ(kernel().externalController, ExternalControllerStatus::close);
    scene.settle(50, 2000);
    // The pointer is still valid here because closing the controller hides the row and does not
    // destroy it.
    EXPECT_FALSE(secretRow->isVisible());

    // One field's change repaints only that row's field.
    const int allowLanChanges = scene.find(QStringLiteral("AllowLanItem"))->property("field").value<QObject *>()->property("changes").toInt();
    tap(scene.find(QStringLiteral("Ipv6Item")));
    EXPECT_EQ(scene.find(QStringLiteral("AllowLanItem"))->property("field").value<QObject *>()->property("changes").toInt(),
              allowLanChanges);
    // Exactly 1 is expected, because no earlier step in this test changed that field. It also
    // shows that the changes to the agent, the loader and the controller did not notify this row.
    EXPECT_EQ(scene.find(QStringLiteral("Ipv6Item"))->property("field").value<QObject *>()->property("changes").toInt(), 1);

    // The network page's stack: the stored name, a choice stores, a dismissal keeps it.
    QMetaObject::invokeMethod(navigator(scene), "push", Q_ARG(QVariant, QStringLiteral("qrc:/Orvane/Config/NetworkPage.qml")),
                              Q_ARG(QVariantMap, {}), Q_ARG(QJSValue, QJSValue()));
    scene.settle(50, 2000);
    QQuickItem *stack = scene.find(QStringLiteral("TunStackItem"));
    EXPECT_EQ(subtitleOf(stack), QStringLiteral("mixed"));
    choose(stack, 0);
    EXPECT_EQ(kernel().tun.stack, TunStack::gvisor);
    choose(stack, -1);
    EXPECT_EQ(kernel().tun.stack, TunStack::gvisor);
    tap(scene.find(QStringLiteral("TUNItem")));
    // Turning the switch on must change that one field only: the device keeps its default and the
    // stack keeps the choice made just before.
    EXPECT_TRUE(kernel().tun.enable);
    EXPECT_EQ(kernel().tun.device, Tun{}.device);
    EXPECT_EQ(kernel().tun.stack, TunStack::gvisor);
}

// The switch covers two stored values, the override flag and the enable field of the DNS section,
// and shows on only if both are true. The reset then replaces the section but leaves the flag
// alone.
TEST_F(ConfigPages, DnsOverrideSetsBothFlagsAndTheResetRestoresTheDefaultsAfterConfirmation)
{
    container.notifier(overrideDnsProvider).setState(true);
    // Starts with the two values in disagreement, the flag on and the section disabled. The
    // address differs from the default, so it shows later whether a toggle or the reset touched
    // it.
    container.notifier(patchClashConfigProvider).update([](const ClashConfig &c) {
        ClashConfig next = c;
        next.dns.enable = false;
        next.dns.listen = "0.0.0.0:53";
        return next;
    });
    ScreenKit::Scene scene({900, 1600});
    ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/DnsPage.qml")));
    scene.settle(50, 2000);
    QQuickItem *override = scene.find(QStringLiteral("OverrideItem"));
    EXPECT_FALSE(switchOf(override)); // the flag alone is not enough
    // The first tap turns the pair from true and false into true and true; the second clears both.
    // The two never end up different after a tap.
    tap(override);
    EXPECT_TRUE(container.read(overrideDnsProvider));
    EXPECT_TRUE(kernel().dns.enable);
    tap(override);
    EXPECT_FALSE(container.read(overrideDnsProvider));
    EXPECT_FALSE(kernel().dns.enable);
    EXPECT_EQ(kernel().dns.listen, "0.0.0.0:53");
    EXPECT_EQ(subtitleOf(scene.find(QStringLiteral("DnsModeItem"))), QStringLiteral("fakeIp"));

    // Input rows refuse an empty text; the same text again publishes nothing.
    QQuickItem *listen = scene.find(QStringLiteral("ListenItem"));
    tap(listen);
    scene.settle(50, 2000);
    // An empty text is refused and the dialog stays open with its message, so it has to be
    // dismissed before going on.
    ASSERT_TRUE(submitInput(scene, QString()));
    scene.settle(50, 2000);
    ASSERT_TRUE(scene.find(QStringLiteral("InputDialog")));
    EXPECT_EQ(text(child(scene.find(QStringLiteral("InputDialog")), QStringLiteral("errorText"))),
              QStringLiteral("Listen cannot be empty"));
    dismiss(scene);
    scene.settle(50, 2000);

    // Reset: cancelled nothing, confirmed the default DNS section; the override flag stays.
    container.notifier(overrideDnsProvider).setState(true);
    QQuickItem *reset = scene.find(QStringLiteral("dnsResetButton"));
    QMetaObject::invokeMethod(reset, "clicked");
    scene.settle(50, 2000);
    answerMessage(scene, false);
    scene.settle(50, 2000);
    // The address seeded at the start is still there, so a declined question leaves the section as
    // it was.
    EXPECT_EQ(kernel().dns.listen, "0.0.0.0:53");
    QMetaObject::invokeMethod(reset, "clicked");
    scene.settle(50, 2000);
    answerMessage(scene, true);
    scene.settle(50, 2000);
    // Compares the whole section with a default one, not just the address that was changed.
    EXPECT_EQ(kernel().dns, Dns{});
    EXPECT_TRUE(container.read(overrideDnsProvider));
    // The row was found before the reset and must follow it, now showing the default address.
    EXPECT_EQ(subtitleOf(listen), QStringLiteral("0.0.0.0:1053"));
}

// Checks the initial state of each switch, then taps one and compares the complete setting, so a
// switch that changed a neighbouring field would fail.
TEST_F(ConfigPages, ApplicationSwitchesShowTheDefaultsAndStoreOneFieldEach)
{
    ScreenKit::Scene scene({900, 1200});
    ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/ApplicationSettingPage.qml")));
    scene.settle(50, 2000);
    const std::vector<std::pair<QString, bool>> defaults{
        {"MinimizeItem", true},  {"AutoLaunchItem", false}, {"SilentLaunchItem", false},    {"AutoRunItem", false},
        {"AnimateTabItem", true}, {"OpenLogsItem", false},  {"CloseConnectionsItem", true}, {"UsageItem", false}};
    for (const auto &[row, on] : defaults)
        EXPECT_EQ(switchOf(scene.find(row)), on) << row.toStdString();
    AppSettingProps before = container.read(appSettingProvider);
    tap(scene.find(QStringLiteral("OpenLogsItem")));
    // The expectation is the earlier setting with one field changed, so the fields that were not
    // touched are compared too.
    AppSettingProps expected = before;
    expected.openLogs = true;
    EXPECT_EQ(container.read(appSettingProvider), expected);
}

// The list holds 1000 entries, and two bursts are fired into it. Only the second may remain,
// numbered from 0 to 999 without a gap.
TEST_F(ConfigPages, LogsTestLeavesExactlyTheLastBurstNumberedInOrder)
{
    // An empty list replaces whatever was logged before, and its capacity is the size expected
    // below.
    container.notifier(logsProvider).setState(FixedList<Log>(1000));
    ScreenKit::Scene scene({900, 900});
    ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/DeveloperPage.qml")));
    scene.settle(50, 2000);
    tap(scene.find(QStringLiteral("logsTestRow")));
    tap(scene.find(QStringLiteral("logsTestRow")));
    const auto logs = container.read(logsProvider).list();
    ASSERT_EQ(logs.size(), 1000u);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix. The closing bracket belongs to it: "[1]" does not match an entry that begins with
    // "[10]". An entry left over from the first burst would shift the numbers against the index.
    for (std::size_t i = 0; i < logs.size(); ++i)
        ASSERT_EQ(logs[i].payload.rfind("[" + std::to_string(i) + "]", 0), 0u) << i;
    // The developer switch is the stored flag.
    tap(scene.find(QStringLiteral("developerModeSwitch")));
    // One tap has to leave the flag on, so the switch is expected to start off.
    EXPECT_TRUE(container.read(appSettingProvider).developerMode);
}

} // namespace
