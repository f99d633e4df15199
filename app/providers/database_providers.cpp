/*
 * Ties the state layer to the database: stream providers wrap watched DAO queries, and the
 * notifiers follow those streams and offer the edits. An edit changes the list in memory first,
 * then starts a database task that nobody awaits; the commit makes the watched query deliver
 * again, and those rows replace the local list. A failed task is logged and not reported to the
 * caller. Profiles adds two rules: it reduces its list to one entry, and it counts its running
 * writes so that older rows do not overwrite the newer list.
 */
#include "providers/database_providers.h"

#include "common/common_print.h"
#include "common/file_ext.h"
#include "common/indexing.h"
#include "database/profile_rows.h"
#include "database/profiles_dao.h"
#include "database/rules_dao.h"
#include "database/scripts_dao.h"
#include "database/table_info.h"

using state::Lifetime;
using state::Ref;

const state::Provider<Database *> databaseProvider("databaseProvider", [](Ref &) { return &database(); },
                                                   Lifetime::keepAlive);
const state::Provider<AppPath *> appPathProvider("appPathProvider", [](Ref &) { return &appPath(); },
                                                 Lifetime::keepAlive);

const state::StreamProvider<std::vector<Profile>> profilesStreamProvider("profilesStreamProvider", [](Ref &ref) {
    return std::make_shared<QueryStream<Profile>>(ref.watch(databaseProvider)->profilesDao().all());
});

const state::StreamProviderFamily<std::vector<Rule>, std::int64_t> addedRuleStreamProvider(
    "addedRuleStreamProvider", [](Ref &ref, const std::int64_t &profileId) {
        return std::make_shared<QueryStream<Rule>>(ref.watch(databaseProvider)->rulesDao().allAddedRules(profileId));
    });

namespace {

const state::StreamProvider<std::vector<Script>> scriptsStreamProvider("scriptsStreamProvider", [](Ref &ref) {
    return std::make_shared<QueryStream<Script>>(ref.watch(databaseProvider)->scriptsDao().all());
});
const state::StreamProvider<std::vector<Rule>> globalRulesStreamProvider("globalRulesStreamProvider", [](Ref &ref) {
    return std::make_shared<QueryStream<Rule>>(ref.watch(databaseProvider)->rulesDao()._get());
});
const state::StreamProviderFamily<std::vector<Rule>, std::int64_t> profileAddedRulesStreamProvider(
    "profileAddedRulesStreamProvider", [](Ref &ref, const std::int64_t &profileId) {
        return std::make_shared<QueryStream<Rule>>(ref.watch(databaseProvider)->rulesDao().allProfileAddedRules(profileId));
    });
const state::StreamProviderFamily<std::vector<Rule>, std::int64_t> profileDisabledRulesStreamProvider(
    "profileDisabledRulesStreamProvider", [](Ref &ref, const std::int64_t &profileId) {
        return std::make_shared<QueryStream<Rule>>(
            ref.watch(databaseProvider)->rulesDao().allProfileDisabledRules(profileId));
    });

// Writes are started and not awaited; a failure is logged (the in-memory list keeps the change
// until the watched query delivers again).
QCoro::Task<void> detached(QCoro::Task<void> task, const char *what)
{
    // No caller awaits the task, so an exception has to be caught here. what is read after the
    // task has ended, so it must point to text that lasts, such as the literals passed in this
    // file.
    try {
        co_await std::move(task);
    } catch (...) {
        commonPrint().log(std::string("[STATE] ") + what + " failed: " + describeException(std::current_exception()));
    }
}

// Turns a task with a result into the Task<void> that detached takes; an exception still passes
// through and gets logged there.
template<typename T>
QCoro::Task<void> ignoreResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

QCoro::Task<void> deleteProfileFiles(AppPath *paths, std::set<std::int64_t> ids)
{
    // ids is held by value in the coroutine, which may suspend at the path lookups below; a
    // reference to the caller's set could dangle by then.
    for (std::int64_t id : ids) {
        const QString text = QString::number(id);
        FileSystemEntityExt::safeDelete(co_await paths->getProfilePath(text), true);
        FileSystemEntityExt::safeDelete(co_await paths->getProvidersDirPath(text), true);
    }
}

void deleteStaleProfileFiles(AppPath *paths, const std::vector<Profile> &profiles, std::int64_t keptId)
{
    // With previous ids 3 and 7 and 7 kept, just 3 is collected. When a profile is updated under
    // its own id, that id is not collected, so its files survive.
    std::set<std::int64_t> stale;
    for (const auto &p : profiles)
        if (p.id != keptId)
            stale.insert(p.id);
    if (!stale.empty())
        detached(deleteProfileFiles(paths, std::move(stale)), "deleting profile files");
}

// The replaced profiles' files go only once the table no longer names them: a run that ends in
// between keeps the stored profile with its document.
QCoro::Task<void> storeThenDeleteStale(QCoro::Task<void> store, AppPath *paths, std::vector<Profile> previous,
                                       std::int64_t keptId)
{
    // If the store fails, this line throws and the deletion is skipped, so the old rows keep their
    // files.
    co_await std::move(store);
    deleteStaleProfileFiles(paths, previous, keptId);
}

QCoro::Task<void> replaceWithSingleProfile(Database *db, AppPath *paths, Profile first, std::vector<Profile> all)
{
    std::vector<Profile> kept{first};
    co_await db->profilesDao().setAll(std::move(kept));
    deleteStaleProfileFiles(paths, all, first.id);
}

} // namespace

