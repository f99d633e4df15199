#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Physical keys (USB HID usage codes, keyboard page 0x0007 in the upper 16 bits) translated into
// the codes the desktops grab by. Plain C++: the X11 backend and the Windows one share it.
namespace HotKeyCodes {

// The X keysym of the key's unshifted symbol on a US layout; none for keys without one here.
std::optional<std::uint32_t> x11Keysym(std::uint32_t usage);
// The Windows virtual-key code; none for keys without one here.
std::optional<std::uint32_t> windowsVirtualKey(std::uint32_t usage);

// The first key code whose symbols (`perKeycode` columns per code, from `minKeycode` on) hold
// the keysym, preferring codes that produce it without a modifier; none when no key does.
std::optional<std::uint8_t> keycodeForKeysym(std::uint32_t keysym, const std::vector<std::uint32_t> &symbols,
                                             std::uint8_t minKeycode, int perKeycode);

} // namespace HotKeyCodes
