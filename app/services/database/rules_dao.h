#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "database/database.h"
#include "enum/enums.h"
#include "models/profile_rule_link.h"
#include "models/rule.h"

// Rules and their links to the global list and to profiles.
class RulesDao
{
public:
    explicit RulesDao(Database &database) : m_database(database) {}

    // Without a profile: the global rules (links without a profile, whatever their scene).
    // With a profile: its links of that scene. Ordered by the link's order key descending (NULL
    // keys last), then the link's key descending.
    Query<Rule> _get(std::optional<std::int64_t> profileId = std::nullopt, std::optional<RuleScene> scene = std::nullopt);
    Query<Rule> allProfileAddedRules(std::int64_t profileId) { return _get(profileId, RuleScene::added); }
    Query<Rule> allProfileDisabledRules(std::int64_t profileId) { return _get(profileId, RuleScene::disabled); }
    // The rules in force for the profile: the global ones it has not disabled, then the ones it
    // added (unless also disabled), each group by order key descending.
    Query<Rule> allAddedRules(std::int64_t profileId);

    // Upserts the rule and its link in one transaction. An existing link keeps its order key.
    QCoro::Task<std::int64_t> _put(Rule rule, std::optional<std::int64_t> profileId = std::nullopt,
                                   std::optional<RuleScene> scene = std::nullopt);
    QCoro::Task<std::int64_t> putProfileAddedRule(std::int64_t profileId, Rule rule);

    QCoro::Task<int> _order(std::string key, std::int64_t ruleId, std::optional<std::int64_t> profileId = std::nullopt,
                            std::optional<RuleScene> scene = std::nullopt);
    QCoro::Task<int> orderGlobalRule(std::string key, std::int64_t ruleId);
    QCoro::Task<int> orderProfileAddedRule(std::int64_t profileId, std::string key, std::int64_t ruleId);

    QCoro::Task<void> _delAll(std::set<std::int64_t> ids);
    QCoro::Task<std::int64_t> putDisabledLink(std::int64_t profileId, std::int64_t ruleId);
    QCoro::Task<bool> delDisabledLink(std::int64_t profileId, std::int64_t ruleId);

    static void restoreWithBatch(Batch &batch, const std::vector<Rule> &rules, const std::vector<ProfileRuleLink> &links);

private:
    Database &m_database;
};
