/*
 * Translates a key's usage code into an X keysym or a Windows virtual-key code, and finds the key
 * code that carries a keysym in a keyboard's symbol table. Both translations share lookup, which
 * tries the runs first and then the single keys. A key found nowhere gives no value instead of a
 * guess.
 */
#include "hot_key_codes.h"

namespace HotKeyCodes {

namespace {

constexpr std::uint32_t kKeyboardPage = 0x0007;

// Both usage bounds are inclusive. A run fits only if its codes rise by one per usage on both
// systems.
struct Range
{
    std::uint16_t firstUsage;
    std::uint16_t lastUsage;
    std::uint32_t firstX11;
    std::uint32_t firstWindows;
};

// Runs of consecutive usages whose codes are consecutive too.
constexpr Range kRanges[] = {
    {0x04, 0x1d, 0x61, 0x41},     // a..z
    {0x1e, 0x26, 0x31, 0x31},     // 1..9
    {0x3a, 0x45, 0xffbe, 0x70},   // F1..F12
    {0x68, 0x73, 0xffca, 0x7c},   // F13..F24
    {0x59, 0x61, 0xffb1, 0x61},   // keypad 1..9
};

struct Single
{
    std::uint16_t usage;
    std::uint32_t x11;
    std::uint32_t windows;
};

// Keys that fit no run. 0 is here because its usage follows that of 9 while its code precedes that
// of 1. Both Enter keys share the Windows code 0x0d, so that value cannot tell them apart.
constexpr Single kSingles[] = {
    {0x27, 0x30, 0x30},     // 0
    {0x28, 0xff0d, 0x0d},   // Enter
    {0x29, 0xff1b, 0x1b},   // Escape
    {0x2a, 0xff08, 0x08},   // Backspace
    {0x2b, 0xff09, 0x09},   // Tab
    {0x2c, 0x20, 0x20},     // Space
    {0x2d, 0x2d, 0xbd},     // -
    {0x2e, 0x3d, 0xbb},     // =
    {0x2f, 0x5b, 0xdb},     // [
    {0x30, 0x5d, 0xdd},     // ]
    {0x31, 0x5c, 0xdc},     // backslash
    {0x33, 0x3b, 0xba},     // ;
    {0x34, 0x27, 0xde},     // '
    {0x35, 0x60, 0xc0},     // `
    {0x36, 0x2c, 0xbc},     // ,
    {0x37, 0x2e, 0xbe},     // .
    {0x38, 0x2f, 0xbf},     // /
    {0x46, 0xff61, 0x2c},   // Print Screen
    {0x47, 0xff14, 0x91},   // Scroll Lock
    {0x48, 0xff13, 0x13},   // Pause
    {0x49, 0xff63, 0x2d},   // Insert
    {0x4a, 0xff50, 0x24},   // Home
    {0x4b, 0xff55, 0x21},   // Page Up
    {0x4c, 0xffff, 0x2e},   // Delete
    {0x4d, 0xff57, 0x23},   // End
    {0x4e, 0xff56, 0x22},   // Page Down
    {0x4f, 0xff53, 0x27},   // Right
    {0x50, 0xff51, 0x25},   // Left
    {0x51, 0xff54, 0x28},   // Down
    {0x52, 0xff52, 0x26},   // Up
    {0x53, 0xff7f, 0x90},   // Num Lock
    {0x54, 0xffaf, 0x6f},   // keypad /
    {0x55, 0xffaa, 0x6a},   // keypad *
    {0x56, 0xffad, 0x6d},   // keypad -
    {0x57, 0xffab, 0x6b},   // keypad +
    {0x58, 0xff8d, 0x0d},   // keypad Enter
    {0x62, 0xffb0, 0x60},   // keypad 0
    {0x63, 0xffae, 0x6e},   // keypad .
};

template<typename Pick>
std::optional<std::uint32_t> lookup(std::uint32_t usage, Pick pick, bool x11)
{
    // The upper half must be the keyboard page: 0x00070006 passes, 0x000c0006 does not.
    if ((usage >> 16) != kKeyboardPage)
        return std::nullopt;
    const auto code = static_cast<std::uint16_t>(usage & 0xffff);
    // For 0x00070006 the code is 0x06, two past the start of the letters, which gives 0x63 for X11
    // and 0x43 for Windows, the key c.
    for (const auto &range : kRanges)
        if (code >= range.firstUsage && code <= range.lastUsage)
            return (x11 ? range.firstX11 : range.firstWindows) + (code - range.firstUsage);
    for (const auto &single : kSingles)
        if (single.usage == code)
            return pick(single);
    return std::nullopt;
}

} // namespace

std::optional<std::uint32_t> x11Keysym(std::uint32_t usage)
{
    // The picker serves the single keys and the flag the runs, so the two have to name the same
    // system.
    return lookup(usage, [](const Single &s) { return s.x11; }, true);
}

std::optional<std::uint32_t> windowsVirtualKey(std::uint32_t usage)
{
    return lookup(usage, [](const Single &s) { return s.windows; }, false);
}

std::optional<std::uint8_t> keycodeForKeysym(std::uint32_t keysym, const std::vector<std::uint32_t> &symbols,
                                             std::uint8_t minKeycode, int perKeycode)
{
    // Also keeps the division below from dividing by zero.
    if (perKeycode <= 0)
        return std::nullopt;
    // Rounds down, so an incomplete last row is ignored and the index below stays inside the
    // table.
    const std::size_t codes = symbols.size() / static_cast<std::size_t>(perKeycode);
    // Columns form the outer loop, so a key giving the symbol unmodified beats a lower key code
    // that needs a modifier. With two columns, first code 8 and the symbols a, b, b, c, searching
    // for b gives 9, although code 8 has it in its second column.
    for (int column = 0; column < perKeycode; ++column) {
        for (std::size_t i = 0; i < codes; ++i) {
            if (symbols[i * static_cast<std::size_t>(perKeycode) + static_cast<std::size_t>(column)] != keysym)
                continue;
            const std::size_t code = minKeycode + i;
            // Such a code does not fit the result type: 256 would wrap to 0.
            if (code > 255)
                return std::nullopt;
            return static_cast<std::uint8_t>(code);
        }
    }
    return std::nullopt;
}

} // namespace HotKeyCodes
