#pragma once

#include <map>
#include <optional>
#include <string>

#include <QString>

// The operating system's protected per-user key-value store (credentials, the device secret of
// the profile store, the WebDAV password). Reading tells an absent item (no value) apart from a
// store that cannot be read (AppError): a caller that creates a value when the item is absent
// must never do so after a read error.
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    // The item's value, or nothing when the store holds no such item. Throws AppError when the
    // store cannot be read.
    virtual std::optional<std::string> read(const std::string &key) = 0;
    // Stores the value; throws AppError when it cannot be stored.
    virtual void write(const std::string &key, const std::string &value) = 0;
    // Removes the item (nothing when absent); throws AppError when the store cannot be changed.
    virtual void remove(const std::string &key) = 0;
};

// The store installed: the application services' for their life (this machine's file-backed
// store unless they were handed another), or a test's. Throws AppError when none is.
SecureStore &secureStore();
// Installs a store (nullptr removes it) and returns the one it replaces. The caller keeps
// ownership.
SecureStore *setSecureStore(SecureStore *installed);

// Tests.
class InMemorySecureStore final : public SecureStore
{
public:
    std::optional<std::string> read(const std::string &key) override;
    void write(const std::string &key, const std::string &value) override;
    void remove(const std::string &key) override;

    // Makes every later call fail as a broken store would (tests of the error paths).
    void setBroken(bool broken) { m_broken = broken; }
    const std::map<std::string, std::string> &items() const { return m_items; }

private:
    void check() const;

    std::map<std::string, std::string> m_items;
    bool m_broken = false;
};

// This machine's stand-in for the operating system's store: one JSON object in a 0600 file
// ("items.json") inside a 0700 folder of the application's own. A missing file holds no items; a
// file that exists but cannot be read or parsed is a read error, never an empty store.
class FileSecureStore final : public SecureStore
{
public:
    explicit FileSecureStore(QString folder);

    // The folder used by the default store: the per-user configuration folder, then
    // "com.quillmark.orvane", then "secure-store".
    static QString defaultFolder();

    std::optional<std::string> read(const std::string &key) override;
    void write(const std::string &key, const std::string &value) override;
    void remove(const std::string &key) override;

    QString filePath() const;

private:
    std::map<std::string, std::string> load() const;
    void save(const std::map<std::string, std::string> &items) const;

    QString m_folder;
};
