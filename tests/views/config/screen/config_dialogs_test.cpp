// The port dialog's table, the hot-key recorder driven by synthesised key events, and the theme
// page re-theming the open page.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "config_screen_support.h"
#include "manager/hot_key_manager.h"
#include "plugins/recording_hot_key_backend.h"
#include "providers/settings_providers.h"
#include "state/provider_container.h"

namespace {

using namespace ConfigScreen;

// The base fixture supplies the container and the scene helpers; this one adds a single snapshot
// of the five ports and puts back the process-wide theme, which would otherwise carry one test's
// colours into the next.
class ConfigDialogs : public ConfigScreenTest
{
protected:
    void TearDown() override
    {
        // The base teardown runs first, and the theme is reset after it, so nothing the base does
        // can overwrite the default theme.
        ConfigScreenTest::TearDown();
        // The theme page re-themes the process-wide theme.
        Theme::instance()->setThemeProps(defaultThemeProps());
        // Called with no arguments, so the helper's own defaults apply, unlike the pages tests,
        // which pass a locale and a mode.
        prepare();
    }
    // Reads the stored configuration anew on each call, so it reports what was saved and not what
    // the dialog shows. The order is mixed, port, socks, redir, tproxy; the expected arrays and
    // the field list in the table test depend on it.
    std::array<std::int64_t, 5> ports()
    {
        const ClashConfig c = kernel();
        return {c.mixedPort, c.port, c.socksPort, c.redirPort, c.tproxyPort};
    }
};

// The field's object name belongs to the wrapper item; the text lives in a child named "input",
// and that child is what the typing helper needs.
QQuickItem *portInput(ScreenKit::Scene &scene, const QString &field)
{
    return child(scene.find(field), QStringLiteral("input"));
}

// Setting the text property from code does not emit textEdited, which Qt Quick reserves for user
// edits, so the signal is raised by hand after the text is in place. Handlers that listen for
// edits then see the new value.
void typeInto(QQuickItem *input, const QString &value)
{
    input->setProperty("text", value);
    QMetaObject::invokeMethod(input, "textEdited");
}

// Each case seeds the ports, opens the dialog through its row, fills the five inputs, submits,
// then compares both the stored ports and the messages. An accepted case must close the dialog; a
// refused one must leave it open and the seed untouched.
TEST_F(ConfigDialogs, PortDialogTable)
{
    // Position i here matches position i in the texts of a case and in the result of ports(), so a
    // reordering has to be made in all three.
    const QStringList fields{"mixedPortField", "portField", "socksPortField", "redirPortField", "tproxyPortField"};
    struct Case
    {
        // Doubles as the trace label on a failure and, with spaces turned to dashes, as the end of
        // the screenshot's name.
        const char *name;
        // One text per field, given even for fields the case leaves hidden, because a submit
        // checks hidden fields too.
        QStringList texts;
        // True presses the "more" button before typing; false leaves the extra fields collapsed.
        bool showMore;
        // Field -> message shown after the submit; empty when stored.
        std::map<QString, QString> messages;
        // The ports expected after the submit. A refused submit stores nothing, so those cases
        // list the seed, 7890 and four zeros, even when some of their fields were valid.
        std::array<std::int64_t, 5> stored;
    };
    // This message names no field, unlike the range and number ones, so both sides of a conflict
    // expect the same text.
    const QString conflict = QStringLiteral("Please enter a different port");
    // Ports run from 1024 to 49151 inclusive, with 0 meaning off: 1024 and 49151 are stored, 1023
    // and 49152 refused. Repeated zeros are no conflict, as the first case shows. "07890" clashes
    // with "7890" because the values are compared as numbers, and both fields get the message.
    const std::vector<Case> cases{
        {"range low edge", {"1024", "0", "0", "0", "0"}, false, {}, {1024, 0, 0, 0, 0}},
        {"range high edge", {"49151", "0", "0", "0", "0"}, false, {}, {49151, 0, 0, 0, 0}},
        {"below range", {"1023", "0", "0", "0", "0"}, false,
         {{"mixedPortField", "Mixed Port must be between 1024 and 49151"}}, {7890, 0, 0, 0, 0}},
        {"above range", {"49152", "0", "0", "0", "0"}, false,
         {{"mixedPortField", "Mixed Port must be between 1024 and 49151"}}, {7890, 0, 0, 0, 0}},
        {"conflict by number with a hidden field", {"7890", "07890", "0", "0", "0"}, false,
         {{"mixedPortField", conflict}, {"portField", conflict}}, {7890, 0, 0, 0, 0}},
        {"hidden word", {"7890", "0", "abc", "0", "0"}, false, {{"socksPortField", "Socks Port must be a number"}},
         {7890, 0, 0, 0, 0}},
        {"hidden out of range", {"7890", "0", "0", "80", "0"}, false,
         {{"redirPortField", "Redir Port must be between 1024 and 49151"}}, {7890, 0, 0, 0, 0}},
        {"all five shown and distinct", {"7891", "7892", "7893", "7894", "7895"}, true, {}, {7891, 7892, 7893, 7894, 7895}},
        {"shown zeros are off", {"7896", "0", "0", "0", "0"}, true, {}, {7896, 0, 0, 0, 0}},
    };
    // The cases share one container, so what one stores is still there when the next begins; the
    // seeding below makes them independent of their order.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The updater gets the current configuration as const and returns a changed copy, so
        // fields other than the ports keep their values.
        container.notifier(patchClashConfigProvider).update([](const ClashConfig &k) {
            ClashConfig next = k;
            next.mixedPort = 7890;
            next.port = next.socksPort = next.redirPort = next.tproxyPort = 0;
            return next;
        });
        // A new scene for each case means no open dialog, typed text or expanded section survives
        // from the case before.
        ScreenKit::Scene scene({600, 900});
        ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/BasicConfigPage.qml")));
        scene.settle(50, 2000);
        tap(scene.find(QStringLiteral("PortItem")));
        scene.settle(50, 2000);
        QQuickItem *dialog = scene.find(QStringLiteral("_PortDialog"));
        // A failed ASSERT leaves the whole test function, not just this case, so the remaining
        // cases would not run.
        ASSERT_TRUE(dialog);
        // Must come before the typing and the submit, so that the case with five ports is
        // submitted with its fields shown.
        if (c.showMore)
            QMetaObject::invokeMethod(scene.find(QStringLiteral("moreButton")), "clicked");
        // Inputs are found by name whether or not their field is visible, which is how a collapsed
        // field receives text such as "abc" or "80".
        for (int i = 0; i < 5; ++i)
            typeInto(portInput(scene, fields[i]), c.texts[i]);
        QMetaObject::invokeMethod(scene.find(QStringLiteral("submitButton")), "clicked");
        scene.settle(50, 2000);
        // The dialog with its messages, for people to look at.
        if (!c.messages.empty())
            scene.save(screenshotDir() + QStringLiteral("/port-dialog-") + QString::fromLatin1(c.name).replace(' ', '-'));
        // Checked for accepted and refused cases alike: a refusal that still stored its valid
        // fields would fail here.
        EXPECT_EQ(ports(), c.stored);
        if (c.messages.empty()) {
            EXPECT_FALSE(scene.find(QStringLiteral("_PortDialog"))) << "a valid submit closes the dialog";
            continue;
        }
        ASSERT_TRUE(scene.find(QStringLiteral("_PortDialog")));
        // Goes through all five fields, not only those with an expected message, so a stray
        // message on another field fails too.
        for (const QString &field : fields) {
            QQuickItem *error = child(scene.find(field), QStringLiteral("errorText"));
            const auto expected = c.messages.find(field);
            // An error label that is not visible counts as no message, whatever text it still
            // holds. In Qt Quick isVisible() is also false when a parent is hidden, so a message
            // inside a collapsed field reads as empty.
            const QString shown = error->isVisible() ? text(error) : QString();
            EXPECT_EQ(shown, expected == c.messages.end() ? QString() : expected->second) << field.toStdString();
            if (expected != c.messages.end()) {
                // In the hidden-field cases the refused submit has to reveal the field; otherwise
                // the user would see a dialog that will not close and no reason for it.
                EXPECT_TRUE(scene.find(field)->isVisible()) << "the field with the message is shown";
            }
        }
    }
}

