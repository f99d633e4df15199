/*
 * Mirrors the state of one profile's override settings, the scripts and the global rules into
 * plain members that a QML page reads. watch() subscribes to the providers and takes their present
 * values; from then on a listener updates its member and then signals. Changes go the other way:
 * setType(), chooseScript() and setGlobalRuleEnabled() write to the notifiers and leave the
 * members alone, so the page sees the result once a listener reports it.
 */
#include "override_logic.h"

#include "views/profiles/qml/js_callback.h"

#include <QJSEngine>

#include <algorithm>

#include "controller/app_controller.h"
#include "core/background_tasks.h"
#include "providers/database_providers.h"
#include "providers/profile_state_providers.h"
#include "state/provider_container.h"

namespace {
// Text that does not read as a 64-bit whole number gives no id, and the callers then do nothing.
std::optional<std::int64_t> idOf(const QString &text)
{
    bool ok = false;
    const std::int64_t id = text.toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

// A JavaScript number is exact for whole numbers only up to 2^53, so 64-bit ids go to the page as
// text and idOf() turns them back.
QVariantList scriptEntries(const std::vector<Script> &scripts)
{
    QVariantList list;
    for (const Script &script : scripts)
        list.append(QVariantMap{{QStringLiteral("id"), QString::number(script.id)},
                                {QStringLiteral("label"), QString::fromStdString(script.label)}});
    return list;
}

QString typeName(OverwriteType type)
{
    const std::string_view name = enumName(type);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}
} // namespace

OverrideLogic::OverrideLogic(AppController &controller, state::ProviderContainer &container,
                             std::int64_t profileId, QObject *parent)
    : OverrideLogic(profileId, parent)
{
    useController(&controller);
    useContainer(&container);
}

void OverrideLogic::useContainer(state::ProviderContainer *container)
{
    m_container = container;
    watch();
}

OverrideLogic::~OverrideLogic()
{
    *m_alive = false;
    closed();
}

void OverrideLogic::setProfileId(std::int64_t id)
{
    if (id == m_profileId)
        return;
    m_profileId = id;
    // watch() rereads the values without sending a signal itself, so both signals follow it. The
    // script list does not depend on the profile and needs none.
    watch();
    emit profileChanged();
    emit globalRulesChanged();
}

void OverrideLogic::watch()
{
    // The old subscriptions may belong to the previous profile id; kept, they would go on writing
    // that profile's values into the members.
    m_subs.clear();
    if (!m_container)
        return;
    // The member is set before the signal, because QML bindings read the getter again when the
    // signal arrives.
    m_subs.push_back(m_container->listen(profileProvider(m_profileId), [this](const std::optional<Profile> &profile) {
        takeProfile(profile);
        emit profileChanged();
    }));
    m_subs.push_back(m_container->listen(overwriteTypeProvider(m_profileId), [this](const OverwriteType &type) {
        m_overwriteType = typeName(type);
        emit profileChanged();
    }));
    m_subs.push_back(m_container->listen(scriptsProvider, [this](const notifiers::Scripts::Async &scripts) {
        m_scripts = scriptEntries(scripts.valueOrNull() ? *scripts.valueOrNull() : std::vector<Script>{});
        emit scriptsChanged();
    }));
    m_subs.push_back(m_container->listen(globalRulesProvider, [this](const notifiers::GlobalRules::Async &rules) {
        m_globalRules = rules.valueOrNull() ? *rules.valueOrNull() : std::vector<Rule>{};
        emit globalRulesChanged();
    }));
    m_subs.push_back(m_container->listen(profileDisabledRuleIdsProvider(m_profileId),
                                        [this](const notifiers::ProfileDisabledRuleIds::Async &ids) {
                                            // Without a value the list is empty, and globalRules()
                                            // then shows its rules as enabled.
                                            m_disabledRuleIds = ids.valueOrNull() ? *ids.valueOrNull()
                                                                                  : std::vector<std::int64_t>{};
                                            emit globalRulesChanged();
                                        }));
    // The values as they stand now; from here on the listeners keep them.
    takeProfile(m_container->read(profileProvider(m_profileId)));
    m_overwriteType = typeName(m_container->read(overwriteTypeProvider(m_profileId)));
    m_scripts = scriptEntries(m_container->notifier(scriptsProvider).value());
    m_globalRules = m_container->notifier(globalRulesProvider).value();
    m_disabledRuleIds = m_container->notifier(profileDisabledRuleIdsProvider(m_profileId)).value();
}

void OverrideLogic::takeProfile(const std::optional<Profile> &profile)
{
    m_exists = profile.has_value();
    // Empty both when the profile does not exist and when it has no script chosen.
    m_scriptId = profile && profile->scriptId ? QString::number(*profile->scriptId) : QString();
}

QString OverrideLogic::overwriteType() const { return m_overwriteType; }

QString OverrideLogic::scriptId() const { return m_scriptId; }

bool OverrideLogic::exists() const { return m_exists; }

QVariantList OverrideLogic::scripts() const { return m_scripts; }

QVariantList OverrideLogic::globalRules() const
{
    QVariantList list;
    // A rule is enabled when its id is absent from the disabled list: with rules 4, 7 and 9 and
    // disabled id 7, just 7 is shown as off.
    for (const Rule &rule : m_globalRules)
        list.append(QVariantMap{{QStringLiteral("id"), QString::number(rule.id)},
                                {QStringLiteral("value"), QString::fromStdString(rule.value)},
                                {QStringLiteral("enabled"), std::find(m_disabledRuleIds.begin(), m_disabledRuleIds.end(),
                                                                       rule.id) == m_disabledRuleIds.end()}});
    return list;
}

void OverrideLogic::setType(const QString &type)
{
    if (!m_container)
        return;
    // Text other than "script" selects the standard type.
    const OverwriteType kind = type == QLatin1String("script") ? OverwriteType::script : OverwriteType::standard;
    m_container->notifier(profilesProvider).updateProfile(m_profileId, [kind](const Profile &p) {
        Profile next = p;
        next.overwriteType = kind;
        return next;
    });
}

void OverrideLogic::chooseScript(const QString &id)
{
    const std::optional<std::int64_t> script = idOf(id);
    if (!script || !m_container)
        return;
    m_container->notifier(profilesProvider).updateProfile(m_profileId, [script](const Profile &p) {
        Profile next = p;
        // Choosing the script that is already set clears it: with 5 stored, choosing 5 leaves no
        // script and choosing 6 stores 6.
        next.scriptId = p.scriptId == script ? std::nullopt : script;
        return next;
    });
}

void OverrideLogic::setGlobalRuleEnabled(const QString &ruleId, bool enabled)
{
    const std::optional<std::int64_t> id = idOf(ruleId);
    if (!id || !m_container)
        return;
    auto &disabled = m_container->notifier(profileDisabledRuleIdsProvider(m_profileId));
    // The disabled ids are what is stored, so enabling deletes an entry and disabling adds one.
    if (enabled)
        disabled.del(*id);
    else
        disabled.put(*id);
}

QCoro::Task<std::optional<std::string>> OverrideLogic::previewText()
{
    if (!exists())
        co_return std::nullopt;
    Json config = co_await m_controller->profileSetup().getProfileWithId(m_profileId);
    co_return co_await encodeYamlTask(std::move(config));
}

void OverrideLogic::preview(const QJSValue &onText)
{
    const std::optional<Profile> profile = m_container ? m_container->read(profileProvider(m_profileId)) : std::nullopt;
    if (!profile)
        return;
    // The label is taken when the preview is asked for, so a rename during the wait does not
    // change the title passed with the text. Without a text the callback is not called.
    QCoro::connect(previewText(), this, [this, onText, label = QString::fromStdString(profile->realLabel())](std::optional<std::string> text) {
        if (text)
            callJs(this, onText, {label, QString::fromStdString(*text)});
    });
}

void OverrideLogic::closed()
{
    // The destructor calls this as well, so the flag keeps the profile from being applied a second
    // time after the page has already reported closing.
    if (m_closedOnce)
        return;
    m_closedOnce = true;
    // A page built without the running application (no services) has nothing to apply.
    if (m_controller)
        m_controller->profileList().autoApplyProfile();
}
