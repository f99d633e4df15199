#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "enum/enums.h"

// A system-wide key combination as handed to the native side: a fresh id per registration, the
// physical key as a USB HID usage code (page in the upper 16 bits) and its modifiers.
struct HotKeyRegistration
{
    std::string id;
    std::uint32_t usage = 0;
    std::vector<KeyboardModifier> modifiers;
};

// The native half of the global hot keys.
class HotKeyBackend
{
public:
    virtual ~HotKeyBackend() = default;

    // Drops every combination this application registered.
    virtual QCoro::Task<void> unregisterAll() = 0;
    // Registers one combination; `onKeyDown` runs on the event loop whenever it is pressed
    // anywhere on the desktop. Fails when the system refuses it (another program holds it, a key
    // this desktop does not have).
    virtual QCoro::Task<void> registerHotKey(HotKeyRegistration key, std::function<void()> onKeyDown) = 0;
};

// The installed backend, or nullptr (no global hot keys on this platform).
HotKeyBackend *hotKeyBackend();
// The caller keeps ownership; nullptr removes it.
void setHotKeyBackend(HotKeyBackend *backend);
