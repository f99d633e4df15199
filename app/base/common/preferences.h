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
    QCoro::Task<bool> isInit();
    // The store could be opened and its file was not found damaged in this run. A damaged file is
    // copied beside it (damagedCopy) before it is emptied, and the user is asked about it.
    QCoro::Task<bool> isIntact();
    // Where the damaged primary file of this run was copied to; nothing when it was sound (or
    // held nothing to keep).
    const std::optional<QString> &damagedCopy() const { return m_damagedCopy; }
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
    void _proactivelySanitizeAllPreferenceFiles() const;
    // Empties a damaged file, after copying what it held beside it ("<file>.bak"). Whether it
    // was damaged.
    static bool _sanitizePreferenceFile(const QString &path);
    static QString backupPath(const QString &path);
    static void _writeEmptyPreferences(const QString &path);
    std::optional<QString> _primaryPreferencesFile() const;
    void _recoverCorruptedPreferencesFile() const;

private:
    QCoro::Task<std::optional<nlohmann::ordered_json>> objectUnder(std::string key);
    Store loadWithRecovery();
    static void resetLibrary();
    QCoro::Task<void> startReady();

    AppPath &m_paths;
    Store m_cached;
    Completer<Store> m_storeSignal;
    Completer<void> m_ready;
    mutable bool m_damageFound = false;
    mutable std::optional<QString> m_damagedCopy;

    void noteDamage(const QString &path) const;
};

// The process-wide facade, created on first use.
Preferences &preferences();
// Installs a facade (nullptr restores the default). The caller keeps ownership. Tests.
void setPreferences(Preferences *replacement);
