/*
 * Keeps named string items in memory or in one JSON file, and holds the single pointer through
 * which callers reach the installed store. The file-backed store has no cache: read, write and
 * remove each load the whole file first, and a change saves the whole map back. A load that fails
 * throws before anything is saved, so a change cannot replace an unreadable file with a nearly
 * empty one.
 */
#include "secure_store.h"

#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include "app_error.h"
#include "private_files.h"

namespace {
SecureStore *g_installed = nullptr;
constexpr const char *kFileName = "items.json";
} // namespace

SecureStore &secureStore()
{
    if (!g_installed)
        throw AppError("No secure store is installed");
    return *g_installed;
}

SecureStore *setSecureStore(SecureStore *installed)
{
    return std::exchange(g_installed, installed);
}

void InMemorySecureStore::check() const
{
    // read, write and remove call this before touching m_items, so a call that fails leaves the
    // items as they were, and items() can still show them.
    if (m_broken)
        throw AppError("Secure store is not available");
}

std::optional<std::string> InMemorySecureStore::read(const std::string &key)
{
    check();
    auto it = m_items.find(key);
    if (it == m_items.end())
        return std::nullopt;
    return it->second;
}

void InMemorySecureStore::write(const std::string &key, const std::string &value)
{
    check();
    m_items[key] = value;
}

void InMemorySecureStore::remove(const std::string &key)
{
    check();
    m_items.erase(key);
}

FileSecureStore::FileSecureStore(QString folder) : m_folder(std::move(folder)) {}

QString FileSecureStore::defaultFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir(base).filePath(QStringLiteral("com.quillmark.orvane/secure-store"));
}

QString FileSecureStore::filePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(kFileName));
}

std::map<std::string, std::string> FileSecureStore::load() const
{
    const QString path = filePath();
    // exists() follows symbolic links and is false for a dangling one. The isSymLink() test sends
    // that case on to open(), which fails and throws, instead of letting it pass for an empty
    // store.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError("Secure store cannot be read");
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so only this check tells a cut-off read
    // from a complete one.
    if (file.error() != QFileDevice::NoError)
        throw AppError("Secure store cannot be read");
    // With exceptions off, bad syntax gives a discarded value, which is not an object. The next
    // check therefore catches it together with an empty file and valid JSON of another kind, such
    // as [].
    auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!json.is_object())
        throw AppError("Secure store is damaged");
    std::map<std::string, std::string> items;
    for (auto &[key, value] : json.items()) {
        // One value that is not a string rejects the whole file; skipping it would lose that item
        // at the next save.
        if (!value.is_string())
            throw AppError("Secure store is damaged");
        items[key] = value.get<std::string>();
    }
    return items;
}

void FileSecureStore::save(const std::map<std::string, std::string> &items) const
{
    PrivateFiles::ensurePrivateDir(m_folder);
    nlohmann::json json = nlohmann::json::object();
    for (const auto &[key, value] : items)
        json[key] = value;
    const std::string text = json.dump();
    PrivateFiles::replaceFile(filePath(), QByteArray::fromStdString(text));
}

std::optional<std::string> FileSecureStore::read(const std::string &key)
{
    auto items = load();
    auto it = items.find(key);
    if (it == items.end())
        return std::nullopt;
    return it->second;
}

void FileSecureStore::write(const std::string &key, const std::string &value)
{
    auto items = load();
    // Every settings save stores the WebDAV password again: the same value is not rewritten, so
    // the save costs a small read instead of a durable write on the event loop.
    auto it = items.find(key);
    if (it != items.end() && it->second == value)
        return;
    items[key] = value;
    save(items);
}

void FileSecureStore::remove(const std::string &key)
{
    auto items = load();
    // erase() returns 0 for an absent key, and the file is then left alone.
    if (items.erase(key) > 0)
        save(items);
}
