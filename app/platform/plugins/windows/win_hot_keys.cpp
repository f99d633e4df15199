/*
 * Wraps the Win32 hot key calls with no window handle, which ties each registration to the calling
 * thread: registering, unregistering and reading the messages must all happen on that one thread.
 */
#ifdef _WIN32

#include "win_hot_keys.h"

#include <windows.h>

namespace WinHotKeys {

unsigned modifierFlags(const Modifiers &modifiers)
{
    unsigned flags = MOD_NOREPEAT;
    if (modifiers.alt)
        flags |= MOD_ALT;
    if (modifiers.control)
        flags |= MOD_CONTROL;
    if (modifiers.shift)
        flags |= MOD_SHIFT;
    if (modifiers.meta)
        flags |= MOD_WIN;
    return flags;
}

std::string registerKey(int id, const Modifiers &modifiers, std::uint32_t virtualKey)
{
    if (RegisterHotKey(nullptr, id, modifierFlags(modifiers), virtualKey))
        return {};
    // Read at once, before another system call can replace the thread's last error.
    const DWORD error = GetLastError();
    if (error == ERROR_HOTKEY_ALREADY_REGISTERED)
        return "Another program holds this hot key (error " + std::to_string(error) + ")";
    return "RegisterHotKey failed (error " + std::to_string(error) + ")";
}

void unregisterKey(int id)
{
    UnregisterHotKey(nullptr, id);
}

int hotKeyId(unsigned message, std::uintptr_t wParam)
{
    // For WM_HOTKEY, wParam is the id given at registration.
    return message == WM_HOTKEY ? static_cast<int>(wParam) : -1;
}

} // namespace WinHotKeys

#endif
