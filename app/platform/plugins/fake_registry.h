/*
 * Stores typed bytes in a map of keys, each holding a map of value names, with both levels folded
 * to lower case. A test fills it through addKey and put and inspects it through value, none of
 * which fail or count. The code under test goes through the RegistryStore overrides, where writes
 * pass through open and reads through lookup; these two raise the errors.
 */
#pragma once

#include <map>

#include "common/string_extension.h"
#include "registry_store.h"

// An in-memory hive with the registry's rules that launch at login depends on: keys must exist to
// be opened, names ignore letter case, values keep their type. failWrites makes every write throw.
class FakeRegistry final : public RegistryStore
{
public:
    enum class Type { string, binary, dword };
    struct Value
    {
        Type type;
        std::vector<std::uint8_t> bytes;
    };

    // Indexing creates the key when it is missing and leaves the values of an existing one alone.
    void addKey(const std::string &key) { m_keys[fold(key)]; }
    void put(const std::string &key, const std::string &name, Type type, std::vector<std::uint8_t> bytes)
    {
        // Creates a missing key on the way, which writeString and writeBinary refuse to do.
        m_keys[fold(key)][fold(name)] = Value{type, std::move(bytes)};
    }
    // A missing key and a missing value both give null here. The pointer leads into the map and
    // holds until that value is removed.
    const Value *value(const std::string &key, const std::string &name) const
    {
        const auto k = m_keys.find(fold(key));
        if (k == m_keys.end())
            return nullptr;
        const auto v = k->second.find(fold(name));
        return v == k->second.end() ? nullptr : &v->second;
    }

    // Answers even while failReads is set.
    bool hasKey(const std::string &key) override { return m_keys.count(fold(key)) > 0; }
    std::optional<std::string> readString(const std::string &key, const std::string &name) override
    {
        const Value *v = lookup(key, name);
        // A value of another type reads as absent, while readBinary hands out the bytes whatever
        // their type.
        if (!v || v->type != Type::string)
            return std::nullopt;
        return std::string(v->bytes.begin(), v->bytes.end());
    }
    std::optional<std::vector<std::uint8_t>> readBinary(const std::string &key, const std::string &name) override
    {
        const Value *v = lookup(key, name);
        if (!v)
            return std::nullopt;
        return v->bytes;
    }
    void writeString(const std::string &key, const std::string &name, const std::string &value) override
    {
        // open throws before the counter moves, so a refused write is not counted. An existing
        // value loses its old type.
        open(key)[fold(name)] = Value{Type::string, std::vector<std::uint8_t>(value.begin(), value.end())};
        ++writes;
    }
    void writeBinary(const std::string &key, const std::string &name, const std::vector<std::uint8_t> &value) override
    {
        open(key)[fold(name)] = Value{Type::binary, value};
        ++writes;
    }
    bool removeValue(const std::string &key, const std::string &name) override
    {
        auto &values = open(key);
        // Counted even when there turns out to be no such value to remove.
        ++writes;
        return values.erase(fold(name)) > 0;
    }

    int writes = 0;
    bool failWrites = false;
    bool failReads = false;

private:
    using Values = std::map<std::string, Value>;

    static std::string fold(std::string text)
    {
        // Only ASCII letters are folded, so "Run" and "RUN" meet in one entry.
        return StringExtension::toLowerAscii(std::move(text));
    }
    Values &open(const std::string &key)
    {
        if (failWrites)
            throw RegistryError("access denied");
        const auto k = m_keys.find(fold(key));
        if (k == m_keys.end())
            throw RegistryError("The system cannot find the file specified (key " + key + ")");
        return k->second;
    }
    const Value *lookup(const std::string &key, const std::string &name)
    {
        if (failReads)
            throw RegistryError("access denied");
        // A missing key throws, but a missing value in an existing key is just null.
        const auto k = m_keys.find(fold(key));
        if (k == m_keys.end())
            throw RegistryError("The system cannot find the file specified (key " + key + ")");
        const auto v = k->second.find(fold(name));
        return v == k->second.end() ? nullptr : &v->second;
    }

    std::map<std::string, Values> m_keys;
};
