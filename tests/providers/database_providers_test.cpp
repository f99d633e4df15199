#include <QDir>
#include <QFile>
#include <QSemaphore>

#include <gtest/gtest.h>

#include "common/indexing.h"
#include "database/profiles_dao.h"
#include "database/rules_dao.h"
#include "providers/database_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "support/async_test.h"
#include "support/temp_app_path.h"

using state::ProviderContainer;

namespace {

// A real database file and real profile files in a temporary home.
class DatabaseProvidersTest : public ::testing::Test
{
protected:
    Profile profile(std::int64_t id, std::string label)
    {
        Profile p;
        p.id = id;
        p.label = std::move(label);
        return p;
    }
    // Creates the encrypted file and the providers folder a stored profile has.
    void createFiles(std::int64_t id)
    {
        const QString file = runTask(env.paths().getProfilePath(QString::number(id)));
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString dir = runTask(env.paths().getProvidersDirPath(QString::number(id)));
        QDir().mkpath(dir + "/sub");
    }
    bool hasFiles(std::int64_t id)
    {
        return QFile::exists(runTask(env.paths().getProfilePath(QString::number(id)))) ||
               QDir(runTask(env.paths().getProvidersDirPath(QString::number(id)))).exists();
    }
    std::vector<std::int64_t> storedIds()
    {
        std::vector<std::int64_t> ids;
        for (const auto &p : runTask(db.profilesDao().all().get()))
            ids.push_back(p.id);
        return ids;
    }
    std::vector<std::int64_t> ids(const std::vector<Profile> &list)
    {
        std::vector<std::int64_t> out;
        for (const auto &p : list)
            out.push_back(p.id);
        return out;
    }
    bool settle(const std::function<bool()> &condition)
    {
        return waitUntil([&] {
            c.flush();
            return condition();
        });
    }

    ScopedTempAppPath env;
    Database db{env.paths()};
    ProviderContainer c{{databaseProvider.overrideWithValue(&db), appPathProvider.overrideWithValue(&env.paths())}};
};

TEST_F(DatabaseProvidersTest, TwoStoredRowsBecomeOneAndTheDroppedFilesGo)
{
    runTask(db.profilesDao().setAll({profile(1, "A"), profile(2, "B")}));
    createFiles(1);
    createFiles(2);
    auto sub = c.listen(profilesProvider, [](const std::vector<Profile> &) {});
    ASSERT_TRUE(settle([&] { return ids(c.read(profilesProvider)) == std::vector<std::int64_t>{1}; }));
    ASSERT_TRUE(settle([&] { return storedIds() == std::vector<std::int64_t>{1} && !hasFiles(2); }));
    EXPECT_TRUE(hasFiles(1));

    // Another profile with the same label: stored alone, label made unique, the old files deleted.
    c.notifier(profilesProvider).put(profile(3, "A"));
    EXPECT_EQ(c.read(profilesProvider).front().label, "A(1)") << "the list changes before the database answers";
    ASSERT_TRUE(settle([&] { return storedIds() == std::vector<std::int64_t>{3} && !hasFiles(1); }));
    EXPECT_EQ(ids(c.read(profilesProvider)), std::vector<std::int64_t>{3}) << "no earlier row comes back";
    // A changed profile with the same id deletes nothing.
    createFiles(3);
    c.notifier(profilesProvider).updateProfile(3, [](Profile p) {
        p.label = "renamed";
        return p;
    });
    EXPECT_EQ(c.read(profilesProvider).front().label, "renamed");
    ASSERT_TRUE(settle([&] { return runTask(db.profilesDao().all().get()).front().label == "renamed"; }));
    EXPECT_TRUE(hasFiles(3));
    // Reordering with an empty list empties list and table and deletes no file.
    c.notifier(profilesProvider).setAndReorder({});
    ASSERT_TRUE(settle([&] { return storedIds().empty(); }));
    EXPECT_TRUE(c.read(profilesProvider).empty());
    EXPECT_TRUE(hasFiles(3));
}

// A loaded machine answers late: the watched query's re-read that ran before the list's own write
// reaches the event loop together with that write's answer. The list must not take those rows,
// not even for a moment. The worker is held so the test, not the machine, orders the answers.
TEST_F(DatabaseProvidersTest, AReadFromBeforeTheListsOwnWriteNeverLands)
{
    runTask(db.profilesDao().setAll({profile(1, "A")}));
    std::vector<std::vector<std::int64_t>> seen;
    auto sub = c.listen(profilesProvider, [&](const std::vector<Profile> &list) { seen.push_back(ids(list)); });
    ASSERT_TRUE(settle([&] { return ids(c.read(profilesProvider)) == std::vector<std::int64_t>{1}; }));

    QSemaphore entered, released, drained;
    auto holdWorker = [&] {
        std::function<void(SQLite::Database &)> job = [&](SQLite::Database &) {
            entered.release();
            released.acquire();
        };
        return db.run<void>(std::move(job));
    };
    auto first = holdWorker();
    entered.acquire();
    auto outside = db.profilesDao().setAll({profile(2, "B")});
    auto second = holdWorker();
    released.release(); // the outside write commits, then the worker is held again
    entered.acquire();
    runTask(std::move(outside)); // its answer queues the re-read behind the held worker
    seen.clear();

    c.notifier(profilesProvider).put(profile(3, "C"));
    std::function<void(SQLite::Database &)> mark = [&](SQLite::Database &) { drained.release(); };
    auto last = db.run<void>(std::move(mark));
    released.release();
    drained.acquire(); // the re-read's rows and the write's answer now wait on the event loop together
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(last));

