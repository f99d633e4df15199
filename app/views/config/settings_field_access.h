#pragma once

#include <functional>
#include <memory>
#include <string>

#include "models/json_reader.h"
#include "state/subscription.h"

namespace state {
class ProviderContainer;
}

// One field of a settings record, named by the record's section and a JSON pointer into the
// record's JSON form ("/dns/fallback-filter/geoip"; "" is the whole value). Every settings row
// reads, watches and writes its one field through this, so a change of another field never
// reaches it and a write replaces exactly that field, carrying everything else over.
//
// Sections: "patchClashConfig" (kernel keys), "networkSetting", "appSetting", "themeSetting",
// "overrideDns", "hotKeyActions".
class SettingsFieldAccess
{
public:
    // Throws AppError for an unknown section.
    SettingsFieldAccess(state::ProviderContainer &container, const std::string &section, std::string pointer);
    ~SettingsFieldAccess();
    SettingsFieldAccess(const SettingsFieldAccess &) = delete;
    SettingsFieldAccess &operator=(const SettingsFieldAccess &) = delete;

    // The field as it is stored now (null when the pointer names nothing).
    Json read() const;
    // Stores the record with the field replaced; the notifier publishes only a different record.
    // Throws AppError when the value does not read back as the field's type (nothing is stored).
    void write(const Json &value);
    // Calls `changed` with the field's new value whenever a published record holds a different
    // value in this field; other fields' changes are not reported. Lives as long as the result.
    state::Subscription watch(std::function<void(const Json &)> changed);

    static bool knownSection(const std::string &section);

    class Section;

private:
    state::ProviderContainer &m_container;
    std::unique_ptr<Section> m_section;
    Json::json_pointer m_pointer;
};
