#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The values of the current user's registry hive that launch at login reads and writes. Keys are
// opened, never created; names compare without regard to letter case, as in the registry. Every
// failure other than a missing value throws RegistryError.
class RegistryStore
{
public:
    virtual ~RegistryStore() = default;

    virtual bool hasKey(const std::string &key) = 0;
    // Absent when the value is missing or is not a string.
    virtual std::optional<std::string> readString(const std::string &key, const std::string &name) = 0;
    // The raw bytes of the value, whatever its type; absent when it is missing.
    virtual std::optional<std::vector<std::uint8_t>> readBinary(const std::string &key, const std::string &name) = 0;
    virtual void writeString(const std::string &key, const std::string &name, const std::string &value) = 0;
    virtual void writeBinary(const std::string &key, const std::string &name, const std::vector<std::uint8_t> &value) = 0;
    // False when there was no such value.
    virtual bool removeValue(const std::string &key, const std::string &name) = 0;
};

class RegistryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
