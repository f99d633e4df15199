#pragma once

#ifdef _WIN32

#include <cstdint>
#include <string>

// RegisterHotKey for the thread that runs the event loop: a pressed combination arrives there as
// WM_HOTKEY carrying the id. Plain Win32, no Qt (cross-compiled on its own).
namespace WinHotKeys {

struct Modifiers
{
    bool alt = false;
    bool control = false;
    bool shift = false;
    bool meta = false;
};

// MOD_* flags with MOD_NOREPEAT, so holding the keys fires once.
unsigned modifierFlags(const Modifiers &modifiers);
// Empty on success, else the system's reason (error code included).
std::string registerKey(int id, const Modifiers &modifiers, std::uint32_t virtualKey);
void unregisterKey(int id);
// The id of a WM_HOTKEY message, or -1 for any other message.
int hotKeyId(unsigned message, std::uintptr_t wParam);

} // namespace WinHotKeys

#endif