// The steps build on each other: 9000 and 9001 are seeded, a dismissal and a cancelled reset keep
// them, a confirmed reset gives 7890, and Enter then stores 8123.
TEST_F(ConfigDialogs, PortDialogResetAndEnterAndATapOutside)
{
    // Two ports differ from what a reset stores, so both a kept value and a reset one can be told
    // apart. The other three are left as the fixture set them and are expected to be 0.
    container.notifier(patchClashConfigProvider).update([](const ClashConfig &k) {
        ClashConfig next = k;
        next.mixedPort = 9000;
        next.socksPort = 9001;
        return next;
    });
    ScreenKit::Scene scene({600, 900});
    ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/BasicConfigPage.qml")));
    scene.settle(50, 2000);
    // Looks the dialog up again on each call, because the steps in between close it and an earlier
    // pointer must not be reused. The result is null when it did not open.
    auto open = [&] {
        tap(scene.find(QStringLiteral("PortItem")));
        scene.settle(50, 2000);
        return scene.find(QStringLiteral("_PortDialog"));
    };
    // A tap outside: nothing stored, whatever was typed.
    ASSERT_TRUE(open());
    // 9100 lies inside the valid range, so only the missing submit can explain why it is not
    // stored.
    typeInto(portInput(scene, QStringLiteral("mixedPortField")), QStringLiteral("9100"));
    dismiss(scene);
    scene.settle(50, 2000);
    EXPECT_EQ(ports(), (std::array<std::int64_t, 5>{9000, 0, 9001, 0, 0}));

    // Reset: cancelled keeps the dialog open and the ports; confirmed stores 7890 and four zeros.
    ASSERT_TRUE(open());
    // The reset button changes nothing by itself; it opens a question, which answerMessage() then
    // declines or accepts.
    QMetaObject::invokeMethod(scene.find(QStringLiteral("resetButton")), "clicked");
    scene.settle(50, 2000);
    answerMessage(scene, false);
    scene.settle(50, 2000);
    EXPECT_TRUE(scene.find(QStringLiteral("_PortDialog")));
    EXPECT_EQ(ports(), (std::array<std::int64_t, 5>{9000, 0, 9001, 0, 0}));
    // The cancelled reset left the dialog open, so its button is pressed again without reopening.
    QMetaObject::invokeMethod(scene.find(QStringLiteral("resetButton")), "clicked");
    scene.settle(50, 2000);
    answerMessage(scene, true);
    scene.settle(50, 2000);
    EXPECT_FALSE(scene.find(QStringLiteral("_PortDialog")));
    EXPECT_EQ(ports(), (std::array<std::int64_t, 5>{7890, 0, 0, 0, 0}));
    // The row behind the dialog follows the store: its subtitle is the mixed port alone, not the
    // other four.
    EXPECT_EQ(subtitleOf(scene.find(QStringLiteral("PortItem"))), QStringLiteral("7890"));

    // Enter in a field submits.
    ASSERT_TRUE(open());
    QQuickItem *mixed = portInput(scene, QStringLiteral("mixedPortField"));
    typeInto(mixed, QStringLiteral("8123"));
    // Key events sent to a window go to the item with active focus. typeInto() only sets a
    // property and moves no focus, so without this call Return might not reach the field.
    mixed->forceActiveFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Press and release are both delivered, as a keyboard would, so the test does not depend on
    // which of the two triggers the submit.
    QCoreApplication::sendEvent(scene.window(), &press);
    QCoreApplication::sendEvent(scene.window(), &release);
    scene.settle(50, 2000);
    EXPECT_EQ(kernel().mixedPort, 8123);
    EXPECT_FALSE(scene.find(QStringLiteral("_PortDialog")));
}

