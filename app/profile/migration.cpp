#include "migration.h"

#include "common/common_print.h"
#include "profile/old_to_now_task.h"

bool Migration::isLegacyDocument(const std::optional<Json> &configMap)
{
    if (!configMap || !configMap->is_object())
        return false;
    auto it = configMap->find("proxiesStyle");
    return it != configMap->end() && !it->is_null();
}

QCoro::Task<MigrationData> Migration::_oldToNow(Json configMap)
{
    co_return co_await oldToNowTask(std::move(configMap));
}

QCoro::Task<Config> Migration::migrationIfNeeded(std::optional<Json> configMap, Restore restore)
{
    const long long version = co_await m_preferences.getVersion();
    bool convert = false;
    if (version == 1) {
        std::optional<Config> current;
        try {
            current = Config::realFromJson(configMap ? *configMap : Json(nullptr));
        } catch (...) {
            if (!isLegacyDocument(configMap))
                throw AppError(kDamaged);
            convert = true;
        }
        if (current)
            co_return std::move(*current);
    } else if (version == 0) {
        // Any stored document under version 0 is the previous program's, whether or not it
        // carries the proxies style: its kernel settings still sit under the old key.
        convert = configMap.has_value();
    }

    MigrationData data;
    data.configMap = configMap;
    bool tookClashConfig = false;
    if (convert) {
        Json legacy = *configMap;
        if (auto clash = co_await m_preferences.getClashConfigMap()) {
            legacy["patchClashConfig"] = *clash;
            tookClashConfig = true;
        }
        data = co_await _oldToNow(std::move(legacy));
    }
    Config config = co_await restore(std::move(data));
    co_await m_preferences.setVersion();
    // Removed only now: a conversion or restore that failed keeps the old kernel settings.
    if (tookClashConfig)
        co_await m_preferences.clearClashConfig();
    co_return config;
}
