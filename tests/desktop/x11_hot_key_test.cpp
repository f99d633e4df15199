/*
 * Tests global hot keys against a live X server, with xdotool pressing the keys and a second X
 * connection playing another program. A press comes back as an event some time later, so the tests
 * wait for counters raised by the handlers instead of checking right after it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include "common/app_error.h"
#include "plugins/hot_key_codes.h"
#include "plugins/x11_hot_key_backend.h"
#include "support/async_test.h"

namespace {

// The upper 16 bits are the usage page, 0x0007 for the keyboard, and the lower 16 the key on that
// page.
constexpr std::uint32_t kKeyK = 0x0007000e;
constexpr std::uint32_t kKeyJ = 0x0007000d;
constexpr std::uint32_t kF7 = 0x00070040;

// Presses a combination on the display as a user would (XTEST through xdotool).
void press(const char *combination)
{
    // A failed assertion in this helper leaves only the helper; the calling test is marked failed
    // but goes on.
    QProcess xdotool;
    xdotool.start(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("key"), QString::fromLatin1(combination)});
    ASSERT_TRUE(xdotool.waitForFinished(20000));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

class X11HotKeys : public ::testing::Test
{
protected:
    // A skip or fatal failure here keeps the test body from running, so the bodies use backend
    // without a null check.
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        if (!QFile::exists(QStringLiteral("/usr/bin/xdotool")))
            GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh)";
        backend = X11HotKeyBackend::fromApplication();
        ASSERT_TRUE(backend);
    }
    std::unique_ptr<X11HotKeyBackend> backend;
};

} // namespace

TEST_F(X11HotKeys, AGrabOnQtsConnectionFiresWhenTheKeysArePressed)
{
    int fired = 0;
    int other = 0;
    runTask(backend->registerHotKey({"k", kKeyK, {KeyboardModifier::control, KeyboardModifier::alt}}, [&] { ++fired; }));
    runTask(backend->registerHotKey({"f7", kF7, {KeyboardModifier::shift}}, [&] { ++other; }));
    press("ctrl+alt+k");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 20000));
    press("shift+F7");
    ASSERT_TRUE(QTest::qWaitFor([&] { return other == 1; }, 20000));
    // Still 1 after the second combination, so Shift+F7 did not run the first handler.
    EXPECT_EQ(fired, 1);

    // Once unregistered the combination reaches nobody: pressed before one that is grabbed again,
    // it would have been seen first.
    runTask(backend->unregisterAll());
    // Raises the same counter as F7 did, so it goes from 1 to 2 when Ctrl+J arrives.
    runTask(backend->registerHotKey({"j", kKeyJ, {KeyboardModifier::control}}, [&] { ++other; }));
    press("ctrl+alt+k");
    press("ctrl+j");
    ASSERT_TRUE(QTest::qWaitFor([&] { return other == 2; }, 20000));
    EXPECT_EQ(fired, 1);
    runTask(backend->unregisterAll());
}

TEST_F(X11HotKeys, ACombinationAnotherClientHoldsIsRefused)
{
    // Another program on the same display grabs Ctrl+Shift+K first.
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_setup_t *setup = xcb_get_setup(other);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    // Both ends of the keycode range count, hence the + 1: 8 to 255 would be 248 keycodes.
    xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
        other, xcb_get_keyboard_mapping(other, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1), nullptr);
    ASSERT_TRUE(map);
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(map);
    // The symbols lie inside the reply, so they are copied before it is freed. The table is flat,
    // with keysyms_per_keycode entries for each keycode: at 7 per code and a minimum of 8, index
    // 15 belongs to keycode 10.
    const std::vector<std::uint32_t> table(symbols, symbols + xcb_get_keyboard_mapping_keysyms_length(map));
    // 0x6b is the keysym of lowercase k.
    const auto keycode = HotKeyCodes::keycodeForKeysym(0x6b, table, setup->min_keycode, map->keysyms_per_keycode);
    std::free(map);
    ASSERT_TRUE(keycode);
    const std::uint16_t mods = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
    // The checked form waits for the server's answer, so the grab is certainly in place before the
    // backend tries the same combination.
    xcb_generic_error_t *error = xcb_request_check(
        other, xcb_grab_key_checked(other, 1, root, mods, *keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);

    EXPECT_THROW(runTask(backend->registerHotKey({"k", kKeyK, {KeyboardModifier::control, KeyboardModifier::shift}}, [] {})),
                 AppError);
    // The key itself is valid, so only the modifier can cause the refusal.
    EXPECT_THROW(runTask(backend->registerHotKey({"fn", kKeyK, {KeyboardModifier::fn}}, [] {})), AppError)
        << "Fn has no X modifier";
    EXPECT_THROW(runTask(backend->registerHotKey({"none", 0x000c00e9, {KeyboardModifier::control}}, [] {})), AppError)
        << "a key outside the keyboard page";
    // Closing the connection makes the server release its grab.
    xcb_disconnect(other);
}
