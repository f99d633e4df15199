/*
 * Backs the page that overrides one profile's configuration, keeping no copy of what it shows.
 * Each getter reads the provider container anew, and the listeners set up by watch() only tell QML
 * which properties to read again. Setters write through the container's notifiers, so a change
 * comes back to the page by way of those listeners. Leaving the page ends in closed(), reached
 * from the page or from the destructor.
 */
#include "override_view_model.h"

#include "views/profiles/qml/js_callback.h"

#include <QJSEngine>

#include <algorithm>

#include "common/background_tasks.h"
#include "controller/app_controller.h"
#include "providers/database_providers.h"
#include "providers/profile_state_providers.h"
#include "state/provider_container.h"

namespace {
// Text that is empty, not a whole number or beyond 64 bits gives nullopt. The flag is needed
// because toLongLong answers 0 on failure, which would pass for an id.
std::optional<std::int64_t> idOf(const QString &text)
{
    bool ok = false;
    const std::int64_t id = text.toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}
} // namespace

OverrideViewModel::OverrideViewModel(AppController &controller, state::ProviderContainer &container,
                                     std::int64_t profileId, QObject *parent)
    : QObject(parent), m_controller(controller), m_container(container), m_profileId(profileId)
{
    watch();
}

// Destruction counts as leaving the page, so the profile is applied even when closed() was not
// called before.
OverrideViewModel::~OverrideViewModel()
{
    *m_alive = false;
    closed();
}

void OverrideViewModel::setProfileId(std::int64_t id)
{
    if (id == m_profileId)
        return;
    m_profileId = id;
    watch();
    // Both signals are sent by hand because the new subscriptions report on the new profile, not
    // on the switch itself. The scripts do not depend on the profile, so they need no signal.
    emit profileChanged();
    emit globalRulesChanged();
}

void OverrideViewModel::watch()
{
    // Dropping the old subscriptions first keeps changes of the previous profile from signalling
    // here.
    m_subs.clear();
    m_subs.push_back(m_container.listen(profileProvider(m_profileId), [this](const std::optional<Profile> &) { emit profileChanged(); }));
    m_subs.push_back(m_container.listen(overwriteTypeProvider(m_profileId), [this](const OverwriteType &) { emit profileChanged(); }));
    m_subs.push_back(m_container.listen(scriptsProvider, [this](const notifiers::Scripts::Async &) { emit scriptsChanged(); }));
    m_subs.push_back(
        m_container.listen(globalRulesProvider, [this](const notifiers::GlobalRules::Async &) { emit globalRulesChanged(); }));
    // A rule's enabled flag is worked out from this list, so a change here has to refresh the
    // rules as well.
    m_subs.push_back(m_container.listen(profileDisabledRuleIdsProvider(m_profileId),
                                        [this](const notifiers::ProfileDisabledRuleIds::Async &) { emit globalRulesChanged(); }));
}

QString OverrideViewModel::overwriteType() const
{
    const std::string_view name = enumName(m_container.read(overwriteTypeProvider(m_profileId)));
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// Empty both when the profile is gone and when it has no script chosen.
QString OverrideViewModel::scriptId() const
{
    const std::optional<Profile> profile = m_container.read(profileProvider(m_profileId));
    return profile && profile->scriptId ? QString::number(*profile->scriptId) : QString();
}

bool OverrideViewModel::exists() const { return m_container.read(profileProvider(m_profileId)).has_value(); }

QVariantList OverrideViewModel::scripts() const
{
    QVariantList list;
    for (const Script &script : m_container.notifier(scriptsProvider).value())
        list.append(QVariantMap{{QStringLiteral("id"), QString::number(script.id)},
                                {QStringLiteral("label"), QString::fromStdString(script.label)}});
    return list;
}

// A rule is enabled unless its id is in the profile's disabled list: with rules 5 and 7 and a
// disabled list of 7, rule 5 shows true and rule 7 false.
QVariantList OverrideViewModel::globalRules() const
{
    const std::vector<std::int64_t> disabled = m_container.notifier(profileDisabledRuleIdsProvider(m_profileId)).value();
    QVariantList list;
    for (const Rule &rule : m_container.notifier(globalRulesProvider).value())
        list.append(QVariantMap{{QStringLiteral("id"), QString::number(rule.id)},
                                {QStringLiteral("value"), QString::fromStdString(rule.value)},
                                {QStringLiteral("enabled"), std::find(disabled.begin(), disabled.end(), rule.id) == disabled.end()}});
    return list;
}

// Any text but "script" selects the standard kind. The chosen script id is left in place, so
// switching back finds it again.
void OverrideViewModel::setType(const QString &type)
{
    const OverwriteType kind = type == QLatin1String("script") ? OverwriteType::script : OverwriteType::standard;
    m_container.notifier(profilesProvider).updateProfile(m_profileId, [kind](const Profile &p) {
        Profile next = p;
        next.overwriteType = kind;
        return next;
    });
}

void OverrideViewModel::chooseScript(const QString &id)
{
    const std::optional<std::int64_t> script = idOf(id);
    if (!script)
        return;
    m_container.notifier(profilesProvider).updateProfile(m_profileId, [script](const Profile &p) {
        Profile next = p;
        // Compared with the profile being updated, not with an earlier read: with script 4 stored,
        // choosing 4 stores none and choosing 9 stores 9.
        next.scriptId = p.scriptId == script ? std::nullopt : script;
        return next;
    });
}

void OverrideViewModel::setGlobalRuleEnabled(const QString &ruleId, bool enabled)
{
    const std::optional<std::int64_t> id = idOf(ruleId);
    if (!id)
        return;
    // The stored list names the rules that are off, so enabling a rule removes its id and
    // disabling adds it.
    auto &disabled = m_container.notifier(profileDisabledRuleIdsProvider(m_profileId));
    if (enabled)
        disabled.del(*id);
    else
        disabled.put(*id);
}

QCoro::Task<std::optional<std::string>> OverrideViewModel::previewText()
{
    if (!exists())
        co_return std::nullopt;
    Json config = co_await m_controller.getProfileWithId(m_profileId);
    co_return co_await encodeYamlTask(std::move(config));
}

void OverrideViewModel::preview(const QJSValue &onText)
{
    const std::optional<Profile> profile = m_container.read(profileProvider(m_profileId));
    if (!profile)
        return;
    // The label is taken now, so it belongs to the profile asked for even if the page moves on
    // while the text is built. With this as context, the callback is dropped once the view-model
    // is gone.
    QCoro::connect(previewText(), this, [this, onText, label = QString::fromStdString(profile->realLabel())](std::optional<std::string> text) {
        if (text)
            callJs(this, onText, {label, QString::fromStdString(*text)});
    });
}

void OverrideViewModel::closed()
{
    if (m_closedOnce)
        return;
    // Set before the call, so that a second arrival, such as the destructor after the page's own
    // call, does not apply the profile again.
    m_closedOnce = true;
    m_controller.autoApplyProfile();
}
