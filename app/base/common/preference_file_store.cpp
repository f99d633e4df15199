/*
 * Holds the preferences in memory as one JSON object and hands that whole object, as text, to a
 * file writer after a change. open reads and checks the file, then publishes the store as the
 * shared one for its path; getters answer from m_values alone. Setters go through put, which
 * refuses text that cannot be serialised and skips equal values, while remove and clear go to
 * persist directly. Secret keys pass through ProfileCipher on the way in and out. restoreFromFile
 * runs as the callback given to the writer and reloads m_values from the file.
 */
#include "preference_file_store.h"

#include <string_view>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include "common_print.h"
#include "private_files.h"
#include "profile_cipher.h"

namespace {

// Changes together with g_sharedPath: open sets both and resetCache clears both, since open
// returns this pointer only when the path matches.
std::shared_ptr<PreferenceFileStore> g_shared;
QString g_sharedPath;
// Every store opened and still held somewhere: a caller may keep a store after the shared one
// moved to another path or was reset, and its writes must be waited for as well.
std::vector<std::weak_ptr<PreferenceFileStore>> g_opened;

// Accepts strings, booleans, numbers and lists made up of strings; null and objects are refused.
// An empty list passes, while ["a", 1] fails on its second item.
bool isStoredValue(const nlohmann::ordered_json &value)
{
    if (value.is_string() || value.is_boolean() || value.is_number())
        return true;
    if (!value.is_array())
        return false;
    for (const auto &item : value)
        if (!item.is_string())
            return false;
    return true;
}

} // namespace

bool isPreferenceFormatError(std::exception_ptr error)
{
    if (!error)
        return false;
    // Rethrowing lets the catch clauses sort the error by type. The two exact types must stand
    // before std::exception, which would otherwise take them and leave only the text search.
    try {
        std::rethrow_exception(error);
    } catch (const PreferenceFormatError &) {
        return true;
    } catch (const nlohmann::json::parse_error &) {
        return true;
    } catch (const std::exception &e) {
        const std::string_view text = e.what();
        return text.find("FormatException") != std::string_view::npos
               || text.find("Unexpected character") != std::string_view::npos;
    } catch (...) {
        return false;
    }
}

std::shared_ptr<PreferenceFileStore> PreferenceFileStore::open(const QString &path)
{
    // Two stores on one path would each write their own full copy of the values and overwrite the
    // other's changes, so callers share one object.
    if (g_shared && g_sharedPath == path)
        return g_shared;
    std::shared_ptr<PreferenceFileStore> store(new PreferenceFileStore(path));
    // A throw here happens before the shared variables change, so the former shared store and its
    // path stay in place.
    store->m_values = readValues(path);
    g_shared = store;
    g_sharedPath = path;
    std::erase_if(g_opened, [](const auto &weak) { return weak.expired(); });
    g_opened.push_back(store);
    return store;
}

nlohmann::ordered_json PreferenceFileStore::readValues(const QString &path)
{
    auto values = nlohmann::ordered_json::object();
    QFile file(path);
    if (!file.exists())
        return values;
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read preferences: %1").arg(file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot read preferences: %1").arg(file.errorString()).toStdString());
    if (bytes.isEmpty())
        return values;
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const nlohmann::json::exception &e) {
        throw PreferenceFormatError(e.what());
    }
    if (!json.is_object())
        throw PreferenceFormatError("the preference file is not a JSON object");
    for (auto &[key, value] : json.items()) {
        if (!key.starts_with(kPrefix))
            continue; // keys of other programs sharing the file
        if (!isStoredValue(value))
            throw PreferenceFormatError("unsupported value for key " + key);
        // Cuts the seven characters of the prefix: "orvane.version" is kept as "version", and
        // persist puts the prefix back.
        values[key.substr(std::strlen(kPrefix))] = value;
    }
    return values;
}

void PreferenceFileStore::restoreFromFile()
{
    // The write replaces the file as a whole or not at all: it holds the content of the last write
    // that succeeded (or what was read at the start).
    try {
        m_values = readValues(m_file.path());
    } catch (const std::exception &e) {
        commonPrint().log(std::string("[Preferences] cannot read back the stored values: ") + e.what());
    }
}

