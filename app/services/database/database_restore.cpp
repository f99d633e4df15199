/*
 * Queues saved profiles, scripts, rules and links into one batch, then runs it. Profiles are
 * merged by upsert, while the other tables are made to match their lists.
 */
#include "database/database.h"
#include "database/profile_rows.h"
#include "database/profiles_dao.h"
#include "database/rules_dao.h"
#include "database/scripts_dao.h"

QCoro::Task<void> Database::restore(std::vector<Profile> profiles, std::vector<Script> scripts, std::vector<Rule> rules,
                                    std::vector<ProfileRuleLink> links)
{
    if (profiles.empty() && scripts.empty() && rules.empty() && links.empty())
        co_return;
    Batch batch;
    std::vector<Companion> profileRows;
    for (const auto &profile : profiles)
        profileRows.push_back(toCompanion(profile)); // each keeps its own order; others stay
    ProfilesDao::putAllWithBatch(batch, profileRows);
    ScriptsDao::setAllWithBatch(batch, scripts);
    // Goes last because link rows reference the profile ids queued above.
    RulesDao::restoreWithBatch(batch, rules, links);
    co_await runBatch(std::move(batch));
}
