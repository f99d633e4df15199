/*
 * Shows a list of rules to QML and turns its actions into calls on the provider that stores them.
 * The base class handles selection, range checks and the delete question, while the two subclasses
 * only choose the provider behind listenRules, storeRule, deleteRules and orderRules. Changes are
 * not applied to m_rules directly: they go to the notifier, and the list is replaced when the
 * subscription reports a new value. useContainer has to run before anything can be listed,
 * selected or stored.
 */
#include "rule_list_logic.h"

#include "common/utils.h"
#include "screen_services/screen_services.h"
#include "l10n/app_localizations.h"
#include "providers/database_providers.h"
#include "providers/family_providers.h"
#include "state/provider_container.h"

// As a JavaScript number, the id 9007199254740993 would round to 9007199254740992 and name another
// rule. An absent order gets no key, so ruleFromVariant can tell it from an empty one.
QVariantMap ruleToVariant(const Rule &rule)
{
    QVariantMap map{{QStringLiteral("id"), QString::number(rule.id)}, {QStringLiteral("value"), QString::fromStdString(rule.value)}};
    if (rule.order)
        map.insert(QStringLiteral("order"), QString::fromStdString(*rule.order));
    return map;
}

std::optional<Rule> ruleFromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (!map.contains(QStringLiteral("value")))
        return std::nullopt;
    bool ok = false;
    Rule rule;
    rule.id = map.value(QStringLiteral("id")).toString().toLongLong(&ok);
    // A missing id reads as empty text and fails here like "12a" does, so no rule with id 0 is
    // made up.
    if (!ok)
        return std::nullopt;
    rule.value = map.value(QStringLiteral("value")).toString().toStdString();
    if (map.contains(QStringLiteral("order")))
        rule.order = map.value(QStringLiteral("order")).toString().toStdString();
    return rule;
}

RuleListLogic::RuleListLogic(QObject *parent) : QObject(parent), m_pageKey(Utils::id()) {}

RuleListLogic::~RuleListLogic() { *m_alive = false; }

// Reaches the pure virtual listenRules through watch, so it must not be called from this class's
// own constructor, where the subclass's override is not yet in place.
void RuleListLogic::useContainer(state::ProviderContainer *container)
{
    m_container = container;
    if (!m_container)
        return;
    m_selectionSub = m_container->listen(selectedItemsProvider(m_pageKey),
                                         [this](const std::set<std::string> &) { emit selectionChanged(); });
    watch();
}

void RuleListLogic::watch()
{
    if (!m_container)
        return;
    m_rulesSub = listenRules([this](std::vector<Rule> rules) {
        // An equal list is dropped so that QML does not rebuild its items for nothing.
        if (rules == m_rules)
            return;
        m_rules = std::move(rules);
        emit rulesChanged();
    });
}

QVariantList RuleListLogic::rules() const
{
    QVariantList list;
    for (const Rule &rule : m_rules)
        list.append(ruleToVariant(rule));
    return list;
}

std::set<std::int64_t> RuleListLogic::selectedIds() const
{
    std::set<std::int64_t> ids;
    if (!m_container)
        return ids;
    // Ids in the selection must be decimal text, since std::stoll throws on anything else.
    for (const std::string &id : m_container->read(selectedItemsProvider(m_pageKey)))
        ids.insert(std::stoll(id));
    return ids;
}

QStringList RuleListLogic::selection() const
{
    QStringList ids;
    if (!m_container)
        return ids;
    for (const std::string &id : m_container->read(selectedItemsProvider(m_pageKey)))
        ids.append(QString::fromStdString(id));
    return ids;
}

void RuleListLogic::setSelection(std::set<std::string> ids)
{
    if (!m_container)
        return;
    m_container->notifier(selectedItemsProvider(m_pageKey)).setState(std::move(ids));
}

void RuleListLogic::toggle(const QString &id)
{
    if (!m_container)
        return;
    std::set<std::string> ids = m_container->read(selectedItemsProvider(m_pageKey));
    const std::string key = id.toStdString();
    // erase returns 0 when the id was not selected, and only then is it added.
    if (!ids.erase(key))
        ids.insert(key);
    setSelection(std::move(ids));
}

void RuleListLogic::selectAll()
{
    if (!m_container)
        return;
    std::set<std::string> all;
    for (const Rule &rule : m_rules)
        all.insert(std::to_string(rule.id));
    const std::set<std::string> current = m_container->read(selectedItemsProvider(m_pageKey));
    // std::includes needs both ranges in the same order, which two sets of strings give, even
    // though "10" sorts before "9". With rules 9 and 10 and only "10" selected, the result is
    // false and both become selected; the next call clears them. An empty list counts as fully
    // selected, so the selection is emptied.
    const bool containsAll = std::includes(current.begin(), current.end(), all.begin(), all.end());
    setSelection(containsAll ? std::set<std::string>{} : all);
}

