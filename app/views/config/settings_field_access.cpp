/*
 * Gives read, write and watch access to one JSON field inside a typed settings record held by a
 * provider container. Each SectionOf binds one provider and converts its record to JSON and back,
 * so the pointer handling in SettingsFieldAccess needs no knowledge of the record type. A write
 * runs inside the notifier's update: the current record becomes JSON, the field is replaced, and
 * the result must survive a round trip through the record type. A watch compares the field with
 * its last seen value to filter what the section publishes.
 */
#include "views/config/settings_field_access.h"

#include "common/app_error.h"
#include "models/json_writer.h"
#include "providers/settings_providers.h"
#include "state/provider_container.h"

// A section hides the record type behind the record's JSON form: reading gives the whole record as
// JSON, writing takes a function from the current JSON to the next one.
class SettingsFieldAccess::Section
{
public:
    virtual ~Section() = default;
    virtual Json read(state::ProviderContainer &container) const = 0;
    virtual void write(state::ProviderContainer &container, const std::function<Json(Json)> &edit) const = 0;
    virtual state::Subscription listen(state::ProviderContainer &container,
                                       std::function<void(const Json &)> changed) const = 0;
};

namespace {

template<typename P>
class SectionOf final : public SettingsFieldAccess::Section
{
public:
    using T = typename P::Value;
    explicit SectionOf(const P &provider) : m_provider(provider) {}

    Json read(state::ProviderContainer &container) const override
    {
        return JsonWrite::value(container.read(m_provider));
    }
    void write(state::ProviderContainer &container, const std::function<Json(Json)> &edit) const override
    {
        // Some readers fall back to defaults on damage instead of failing: the new record must
        // write back exactly what was asked for, or nothing is stored.
        container.notifier(m_provider).update([&](const T &current) {
            const Json wanted = edit(JsonWrite::value(current));
            T next = JsonRead::as<T>(wanted, "value");
            // If the reader turned an unreadable entry into its default, next would serialise to
            // that default and differ from wanted. Throwing here leaves the lambda before it
            // returns a record to store.
            if (JsonWrite::value(next) != wanted)
                throw AppError("The value does not fit the settings field");
            return next;
        });
    }
    state::Subscription listen(state::ProviderContainer &container,
                               std::function<void(const Json &)> changed) const override
    {
        // The whole record is serialised for each publication; picking out the field is left to
        // the callback.
        return container.listen(m_provider, [changed = std::move(changed)](const T &next) {
            changed(JsonWrite::value(next));
        });
    }

private:
    // Held by reference, so makeSection may pass only providers that outlive the section.
    const P &m_provider;
};

// Names match exactly, case included. The constructor turns a null result into an AppError and
// knownSection turns it into false.
std::unique_ptr<SettingsFieldAccess::Section> makeSection(const std::string &name)
{
    if (name == "patchClashConfig")
        return std::make_unique<SectionOf<decltype(patchClashConfigProvider)>>(patchClashConfigProvider);
    if (name == "networkSetting")
        return std::make_unique<SectionOf<decltype(networkSettingProvider)>>(networkSettingProvider);
    if (name == "appSetting")
        return std::make_unique<SectionOf<decltype(appSettingProvider)>>(appSettingProvider);
    if (name == "themeSetting")
        return std::make_unique<SectionOf<decltype(themeSettingProvider)>>(themeSettingProvider);
    if (name == "overrideDns")
        return std::make_unique<SectionOf<decltype(overrideDnsProvider)>>(overrideDnsProvider);
    if (name == "hotKeyActions")
        return std::make_unique<SectionOf<decltype(hotKeyActionsProvider)>>(hotKeyActionsProvider);
    return nullptr;
}

// Tests for the path first because at() throws on a missing one. A missing field and a field that
// holds null therefore look the same to the caller.
Json fieldAt(const Json &record, const Json::json_pointer &pointer)
{
    return record.contains(pointer) ? record.at(pointer) : Json(nullptr);
}

} // namespace

SettingsFieldAccess::SettingsFieldAccess(state::ProviderContainer &container, const std::string &section,
                                         std::string pointer)
    : m_container(container), m_section(makeSection(section))
{
    if (!m_section)
        throw AppError("Unknown settings section: " + section);
    // The pointer parser throws on non-empty text without a leading slash, such as "dns/enable";
    // callers get an AppError instead of the JSON library's own type.
    try {
        m_pointer = Json::json_pointer(pointer);
    } catch (const std::exception &) {
        throw AppError("Invalid settings field: " + pointer);
    }
}

SettingsFieldAccess::~SettingsFieldAccess() = default;

bool SettingsFieldAccess::knownSection(const std::string &section)
{
    // Goes through makeSection so that the accepted names cannot drift from those the constructor
    // takes.
    return makeSection(section) != nullptr;
}

Json SettingsFieldAccess::read() const
{
    return fieldAt(m_section->read(m_container), m_pointer);
}

void SettingsFieldAccess::write(const Json &value)
{
    try {
        m_section->write(m_container, [&](Json record) {
            // An empty pointer names the root, so the value becomes the entire record and still
            // has to pass the section's round-trip check.
            if (m_pointer.empty())
                return value;
            // Indexing by pointer would create a missing member, so a wrong path has to be refused
            // before the assignment.
            if (!record.contains(m_pointer))
                throw AppError("The settings record has no field " + m_pointer.to_string());
            record[m_pointer] = value;
            return record;
        });
    } catch (const AppError &) {
        throw;
    } catch (const std::exception &e) {
        throw AppError(std::string("Unable to store ") + m_pointer.to_string() + ": " + e.what());
    }
}

state::Subscription SettingsFieldAccess::watch(std::function<void(const Json &)> changed)
{
    // Seeded with the present value, so a first publication that leaves this field alone stays
    // silent. The callback holds this and a pointer copy instead of the object itself.
    auto last = std::make_shared<Json>(read());
    auto pointer = m_pointer;
    return m_section->listen(m_container, [last, pointer, changed = std::move(changed)](const Json &record) {
        Json next = fieldAt(record, pointer);
        if (next == *last)
            return;
        *last = next;
        // The remembered value is already updated here, so a publication caused by the callback is
        // compared with the new value.
        changed(next);
    });
}
