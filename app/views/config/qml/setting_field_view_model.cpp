/*
 * Binds a QML row to a single field of a settings record, named by section and path. bind() builds
 * the field access, reads the value and watches it, keeping it as JSON in m_json and as a variant
 * in m_value. Writes go through store() and do not touch these copies; the watch callback updates
 * them.
 */
#include "setting_field_view_model.h"

#include "common/app_error.h"
#include "common/common_print.h"
#include "screen_services/screen_services.h"
#include "state/provider_container.h"
#include "state/variant_converter.h"

SettingFieldViewModel::SettingFieldViewModel(QObject *parent) : QObject(parent) {}

SettingFieldViewModel::SettingFieldViewModel(state::ProviderContainer *container, const QString &section, const QString &path,
                                             QObject *parent)
    : QObject(parent), m_container(container), m_section(section), m_path(path), m_complete(true)
{
    bind();
}

// Members are destroyed in reverse order of declaration, so the subscription goes before the
// access it came from.
SettingFieldViewModel::~SettingFieldViewModel() = default;

void SettingFieldViewModel::setSection(const QString &section)
{
    if (section == m_section)
        return;
    m_section = section;
    emit sectionChanged();
    bind();
}

void SettingFieldViewModel::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged();
    bind();
}

void SettingFieldViewModel::componentComplete()
{
    m_complete = true;
    bind();
}

void SettingFieldViewModel::bind()
{
    // QML sets section and path one after the other; waiting for completion avoids binding to a
    // half-set pair.
    if (!m_complete)
        return;
    m_subscription = {};
    m_access.reset();
    state::ProviderContainer *container = m_container ? m_container : ScreenServices::of(this).container;
    if (!container || m_section.isEmpty())
        return;
    try {
        m_access = std::make_unique<SettingsFieldAccess>(*container, m_section.toStdString(), m_path.toStdString());
        m_json = m_access->read();
        m_value = jsonToVariant(m_json);
        m_subscription = m_access->watch([this](const Json &next) {
            m_json = next;
            m_value = jsonToVariant(next);
            // The initial read is not counted: a field bound and then changed once gives 1.
            ++m_changes;
            emit valueChanged();
        });
    } catch (const std::exception &e) {
        // With the access gone, later calls to store() return false.
        m_access.reset();
        commonPrint().log(std::string("SettingFieldViewModel: ") + e.what());
    }
    // Also reached after a failed bind, but not after the early returns above.
    emit valueChanged();
}

QVariantList SettingFieldViewModel::entries() const
{
    QVariantList list;
    if (!m_json.is_object())
        return list;
    // Built from the JSON because a QVariantMap would sort the entries by key.
    for (const auto &[key, element] : m_json.items()) {
        QVariantMap entry;
        entry.insert(QStringLiteral("key"), QString::fromStdString(key));
        entry.insert(QStringLiteral("value"), jsonToVariant(element));
        list.push_back(entry);
    }
    return list;
}

bool SettingFieldViewModel::store(const Json &value)
{
    if (!m_access)
        return false;
    try {
        m_access->write(value);
        return true;
    } catch (const std::exception &e) {
        commonPrint().log(std::string("SettingFieldViewModel: ") + e.what());
        return false;
    }
}

bool SettingFieldViewModel::set(const QVariant &value)
{
    return store(variantToJson(value));
}

bool SettingFieldViewModel::setEntries(const QVariantList &entries)
{
    Json object = Json::object();
    for (const QVariant &entry : entries) {
        const QVariantMap map = entry.toMap();
        // A repeated key keeps its last value: a=1 followed by a=2 stores a=2.
        object[map.value(QStringLiteral("key")).toString().toStdString()] = variantToJson(map.value(QStringLiteral("value")));
    }
    return store(object);
}
