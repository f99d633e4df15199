/*
 * Gives the program its preference store and decides what happens when the file behind it is
 * damaged. The constructor starts ensureReady, which sanitises the candidate files and then loads;
 * the typed accessors reach the store through getInstance and obtain as well. obtain answers from
 * m_cached or m_storeSignal before it turns to loadWithRecovery. Damage in the primary file sets
 * m_damageFound, and with nothing loaded obtain then returns an empty pointer until
 * forceRecoverAll clears the state and repairs the file.
 */
#include "preferences.h"

#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "app_error.h"
#include "common_print.h"
#include "private_files.h"

namespace {

// Not owned. preferences() looks at it on each call, so a replacement serves later calls but not
// references handed out before.
Preferences *g_preferencesOverride = nullptr;

std::optional<nlohmann::ordered_json> decodeObject(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    // With exceptions switched off, malformed text gives a discarded value that is not an object,
    // so it ends as nullopt just like valid JSON such as [1].
    auto json = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    return json;
}

} // namespace

Preferences::Preferences(AppPath &paths) : m_paths(paths)
{
    startReady();
}

QCoro::Task<void> Preferences::startReady()
{
    // The constructor does not await this task, so a failure has to be caught and logged here.
    try {
        co_await ensureReady();
    } catch (const std::exception &e) {
        commonPrint().log(std::string("[Preferences] first load failed: ") + e.what());
    }
}

