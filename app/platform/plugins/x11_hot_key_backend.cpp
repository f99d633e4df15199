/*
 * Turns a hot key into passive X11 grabs and runs its action when the matching key press arrives.
 * Registration translates the key to a keysym and then to a keycode of the current keyboard map,
 * grabs it once for each lock state that is to be ignored, and stores keycode, modifiers and
 * action in m_grabs. The event filter looks presses up in that list, so an entry must exist for
 * exactly as long as its grabs do. lockMaskFor decides for both sides which locks are ignored,
 * which keeps grabbing and matching in step.
 */
#if defined(__linux__)

#include "x11_hot_key_backend.h"

#include <cstdlib>
#include <string>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include "common/app_error.h"
#include "hot_key_codes.h"

namespace {

// The modifier bits compared on a key press. Num Lock and the pointer buttons are left out, so
// their state never prevents a match.
constexpr std::uint16_t kRelevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4
                                    | XCB_MOD_MASK_LOCK;
// Num Lock is Mod2 on every common keyboard map.
constexpr std::uint16_t kNumLock = XCB_MOD_MASK_2;
// Every grab is made once per state of the two locks.
constexpr std::uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, kNumLock, XCB_MOD_MASK_LOCK | kNumLock};

std::uint16_t xModifier(KeyboardModifier modifier)
{
    switch (modifier) {
    case KeyboardModifier::alt:
        return XCB_MOD_MASK_1;
    case KeyboardModifier::control:
        return XCB_MOD_MASK_CONTROL;
    case KeyboardModifier::shift:
        return XCB_MOD_MASK_SHIFT;
    case KeyboardModifier::meta:
        return XCB_MOD_MASK_4;
    case KeyboardModifier::capsLock:
        return XCB_MOD_MASK_LOCK;
    case KeyboardModifier::fn:
        break;
    }
    throw AppError("The Fn key cannot be part of a global hot key on this desktop");
}

// Asks the server for the whole keyboard map and waits for the reply. Throws when there is no
// reply or when no key carries the symbol.
std::uint8_t keycodeFor(xcb_connection_t *connection, std::uint32_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const std::uint8_t first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, first, static_cast<std::uint8_t>(count)), nullptr);
    if (!reply)
        throw AppError("The X server gave no keyboard map");
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(reply);
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
    // Copied because the symbols lie inside the reply, which is freed below. The list is flat,
    // with "per" symbols for each keycode from "first" on: with first 8 and per 7, entry 15
    // belongs to keycode 10.
    std::vector<std::uint32_t> table(symbols, symbols + length);
    const int per = reply->keysyms_per_keycode;
    std::free(reply);
    const auto code = HotKeyCodes::keycodeForKeysym(keysym, table, first, per);
    if (!code)
        throw AppError("No key of this keyboard gives the hot key's symbol");
    return *code;
}

} // namespace

std::unique_ptr<X11HotKeyBackend> X11HotKeyBackend::fromApplication()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    // The connection stays Qt's and is not closed by the backend. Grabs are made on the root
    // window of the first screen.
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return nullptr;
    return std::unique_ptr<X11HotKeyBackend>(new X11HotKeyBackend(connection, screen->root));
}

X11HotKeyBackend::X11HotKeyBackend(xcb_connection_t *connection, std::uint32_t root)
    : m_connection(connection), m_root(root)
{
    // Needs an existing application object; fromApplication has made sure of that.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKeyBackend::~X11HotKeyBackend()
{
    if (auto *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    for (const auto &grab : m_grabs)
        for (const std::uint16_t locks : kLockVariants)
            xcb_ungrab_key(m_connection, grab.keycode, m_root, static_cast<std::uint16_t>(grab.modifiers | locks));
    xcb_flush(m_connection);
}

std::uint16_t X11HotKeyBackend::lockMaskFor(std::uint16_t modifiers) const
{
    // Caps Lock is ignored unless the combination asks for it.
    return (modifiers & XCB_MOD_MASK_LOCK) ? kNumLock : static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | kNumLock);
}

QCoro::Task<void> X11HotKeyBackend::unregisterAll()
{
    // Releases all four lock states whatever the combination. When Caps Lock is part of it, two of
    // the masks repeat, and releasing a key twice does nothing.
    for (const auto &grab : m_grabs)
        for (const std::uint16_t locks : kLockVariants)
            xcb_ungrab_key(m_connection, grab.keycode, m_root, static_cast<std::uint16_t>(grab.modifiers | locks));
    m_grabs.clear();
    xcb_flush(m_connection);
    co_return;
}

// A key without a symbol, an Fn modifier or a missing keycode throws before anything is grabbed,
// so m_grabs and the server stay unchanged.
QCoro::Task<void> X11HotKeyBackend::registerHotKey(HotKeyRegistration key, std::function<void()> onKeyDown)
{
    const auto keysym = HotKeyCodes::x11Keysym(key.usage);
    if (!keysym)
        throw AppError("The key of this hot key has no X11 symbol");
    std::uint16_t modifiers = 0;
    for (const auto modifier : key.modifiers)
        modifiers |= xModifier(modifier);
    const std::uint8_t keycode = keycodeFor(m_connection, *keysym);
    const std::uint16_t lockMask = lockMaskFor(modifiers);
    std::vector<xcb_void_cookie_t> cookies;
    for (const std::uint16_t locks : kLockVariants) {
        // Skips the variants with a lock that belongs to the combination. With Caps Lock in it
        // only the plain and the Num Lock variants remain, two grabs instead of four.
        if (locks & ~lockMask)
            continue;
        cookies.push_back(xcb_grab_key_checked(m_connection, 1, m_root, static_cast<std::uint16_t>(modifiers | locks),
                                               keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool refused = false;
    // Waits for the server's answer to each grab. The loop goes on after a refusal so that every
    // answer is collected, and each error has to be freed here.
    for (const auto cookie : cookies) {
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    // All or nothing: some variants may have been granted before another was refused, and they are
    // released so that no key stays grabbed without an entry in m_grabs.
    if (refused) {
        for (const std::uint16_t locks : kLockVariants)
            if (!(locks & ~lockMask))
                xcb_ungrab_key(m_connection, keycode, m_root, static_cast<std::uint16_t>(modifiers | locks));
        xcb_flush(m_connection);
        throw AppError("Another program holds this hot key");
    }
    m_grabs.push_back(Grab{keycode, modifiers, std::move(onKeyDown)});
    co_return;
}

bool X11HotKeyBackend::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks events sent by another client and is masked off before the type is
    // compared.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    // Presses reported to any other window are ordinary input and are left to Qt.
    if (press->root != m_root || press->event != m_root)
        return false;
    for (const auto &grab : m_grabs) {
        // For Ctrl+Shift (0x05) the mask is 0x4D. A press with both locks on has state 0x17, and
        // 0x17 & 0x4D is 0x05, a match; with Alt held as well the result is 0x0D and the entry is
        // passed over.
        const std::uint16_t relevant = static_cast<std::uint16_t>(kRelevant & ~(lockMaskFor(grab.modifiers)));
        if (press->detail != grab.keycode || (press->state & relevant) != grab.modifiers)
            continue;
        // Run after the event has been handled: the action may open or close windows.
        auto action = grab.onKeyDown;
        // The lambda holds its own copy of the action, so a call already queued still works if
        // unregisterAll clears m_grabs first.
        QTimer::singleShot(0, qApp, [action] {
            if (action)
                action();
        });
        return true;
    }
    return false;
}

#endif
