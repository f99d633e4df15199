#include "database/rules_dao.h"
#include "database_test_env.h"

namespace {

std::vector<std::int64_t> ids(const std::vector<Rule> &rules)
{
    std::vector<std::int64_t> out;
    for (const auto &r : rules)
        out.push_back(r.id);
    return out;
}

class RulesDaoTest : public DatabaseTest
{
protected:
    RulesDao &dao() { return db.rulesDao(); }
    Rule rule(std::int64_t id) { return Rule{id, "DOMAIN,r" + std::to_string(id) + ",DIRECT", std::nullopt}; }
    static constexpr std::int64_t P = 900;
};

TEST_F(RulesDaoTest, GlobalRulesOrderByKeyThenLinkKeyDescending)
{
    for (std::int64_t id : {1, 2, 3, 10})
        EXPECT_GT(runTask(dao()._put(rule(id))), 0);
    // No keys: link keys compared as text, descending ("3" > "2" > "10" > "1").
    EXPECT_EQ(ids(runTask(dao()._get().get())), (std::vector<std::int64_t>{3, 2, 10, 1}));
    EXPECT_EQ(runTask(dao().orderGlobalRule("a0", 1)), 1);
    EXPECT_EQ(runTask(dao().orderGlobalRule("a1", 10)), 1);
    auto rules = runTask(dao()._get().get());
    EXPECT_EQ(ids(rules), (std::vector<std::int64_t>{10, 1, 3, 2}));
    EXPECT_EQ(rules[0].order, std::optional<std::string>("a1"));
    // A new rule has no key and sorts behind every rule that has one.
    runTask(dao()._put(rule(4)));
    EXPECT_EQ(ids(runTask(dao()._get().get())), (std::vector<std::int64_t>{10, 1, 4, 3, 2}));
    // Editing a rule's text keeps its link's key.
    runTask(dao()._put(Rule{10, "MATCH,DIRECT", std::nullopt}));
    rules = runTask(dao()._get().get());
    EXPECT_EQ(rules[0].value, "MATCH,DIRECT");
    EXPECT_EQ(rules[0].order, std::optional<std::string>("a1"));
    // No matching link: nothing changes.
    EXPECT_EQ(runTask(dao().orderGlobalRule("zz", 999)), 0);
    EXPECT_EQ(runTask(dao().orderProfileAddedRule(P, "zz", 1)), 0);
}

TEST_F(RulesDaoTest, RulesInForceForAProfile)
{
    runTask(dao()._put(rule(1)));
    runTask(dao()._put(rule(2)));
    runTask(dao().putProfileAddedRule(P, rule(5)));
    runTask(dao().putProfileAddedRule(P, rule(6)));
    runTask(dao().putProfileAddedRule(P + 1, rule(7)));
    // Keys that would put the added rules first if scope did not come first.
    runTask(dao().orderProfileAddedRule(P, "z9", 5));
    runTask(dao().orderGlobalRule("a0", 2));
    EXPECT_GT(runTask(dao().putDisabledLink(P, 1)), 0);

    EXPECT_EQ(ids(runTask(dao().allAddedRules(P).get())), (std::vector<std::int64_t>{2, 5, 6}));
    EXPECT_EQ(ids(runTask(dao()._get().get())), (std::vector<std::int64_t>{2, 1}));
    EXPECT_EQ(ids(runTask(dao().allProfileDisabledRules(P).get())), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(ids(runTask(dao().allProfileAddedRules(P).get())), (std::vector<std::int64_t>{5, 6}));
    // An added rule that the profile also disabled is not in force.
    runTask(dao().putDisabledLink(P, 6));
    EXPECT_EQ(ids(runTask(dao().allAddedRules(P).get())), (std::vector<std::int64_t>{2, 5}));

    EXPECT_TRUE(runTask(dao().delDisabledLink(P, 1)));
    EXPECT_FALSE(runTask(dao().delDisabledLink(P, 1)));
    EXPECT_EQ(ids(runTask(dao().allAddedRules(P).get())), (std::vector<std::int64_t>{2, 1, 5}));

    // Deleting rules leaves their links, which no query returns.
    runTask(dao()._delAll({1, 5}));
    runTask(dao()._delAll({}));
    EXPECT_EQ(ids(runTask(dao().allAddedRules(P).get())), (std::vector<std::int64_t>{2}));
}

TEST_F(RulesDaoTest, WatchedQueriesRerunAfterCommittedWrites)
{
    std::vector<std::vector<std::int64_t>> seen;
    WatchHandle handle = dao()._get().watch([&](const std::vector<Rule> &rules) { seen.push_back(ids(rules)); });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_TRUE(seen[0].empty());

    runTask(dao()._put(rule(1)));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1], (std::vector<std::int64_t>{1}));

    // A delete in "rules" counts as one in the links too.
    runTask(dao()._delAll({1}));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    EXPECT_TRUE(seen[2].empty());

    // One batch, one change.
    Batch batch;
    RulesDao::restoreWithBatch(batch, {rule(2), rule(3)},
                               {ProfileRuleLink{std::nullopt, 2, std::nullopt, std::nullopt},
                                ProfileRuleLink{std::nullopt, 3, std::nullopt, std::string("b")}});
    runTask(db.runBatch(batch));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen[3], (std::vector<std::int64_t>{3, 2}));

    // A failed write is no change; a cancelled watch hears nothing more.
    EXPECT_THROW(runTask(db.run<void>([](SQLite::Database &c) { c.exec("INSERT INTO rules (id, value) VALUES (9, NULL)"); })),
                 std::exception);
    handle.cancel();
    runTask(dao()._put(rule(4)));
    runTask(dao()._get().get()); // a round trip after the write's notification
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(RulesDaoTest, RestoreReplacesRulesAndLinks)
{
    runTask(dao()._put(rule(1)));
    runTask(dao().putProfileAddedRule(P, rule(2)));
    Batch batch;
    RulesDao::restoreWithBatch(batch, {rule(3)}, {ProfileRuleLink{P, 3, RuleScene::added, std::string("k")}});
    runTask(db.runBatch(batch));
    EXPECT_TRUE(runTask(dao()._get().get()).empty());
    auto added = runTask(dao().allProfileAddedRules(P).get());
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], (Rule{3, rule(3).value, std::string("k")}));
    EXPECT_EQ(runTask(db.run<int>([](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM profile_rule_mapping").getInt(); })), 1);
}

} // namespace