    ASSERT_TRUE(settle([&] {
        const auto delivered = c.read(profilesStreamProvider);
        return delivered.valueOrNull() && ids(*delivered.valueOrNull()) == std::vector<std::int64_t>{3};
    })) << "the write's own commit is delivered";
    EXPECT_EQ(ids(c.read(profilesProvider)), std::vector<std::int64_t>{3});
    EXPECT_EQ(seen, (std::vector<std::vector<std::int64_t>>{{3}})) << "no earlier content shown in between";
    EXPECT_EQ(storedIds(), std::vector<std::int64_t>{3});
}

TEST_F(DatabaseProvidersTest, RuleOrderKeysAndRedeliveryAfterCommits)
{
    Rule a{1, "DOMAIN,a,DIRECT", std::nullopt}, b{2, "DOMAIN,b,DIRECT", std::nullopt}, x{3, "DOMAIN,c,DIRECT", std::nullopt};
    // Keys in descending display order: a above b above c.
    runTask(db.rulesDao()._put(x));
    runTask(db.rulesDao()._put(b));
    runTask(db.rulesDao()._put(a));
    runTask(db.rulesDao().orderGlobalRule("a3", 1));
    runTask(db.rulesDao().orderGlobalRule("a2", 2));
    runTask(db.rulesDao().orderGlobalRule("a1", 3));
    auto sub = c.listen(globalRulesProvider, [](const auto &) {});
    auto value = [&] { return c.notifier(globalRulesProvider).value(); };
    auto order = [&] {
        std::vector<std::int64_t> out;
        for (const auto &r : value())
            out.push_back(r.id);
        return out;
    };
    ASSERT_TRUE(settle([&] { return order() == std::vector<std::int64_t>{1, 2, 3}; }));

    // Old index 0, new index 2 on [a, b, c]: [b, a, c], a's key between c's (lower) and b's.
    c.notifier(globalRulesProvider).order(0, 2);
    EXPECT_EQ(order(), (std::vector<std::int64_t>{2, 1, 3}));
    ASSERT_TRUE(settle([&] { return value()[1].order.has_value() && *value()[1].order != "a3"; }));
    EXPECT_GT(*value()[1].order, "a1");
    EXPECT_LT(*value()[1].order, "a2");
    EXPECT_EQ(order(), (std::vector<std::int64_t>{2, 1, 3})) << "the redelivered rows confirm the new order";

    // A new rule shows at the top at once; its link has no key, so the database lists it last.
    c.notifier(globalRulesProvider).put(Rule{4, "DOMAIN,d,DIRECT", std::nullopt});
    EXPECT_EQ(order().front(), 4);
    ASSERT_TRUE(settle([&] { return order().size() == 4 && order().back() == 4; }));

    // Stream redelivery after a commit that changes a table it reads.
    int deliveries = 0;
    auto stream = c.listen(addedRuleStreamProvider(9), [&](const auto &v) { deliveries += v.hasData(); });
    ASSERT_TRUE(settle([&] { return c.read(addedRuleStreamProvider(9)).hasData(); }));
    const int before = deliveries;
    runTask(db.rulesDao().putProfileAddedRule(9, Rule{5, "DOMAIN,e,DIRECT", std::nullopt}));
    ASSERT_TRUE(settle([&] { return deliveries > before; }));
    EXPECT_EQ(c.read(addedRuleStreamProvider(9)).valueOrNull()->size(), 5u);
}

TEST_F(DatabaseProvidersTest, SetupStateWaitsForScriptAndRulesAndFollowsTheCurrentProfile)
{
    runTask(db.profilesDao().setAll({profile(1, "A")}));
    ProviderContainer app{{databaseProvider.overrideWithValue(&db), appPathProvider.overrideWithValue(&env.paths()),
                           currentProfileIdProvider.overrideWithValue(1)}};
    std::vector<std::optional<SetupState>> seen;
    auto sub = app.listen(currentSetupStateProvider, [&](const std::optional<SetupState> &s) { seen.push_back(s); });
    ASSERT_TRUE(waitUntil([&] {
        app.flush();
        return app.read(currentSetupStateProvider).has_value();
    }));
    const auto first = *app.read(currentSetupStateProvider);
    EXPECT_EQ(first.profileId, 1);
    EXPECT_TRUE(first.addedRules.empty());
    // A global rule added in the database reaches the rules in force and so the setup state.
    runTask(db.rulesDao()._put(Rule{8, "DOMAIN,x,DIRECT", std::nullopt}));
    ASSERT_TRUE(waitUntil([&] {
        app.flush();
        return app.read(currentSetupStateProvider)->addedRules.size() == 1u;
    }));
    // The none key: no profile, standard override, no rules, and no wait for rules.
    auto noneSub = app.listen(setupStateProvider(std::nullopt), [](const auto &) {});
    ASSERT_TRUE(waitUntil([&] {
        app.flush();
        return app.read(setupStateProvider(std::nullopt)).hasData();
    }));
    const SetupState none = *app.read(setupStateProvider(std::nullopt)).valueOrNull();
    EXPECT_FALSE(none.profileId.has_value());
    EXPECT_EQ(none.overwriteType, OverwriteType::standard);
    EXPECT_TRUE(none.addedRules.empty());
}

} // namespace
