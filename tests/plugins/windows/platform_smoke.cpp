// The application's Win32 pieces that need no Qt, run under wine:
//   platform_smoke
// The registry store writes, reads back and removes values in a key of the current user's hive;
// the service commands run the system's "sc query" and read its answer; the hot keys translate
// modifiers and key codes and register a combination for this thread. Prints
// "N passed, M failed"; exits 0 only when nothing failed.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plugins/hot_key_codes.h"
#include "plugins/windows/win_hot_keys.h"
#include "plugins/windows/win_registry_store.h"
#include "plugins/windows/win_service_commands.h"

namespace {

int passed = 0;
int failed = 0;

void check(bool ok, const std::string &what, const std::string &detail = {})
{
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s %s\n", what.c_str(), detail.c_str());
        std::fflush(stdout);
    }
}

// The store opens keys and never creates them: the test makes its own and deletes it at the end.
const std::string kKey = "Software\\OrvanePlatformSmoke";

void registryStore()
{
    HKEY created = nullptr;
    check(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\OrvanePlatformSmoke", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &created, nullptr) == ERROR_SUCCESS,
          "create the test key");
    if (created)
        RegCloseKey(created);

    WinRegistryStore store;
    check(store.hasKey(kKey), "hasKey of an existing key");
    check(!store.hasKey(kKey + "\\Missing"), "hasKey of a missing key");
    check(!store.readString(kKey, "Orvane"), "a missing value reads as absent");

    // Non-ASCII text and a path with spaces survive the UTF-8 / UTF-16 round trip.
    const std::string launch = "\"C:\\Program Files\\Orvane\\orvane.exe\" --auto-run \xc3\xa9t\xc3\xa9";
    store.writeString(kKey, "Orvane", launch);
    const auto text = store.readString(kKey, "Orvane");
    check(text && *text == launch, "string round trip", text.value_or("<absent>"));
    check(store.readString(kKey, "ORVANE") == text, "names compare without letter case");

    const std::vector<std::uint8_t> approved{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    store.writeBinary(kKey, "Approved", approved);
    check(store.readBinary(kKey, "Approved") == approved, "binary round trip");
    check(!store.readString(kKey, "Approved"), "a binary value is not read as a string");

    check(store.removeValue(kKey, "Orvane"), "remove an existing value");
    check(!store.removeValue(kKey, "Orvane"), "remove a missing value");
    check(!store.readString(kKey, "Orvane"), "a removed value reads as absent");

    bool refused = false;
    try {
        store.writeString(kKey + "\\Missing", "Orvane", "x");
    } catch (const RegistryError &) {
        refused = true;
    }
    check(refused, "writing into a missing key fails with RegistryError");

    check(RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OrvanePlatformSmoke") == ERROR_SUCCESS, "delete the test key");
}

void serviceCommands()
{
    const std::string sc = WinServiceCommands::systemProgram("System32\\sc.exe");
    check(sc.size() > 20 && sc.find("System32\\sc.exe") != std::string::npos, "sc by absolute path", sc);
    // A service every Windows (and wine) has, then one that nobody has.
    const auto known = WinServiceCommands::run(sc, {"query", "RpcSs"});
    check(known.text.find("SERVICE_NAME") != std::string::npos, "sc query of an existing service", known.text);
    const auto unknown = WinServiceCommands::run(sc, {"query", "OrvaneNoSuchService"});
    check(unknown.exitCode != 0, "sc query of a missing service fails", std::to_string(unknown.exitCode));

    bool refused = false;
    try {
        WinServiceCommands::run(WinServiceCommands::systemProgram("System32\\no-such-program.exe"), {});
    } catch (const std::runtime_error &) {
        refused = true;
    }
    check(refused, "a program that cannot start throws");
}

void hotKeys()
{
    // F9 (HID usage 0x42 on the keyboard page) is VK_F9; the letter A is 'A'.
    check(HotKeyCodes::windowsVirtualKey(0x00070042) == std::uint32_t(VK_F9), "F9's virtual key");
    check(HotKeyCodes::windowsVirtualKey(0x00070004) == std::uint32_t('A'), "A's virtual key");

    WinHotKeys::Modifiers modifiers;
    modifiers.control = true;
    modifiers.alt = true;
    check(WinHotKeys::modifierFlags(modifiers) == unsigned(MOD_CONTROL | MOD_ALT | MOD_NOREPEAT), "modifier flags");
    check(WinHotKeys::hotKeyId(WM_HOTKEY, 7) == 7 && WinHotKeys::hotKeyId(WM_KEYDOWN, 7) == -1, "WM_HOTKEY ids");

    // Wine without a display has no window station to register with: then the refusal must be a
    // readable reason, never a crash.
    const std::string error = WinHotKeys::registerKey(1, modifiers, VK_F9);
    if (error.empty()) {
        check(true, "register a hot key");
        WinHotKeys::unregisterKey(1);
    } else {
        check(error.find("error") != std::string::npos, "a refused hot key says why", error);
        std::printf("note: RegisterHotKey refused here: %s\n", error.c_str());
    }
}

} // namespace

int main()
{
    registryStore();
    serviceCommands();
    hotKeys();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
