/*
 * Holds no state: each call opens the key it is given and closes it before returning, so no handle
 * outlives a call. A missing key makes hasKey return false and the other methods throw
 * RegistryError.
 */
#pragma once

#ifdef _WIN32

#include "../registry_store.h"

// The current user's hive through the Win32 registry functions (UTF-8 here, UTF-16 there).
class WinRegistryStore final : public RegistryStore
{
public:
    bool hasKey(const std::string &key) override;
    std::optional<std::string> readString(const std::string &key, const std::string &name) override;
    std::optional<std::vector<std::uint8_t>> readBinary(const std::string &key, const std::string &name) override;
    void writeString(const std::string &key, const std::string &name, const std::string &value) override;
    void writeBinary(const std::string &key, const std::string &name, const std::vector<std::uint8_t> &value) override;
    bool removeValue(const std::string &key, const std::string &name) override;
};

#endif
