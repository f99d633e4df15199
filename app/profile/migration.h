#pragma once

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "common/preferences.h"
#include "models/config.h"
#include "models/migration_data.h"

// Runs once per start, between reading the stored settings document and building the settings
// state: decides from the stored data version whether the document is of the current form,
// converts legacy data, hands the result to the restore callback and stamps the version.
class Migration
{
public:
    static constexpr const char *kDamaged = "Local data is damaged. A reset is required to fix this issue.";
    // Stores the data (database rows and the settings document) and returns the settings built
    // from its document.
    using Restore = std::function<QCoro::Task<Config>(MigrationData)>;

    explicit Migration(Preferences &prefs) : m_preferences(prefs) {}

    QCoro::Task<Config> migrationIfNeeded(std::optional<Json> configMap, Restore restore);
    QCoro::Task<MigrationData> _oldToNow(Json configMap);

    // A document of the legacy form carries a non-null "proxiesStyle".
    static bool isLegacyDocument(const std::optional<Json> &configMap);

private:
    Preferences &m_preferences;
};
