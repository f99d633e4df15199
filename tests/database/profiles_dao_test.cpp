/*
 * Exercises storage of profiles in a real database file: replacing the whole list, ordering,
 * converting columns, damaged rows, restoring and change notification. Tests reach the table both
 * through the DAO and through raw SQL on the same Database, so the SQL can plant or count what the
 * DAO would not show. The calls give tasks, which runTask drives to their end, so a step sees the
 * writes of the step before it.
 */
#include "database/profile_rows.h"
#include "database/profiles_dao.h"
#include "database/scripts_dao.h"
#include "database_test_env.h"

namespace {

// Label and URL derive from the id, so profiles with different ids differ in every text field.
// Without an order argument the profile counts as unordered.
Profile profile(std::int64_t id, std::optional<std::int64_t> order = std::nullopt)
{
    Profile p;
    p.id = id;
    p.label = "p" + std::to_string(id);
    p.url = "https://example.com/" + std::to_string(id);
    p.order = order;
    return p;
}

std::vector<std::int64_t> ids(const std::vector<Profile> &profiles)
{
    std::vector<std::int64_t> out;
    for (const auto &p : profiles)
        out.push_back(p.id);
    return out;
}

// The text goes straight after FROM, so a caller can append a condition, as in "profiles WHERE
// subscription_info IS NULL".
int count(Database &db, const std::string &table)
{
    return runTask(db.run<int>([table](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM " + table).getInt(); }));
}

class ProfilesDaoTest : public DatabaseTest
{
protected:
    ProfilesDao &dao() { return db.profilesDao(); }
};

TEST_F(ProfilesDaoTest, SetAllKeepsExactlyTheListInItsOrder)
{
    runTask(dao().setAll({profile(1), profile(2), profile(3)}));
    EXPECT_EQ(ids(runTask(dao().all().get())), (std::vector<std::int64_t>{1, 2, 3}));
    // Profiles 1 and 2 are absent from this list and must be deleted; the order of 7 is there to
    // be overwritten.
    runTask(dao().setAll({profile(3, 7)}));
    auto stored = runTask(dao().all().get());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, 3);
    EXPECT_EQ(stored[0].order, std::optional<std::int64_t>(0)); // its position, not its own order
    runTask(dao().setAll({}));
    EXPECT_TRUE(runTask(dao().all().get()).empty());
}

TEST_F(ProfilesDaoTest, OrderedProfilesComeFirstThenById)
{
    // Written through putAllWithBatch because setAll would replace the orders with positions.
    // Order 0 puts 9 first, 3 and 4 share order 1 and fall back to their ids, and 2 and 5 have no
    // order and come last, again by id.
    Batch batch;
    ProfilesDao::putAllWithBatch(batch, {toCompanion(profile(5)), toCompanion(profile(4, 1)), toCompanion(profile(9, 0)),
                                         toCompanion(profile(2)), toCompanion(profile(3, 1))});
    runTask(db.runBatch(batch));
    EXPECT_EQ(ids(runTask(dao().all().get())), (std::vector<std::int64_t>{9, 3, 4, 2, 5}));
}

TEST_F(ProfilesDaoTest, EveryFieldRoundTrips)
{
    Profile p = profile(11);
    p.currentGroupName = "Proxy";
    // The 750 milliseconds are there to be lost: the time reads back as 12:00:00.000.
    p.lastUpdateDate = QDateTime(QDate(2026, 3, 4), QTime(12, 0, 0, 750));
    p.autoUpdateDuration = std::chrono::minutes(90);
    p.subscriptionInfo = SubscriptionInfo{1, 2, 3, 4};
    p.autoUpdate = false;
    p.selectedMap = {{"Proxy", "HK 01"}, {"Auto", "JP"}};
    p.unfoldSet = {"Proxy", "Auto"};
    p.overwriteType = OverwriteType::script;
    p.scriptId = 77;
    runTask(dao().setAll({p}));
    Profile back = runTask(dao().all().get()).at(0);
    EXPECT_EQ(back.lastUpdateDate, QDateTime(QDate(2026, 3, 4), QTime(12, 0, 0, 0)));
    // Only the two fields that writing changes are adjusted, the time cut to seconds and the order
    // set to position 0. The comparison of whole profiles then covers the other fields.
    Profile expected = p;
    expected.lastUpdateDate = back.lastUpdateDate;
    expected.order = 0;
    EXPECT_EQ(back, expected);

    // No subscription info is NULL in the column and none on reading.
    runTask(dao().setAll({profile(12)}));
    EXPECT_EQ(runTask(dao().all().get()).at(0).subscriptionInfo, std::nullopt);
    EXPECT_EQ(count(db, "profiles WHERE subscription_info IS NULL"), 1);
}

TEST_F(ProfilesDaoTest, ADamagedRowFailsTheWholeRead)
{
    // One unknown enum name, one map value that is a number instead of a string, and one truncated
    // JSON array.
    const char *damage[] = {
        "UPDATE profiles SET overwrite_type = 'unknown' WHERE id = 2",
        "UPDATE profiles SET selected_map = '{\"a\": 1}' WHERE id = 2",
        "UPDATE profiles SET unfold_set = '[1' WHERE id = 2",
    };
    for (const char *sql : damage) {
        SCOPED_TRACE(sql);
        // Writing both rows anew removes the damage of the previous pass. Profile 1 stays intact,
        // so the throw shows that a read gives no partial list.
        runTask(dao().setAll({profile(1), profile(2)}));
        runTask(db.run<void>([sql](SQLite::Database &c) { c.exec(sql); }));
        EXPECT_THROW(runTask(dao().all().get()), std::exception);
    }
    // A set written with a duplicate reads back once.
    runTask(dao().setAll({profile(1)}));
    runTask(db.run<void>([](SQLite::Database &c) { c.exec("UPDATE profiles SET unfold_set = '[\"b\",\"a\",\"b\"]'"); }));
    EXPECT_EQ(runTask(dao().all().get()).at(0).unfoldSet, (std::set<std::string>{"a", "b"}));
}

TEST_F(ProfilesDaoTest, RestoreWritesMigratedRowsInOneBatch)
{
    runTask(db.restore({}, {}, {}, {}));
    EXPECT_EQ(db.statementCount(), 0u); // not even opened

    // Seeds a profile, a global rule with its link, and a script, so that the restore below has
    // something to keep and something to remove in each table.
    runTask(dao().setAll({profile(1, 0)}));
    runTask(db.rulesDao()._put(Rule{5, "MATCH,DIRECT", std::nullopt}));
    Script old{20, "old", QDateTime::fromSecsSinceEpoch(1000)};
    Script kept{21, "kept", QDateTime::fromSecsSinceEpoch(2000)};
    Batch seed;
    ScriptsDao::setAllWithBatch(seed, {old});
    runTask(db.runBatch(seed));

    // Only scripts: they replace the scripts, and rules and links go (their lists are empty).
    runTask(db.restore({}, {kept}, {}, {}));
    EXPECT_EQ(runTask(db.scriptsDao().all().get()), (std::vector<Script>{kept}));
    EXPECT_EQ(count(db, "rules"), 0);
    EXPECT_EQ(count(db, "profile_rule_mapping"), 0);
    EXPECT_EQ(ids(runTask(dao().all().get())), (std::vector<std::int64_t>{1}));

    // Profiles are upserted with their own order; others stay.
    runTask(db.restore({profile(2, 5)}, {kept}, {Rule{6, "MATCH,REJECT", std::nullopt}},
                       {ProfileRuleLink{2, 6, RuleScene::added, std::nullopt}}));
    // Profile 1 still has order 0 and the restored profile 2 has order 5, hence 1 before 2.
    auto profiles = runTask(dao().all().get());
    EXPECT_EQ(ids(profiles), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(profiles[1].order, std::optional<std::int64_t>(5));
    EXPECT_EQ(runTask(db.rulesDao().allAddedRules(2).get()).size(), 1u);
}

TEST_F(ProfilesDaoTest, WatchersOfTheProfileListSeeEachBatchOnce)
{
    std::vector<std::size_t> sizes;
    dao().all().watch([&](const std::vector<Profile> &list) { sizes.push_back(list.size()); });
    // The watch first reports the list as it stands, here empty. Waiting for that report lets the
    // next one be put down to the write that follows.
    ASSERT_TRUE(waitUntil([&] { return sizes.size() == 1; }));
    runTask(dao().setAll({profile(1), profile(2)}));
    ASSERT_TRUE(waitUntil([&] { return sizes.size() == 2; }));
    runTask(db.rulesDao()._put(Rule{1, "x", std::nullopt})); // another table: no rerun
    // One more round trip and a run of the event loop give a stray notification time to arrive
    // before the sizes are compared.
    runTask(dao().all().get());
    QCoreApplication::processEvents();
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 2}));
}

} // namespace