void PreferenceFileStore::resetCache()
{
    // Must come first: with a write still pending, the next open could read the file as it was
    // before the last change.
    waitForSharedWrites();
    g_shared.reset();
    g_sharedPath.clear();
}

void PreferenceFileStore::waitForSharedWrites()
{
    for (const auto &weak : g_opened)
        if (const auto store = weak.lock())
            store->waitForWrites();
}

bool PreferenceFileStore::isSecretKey(const std::string &key)
{
    return key == "token" || key == "authData";
}

const nlohmann::ordered_json *PreferenceFileStore::find(const std::string &key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &*it;
}

bool PreferenceFileStore::contains(const std::string &key) const
{
    return find(key) != nullptr;
}

std::optional<std::string> PreferenceFileStore::getString(const std::string &key)
{
    const auto *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw AppError("Preference " + key + " is not a text");
    std::string text = value->get<std::string>();
    if (!isSecretKey(key))
        return text;
    if (!ProfileCipher::isEncrypted(text)) {
        // Left in the clear by an older version: keep the value, store it encrypted from now on.
        setString(key, text);
        return text;
    }
    try {
        return ProfileCipher::decrypt(text, ProfileCipher::deviceKey());
    } catch (const std::exception &e) {
        commonPrint().log(std::string("[Preferences] cannot decrypt a sign-in secret: ") + e.what());
        // A secret that cannot be decrypted reads as missing, though its stored text stays in
        // m_values.
        return std::nullopt;
    }
}

std::optional<bool> PreferenceFileStore::getBool(const std::string &key) const
{
    const auto *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw AppError("Preference " + key + " is not a boolean");
    return value->get<bool>();
}

std::optional<long long> PreferenceFileStore::getInt(const std::string &key) const
{
    const auto *value = find(key);
    if (!value)
        return std::nullopt;
    // A real such as 1.0 is refused rather than cut to 1; Preferences::getVersion turns the
    // exception into kUnknownVersion.
    if (!value->is_number_integer())
        throw AppError("type error: preference " + key + " is not an integer");
    return value->get<long long>();
}

bool PreferenceFileStore::setString(const std::string &key, const std::string &value)
{
    if (!isSecretKey(key))
        return put(key, value);
    try {
        return put(key, ProfileCipher::encryptWithKey(ProfileCipher::deviceKey(), value));
    } catch (const std::exception &e) {
        // Never fall back to storing the secret in the clear.
        commonPrint().log(std::string("[Preferences] cannot encrypt a sign-in secret: ") + e.what());
        return false;
    }
}

bool PreferenceFileStore::setBool(const std::string &key, bool value)
{
    return put(key, value);
}

bool PreferenceFileStore::setInt(const std::string &key, long long value)
{
    return put(key, value);
}

bool PreferenceFileStore::remove(const std::string &key)
{
    if (!contains(key))
        return true;
    m_values.erase(key);
    persist();
    return true;
}

bool PreferenceFileStore::clear()
{
    m_values = nlohmann::ordered_json::object();
    persist();
    return true;
}

bool PreferenceFileStore::put(const std::string &key, nlohmann::ordered_json value)
{
    try {
        // Text that is not UTF-8 cannot be written as JSON: refused here, before it is taken.
        (void)nlohmann::ordered_json(key).dump();
        (void)value.dump();
    } catch (const nlohmann::json::exception &e) {
        commonPrint().log(std::string("[Preferences] value not stored: ") + e.what());
        return false;
    }
    // The JSON library treats 1 and 1.0 as equal, so the kind of number is compared too. Without
    // that, setInt over a stored 1.0 would be skipped and getInt would go on throwing.
    if (const auto *current = find(key); current && *current == value && current->is_number_integer() == value.is_number_integer())
        return true;
    m_values[key] = std::move(value);
    persist();
    return true;
}

void PreferenceFileStore::persist()
{
    // Written straight into the file's text: no copy of the values, no object rebuilt per key.
    std::string text = "{";
    bool first = true;
    for (const auto &[key, value] : m_values.items()) {
        if (!first)
            text += ',';
        first = false;
        // dump adds the quotes and escapes. A store holding just version 1 is written as
        // {"orvane.version":1}, an empty one as {}.
        text += nlohmann::ordered_json(kPrefix + key).dump();
        text += ':';
        text += value.dump();
    }
    text += '}';
    m_file.write(QByteArray::fromStdString(text));
}