// Sends one key event straight to the window. sendEvent() delivers synchronously and takes no
// ownership, so an event on the stack is enough. The text stays empty for keys that produce no
// character, such as Control or F5.
void key(QQuickWindow *window, QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers, const QString &text = {})
{
    QKeyEvent event(type, qtKey, modifiers, text);
    QCoreApplication::sendEvent(window, &event);
}

// One scene carries the list of bindings through four attempts: a valid combination is stored, the
// same one for another action is refused, a key without a modifier is refused, and a removal
// appends an unbound entry. The size checks rely on that order.
TEST_F(ConfigDialogs, HotKeyRecorderRecordsCtrlShiftKRefusesConflictsAndStores)
{
    ScreenKit::Scene scene({700, 800});
    ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/HotKeyPage.qml")));
    scene.settle(50, 2000);
    // This pointer is used again after the recorder has closed, to check that the same row now
    // shows its new binding.
    QQuickItem *start = scene.find(QStringLiteral("hotKeyRow_start"));
    EXPECT_EQ(subtitleOf(start), QStringLiteral("No HotKey"));
    tap(start);
    scene.settle(50, 2000);
    ASSERT_TRUE(scene.find(QStringLiteral("HotKeyRecorder")));
    // Before any key arrives the recorder shows its prompt; the recorded keys take its place once
    // something was pressed.
    EXPECT_TRUE(scene.find(QStringLiteral("pressKeyboard"))->isVisible());

    // The modifier flags grow with each press as they would on a real keyboard: Control, then
    // Control and Shift, then both with K. The recorder thus ends on the full combination. The
    // same sequence is replayed later to provoke the conflict.
    auto pressCtrlShiftK = [&] {
        key(scene.window(), QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        key(scene.window(), QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
        key(scene.window(), QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("K"));
        // Releases never change what was recorded.
        key(scene.window(), QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("K"));
        // The flags on a release already lack the key being released, so the last event carries no
        // modifier at all. A recorder that followed releases would end up with nothing recorded.
        key(scene.window(), QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier);
        key(scene.window(), QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        scene.settle(50, 2000);
    };
    pressCtrlShiftK();
    ASSERT_TRUE(scene.find(QStringLiteral("recordedKeys"))->isVisible());
    QQuickItem *keyBox = scene.find(QStringLiteral("keyBox"));
    // The character key has a box of its own, joined to the modifiers by a visible plus sign.
    EXPECT_EQ(text(child(keyBox, QStringLiteral("keyLabel"))), QStringLiteral("K"));
    EXPECT_TRUE(scene.find(QStringLiteral("plus"))->isVisible());
    QMetaObject::invokeMethod(scene.find(QStringLiteral("confirmButton")), "clicked");
    scene.settle(50, 2000);
    const auto stored = container.read(hotKeyActionsProvider);
    ASSERT_EQ(stored.size(), 1u);
    // The key is stored as a usage number and not as Qt's key code; 0x0007000E is the value the
    // next test names kKeyK.
    EXPECT_EQ(stored[0], (HotKeyAction{HotAction::start, 0x0007000E, {KeyboardModifier::control, KeyboardModifier::shift}}));
    // The subtitle puts the modifiers first, separated by a space, then a plus sign and the key.
    EXPECT_EQ(subtitleOf(start), QStringLiteral("CTRL SHIFT+K"));

    // The same combination for another action: the conflict message, nothing stored.
    tap(scene.find(QStringLiteral("hotKeyRow_view")));
    scene.settle(50, 2000);
    pressCtrlShiftK();
    QMetaObject::invokeMethod(scene.find(QStringLiteral("confirmButton")), "clicked");
    scene.settle(50, 2000);
    // The refusal appears as a separate dialog, which has to be answered before the next row can
    // be tapped.
    QQuickItem *message = scene.find(QStringLiteral("ConfirmDialog"));
    ASSERT_TRUE(message);
    EXPECT_EQ(text(child(message, QStringLiteral("messageText"))), QStringLiteral("Hotkey conflict"));
    answerMessage(scene, true);
    scene.settle(50, 2000);
    // Still one entry: the refused combination was neither added for the second action nor taken
    // away from the first.
    EXPECT_EQ(container.read(hotKeyActionsProvider).size(), 1u);

    // A key without a modifier: the correct-hotkey message.
    tap(scene.find(QStringLiteral("hotKeyRow_view")));
    scene.settle(50, 2000);
    // F5 comes with no modifier, which is enough for a refusal even though no other action uses
    // the key.
    key(scene.window(), QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QMetaObject::invokeMethod(scene.find(QStringLiteral("confirmButton")), "clicked");
    scene.settle(50, 2000);
    // The earlier message has been answered and is gone, so the pointer is fetched again.
    message = scene.find(QStringLiteral("ConfirmDialog"));
    ASSERT_TRUE(message);
    EXPECT_EQ(text(child(message, QStringLiteral("messageText"))), QStringLiteral("Please enter the correct hotkey"));
    answerMessage(scene, true);
    scene.settle(50, 2000);

    // Remove on an action without an entry appends an unbound one.
    tap(scene.find(QStringLiteral("hotKeyRow_tun")));
    scene.settle(50, 2000);
    QMetaObject::invokeMethod(scene.find(QStringLiteral("removeButton")), "clicked");
    scene.settle(50, 2000);
    const auto after = container.read(hotKeyActionsProvider);
    // Two entries, not three, which also shows that the refused F5 stored nothing.
    ASSERT_EQ(after.size(), 2u);
    // The removal is kept as an entry that names the action but has no key and no modifiers. It
    // sits at index 1, after the binding for start.
    EXPECT_EQ(after[1], (HotKeyAction{HotAction::tun, std::nullopt, {}}));
    scene.save(screenshotDir() + QStringLiteral("/hotkeys"));
}

// A recording backend stands in for the system, so the test can see which keys are registered at
// each moment. The manager must let go of them while the recorder is open and take them back, with
// any new one, as soon as it closes.
TEST_F(ConfigDialogs, TheRecorderSuspendsTheSystemWideKeysAndTheNewBindingReachesTheManager)
{
    constexpr std::uint32_t kKeyM = 0x00070010;
    constexpr std::uint32_t kKeyK = 0x0007000E;
    // Replaces the list outright, ignoring the old one, so the manager starts with exactly one
    // known binding.
    container.notifier(hotKeyActionsProvider).update([](const std::vector<HotKeyAction> &) {
        return std::vector<HotKeyAction>{{HotAction::mode, kKeyM, {KeyboardModifier::control, KeyboardModifier::alt}}};
    });
    // The manager is given the backend's address and a callback that refers to ran. Both are
    // declared before it, so they are destroyed after it.
    RecordingHotKeyBackend backend;
    std::vector<HotAction> ran;
    HotKeyManager manager(container, &backend, [&](HotAction action) { ran.push_back(action); });
    // Reduces the backend's entries to their key usages in registration order. The comparisons
    // below are between vectors, so the order counts as well as the content.
    auto registeredUsages = [&] {
        std::vector<std::uint32_t> usages;
        for (const auto &entry : backend.registered)
            usages.push_back(entry.key.usage);
        return usages;
    };
    // Registration is awaited rather than assumed to be finished when the constructor returns. It
    // also makes the later check for an empty list meaningful, since something was registered
    // before.
    ASSERT_TRUE(waitUntil([&] { return registeredUsages() == std::vector<std::uint32_t>{kKeyM}; }));

    ScreenKit::Scene scene({700, 800});
    ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/HotKeyPage.qml")));
    scene.settle(50, 2000);
    tap(scene.find(QStringLiteral("hotKeyRow_start")));
    scene.settle(50, 2000);
    ASSERT_TRUE(scene.find(QStringLiteral("HotKeyRecorder")));
    // While the recorder listens nothing is grabbed system-wide, so the combination reaches it.
    ASSERT_TRUE(waitUntil([&] { return backend.registered.empty(); }));
    key(scene.window(), QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    key(scene.window(), QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    key(scene.window(), QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("K"));
    scene.settle(50, 2000);
    // Recording the combination must not bring any registration back; that has to wait until the
    // recorder closes.
    EXPECT_TRUE(backend.registered.empty());
    QMetaObject::invokeMethod(scene.find(QStringLiteral("confirmButton")), "clicked");
    scene.settle(50, 2000);
    EXPECT_FALSE(scene.find(QStringLiteral("HotKeyRecorder")));

    // Closing the recorder lifts the suspension: the old and the new binding are registered.
    ASSERT_TRUE(waitUntil([&] { return registeredUsages() == std::vector<std::uint32_t>{kKeyM, kKeyK}; }))
        << ::testing::PrintToString(backend.calls);
    // Presses K first and M second, so ran must read start, then mode. K maps to start because the
    // recorder was opened from that row.
    EXPECT_TRUE(backend.press(kKeyK, {KeyboardModifier::control, KeyboardModifier::shift}));
    EXPECT_TRUE(backend.press(kKeyM, {KeyboardModifier::control, KeyboardModifier::alt}));
    EXPECT_EQ(ran, (std::vector<HotAction>{HotAction::start, HotAction::mode}));

    // A recorder dismissed without a choice also gives the keys back.
    tap(scene.find(QStringLiteral("hotKeyRow_view")));
    scene.settle(50, 2000);
    // Waiting for the empty list before dismissing matters: otherwise the final check could pass
    // on bindings that had never been released.
    ASSERT_TRUE(waitUntil([&] { return backend.registered.empty(); }));
    dismiss(scene);
    scene.settle(50, 2000);
    // The recorder for the view action closed with no key pressed, so the same two bindings return
    // and no third one appears.
    ASSERT_TRUE(waitUntil([&] { return registeredUsages() == std::vector<std::uint32_t>{kKeyM, kKeyK}; }));
}

// Runs the same path once in light and once in dark: pick a preset, pick the mode, change the text
// scale, reset. After each choice both the stored setting and the live theme are compared, so a
// value that is stored but not applied fails.
TEST_F(ConfigDialogs, ThemeChoicesReThemeTheOpenPageAtOnce)
{
    Theme *theme = Theme::instance();
    // From here on changes to the setting reach the shared theme. It is connected once, before the
    // loop, as the theme object is the same for both passes.
    theme->followThemeSetting(container);
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        // Starts each pass from the default setting, which the expected chips and selected items
        // below rely on.
        container.notifier(themeSettingProvider).setState(defaultThemeProps());
        ScreenKit::Scene scene({420, 1300});
        ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/ThemePage.qml")));
        scene.settle(50, 2000);
        ASSERT_TRUE(scene.find(QStringLiteral("ThemeView"))) << scene.errors().join('\n').toStdString();
        // Collects chip texts by number until a lookup returns null. The numbering must have no
        // gap, or the chips after it would be missed.
        auto chips = [&] {
            QStringList list;
            for (int i = 0; QQuickItem *chip = scene.find(QStringLiteral("themeChip%1").arg(i)); ++i)
                list << text(child(chip, QStringLiteral("chipText")));
            return list;
        };
        EXPECT_EQ(chips(), (QStringList{"Light", "Content", "#8DB4C9", "Close"}));
        // The reset button is offered only when the setting differs from the defaults, so at this
        // point it must be hidden.
        EXPECT_FALSE(scene.find(QStringLiteral("themeResetButton"))->isVisible());
        EXPECT_EQ(text(scene.find(QStringLiteral("typographyLine"))), QStringLiteral("字体风格：Zen Maru Gothic"));
        EXPECT_TRUE(scene.find(QStringLiteral("_StyleSeedItem0"))->property("selected").toBool());
        EXPECT_TRUE(scene.find(QStringLiteral("ThemeModeItem_light"))->property("selected").toBool());

        // Taken before any choice, as the later checks only ask that the colours changed and not
        // which ones they became.
        const QColor surfaceBefore = theme->surface();
        const QColor primaryBefore = theme->primary();
        // A preset: stored, and the theme follows at once.
        QMetaObject::invokeMethod(scene.find(QStringLiteral("_StyleSeedItem1")), "clicked");
        scene.settle(50, 2000);
        EXPECT_EQ(container.read(themeSettingProvider).primaryColor, std::optional<std::int64_t>(0xFFFFB3C9));
        EXPECT_NE(theme->primary(), primaryBefore);
        EXPECT_TRUE(scene.find(QStringLiteral("_StyleSeedItem1"))->property("selected").toBool());
        EXPECT_TRUE(scene.find(QStringLiteral("themeResetButton"))->isVisible());
        // The mode.
        QMetaObject::invokeMethod(scene.find(QStringLiteral("ThemeModeItem_") + mode), "clicked");
        scene.settle(50, 2000);
        EXPECT_EQ(theme->dark(), mode == QStringLiteral("dark"));
        if (mode == QStringLiteral("dark")) {
            // Checked only for dark, because choosing light from the light default need not change
            // the surface.
            EXPECT_NE(theme->surface(), surfaceBefore);
            // The chosen style is told from the others at a glance: its edge against theirs.
            scene.settle(50, 2000);
            // A fixed pixel format makes the colours read below independent of whatever format the
            // grab returns.
            const QImage image = scene.grab().convertToFormat(QImage::Format_RGB32);
            // Samples one unit inside the card's left edge, halfway down. pixel() counts device
            // pixels, so the scene point is multiplied by the device pixel ratio: at a ratio of 2,
            // the point (21, 100) is read at (42, 200).
            const auto edge = [&](const char *name) {
                QQuickItem *card = scene.find(QString::fromLatin1(name));
                return QColor(image.pixel((card->mapToScene(QPointF(1, card->height() / 2)) * image.devicePixelRatio()).toPoint()));
            };
            const QColor chosen = edge("_StyleSeedItem1");
            const QColor other = edge("_StyleSeedItem2");
            // Adds up the differences of the three channels, out of a possible 765. Thirty steps
            // in each channel give exactly 90 and just pass.
            EXPECT_GE(std::abs(chosen.red() - other.red()) + std::abs(chosen.green() - other.green())
                          + std::abs(chosen.blue() - other.blue()),
                      90)
                << chosen.name().toStdString() << " against " << other.name().toStdString();
            // Pure black.
            tap(scene.find(QStringLiteral("_PureBlackItem")));
            scene.settle(50, 2000);
            EXPECT_EQ(theme->surface(), QColor(Qt::black));
            // Reads the page's own colour as well as the theme's, so a page that failed to follow
            // the theme would be noticed.
            EXPECT_EQ(scene.find(QStringLiteral("ThemeView"))->property("color").value<QColor>(), QColor(Qt::black));
        }
        // Text scaling: off greys the slider out; on lets it store its values.
        QQuickItem *slider = scene.find(QStringLiteral("textScaleSlider"));
        // The switch for text scaling is off by default, so the slider has to be disabled and its
        // mask active until the row is tapped.
        EXPECT_FALSE(slider->isEnabled());
        EXPECT_TRUE(scene.find(QStringLiteral("textScaleMask"))->property("disabled").toBool());
        tap(scene.find(QStringLiteral("_TextScaleFactorItem")));
        scene.settle(50, 2000);
        EXPECT_TRUE(slider->isEnabled());
        // Setting the value from code does not emit moved, which the Qt Quick slider reserves for
        // user interaction, so the signal is raised separately and after the value.
        slider->setProperty("value", 1.2);
        QMetaObject::invokeMethod(slider, "moved");
        scene.settle(50, 2000);
        EXPECT_DOUBLE_EQ(container.read(themeSettingProvider).textScale.scale, 1.2);
        EXPECT_DOUBLE_EQ(theme->textScale(), 1.2);
        EXPECT_EQ(text(scene.find(QStringLiteral("textScalePercent"))), QStringLiteral("120%"));
        EXPECT_TRUE(chips().contains(QStringLiteral("120%")));
        // The mode is part of the name, so the second pass does not overwrite the first picture.
        scene.save(screenshotDir() + QStringLiteral("/theme-") + mode);

        // Reset after confirmation: every field back, the button gone.
        QMetaObject::invokeMethod(scene.find(QStringLiteral("themeResetButton")), "clicked");
        scene.settle(50, 2000);
        answerMessage(scene, true);
        scene.settle(50, 2000);
        // Compares the whole setting, so the preset, the mode, pure black and the text scale must
        // all have gone back.
        EXPECT_EQ(container.read(themeSettingProvider), defaultThemeProps());
        EXPECT_FALSE(scene.find(QStringLiteral("themeResetButton"))->isVisible());
    }
}

} // namespace
