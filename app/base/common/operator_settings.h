#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Build-time settings of the operator (mirror addresses, keys, support addresses, expected core
// digest, ...). The defaults are compiled in from config/operator_settings.json; a JSON file named
// by the environment variable ORVANE_OPERATOR_SETTINGS overrides individual keys at run time, which
// is how the demo run and the tests point the app at the local stand-ins.
class OperatorSettings
{
public:
    static constexpr const char *kOverrideVariable = "ORVANE_OPERATOR_SETTINGS";

    // Builds the settings from the compiled-in defaults and the override file, if any.
    static OperatorSettings load();

    const nlohmann::ordered_json &values() const { return m_values; }
    std::string string(const std::string &key, const std::string &fallback = {}) const;
    bool boolean(const std::string &key, bool fallback = false) const;
    nlohmann::ordered_json value(const std::string &key) const;

    // Tests replace single keys.
    void set(const std::string &key, nlohmann::ordered_json value) { m_values[key] = std::move(value); }

private:
    nlohmann::ordered_json m_values = nlohmann::ordered_json::object();
};

// The process-wide settings, loaded on first use.
OperatorSettings &operatorSettings();
