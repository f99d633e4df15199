/*
 * Holds settings as one JSON object: built-in defaults, overlaid by an optional file named in an
 * environment variable. Readers look keys up by type and get their fallback when the key is absent
 * or has another type.
 */
#include "operator_settings.h"

#include <cstdlib>
#include <fstream>

#include "app_error.h"
#include "common_print.h"
#include "operator_settings_defaults.h"

OperatorSettings OperatorSettings::load()
{
    OperatorSettings settings;
    settings.m_values = nlohmann::ordered_json::parse(orvane::detail::kOperatorSettingsDefaults);
    if (const char *path = std::getenv(kOverrideVariable); path && *path) {
        std::ifstream in(path);
        if (!in)
            throw AppError(std::string("Cannot read operator settings file ") + path);
        // Parsing without exceptions yields a non-object for malformed text, so one check covers
        // both cases.
        auto overrides = nlohmann::ordered_json::parse(in, nullptr, false);
        if (!overrides.is_object())
            throw AppError(std::string("Operator settings file is not a JSON object: ") + path);
        // Only top-level keys are overlaid; a nested object replaces the default one whole.
        for (auto &[key, value] : overrides.items())
            settings.m_values[key] = value;
    }
    return settings;
}

std::string OperatorSettings::string(const std::string &key, const std::string &fallback) const
{
    auto it = m_values.find(key);
    return it != m_values.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool OperatorSettings::boolean(const std::string &key, bool fallback) const
{
    auto it = m_values.find(key);
    return it != m_values.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

nlohmann::ordered_json OperatorSettings::value(const std::string &key) const
{
    auto it = m_values.find(key);
    // An absent key and a stored null look the same to the caller.
    return it != m_values.end() ? *it : nlohmann::ordered_json();
}

OperatorSettings &operatorSettings()
{
    // Loaded on first use; if loading throws, the next call tries again.
    static OperatorSettings instance = OperatorSettings::load();
    return instance;
}
