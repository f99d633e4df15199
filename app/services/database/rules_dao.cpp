/*
 * Reads, writes and orders rules through a join: the rules table holds the value, and a mapping
 * row says whether the rule is global (no profile id) or tied to a profile in some scene. The
 * order key sits on the mapping row, so one rule can have different places in different lists.
 * Reads return queries that watch both tables. Writes are jobs run by the database, and they
 * capture their arguments by value so that they do not depend on the caller's variables.
 */
#include "rules_dao.h"

#include <SQLiteCpp/Statement.h>

#include "database/rule_rows.h"
#include "database/table_info_ext.h"

namespace {

// Built at each call, not at load: the table descriptions are globals of another file, and a
// global here would read them before their own initialisation when the linker orders the two so.
std::set<std::string> watchedTables()
{
    // Both tables are named because the reads join them: a changed link alters a list even when no
    // rule changes.
    return {Tables::rules.name, Tables::profileRuleLinks.name};
}

// Expects rule id, value and link order, in that column order; both SELECT statements here must
// keep to it.
std::vector<Rule> readRules(SQLite::Statement &statement)
{
    std::vector<Rule> rules;
    while (statement.executeStep()) {
        RawRule raw{RowRead::requireInt(statement, 0), RowRead::requireText(statement, 1)};
        rules.push_back(raw.toRule(RowRead::optionalText(statement, 2)));
    }
    return rules;
}

SqlValue sceneValue(std::optional<RuleScene> scene)
{
    return scene ? SqlValue(std::string(enumText(*scene))) : SqlValue();
}

} // namespace

Query<Rule> RulesDao::_get(std::optional<std::int64_t> profileId, std::optional<RuleScene> scene)
{
    return Query<Rule>(&m_database, watchedTables(), [profileId, scene](SQLite::Database &db) {
        std::string sql = "SELECT r.\"id\", r.\"value\", m.\"order\" FROM \"rules\" r "
                          "INNER JOIN \"profile_rule_mapping\" m ON m.\"rule_id\" = r.\"id\" WHERE ";
        // The choice of condition also fixes the number of placeholders: two with a profile and
        // none without, which is why binding below depends on the same test.
        sql += profileId ? "m.\"profile_id\" = ? AND m.\"scene\" IS NOT NULL AND m.\"scene\" = ?" : "m.\"profile_id\" IS NULL";
        sql += " ORDER BY m.\"order\" DESC NULLS LAST, m.\"id\" DESC";
        SQLite::Statement statement(db, sql);
        if (profileId) {
            Sql::bind(statement, 1, *profileId);
            // A profile without a scene binds NULL here, and a comparison with NULL is not true in
            // SQL, so the result is empty.
            Sql::bind(statement, 2, sceneValue(scene));
        }
        return readRules(statement);
    });
}

// With global rules 1 and 2, and a profile that added 3 and disabled 2, the subquery yields 2 and
// the result is 1, then 3. The CASE gives global links 1 and sorts it descending, which puts them
// first. Numbered parameters let the profile id be bound once and used twice.
Query<Rule> RulesDao::allAddedRules(std::int64_t profileId)
{
    return Query<Rule>(&m_database, watchedTables(), [profileId](SQLite::Database &db) {
        SQLite::Statement statement(
            db, "SELECT r.\"id\", r.\"value\", m.\"order\" FROM \"rules\" r "
                "INNER JOIN \"profile_rule_mapping\" m ON m.\"rule_id\" = r.\"id\" "
                "WHERE (m.\"profile_id\" IS NULL OR (m.\"profile_id\" = ?1 AND m.\"scene\" IS NOT NULL AND m.\"scene\" = ?2)) "
                "AND m.\"rule_id\" NOT IN (SELECT d.\"rule_id\" FROM \"profile_rule_mapping\" d "
                "WHERE d.\"profile_id\" = ?1 AND d.\"scene\" IS NOT NULL AND d.\"scene\" = ?3) "
                "ORDER BY CASE WHEN m.\"profile_id\" IS NULL THEN 1 ELSE 0 END DESC, m.\"order\" DESC NULLS LAST");
        Sql::bind(statement, 1, profileId);
        Sql::bind(statement, 2, std::string(enumText(RuleScene::added)));
        Sql::bind(statement, 3, std::string(enumText(RuleScene::disabled)));
        return readRules(statement);
    });
}

QCoro::Task<std::int64_t> RulesDao::_put(Rule rule, std::optional<std::int64_t> profileId, std::optional<RuleScene> scene)
{
    // The rule is written before its link because the link's rule_id references it, and the
    // transaction keeps the two together.
    std::function<std::int64_t(SQLite::Database &)> job = [rule, profileId, scene](SQLite::Database &db) -> std::int64_t {
        if (Sql::upsert(db, toCompanion(rule)) == 0)
            return 0;
        // Without an order field: a new link starts unordered, an edited rule keeps its place.
        Companion link = toCompanion(ProfileRuleLink{profileId, rule.id, scene, std::nullopt});
        // An upsert updates just the columns in the record. Leaving the field in with its empty
        // value would reset the order of an existing link to NULL.
        std::erase_if(link.fields, [](const auto &field) { return field.first == "order"; });
        return Sql::upsert(db, link);
    };
    co_return co_await m_database.transaction<std::int64_t>(std::move(job));
}