std::optional<QString> Preferences::_primaryPreferencesFile() const
{
    try {
        return QDir(m_paths.homeDirSync()).filePath(QString::fromLatin1(AppPath::kPreferencesFileName));
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<QString> Preferences::candidateFiles() const
{
    const QString name = QString::fromLatin1(AppPath::kPreferencesFileName);
    std::vector<QString> all;
    if (auto primary = _primaryPreferencesFile())
        all.push_back(*primary);
    if (auto appData = m_paths.platform().environment("APPDATA")) {
        QDir base(*appData);
        all.push_back(base.filePath(QString::fromLatin1(AppPath::kApplicationId) + QLatin1Char('/') + name));
        all.push_back(base.filePath(QStringLiteral("com.tamsel/Orvane/") + name));
        all.push_back(base.filePath(QStringLiteral("Orvane/") + name));
    }
    std::vector<QString> result;
    std::set<QString> seen;
    for (const QString &path : all) {
        // The lower-case form serves only as the comparison key; the path keeps its own spelling,
        // and of two that differ in case the earlier one stays.
        if (seen.insert(path.toLower()).second)
            result.push_back(path);
    }
    return result;
}

void Preferences::_writeEmptyPreferences(const QString &path)
{
    const QString folder = QFileInfo(path).path();
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
        throw AppError(QStringLiteral("Cannot create folder %1").arg(folder).toStdString());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(QStringLiteral("Cannot write %1").arg(path).toStdString());
    file.write("{}");
    // flush brings out a failure of the buffered write, such as a full disk, that the unchecked
    // write call would leave unnoticed.
    if (!file.flush())
        throw AppError(QStringLiteral("Cannot write %1").arg(path).toStdString());
    file.close();
}

QString Preferences::backupPath(const QString &path)
{
    return path + QStringLiteral(".bak");
}

namespace {

// What a damaged file held is kept beside it before it is emptied: the settings and the
// sign-in stay recoverable by hand. The copy is as private as the file.
void keepDamagedCopy(const QString &path, const QByteArray &bytes)
{
    // Returning here also keeps an earlier backup from being replaced by an empty one.
    if (bytes.isEmpty())
        return;
    try {
        PrivateFiles::replaceFile(Preferences::backupPath(path), bytes);
    } catch (const std::exception &e) {
        commonPrint().log(std::string("[Preferences] keeping a copy of a damaged file failed: ") + e.what());
    }
}

} // namespace

bool Preferences::isSoundContent(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    // FF FE is the byte order mark of UTF-16 little-endian text, which the library cannot read as
    // UTF-8 JSON.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
        return false;
    // Stateless makes a character cut off at the end count as an error. decode is lazy: the
    // conversion to QString does the work, so hasError means something only after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(decoder.decode(bytes));
    return !decoder.hasError()
           && nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false).is_object();
}

namespace {

// The file's bytes; nothing when it is missing or cannot be read (such a file is left alone).
std::optional<QByteArray> readIfPresent(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

bool Preferences::isDamagedFile(const QString &path)
{
    try {
        const auto bytes = readIfPresent(path);
        return bytes && !isSoundContent(*bytes);
    } catch (...) {
        return false;
    }
}

bool Preferences::_sanitizePreferenceFile(const QString &path)
{
    try {
        const auto bytes = readIfPresent(path);
        if (!bytes || isSoundContent(*bytes))
            return false;
        keepDamagedCopy(path, *bytes);
        _writeEmptyPreferences(path);
        return true;
    } catch (...) {
        // A file we cannot repair is left as it is.
        return false;
    }
}

void Preferences::_proactivelySanitizeAllPreferenceFiles(bool includingPrimary) const
{
    const auto primary = _primaryPreferencesFile();
    for (const QString &path : candidateFiles()) {
        if (primary && path == *primary && !includingPrimary && QFileInfo(path).size() > 0) {
            // The settings and the sign-in it may still hold are not thrown away unasked; an
            // empty file holds nothing to lose and is made an empty store at once.
            if (isDamagedFile(path))
                m_damageFound = true;
            continue;
        }
        _sanitizePreferenceFile(path);
    }
}

void Preferences::_recoverCorruptedPreferencesFile() const
{
    _proactivelySanitizeAllPreferenceFiles(true);
    if (auto primary = _primaryPreferencesFile()) {
        // The user's settings stay recoverable: the emptied file's last content is kept beside it.
        QFile file(*primary);
        // If the pass above has just emptied the file it is 2 bytes long, "{}", and copying it
        // would overwrite the backup. A longer file can be one that passed isSoundContent although
        // the store refused it, such as {"orvane.x":null}.
        if (QFileInfo(*primary).size() > 2 && file.open(QIODevice::ReadOnly))
            keepDamagedCopy(*primary, file.readAll());
        file.close();
        _writeEmptyPreferences(*primary);
    }
}

void Preferences::resetLibrary()
{
    try {
        PreferenceFileStore::resetCache();
    } catch (...) {
    }
}

Preferences::Store Preferences::loadWithRecovery(bool repair)
{
    auto primary = _primaryPreferencesFile();
    if (!primary)
        return nullptr;
    try {
        return PreferenceFileStore::open(*primary);
    } catch (...) {
        auto error = std::current_exception();
        commonPrint().log("[Preferences] load failed: " + describeException(error));
        // Only a format error can be mended by emptying the file. Other failures, such as a file
        // that cannot be opened, give no store and do not mark damage.
        if (!isPreferenceFormatError(error))
            return nullptr;
    }
    if (!repair) {
        m_damageFound = true;
        return nullptr;
    }
    try {
        _recoverCorruptedPreferencesFile();
    } catch (const std::exception &e) {
        commonPrint().log(std::string("[Preferences] repair failed: ") + e.what());
    }
    // Drops any shared store of this path, so that the open below reads the repaired file.
    resetLibrary();
    try {
        return PreferenceFileStore::open(*primary);
    } catch (const std::exception &e) {
        commonPrint().log(std::string("[Preferences] load after repair failed: ") + e.what());
        return nullptr;
    }
}

QCoro::Task<Preferences::Store> Preferences::getInstance()
{
    co_return co_await obtain(false);
}

QCoro::Task<Preferences::Store> Preferences::obtain(bool repair)
{
    if (m_cached) {
        Store cached = m_cached;
        co_return cached;
    }
    if (m_storeSignal.isCompleted()) {
        Store signalled = co_await m_storeSignal.future();
        if (signalled) {
            m_cached = signalled;
            co_return signalled;
        }
    }
    // A damaged primary file waits for the user's answer: nothing opens (and so writes) it.
    if (m_damageFound && !repair)
        co_return Store();
    Store loaded = loadWithRecovery(repair);
    m_cached = loaded;
    // Completed only by a successful load; a failed one leaves the signal open, and a later call
    // may try again.
    if (loaded && !m_storeSignal.isCompleted())
        m_storeSignal.complete(loaded);
    co_return loaded;
}

QCoro::Task<void> Preferences::ensureReady()
{
    if (m_ready.isCompleted())
        co_return;
    try {
        // Runs before the load: damage noted here keeps getInstance from opening the primary file,
        // and an empty primary has by then been made "{}" where it could be written.
        _proactivelySanitizeAllPreferenceFiles(false);
        co_await getInstance();
    } catch (...) {
        // Completed on failure too, or whoever waits on ready() would wait forever.
        m_ready.safeComplete();
        throw;
    }
    m_ready.safeComplete();
}

QCoro::Task<bool> Preferences::isInit()
{
    co_return (co_await getInstance()) != nullptr;
}

QCoro::Task<bool> Preferences::saveConfig(Config config)
{
    nlohmann::ordered_json json = toJson(config);
    co_return co_await saveConfig(std::move(json));
}

QCoro::Task<bool> Preferences::saveConfig(nlohmann::ordered_json config)
{
    Store store = co_await getInstance();
    if (!store)
        co_return false;
    // The document is stored as text inside a JSON string, not as a nested object, which
    // isStoredValue would refuse at the next load. decodeObject parses it back.
    co_return store->setString("config", config.dump());
}

QCoro::Task<std::optional<nlohmann::ordered_json>> Preferences::objectUnder(std::string key)
{
    try {
        Store store = co_await getInstance();
        if (!store)
            co_return std::nullopt;
        // A value that is not text makes getString throw; the catch below turns that into nullopt,
        // the same answer as for a missing key.
        co_return decodeObject(store->getString(key));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<nlohmann::ordered_json>> Preferences::getConfigMap()
{
    co_return co_await objectUnder("config");
}

QCoro::Task<std::optional<nlohmann::ordered_json>> Preferences::getClashConfigMap()
{
    co_return co_await objectUnder("clash_config");
}

QCoro::Task<void> Preferences::clearClashConfig()
{
    try {
        if (Store store = co_await getInstance())
            store->remove("clash_config");
    } catch (...) {
    }
}

QCoro::Task<long long> Preferences::getVersion()
{
    Store store = co_await getInstance();
    if (!store)
        co_return 0;
    try {
        co_return store->getInt("version").value_or(0);
    } catch (const AppError &) {
        // A version that is not an integer is an unknown version, not a reason to lock the user
        // out: the migration keeps the settings and stamps the current version.
        co_return kUnknownVersion;
    }
}

QCoro::Task<void> Preferences::setVersion()
{
    if (Store store = co_await getInstance())
        store->setInt("version", 1);
}

QCoro::Task<void> Preferences::clearPreferences()
{
    if (Store store = co_await getInstance())
        store->clear();
}

QCoro::Task<void> Preferences::forceRecoverAll()
{
    // Both the cached store and the completed signal have to go, since obtain would return either
    // before it reached the load. resetLibrary then waits for pending writes, so that none of them
    // lands on the repaired file.
    m_cached.reset();
    m_storeSignal = Completer<Store>();
    resetLibrary();
    m_damageFound = false;
    _proactivelySanitizeAllPreferenceFiles(true);
    co_await obtain(true);
}

Preferences &preferences()
{
    if (g_preferencesOverride)
        return *g_preferencesOverride;
    // Built on the first call made without a replacement, so a test that installs one beforehand
    // keeps the default from being built and loading the real files.
    static Preferences instance;
    return instance;
}

void setPreferences(Preferences *replacement)
{
    g_preferencesOverride = replacement;
}
