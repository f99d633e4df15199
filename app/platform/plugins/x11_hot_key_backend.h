#pragma once

#if defined(__linux__)

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractNativeEventFilter>

#include "hot_key_backend.h"

struct xcb_connection_t;

// Global hot keys on X11: passive key grabs on the root window, made on the X connection Qt
// already has, and the key presses picked out of Qt's own event stream by a native event filter.
// Each combination is grabbed four times, with and without Caps Lock and Num Lock, so those locks
// never disable it. Fn has no X modifier: a combination with it is refused.
class X11HotKeyBackend final : public HotKeyBackend, public QAbstractNativeEventFilter
{
public:
    // The backend on Qt's X connection; null when the application does not run on X11.
    static std::unique_ptr<X11HotKeyBackend> fromApplication();
    ~X11HotKeyBackend() override;

    QCoro::Task<void> unregisterAll() override;
    QCoro::Task<void> registerHotKey(HotKeyRegistration key, std::function<void()> onKeyDown) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    X11HotKeyBackend(xcb_connection_t *connection, std::uint32_t root);

    struct Grab
    {
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;
        std::function<void()> onKeyDown;
    };

    std::uint16_t lockMaskFor(std::uint16_t modifiers) const;

    xcb_connection_t *m_connection;
    std::uint32_t m_root;
    std::vector<Grab> m_grabs;
};

#endif