QCoro::Task<std::int64_t> RulesDao::putProfileAddedRule(std::int64_t profileId, Rule rule)
{
    co_return co_await _put(std::move(rule), profileId, std::optional<RuleScene>(RuleScene::added));
}

// Moves one link by changing its order key and returns the number of rows updated, 0 when no link
// matches.
QCoro::Task<int> RulesDao::_order(std::string key, std::int64_t ruleId, std::optional<std::int64_t> profileId,
                                  std::optional<RuleScene> scene)
{
    std::function<int(SQLite::Database &)> job = [key, ruleId, profileId, scene](SQLite::Database &db) {
        std::string sql = "UPDATE \"profile_rule_mapping\" SET \"order\" = ? WHERE ";
        sql += profileId ? "\"profile_id\" = ?" : "\"profile_id\" IS NULL";
        sql += " AND \"rule_id\" = ? AND ";
        // NULL has to be matched with IS NULL, since "= ?" bound to NULL would match nothing.
        sql += scene ? "\"scene\" IS NOT NULL AND \"scene\" = ?" : "\"scene\" IS NULL";
        SQLite::Statement statement(db, sql);
        // The arguments must be added in the order of the placeholders above: key, profile if
        // present, rule, scene if present.
        std::vector<SqlValue> args{key};
        if (profileId)
            args.emplace_back(*profileId);
        args.emplace_back(ruleId);
        if (scene)
            args.push_back(sceneValue(scene));
        Sql::bindAll(statement, args);
        return statement.exec();
    };
    co_return co_await m_database.run<int>(std::move(job));
}

// Passes neither profile nor scene, so it matches links where both columns are NULL.
QCoro::Task<int> RulesDao::orderGlobalRule(std::string key, std::int64_t ruleId)
{
    co_return co_await _order(std::move(key), ruleId);
}

QCoro::Task<int> RulesDao::orderProfileAddedRule(std::int64_t profileId, std::string key, std::int64_t ruleId)
{
    co_return co_await _order(std::move(key), ruleId, profileId, RuleScene::added);
}

// Deletes from the rules table alone; the links' foreign key is declared ON DELETE CASCADE for the
// mapping rows.
QCoro::Task<void> RulesDao::_delAll(std::set<std::int64_t> ids)
{
    if (ids.empty())
        co_return;
    Filter filter = Filter::idIn({ids.begin(), ids.end()});
    co_await TableInfoExt::remove(m_database, Tables::rules, std::move(filter));
}

// Hides a global rule from one profile without touching the rule, since allAddedRules skips rules
// that have such a link. Unlike _put, the record keeps its order field, as NULL.
QCoro::Task<std::int64_t> RulesDao::putDisabledLink(std::int64_t profileId, std::int64_t ruleId)
{
    Companion link = toCompanion(ProfileRuleLink{profileId, ruleId, RuleScene::disabled, std::nullopt});
    co_return co_await TableInfoExt::put(m_database, std::move(link));
}

QCoro::Task<bool> RulesDao::delDisabledLink(std::int64_t profileId, std::int64_t ruleId)
{
    // Builds the key from the same fields as putDisabledLink, so both address the same row.
    const std::string key = ProfileRuleLink{profileId, ruleId, RuleScene::disabled, std::nullopt}.key();
    Filter filter = Filter::idEquals(key);
    const int removed = co_await TableInfoExt::remove(m_database, Tables::profileRuleLinks, std::move(filter));
    co_return removed > 0;
}

// Makes both tables match the given lists. Rules are queued before links so that a link's rule
// exists when the link is written.
void RulesDao::restoreWithBatch(Batch &batch, const std::vector<Rule> &rules, const std::vector<ProfileRuleLink> &links)
{
    std::vector<Companion> ruleRows;
    std::vector<std::int64_t> ruleIds;
    for (const auto &rule : rules) {
        ruleRows.push_back(toCompanion(rule));
        ruleIds.push_back(rule.id);
    }
    TableInfoExt::setAll(batch, ruleRows, Tables::rules, Filter::idNotIn(ruleIds));
    std::vector<Companion> linkRows;
    std::vector<std::string> keys;
    for (const auto &link : links) {
        linkRows.push_back(toCompanion(link));
        keys.push_back(link.key());
    }
    // Links whose keys are not in the list are removed, even where their rule is kept.
    TableInfoExt::setAll(batch, linkRows, Tables::profileRuleLinks, Filter::idNotIn(keys));
}
