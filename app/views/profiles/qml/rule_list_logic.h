#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/rule.h"
#include "state/subscription.h"

namespace state {
class ProviderContainer;
}

// Rules as QML sees them: ids as text (they exceed a JavaScript number's exact range).
QVariantMap ruleToVariant(const Rule &rule);
std::optional<Rule> ruleFromVariant(const QVariant &value);

// A list of added rules with its multi-selection (kept in the page's own selectedItemsProvider
// entry): the global rules page and the override page's added rules share this. Every change is
// stored at once through the list's notifier.
class RuleListLogic : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList rules READ rules NOTIFY rulesChanged FINAL)
    Q_PROPERTY(QStringList selection READ selection NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged FINAL)

public:
    ~RuleListLogic() override;

    QVariantList rules() const;
    QStringList selection() const;
    bool hasSelection() const { return !selectedIds().empty(); }
    std::vector<Rule> ruleList() const { return m_rules; }
    std::set<std::int64_t> selectedIds() const;
    const std::string &pageKey() const { return m_pageKey; }

    Q_INVOKABLE bool isSelected(const QString &id) const { return selection().contains(id); }
    Q_INVOKABLE void toggle(const QString &id);
    // Everything, or nothing when everything is already selected.
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearSelection();
    // Back with a selection only clears it (true: the page stays).
    Q_INVOKABLE bool handleBack();
    // Stores what the rule dialog returned (a new id is added, an existing one replaced).
    Q_INVOKABLE void put(const QVariant &rule);
    // A drop: newIndex counts positions before the rule is taken out.
    Q_INVOKABLE void move(int oldIndex, int newIndex);
    // Asks first; on confirmation deletes the selected rules and empties the selection.
    Q_INVOKABLE void deleteSelected();
    QCoro::Task<bool> deleteSelectedTask();

signals:
    void rulesChanged();
    void selectionChanged();

protected:
    explicit RuleListLogic(QObject *parent);
    // The list follows the container's rules from here on (none: the list stays empty). The
    // subclass calls it once its list is known: from its constructor, or for a view-model QML
    // creates once QML has given it its engine (classBegin).
    void useContainer(state::ProviderContainer *container);
    void watch();
    virtual state::Subscription listenRules(std::function<void(std::vector<Rule>)> onRules) = 0;
    virtual void storeRule(const Rule &rule) = 0;
    virtual void deleteRules(const std::set<std::int64_t> &ids) = 0;
    virtual void orderRules(int oldIndex, int newIndex) = 0;

    state::ProviderContainer *m_container = nullptr;

private:
    void setSelection(std::set<std::string> ids);

    std::string m_pageKey;
    std::vector<Rule> m_rules;
    state::Subscription m_rulesSub;
    state::Subscription m_selectionSub;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The global added rules.
class GlobalRulesLogic : public RuleListLogic
{
    Q_OBJECT
public:
    explicit GlobalRulesLogic(state::ProviderContainer &container, QObject *parent = nullptr);

protected:
    explicit GlobalRulesLogic(QObject *parent) : RuleListLogic(parent) {}
    state::Subscription listenRules(std::function<void(std::vector<Rule>)> onRules) override;
    void storeRule(const Rule &rule) override;
    void deleteRules(const std::set<std::int64_t> &ids) override;
    void orderRules(int oldIndex, int newIndex) override;
};

// One profile's added rules.
class ProfileRulesLogic : public RuleListLogic
{
    Q_OBJECT
public:
    ProfileRulesLogic(state::ProviderContainer &container, std::int64_t profileId, QObject *parent = nullptr);
    std::int64_t profileId() const { return m_profileId; }
    // Follows another profile's rules (the page is given its profile after creation).
    void setProfileId(std::int64_t profileId);

protected:
    ProfileRulesLogic(std::int64_t profileId, QObject *parent) : RuleListLogic(parent), m_profileId(profileId) {}
    state::Subscription listenRules(std::function<void(std::vector<Rule>)> onRules) override;
    void storeRule(const Rule &rule) override;
    void deleteRules(const std::set<std::int64_t> &ids) override;
    void orderRules(int oldIndex, int newIndex) override;

private:
    std::int64_t m_profileId;
};
