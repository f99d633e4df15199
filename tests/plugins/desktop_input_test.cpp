/*
 * Checks three kinds of pure lookup behind desktop input and network state. Key usages are
 * translated to X11 keysyms and Windows virtual keys, a keysym is then searched in a keyboard
 * table to find its keycode, and a list of network interfaces is reduced to connection types.
 * Everything is passed in as plain values, so no display or network is needed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/connectivity.h"
#include "plugins/hot_key_codes.h"

TEST(HotKeyCodes, UsagesMapToKeysymsAndVirtualKeys)
{
    struct Case
    {
        const char *name;
        std::uint32_t usage;
        std::optional<std::uint32_t> x11;
        std::optional<std::uint32_t> windows;
    };
    // Digits cannot be mapped by one offset: usages run from 1 to 9 and then 0, so counting on
    // from "1" would give 0x3a for "0" instead of 0x30. The usages also jump between F12 and F13
    // while both results run on. Letters give the lower-case keysym but the upper-case virtual
    // key. An empty optional means the usage has no key on that platform.
    const std::vector<Case> cases{
        {"a", 0x00070004, 0x61, 0x41},
        {"z", 0x0007001d, 0x7a, 0x5a},
        {"1", 0x0007001e, 0x31, 0x31},
        {"9", 0x00070026, 0x39, 0x39},
        {"0", 0x00070027, 0x30, 0x30},
        {"F1", 0x0007003a, 0xffbe, 0x70},
        {"F12", 0x00070045, 0xffc9, 0x7b},
        {"F13", 0x00070068, 0xffca, 0x7c},
        {"space", 0x0007002c, 0x20, 0x20},
        {"minus", 0x0007002d, 0x2d, 0xbd},
        {"delete", 0x0007004c, 0xffff, 0x2e},
        {"up", 0x00070052, 0xff52, 0x26},
        {"keypad 5", 0x0007005d, 0xffb5, 0x65},
        {"keypad 0", 0x00070062, 0xffb0, 0x60},
        {"left control is a modifier, not a key", 0x000700e0, std::nullopt, std::nullopt},
        {"Fn has no standard usage", 0x00000012, std::nullopt, std::nullopt},
        {"another usage page", 0x000c00e9, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HotKeyCodes::x11Keysym(c.usage), c.x11) << c.name;
        EXPECT_EQ(HotKeyCodes::windowsVirtualKey(c.usage), c.windows) << c.name;
    }
}

TEST(HotKeyCodes, KeycodeLookupPrefersTheUnshiftedColumn)
{
    // Codes 8..11, two columns each: 8 = (1, !), 9 = (a, A), 10 = (!, 1), 11 = nothing.
    const std::vector<std::uint32_t> symbols{0x31, 0x21, 0x61, 0x41, 0x21, 0x31, 0, 0};
    // The table is flat, with a row of two symbols for each code starting at 8. 0x61 is at index
    // 2, and 8 + 2 / 2 gives 9.
    EXPECT_EQ(HotKeyCodes::keycodeForKeysym(0x61, symbols, 8, 2), std::optional<std::uint8_t>(9));
    EXPECT_EQ(HotKeyCodes::keycodeForKeysym(0x31, symbols, 8, 2), std::optional<std::uint8_t>(8));
    // 0x21 is in the second column of code 8 and the first column of code 10. The first column
    // wins although code 8 comes earlier.
    EXPECT_EQ(HotKeyCodes::keycodeForKeysym(0x21, symbols, 8, 2), std::optional<std::uint8_t>(10));
    // 0x41 occurs only in the second column, so that column serves as the fallback.
    EXPECT_EQ(HotKeyCodes::keycodeForKeysym(0x41, symbols, 8, 2), std::optional<std::uint8_t>(9));
    EXPECT_EQ(HotKeyCodes::keycodeForKeysym(0x7a, symbols, 8, 2), std::nullopt);
    // With zero columns there is no row to search, and the result is empty even though the symbol
    // is in the list.
    EXPECT_EQ(HotKeyCodes::keycodeForKeysym(0x61, symbols, 8, 0), std::nullopt);
}

TEST(Connectivity, InterfaceScanGivesTheConnectionTypes)
{
    using Kind = InterfaceState::Kind;
    using T = ConnectionType;
    // The flags after the kind say whether the interface is running and whether it is the
    // loopback.
    const InterfaceState lo{"lo", Kind::other, true, true};
    const InterfaceState eth{"eth0", Kind::ethernet, true, false};
    const InterfaceState ethDown{"eth1", Kind::ethernet, false, false};
    const InterfaceState wifi{"wlan0", Kind::wifi, true, false};
    struct Case
    {
        const char *name;
        std::vector<InterfaceState> interfaces;
        bool reachable;
        std::vector<ConnectionType> types;
    };
    // Loopback and stopped interfaces are skipped. A tunnel is recognised by name or by the ppp
    // kind, and the name outweighs the kind: tap1 is ethernet by kind but gives only vpn. Types
    // come in a fixed order, not that of the input, and each appears once. If nothing is left, or
    // the network is unreachable, the list holds just none.
    const std::vector<Case> cases{
        {"only loopback", {lo}, true, {T::none}},
        {"nothing running", {lo, ethDown}, true, {T::none}},
        {"ethernet", {lo, eth, ethDown}, true, {T::ethernet}},
        {"wifi and ethernet, fixed order", {wifi, eth}, true, {T::wifi, T::ethernet}},
        {"tun", {eth, {"tun0", Kind::other, true, false}}, true, {T::ethernet, T::vpn}},
        {"wireguard", {wifi, {"wg0", Kind::other, true, false}}, true, {T::wifi, T::vpn}},
        {"ppp by name", {{"ppp0", Kind::other, true, false}}, true, {T::vpn}},
        {"tap", {{"tap1", Kind::ethernet, true, false}}, true, {T::vpn}},
        {"point-to-point link", {{"vpnlink", Kind::ppp, true, false}}, true, {T::vpn}},
        {"tunnel down", {eth, {"tun0", Kind::other, false, false}}, true, {T::ethernet}},
        {"bridge counts as other", {{"docker0", Kind::other, true, false}}, true, {T::other}},
        {"two tunnels once", {{"tun0", Kind::other, true, false}, {"wg1", Kind::other, true, false}}, true, {T::vpn}},
        {"unreachable", {wifi, eth}, false, {T::none}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(connectionTypesOf(c.interfaces, c.reachable), c.types) << c.name;
    EXPECT_EQ(connectionTypesText({T::wifi, T::vpn}), "[wifi, vpn]");
}
