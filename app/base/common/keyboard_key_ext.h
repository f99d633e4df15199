#pragma once

#include <cstdint>
#include <string>

namespace KeyboardKeyExt {
// The label shown for a physical key (a USB HID usage code with the page in the upper 16 bits,
// as in PhysicalKeys); "Unknown" for keys outside the hot-key table.
std::string label(std::uint32_t physicalKey);
} // namespace KeyboardKeyExt