void RuleListLogic::clearSelection() { setSelection({}); }

bool RuleListLogic::handleBack()
{
    if (!hasSelection())
        return false;
    clearSelection();
    return true;
}

void RuleListLogic::put(const QVariant &rule)
{
    if (!m_container)
        return;
    if (auto parsed = ruleFromVariant(rule))
        storeRule(*parsed);
}

void RuleListLogic::move(int oldIndex, int newIndex)
{
    // newIndex may equal the size: with 4 rules, 4 means a drop after the last one. Without a
    // container the list is empty, so every index is refused here.
    if (oldIndex < 0 || oldIndex >= int(m_rules.size()) || newIndex < 0 || newIndex > int(m_rules.size()))
        return;
    if (notifiers::dropTarget(oldIndex, newIndex) == oldIndex)
        return;
    orderRules(oldIndex, newIndex);
}

QCoro::Task<bool> RuleListLogic::deleteSelectedTask()
{
    // The ids are copied before the question, so the deletion covers what was selected when it was
    // asked.
    const std::set<std::int64_t> ids = selectedIds();
    if (ids.empty())
        co_return false;
    // The page can be destroyed while the question is open. This weak pointer lives in the
    // coroutine and is checked before any member is used again.
    std::weak_ptr<bool> alive = m_alive;
    const AppLocalizations &texts = appLocalizations();
    const std::optional<bool> answer = co_await ScreenServices::of(this).ask(texts.tip(), texts.deleteMultipTip(texts.rule()));
    if (alive.expired() || answer != true)
        co_return false;
    deleteRules(ids);
    clearSelection();
    co_return true;
}

void RuleListLogic::deleteSelected() { QCoro::connect(deleteSelectedTask(), this, [](bool) {}); }

GlobalRulesLogic::GlobalRulesLogic(state::ProviderContainer &container, QObject *parent) : RuleListLogic(parent)
{
    useContainer(&container);
}

state::Subscription GlobalRulesLogic::listenRules(std::function<void(std::vector<Rule>)> onRules)
{
    return m_container->listen(
        globalRulesProvider,
        [onRules](const notifiers::GlobalRules::Async &value) {
            // A state without a value is passed on as an empty list.
            onRules(value.valueOrNull() ? *value.valueOrNull() : std::vector<Rule>{});
        },
        true);
}

// The container is used unchecked in these overrides, so callers must rule out null first, as put,
// move and deleteSelectedTask do.
void GlobalRulesLogic::storeRule(const Rule &rule) { m_container->notifier(globalRulesProvider).put(rule); }
void GlobalRulesLogic::deleteRules(const std::set<std::int64_t> &ids)
{
    m_container->notifier(globalRulesProvider).delAll(ids);
}
void GlobalRulesLogic::orderRules(int oldIndex, int newIndex)
{
    m_container->notifier(globalRulesProvider).order(oldIndex, newIndex);
}

// The delegated constructor sets m_profileId first, because useContainer already picks the
// provider by it.
ProfileRulesLogic::ProfileRulesLogic(state::ProviderContainer &container, std::int64_t profileId, QObject *parent)
    : ProfileRulesLogic(profileId, parent)
{
    useContainer(&container);
}

void ProfileRulesLogic::setProfileId(std::int64_t profileId)
{
    if (profileId == m_profileId)
        return;
    m_profileId = profileId;
    // The selection is stored per page, not per profile, so the old profile's ids would otherwise
    // stay selected.
    clearSelection();
    watch();
}

state::Subscription ProfileRulesLogic::listenRules(std::function<void(std::vector<Rule>)> onRules)
{
    return m_container->listen(
        profileAddedRulesProvider(m_profileId),
        [onRules](const notifiers::ProfileAddedRules::Async &value) {
            onRules(value.valueOrNull() ? *value.valueOrNull() : std::vector<Rule>{});
        },
        true);
}

void ProfileRulesLogic::storeRule(const Rule &rule)
{
    m_container->notifier(profileAddedRulesProvider(m_profileId)).put(rule);
}
void ProfileRulesLogic::deleteRules(const std::set<std::int64_t> &ids)
{
    m_container->notifier(profileAddedRulesProvider(m_profileId)).delAll(ids);
}
void ProfileRulesLogic::orderRules(int oldIndex, int newIndex)
{
    m_container->notifier(profileAddedRulesProvider(m_profileId)).order(oldIndex, newIndex);
}
