#pragma once

#ifdef _WIN32

#include <functional>
#include <map>

#include <QAbstractNativeEventFilter>

#include "plugins/hot_key_backend.h"

// Global hot keys on Windows: RegisterHotKey on the event loop's thread, WM_HOTKEY picked out of
// Qt's message stream. Caps Lock and Fn cannot be part of a combination there: refused.
class WinHotKeyBackend final : public HotKeyBackend, public QAbstractNativeEventFilter
{
public:
    WinHotKeyBackend();
    ~WinHotKeyBackend() override;

    QCoro::Task<void> unregisterAll() override;
    QCoro::Task<void> registerHotKey(HotKeyRegistration key, std::function<void()> onKeyDown) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    int m_nextId = 1;
    std::map<int, std::function<void()>> m_handlers;
};

#endif
