/*
 * Examines the database file itself and the rules for running statements on it: schema, version,
 * constraints, rollback, the worker thread and closing. Several tests open a second, direct SQLite
 * connection on the same path, to see what is stored rather than what Database reports, or to
 * prepare the file beforehand. They depend on Database opening its file at the first statement and
 * not in its constructor, since the fixture has built db before a test body begins.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "common/app_error.h"
#include "database_test_env.h"

namespace {

using Row = std::tuple<std::string, std::string, std::string>;

// Lists the schema in rowid order, which here is the order of creation, so the sequence of the
// CREATE statements is compared too. Indexes that SQLite makes by itself, such as the one behind
// the text primary key of profile_rule_mapping, have no SQL and are left out.
std::vector<Row> masterRows(const QString &path)
{
    // Read-only without the create flag: a missing file throws instead of appearing as an empty
    // database.
    SQLite::Database file(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(file, "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid");
    std::vector<Row> rows;
    while (q.executeStep())
        rows.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getString(), q.getColumn(2).getString());
    return rows;
}

TEST_F(DatabaseTest, FreshFileGetsTheSchemaAndVersionOne)
{
    // The statement is what makes the database open and create its schema; the count also shows
    // that the new table is empty.
    EXPECT_EQ(runTask(db.run<int>([](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM rules").getInt(); })), 0);
    runTask(db.close());
    const std::vector<Row> expected{
        {"table", "profiles",
         R"(CREATE TABLE "profiles" ("id" INTEGER NOT NULL, "label" TEXT NOT NULL, "current_group_name" TEXT NULL, "url" TEXT NOT NULL, "last_update_date" INTEGER NULL, "overwrite_type" TEXT NOT NULL, "script_id" INTEGER NULL, "auto_update_duration_millis" INTEGER NOT NULL, "subscription_info" TEXT NULL, "auto_update" INTEGER NOT NULL CHECK ("auto_update" IN (0, 1)), "selected_map" TEXT NOT NULL, "unfold_set" TEXT NOT NULL, "order" INTEGER NULL, PRIMARY KEY ("id")))"},
        {"table", "scripts",
         R"(CREATE TABLE "scripts" ("id" INTEGER NOT NULL, "label" TEXT NOT NULL, "last_update_time" INTEGER NOT NULL, PRIMARY KEY ("id")))"},
        {"table", "rules", R"(CREATE TABLE "rules" ("id" INTEGER NOT NULL, "value" TEXT NOT NULL, PRIMARY KEY ("id")))"},
        {"table", "profile_rule_mapping",
         R"(CREATE TABLE "profile_rule_mapping" ("id" TEXT NOT NULL, "profile_id" INTEGER NULL REFERENCES profiles (id) ON DELETE CASCADE, "rule_id" INTEGER NOT NULL REFERENCES rules (id) ON DELETE CASCADE, "scene" TEXT NULL, "order" TEXT NULL, PRIMARY KEY ("id")))"},
        {"index", "idx_profile_scene_order", R"(CREATE INDEX idx_profile_scene_order ON profile_rule_mapping (profile_id, scene, "order"))"},
    };
    // The SQL is compared as text, so even a change of spacing or quoting in a CREATE statement
    // fails here.
    EXPECT_EQ(masterRows(path()), expected);
    SQLite::Database file(path().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(file.execAndGet("PRAGMA user_version").getInt(), 1);
    EXPECT_GT(db.statementCount(), 0u);
}

TEST_F(DatabaseTest, ReopeningAVersionOneFileChangesNothing)
{
    runTask(db.run<void>([](SQLite::Database &c) { c.exec("INSERT INTO rules (id, value) VALUES (1, 'MATCH,DIRECT')"); }));
    runTask(db.close());
    // A second Database on the same paths finds version 1 in the file. If it built the schema
    // afresh, the row inserted above would be gone or the creation would fail.
    Database again(env.paths());
    EXPECT_EQ(runTask(again.run<int>([](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM rules").getInt(); })), 1);
}

TEST_F(DatabaseTest, AnUnknownSchemaVersionFailsEveryStatementAndLeavesTheFile)
{
    {
        // The file does not exist yet, hence the create flag. The enclosing block closes this
        // connection before db opens the file.
        SQLite::Database file(path().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        file.exec("PRAGMA user_version = 2");
    }
    // Tried twice, because a first failed opening must not leave a connection behind that the next
    // statement could use.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(runTask(db.rulesDao()._get().get()), std::exception);
    runTask(db.close());
    // The refused file gained no tables, and below its version is still 2.
    EXPECT_TRUE(masterRows(path()).empty());
    SQLite::Database file(path().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(file.execAndGet("PRAGMA user_version").getInt(), 2);
}

TEST_F(DatabaseTest, ConstraintsAndValidationRefuseBadRows)
{
    // Every NOT NULL column has a value, so only auto_update = 2 can be refused, by the CHECK that
    // allows 0 and 1.
    EXPECT_THROW(runTask(db.run<void>([](SQLite::Database &c) {
                     c.exec("INSERT INTO profiles (id, label, url, overwrite_type, auto_update_duration_millis, auto_update, "
                            "selected_map, unfold_set) VALUES (1, 'a', '', 'standard', 0, 2, '{}', '[]')");
                 })),
                 std::exception);
    // Two faults in one row: label is explicitly null and auto_update is never set. Both must be
    // named in a single error, while url, which has a value, must not appear in the text.
    Companion missing{&Tables::profiles, {}};
    missing.set("id", std::int64_t(1)).set("url", std::string("u")).set("label", SqlValue());
    try {
        validateIntegrity(missing, true);
        FAIL() << "accepted";
    } catch (const AppError &e) {
        const std::string text = e.message();
        EXPECT_NE(text.find("label: must not be null"), std::string::npos) << text;
        EXPECT_NE(text.find("auto_update: missing"), std::string::npos) << text;
        EXPECT_EQ(text.find("url"), std::string::npos) << text;
    }
    // Converted columns and an absent id are not checked.
    Companion ok{&Tables::profileRuleLinks, {}};
    ok.set("id", std::string("1")).set("rule_id", std::int64_t(1)).set("scene", SqlValue());
    EXPECT_NO_THROW(validateIntegrity(ok, true));
}

TEST_F(DatabaseTest, AFailingBatchLeavesTheDatabaseAsItWas)
{
    Batch batch;
    // This insert is valid by itself. The next one breaks NOT NULL, and the count of 0 afterwards
    // shows that the first was rolled back with it.
    batch.add([](SQLite::Database &c) { c.exec("INSERT INTO rules (id, value) VALUES (1, 'a')"); });
    batch.add([](SQLite::Database &c) { c.exec("INSERT INTO rules (id, value) VALUES (2, NULL)"); });
    EXPECT_THROW(runTask(db.runBatch(batch)), std::exception);
    EXPECT_TRUE(runTask(db.run<int>([](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM rules").getInt(); })) == 0);
}

TEST_F(DatabaseTest, StatementsRunOnTheWorkerInTheOrderIssued)
{
    // Issue many writes without waiting, then read: the read sees all of them, in order.
    std::vector<QCoro::Task<void>> writes;
    for (int i = 0; i < 50; ++i)
        writes.push_back(db.run<void>([i](SQLite::Database &c) {
            // Runs inside the statement, so it sees the thread that executes it and not the one
            // that issued it.
            EXPECT_NE(QThread::currentThread(), QCoreApplication::instance()->thread());
            c.exec("INSERT INTO rules (id, value) VALUES (" + std::to_string(i) + ", 'r')");
        }));
    // None of the writes has been awaited at this point, so finding all 50 rows shows that issuing
    // a statement is enough to have it run ahead of later ones.
    auto ids = runTask(db.run<std::vector<int>>([](SQLite::Database &c) {
        SQLite::Statement q(c, "SELECT id FROM rules ORDER BY rowid");
        std::vector<int> out;
        while (q.executeStep())
            out.push_back(q.getColumn(0).getInt());
        return out;
    }));
    // Stops the test on a wrong size, since the loop below indexes up to 49.
    ASSERT_EQ(ids.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ids[i], i);
    // Awaiting each task brings out an exception from its write. A task can only be moved, hence
    // std::move.
    for (auto &w : writes)
        runTask(std::move(w));
    EXPECT_NE(db.workerThread(), QThread::currentThread());
}

TEST_F(DatabaseTest, ClosedDatabaseRefusesStatements)
{
    // A query that succeeds first shows that the later refusal comes from closing and not from a
    // database that could never open.
    runTask(db.rulesDao()._get().get());
    runTask(db.close());
    EXPECT_THROW(runTask(db.rulesDao()._get().get()), AppError);
}

} // namespace
