#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QString>

#include <nlohmann/json.hpp>

#include "app_error.h"
#include "write_behind_file.h"

// The preference file could not be parsed. Its text always contains "FormatException", which
// isPreferenceFormatError looks for once the error has been passed on as text.
class PreferenceFormatError : public AppError
{
public:
    explicit PreferenceFormatError(const std::string &detail) : AppError("FormatException: " + detail) {}
};

// Whether a repair (emptying the damaged file) can mend `error`: a file that could not be parsed,
// known by the error's type or, for an error passed on as text, by the parser's words
// ("FormatException", "Unexpected character"). False for none.
bool isPreferenceFormatError(std::exception_ptr error);

// The key-value preference library: every key of the application in one JSON object file, read
// once when first opened, kept in memory, and rewritten whole (atomically, mode 0600) after every
// change. A change is in memory at once; the file is written behind it on a thread of its own
// (its fsync can take a tenth of a second on a busy disk), in order, and waitForWrites (the exit
// sequence, resetCache, the store's end) waits for the last one. A change that leaves a value as
// it was writes nothing. When the last write fails (a full disk), the values in memory go back to
// what the file holds before the failure is told: what callers read is what a new start reads.
// Keys carry a fixed prefix in the file that callers never see. Values are strings, booleans,
// integers, reals or lists of strings.
//
// "token" and "authData" are sign-in secrets: they are kept encrypted under the device key of the
// profile store; callers read and write plain values. A plain value left by an older version is
// encrypted the first time it is read.
class PreferenceFileStore
{
public:
    static constexpr const char *kPrefix = "orvane.";

    // The one shared store of `path` for the process; the first call reads the file. Throws
    // PreferenceFormatError when the file cannot be parsed, AppError when it cannot be read.
    static std::shared_ptr<PreferenceFileStore> open(const QString &path);
    // Forgets the shared store and the prefix so the next open rereads the file (after the shared
    // store's last write).
    static void resetCache();
    // Blocks until the file of every store still held holds every change made so far.
    static void waitForSharedWrites();

    // Held by a program's main: the pending writes end when main's scope does, before main returns.
    // Waiting in the shared store's static destructor is too late, since it runs after the exit-time
    // cleanup of the libraries the writing thread still uses (OpenSSL's random generator names the
    // temporary file), and the write then crashes the process and is lost.
    class FlushOnExit
    {
    public:
        FlushOnExit() = default;
        ~FlushOnExit() { waitForSharedWrites(); }
        FlushOnExit(const FlushOnExit &) = delete;
        FlushOnExit &operator=(const FlushOnExit &) = delete;
    };

    std::optional<std::string> getString(const std::string &key);
    std::optional<bool> getBool(const std::string &key) const;
    // Throws AppError when the value is not an integer.
    std::optional<long long> getInt(const std::string &key) const;
    bool contains(const std::string &key) const;

    // The setters return whether the change was taken; a file write that fails later is logged,
    // and the values go back to what the file holds (see above).
    bool setString(const std::string &key, const std::string &value);
    bool setBool(const std::string &key, bool value);
    bool setInt(const std::string &key, long long value);
    bool remove(const std::string &key);
    bool clear();

    void waitForWrites() { m_file.waitForWrites(); }

    const QString &path() const { return m_file.path(); }
    static bool isSecretKey(const std::string &key);

private:
    explicit PreferenceFileStore(QString path) : m_file(std::move(path), [this] { restoreFromFile(); }) {}
    // The values of the application in the file at `path` (none when there is no file). Throws as
    // open does.
    static nlohmann::ordered_json readValues(const QString &path);
    void restoreFromFile();
    const nlohmann::ordered_json *find(const std::string &key) const;
    bool put(const std::string &key, nlohmann::ordered_json value);
    void persist();

    nlohmann::ordered_json m_values = nlohmann::ordered_json::object();
    WriteBehindFile m_file;
};
