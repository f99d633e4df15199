#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include "app_path.h"
#include "completer.h"
#include "models/config.h"
#include "preference_file_store.h"

// The process-wide facade over the preference store. It sanitises the store file (and those older
// installations left in other folders) before the library reads it, repairs and reloads once when
// loading still fails with a format error, offers the forced repair of the start-up error path,
// and gives typed access to its own keys ("config", "clash_config", "version"). Other components
// take the store object from getInstance and use their own keys on it.
class Preferences
{
public:
    using Store = std::shared_ptr<PreferenceFileStore>;

    explicit Preferences(AppPath &paths = appPath());

    QCoro::Task<void> ensureReady();
    // Completes once the first pass of ensureReady has ended, successfully or not.
    Future<void> ready() const { return m_ready.future(); }
    QCoro::Task<Store> getInstance();
    // The store could be opened. A primary file found damaged is left as it is and the store stays
    // absent for the run: whether it is cleared is the user's answer to the start-up question,
    // and a later start (or the forced repair) finds it as it was.
    QCoro::Task<bool> isInit();
    bool damageFound() const { return m_damageFound; }

    // The JSON text of the settings document under "config"; false when the store is absent.
    QCoro::Task<bool> saveConfig(Config config);
    QCoro::Task<bool> saveConfig(nlohmann::ordered_json config);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getConfigMap();
    QCoro::Task<std::optional<nlohmann::ordered_json>> getClashConfigMap();
    QCoro::Task<void> clearClashConfig();
    // 0 when missing, kUnknownVersion when the stored value is not an integer.
    QCoro::Task<long long> getVersion();
    static constexpr long long kUnknownVersion = -1;
    QCoro::Task<void> setVersion();
    QCoro::Task<void> clearPreferences();
    QCoro::Task<void> forceRecoverAll();

    // The candidate files in sanitising order (duplicates that differ only in case dropped).
    std::vector<QString> candidateFiles() const;
    // Sanitises the candidates; the primary file only when `includingPrimary` (the forced
    // repair), else its damage is only noted.
    void _proactivelySanitizeAllPreferenceFiles(bool includingPrimary) const;
    // Whether these bytes are a store the library can read: a JSON object in UTF-8.
    static bool isSoundContent(const QByteArray &bytes);
    // Whether the file exists, can be read and is not a sound store.
    static bool isDamagedFile(const QString &path);
    // Empties a damaged file, after copying what it held beside it ("<file>.bak"). Whether it
    // was damaged.
    static bool _sanitizePreferenceFile(const QString &path);
    static QString backupPath(const QString &path);
    static void _writeEmptyPreferences(const QString &path);
    std::optional<QString> _primaryPreferencesFile() const;
    void _recoverCorruptedPreferencesFile() const;

private:
    QCoro::Task<std::optional<nlohmann::ordered_json>> objectUnder(std::string key);
    // `repair`: a format error of the library empties the primary file (the forced repair);
    // otherwise it only marks the file damaged.
    Store loadWithRecovery(bool repair);
    QCoro::Task<Store> obtain(bool repair);
    static void resetLibrary();
    QCoro::Task<void> startReady();

    AppPath &m_paths;
    Store m_cached;
    Completer<Store> m_storeSignal;
    Completer<void> m_ready;
    mutable bool m_damageFound = false;
};

// The process-wide facade, created on first use.
Preferences &preferences();
// Installs a facade (nullptr restores the default). The caller keeps ownership. Tests.
void setPreferences(Preferences *replacement);
