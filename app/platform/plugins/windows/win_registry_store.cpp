/*
 * Reads and writes values below HKEY_CURRENT_USER, opening the key anew for each call. Reads go
 * through one query helper that returns type and bytes, writes through one set helper, and both
 * hold the key in a small owner that closes it even when an exception passes. Missing values come
 * back as empty results or false, while other failures become RegistryError with the system's
 * error code.
 */
#ifdef _WIN32

#include "win_registry_store.h"

#include <algorithm>

#include "win_text.h"

namespace {

[[noreturn]] void fail(const std::string &what, LSTATUS status)
{
    throw RegistryError(what + " (error " + std::to_string(long(status)) + ")");
}

// An opened key, closed when it goes.
class Key
{
public:
    // Opened with full access, never created.
    explicit Key(const std::string &path)
    {
        const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, widen(path).c_str(), 0, KEY_ALL_ACCESS, &m_key);
        if (status != ERROR_SUCCESS)
            fail("Unable to open registry key " + path, status);
    }
    // Runs only for a key that was opened: when the constructor throws, no destructor follows, so
    // a null handle never gets here.
    ~Key() { RegCloseKey(m_key); }
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// The value's type and bytes; absent when it does not exist.
std::optional<std::pair<DWORD, std::vector<std::uint8_t>>> query(const std::string &key, const std::string &name)
{
    Key opened(key);
    const std::wstring wideName = widen(name);
    // Size and data are fetched by two separate calls, and another program may enlarge the value
    // between them. Three attempts bound the retrying.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        LSTATUS status = RegQueryValueExW(opened.get(), wideName.c_str(), nullptr, &type, nullptr, &size);
        if (status == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        if (status != ERROR_SUCCESS)
            fail("Unable to read registry value " + name, status);
        std::vector<std::uint8_t> bytes(size);
        // On input size is the buffer's capacity, on return the number of bytes stored.
        status = RegQueryValueExW(opened.get(), wideName.c_str(), nullptr, &type, bytes.data(), &size);
        if (status == ERROR_MORE_DATA)
            continue; // written in between: ask for the size again
        if (status == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        if (status != ERROR_SUCCESS)
            fail("Unable to read registry value " + name, status);
        // The value may have shrunk since it was measured, so the unused tail is cut off.
        bytes.resize(size);
        return std::make_pair(type, std::move(bytes));
    }
    fail("Registry value keeps changing: " + name, ERROR_MORE_DATA);
}

void set(const std::string &key, const std::string &name, DWORD type, const BYTE *data, DWORD size)
{
    Key opened(key);
    const LSTATUS status = RegSetValueExW(opened.get(), widen(name).c_str(), 0, type, data, size);
    if (status != ERROR_SUCCESS)
        fail("Unable to write registry value " + name, status);
}

} // namespace

bool WinRegistryStore::hasKey(const std::string &key)
{
    HKEY opened = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, widen(key).c_str(), 0, KEY_READ, &opened);
    // Only a missing key means false. Other errors, such as denied access, throw, so callers don't
    // mistake them for absence.
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    if (status != ERROR_SUCCESS)
        fail("Unable to open registry key " + key, status);
    RegCloseKey(opened);
    return true;
}

std::optional<std::string> WinRegistryStore::readString(const std::string &key, const std::string &name)
{
    const auto value = query(key, name);
    if (!value || value->first != REG_SZ)
        return std::nullopt;
    // The division rounds down to whole characters: 7 stored bytes give 3 characters of 2 bytes,
    // and the odd byte is not copied. Copying bytewise also avoids reading the byte buffer as
    // wchar_t.
    std::wstring wide(value->second.size() / sizeof(wchar_t), L'\0');
    std::copy(value->second.begin(), value->second.begin() + std::ptrdiff_t(wide.size() * sizeof(wchar_t)),
              reinterpret_cast<std::uint8_t *>(wide.data()));
    // Stored strings usually end with their terminator; it is not part of the text.
    while (!wide.empty() && wide.back() == L'\0')
        wide.pop_back();
    return narrow(wide);
}

std::optional<std::vector<std::uint8_t>> WinRegistryStore::readBinary(const std::string &key, const std::string &name)
{
    auto value = query(key, name);
    if (!value)
        return std::nullopt;
    return std::move(value->second);
}

void WinRegistryStore::writeString(const std::string &key, const std::string &name, const std::string &value)
{
    // The size passed on is in bytes and includes the terminator, as REG_SZ expects: "OV" takes (2
    // + 1) * 2 = 6 bytes.
    const std::wstring wide = widen(value);
    set(key, name, REG_SZ, reinterpret_cast<const BYTE *>(wide.c_str()), DWORD((wide.size() + 1) * sizeof(wchar_t)));
}

void WinRegistryStore::writeBinary(const std::string &key, const std::string &name, const std::vector<std::uint8_t> &value)
{
    set(key, name, REG_BINARY, value.data(), DWORD(value.size()));
}

bool WinRegistryStore::removeValue(const std::string &key, const std::string &name)
{
    // A missing key throws here, whereas a missing value in an existing key returns false below.
    // Callers that can't be sure of the key ask hasKey first.
    Key opened(key);
    const LSTATUS status = RegDeleteValueW(opened.get(), widen(name).c_str());
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    if (status != ERROR_SUCCESS)
        fail("Unable to remove registry value " + name, status);
    return true;
}

#endif
