/*
 * Maps hot key ids to callbacks and feeds them from Qt's native event stream. Registering
 * translates the key, claims the combination under a new id and stores the callback; the event
 * filter later finds the callback by the id in the message and queues it. The application object
 * must exist before this one is built, because the constructor installs the filter on it.
 */
#ifdef _WIN32

#include "win_hot_key_backend.h"

#include <windows.h>

#include <QCoreApplication>
#include <QTimer>

#include "common/app_error.h"
#include "plugins/hot_key_codes.h"
#include "win_hot_keys.h"

WinHotKeyBackend::WinHotKeyBackend()
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WinHotKeyBackend::~WinHotKeyBackend()
{
    for (const auto &entry : m_handlers)
        WinHotKeys::unregisterKey(entry.first);
    // The application may already be gone at this point, and then there is no filter left to
    // remove.
    if (auto *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

QCoro::Task<void> WinHotKeyBackend::unregisterAll()
{
    for (const auto &entry : m_handlers)
        WinHotKeys::unregisterKey(entry.first);
    m_handlers.clear();
    co_return;
}

QCoro::Task<void> WinHotKeyBackend::registerHotKey(HotKeyRegistration key, std::function<void()> onKeyDown)
{
    const auto virtualKey = HotKeyCodes::windowsVirtualKey(key.usage);
    if (!virtualKey)
        throw AppError("The key of this hot key has no Windows key code");
    WinHotKeys::Modifiers modifiers;
    for (const auto modifier : key.modifiers) {
        switch (modifier) {
        case KeyboardModifier::alt:
            modifiers.alt = true;
            break;
        case KeyboardModifier::control:
            modifiers.control = true;
            break;
        case KeyboardModifier::shift:
            modifiers.shift = true;
            break;
        case KeyboardModifier::meta:
            modifiers.meta = true;
            break;
        case KeyboardModifier::capsLock:
        case KeyboardModifier::fn:
            throw AppError("Caps Lock and Fn cannot be part of a global hot key on Windows");
        }
    }
    // Ids below 0xC000 are the application's own range.
    const int id = m_nextId;
    // Ids run from 1 to 0xBFFF and then start again at 1; a refused registration uses one up too.
    m_nextId = m_nextId >= 0xBFFF ? 1 : m_nextId + 1;
    const std::string error = WinHotKeys::registerKey(id, modifiers, *virtualKey);
    // Throwing before the map is written keeps m_handlers to ids that Windows accepted.
    if (!error.empty())
        throw AppError(error);
    m_handlers[id] = std::move(onKeyDown);
    co_return;
}

bool WinHotKeyBackend::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    const int id = WinHotKeys::hotKeyId(msg->message, msg->wParam);
    // Other messages yield -1, which is never in the map because ids start at 1.
    const auto found = m_handlers.find(id);
    if (found == m_handlers.end())
        return false;
    // The action is copied and run from the event loop, after the filter has returned, so it may
    // itself clear m_handlers.
    auto action = found->second;
    QTimer::singleShot(0, qApp, [action] {
        if (action)
            action();
    });
    return true;
}

#endif