// keepAlive preserves the list and the count of running writes while no screen watches; the four
// notifiers below may be dropped and are rebuilt from their queries.
const state::NotifierProvider<notifiers::Profiles> profilesProvider("profilesProvider", Lifetime::keepAlive);
const state::NotifierProvider<notifiers::Scripts> scriptsProvider("scriptsProvider", Lifetime::autoDispose);
const state::NotifierProvider<notifiers::GlobalRules> globalRulesProvider("globalRulesProvider", Lifetime::autoDispose);
const state::NotifierFamily<notifiers::ProfileAddedRules> profileAddedRulesProvider("profileAddedRulesProvider",
                                                                                    Lifetime::autoDispose);
const state::NotifierFamily<notifiers::ProfileDisabledRuleIds> profileDisabledRuleIdsProvider(
    "profileDisabledRuleIdsProvider", Lifetime::autoDispose);

namespace notifiers {

std::vector<Profile> Profiles::build(Ref &ref)
{
    const auto delivered = ref.watch(profilesStreamProvider);
    ref.listen(profilesStreamProvider, [this, pending = m_pendingWrites](const state::AsyncValue<std::vector<Profile>> &) {
        m_lastDeliveryStale = *pending > 0;
    });
    // While a write is running, or when the last delivery came during one, the notifier's own list
    // wins. On the first build there is no own list, so the delivered rows are used regardless.
    if ((*m_pendingWrites > 0 || m_lastDeliveryStale) && stateOrNull())
        return *stateOrNull();
    std::vector<Profile> list;
    if (delivered.valueOrNull())
        list = *delivered.valueOrNull();
    else if (stateOrNull())
        list = *stateOrNull();
    if (list.size() <= 1)
        return list;
    // Rows A, B, C become the list {A}: the table is rewritten to A, and the files of B and C are
    // deleted after that. write raises the count at once, so deliveries during the rewrite count
    // as stale.
    write(replaceWithSingleProfile(ref.read(databaseProvider), ref.read(appPathProvider), list.front(), list),
          "keeping a single profile");
    return {list.front()};
}

namespace {
QCoro::Task<void> counted(QCoro::Task<void> task, std::shared_ptr<int> pending)
{
    // QCoro tasks start running when called, so the count is up before counted returns. The shared
    // pointer lets the task finish even after the notifier is gone.
    ++*pending;
    try {
        co_await std::move(task);
    } catch (...) {
        // The count must fall on failure as well: left raised, it would make Profiles::build pass
        // over later deliveries for good. The rethrow lets detached log the error.
        --*pending;
        throw;
    }
    --*pending;
}
} // namespace

void Profiles::write(QCoro::Task<void> task, const char *what)
{
    detached(counted(std::move(task), m_pendingWrites), what);
}

void Profiles::keepOnly(std::vector<Profile> kept, const std::vector<Profile> &previous)
{
    Database *db = ref().read(databaseProvider);
    AppPath *paths = ref().read(appPathProvider);
    // The list shows the rows as the table will hold them (the order is the position), so the
    // write's own delivery is no second change.
    for (std::size_t i = 0; i < kept.size(); ++i)
        kept[i].order = static_cast<std::int64_t>(i);
    setState(kept);
    // An empty list has no front() to take a kept id from; this branch writes the table and starts
    // no file deletion.
    if (kept.empty()) {
        write(db->profilesDao().setAll(kept), "storing the profiles");
        return;
    }
    const std::int64_t keptId = kept.front().id;
    write(storeThenDeleteStale(db->profilesDao().setAll(kept), paths, previous, keptId), "storing the profiles");
}

void Profiles::put(const Profile &profile)
{
    // This must be a copy: keepOnly replaces the state before it works out the stale files, and a
    // reference to state() would then show the new list.
    const std::vector<Profile> previous = state();
    const Profile stored = ProfilesExt::copyAndAddProfile(previous, profile).second;
    keepOnly({stored}, previous);
}

void Profiles::updateProfile(std::int64_t id, const std::function<Profile(const Profile &)> &change)
{
    const std::vector<Profile> previous = state();
    auto found = ProfilesExt::getProfile(previous, id);
    if (!found)
        return;
    keepOnly({change(*found)}, previous);
}

void Profiles::reorder(const std::vector<Profile> &profiles)
{
    // The first entry wins and the passed list, not state(), counts as the previous one:
    // reorder({B, A}) keeps B with order 0 and deletes A's files.
    std::vector<Profile> kept;
    if (!profiles.empty())
        kept.push_back(profiles.front());
    keepOnly(std::move(kept), profiles);
}

void Profiles::setAndReorder(const std::vector<Profile> &profiles)
{
    reorder(profiles);
}

void Profiles::del(std::int64_t id)
{
    std::vector<Profile> next;
    for (const auto &p : state())
        if (p.id != id)
            next.push_back(p);
    Database *db = ref().read(databaseProvider);
    // An unknown id gives an equal list, which updateShouldNotify holds back; the delete below
    // still runs.
    setState(std::move(next));
    write(db->run<void>([id](SQLite::Database &c) { Sql::remove(c, Tables::profiles, Filter::idIn({id})); }),
          "deleting a profile");
}

Scripts::Async Scripts::build(Ref &ref)
{
    return follow(ref.watch(scriptsStreamProvider));
}

void Scripts::put(const Script &script)
{
    // Before the first delivery value() is empty, so a put then publishes a list holding just this
    // script until the query delivers.
    List next = value();
    auto it = std::find_if(next.begin(), next.end(), [&](const Script &s) { return s.id == script.id; });
    if (it != next.end())
        *it = script;
    else
        next.push_back(script);
    setValue(std::move(next));
    // The row is built now and copied into the lambda, since script is a reference that may be
    // gone when the upsert runs.
    const Companion row = toCompanion(script);
    detached(ignoreResult(ref().read(databaseProvider)->run<std::int64_t>(
                 [row](SQLite::Database &c) { return Sql::upsert(c, row); })),
             "storing a script");
}

void Scripts::del(std::int64_t id)
{
    List next = value();
    const auto before = next.size();
    std::erase_if(next, [&](const Script &s) { return s.id == id; });
    if (next.size() == before)
        return;
    setValue(std::move(next));
    detached(ref().read(databaseProvider)->run<void>([id](SQLite::Database &c) {
        Sql::remove(c, Tables::scripts, Filter::idIn({id}));
    }),
             "deleting a script");
}

bool Scripts::isExits(const std::string &label) const
{
    for (const auto &s : value())
        if (s.label == label)
            return true;
    return false;
}

std::vector<Rule> moveRule(std::vector<Rule> rules, int oldIndex, int newIndex)
{
    Rule moved = rules.at(std::size_t(oldIndex));
    rules.erase(rules.begin() + oldIndex);
    // The position counts after the removal. Moving index 0 to 2 in [A, B, C] gives target 1: A is
    // taken out, leaving [B, C], and goes in at 1 for [B, A, C].
    rules.insert(rules.begin() + dropTarget(oldIndex, newIndex), std::move(moved));
    return rules;
}

std::string orderKeyAt(const std::vector<Rule> &rules, int target)
{
    // Lists show keys in descending order: the rule below bounds the key from beneath.
    std::optional<std::string> upper, lower;
    // target is a position in the list after the move, so its neighbours are the rule's new ones.
    // The first place has no upper bound and the last no lower one.
    if (target > 0)
        upper = rules[std::size_t(target - 1)].order;
    if (target + 1 < int(rules.size()))
        lower = rules[std::size_t(target + 1)].order;
    return Indexing::generateKeyBetween(lower, upper);
}

void RuleListNotifier::put(const Rule &rule)
{
    setValue(RulesExt::copyAndPut(value(), rule));
    detached(storeRule(rule), "storing a rule");
}

void RuleListNotifier::delAll(const std::set<std::int64_t> &ids)
{
    List next = value();
    std::erase_if(next, [&](const Rule &r) { return ids.count(r.id) > 0; });
    setValue(std::move(next));
    detached(ref().read(databaseProvider)->rulesDao()._delAll(ids), "deleting rules");
}

void RuleListNotifier::order(int oldIndex, int newIndex)
{
    // The list moves first; a key that cannot be made then raises and nothing is written.
    const int target = dropTarget(oldIndex, newIndex);
    // Dropping a rule on its own place, such as 1 to 2 with target 1, leaves the list equal, yet a
    // new key is still made and stored.
    List moved = moveRule(value(), oldIndex, newIndex);
    const std::int64_t ruleId = moved[std::size_t(target)].id;
    setValue(moved);
    const std::string key = orderKeyAt(moved, target);
    detached(storeOrder(key, ruleId), "ordering a rule");
}

GlobalRules::Async GlobalRules::build(Ref &ref)
{
    return follow(ref.watch(globalRulesStreamProvider));
}

QCoro::Task<void> GlobalRules::storeRule(const Rule &rule)
{
    return ignoreResult(ref().read(databaseProvider)->rulesDao()._put(rule));
}

QCoro::Task<void> GlobalRules::storeOrder(const std::string &key, std::int64_t ruleId)
{
    return ignoreResult(ref().read(databaseProvider)->rulesDao().orderGlobalRule(key, ruleId));
}

ProfileAddedRules::Async ProfileAddedRules::build(Ref &ref)
{
    // arg() is the profile id this family member was created for; it selects the query here and
    // the rows written below.
    return follow(ref.watch(profileAddedRulesStreamProvider(arg())));
}

QCoro::Task<void> ProfileAddedRules::storeRule(const Rule &rule)
{
    return ignoreResult(ref().read(databaseProvider)->rulesDao().putProfileAddedRule(arg(), rule));
}

QCoro::Task<void> ProfileAddedRules::storeOrder(const std::string &key, std::int64_t ruleId)
{
    return ignoreResult(ref().read(databaseProvider)->rulesDao().orderProfileAddedRule(arg(), key, ruleId));
}

ProfileDisabledRuleIds::Async ProfileDisabledRuleIds::build(Ref &ref)
{
    const auto rules = ref.watch(profileDisabledRulesStreamProvider(arg()));
    // Stays empty while the query has no rows to offer, which keeps a list not yet loaded apart
    // from a loaded one without disabled rules.
    std::optional<List> ids;
    if (rules.valueOrNull()) {
        ids.emplace();
        for (const auto &r : *rules.valueOrNull())
            ids->push_back(r.id);
    }
    if (rules.hasData())
        return Async::data(*ids);
    state::AsyncValue<std::vector<std::int64_t>> query =
        rules.hasError() ? Async::failure(rules.error(), ids) : Async::loading(ids);
    return follow(query);
}

void ProfileDisabledRuleIds::put(std::int64_t ruleId)
{
    List next = value();
    // A listed id stays where it is and a new one goes to the front; the link is written in both
    // cases.
    auto it = std::find(next.begin(), next.end(), ruleId);
    if (it != next.end())
        *it = ruleId;
    else
        next.insert(next.begin(), ruleId);
    setValue(std::move(next));
    detached(ignoreResult(ref().read(databaseProvider)->rulesDao().putDisabledLink(arg(), ruleId)), "disabling a rule");
}

void ProfileDisabledRuleIds::del(std::int64_t ruleId)
{
    List next = value();
    std::erase(next, ruleId);
    setValue(std::move(next));
    detached(ignoreResult(ref().read(databaseProvider)->rulesDao().delDisabledLink(arg(), ruleId)), "enabling a rule");
}

} // namespace notifiers
