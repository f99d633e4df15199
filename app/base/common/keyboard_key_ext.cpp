/*
 * Translates a physical key code into its display text through a table built once, on the first
 * lookup, and only read afterwards. Codes without an entry fall back to "Unknown".
 */
#include "common/keyboard_key_ext.h"

#include <map>

#include "enum/enums.h"

namespace {

constexpr std::uint32_t kKeyboardPage = 0x00070000;

std::map<std::uint32_t, std::string> buildLabels()
{
    std::map<std::uint32_t, std::string> labels;
    // Usages are given without their page, which is added here; label() must therefore be asked
    // with the full code, such as 0x00070004 for "A".
    auto add = [&](std::uint32_t usage, std::string text) { labels.emplace(kKeyboardPage | usage, std::move(text)); };
    for (std::uint32_t i = 0; i < 26; ++i)
        add(0x04 + i, std::string(1, char('A' + i)));
    // The usages run 1 to 9 from 0x1E to 0x26 with 0 last, so "0" cannot be part of the loop.
    for (std::uint32_t i = 0; i < 9; ++i)
        add(0x1E + i, std::string(1, char('1' + i)));
    add(0x27, "0");
    add(0x28, "ENTER");
    add(0x29, "ESCAPE");
    add(0x2A, "BACKSPACE");
    add(0x2B, "TAB");
    add(0x2C, "SPACE");
    add(0x2D, "-");
    add(0x2E, "=");
    add(0x2F, "[");
    add(0x30, "]");
    add(0x31, "\\");
    add(0x33, ";");
    add(0x34, "\"");
    add(0x35, "`");
    add(0x36, ",");
    add(0x37, ".");
    add(0x38, "/");
    add(0x39, "CAPSLOCK");
    for (std::uint32_t i = 0; i < 12; ++i)
        add(0x3A + i, "F" + std::to_string(i + 1));
    add(0x4A, "HOME");
    add(0x4B, "PAGEUP");
    add(0x4C, "DELETE");
    add(0x4D, "END");
    add(0x4E, "PAGEDOWN");
    add(0x4F, "→");
    add(0x50, "←");
    add(0x51, "↓");
    add(0x52, "↑");
    // The PhysicalKeys constants go in as they are, without add(). Left and right variants share
    // one text, so a label cannot be mapped back to a single key.
    labels.emplace(PhysicalKeys::controlLeft, "CTRL");
    labels.emplace(PhysicalKeys::controlRight, "CTRL");
    labels.emplace(PhysicalKeys::shiftLeft, "SHIFT");
    labels.emplace(PhysicalKeys::shiftRight, "SHIFT");
    labels.emplace(PhysicalKeys::altLeft, "ALT");
    labels.emplace(PhysicalKeys::altRight, "ALT");
    labels.emplace(PhysicalKeys::metaLeft, "WIN");
    labels.emplace(PhysicalKeys::metaRight, "WIN");
    labels.emplace(PhysicalKeys::fn, "FN");
    return labels;
}

} // namespace

std::string KeyboardKeyExt::label(std::uint32_t physicalKey)
{
    static const std::map<std::uint32_t, std::string> labels = buildLabels();
    auto it = labels.find(physicalKey);
    return it == labels.end() ? "Unknown" : it->second;
}
