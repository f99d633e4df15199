// The database file as the disk and other processes leave it: damaged files are told apart from
// other failures and only set aside on request; another connection's lock is waited for.
#include <chrono>
#include <thread>

#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>

#include "database_test_env.h"

namespace {

int ruleCount(Database &db)
{
    return runTask(db.run<int>([](SQLite::Database &c) { return c.execAndGet("SELECT count(*) FROM rules").getInt(); }));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(DatabaseTest, ADamagedFileFailsAsDamagedAndIsKeptAsideOnlyWhenAsked)
{
    // A file of rules spread over many pages, then damaged the way disks and copies damage files.
    {
        Database source(env.paths());
        Batch batch;
        for (int i = 0; i < 400; ++i)
            batch.add([i](SQLite::Database &c) {
                c.exec("INSERT INTO rules (id, value) VALUES (" + std::to_string(i) + ", '" + std::string(200, 'r') + "')");
            });
        runTask(source.runBatch(batch));
        runTask(source.close());
    }
    const QByteArray sound = readAll(path());
    ASSERT_GT(sound.size(), 8 * 4096);
    const struct
    {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"garbage", QByteArray("this is no database at all\n").repeated(400)},
        {"truncated inside the header", sound.left(60)},
        {"truncated after the first pages", sound.left(4096 + 1000)},
        {"header overwritten", QByteArray(100, 'x') + sound.mid(100)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &leftover : {path() + QStringLiteral(".damaged"), path() + QStringLiteral(".damaged-2")})
            QFile::remove(leftover);
        {
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.content);
        }
        Database damaged(env.paths());
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_THROW(ruleCount(damaged), DatabaseDamagedError);
        // Failing leaves the file as it was.
        EXPECT_EQ(readAll(path()), c.content);

        const QString kept = runTask(damaged.setAsideDamagedFile());
        EXPECT_EQ(kept, path() + QStringLiteral(".damaged"));
        EXPECT_EQ(readAll(kept), c.content);
        EXPECT_EQ(ruleCount(damaged), 0) << "a fresh database in its place";
        runTask(damaged.run<void>([](SQLite::Database &db) { db.exec("INSERT INTO rules (id, value) VALUES (1, 'MATCH,DIRECT')"); }));
        EXPECT_EQ(ruleCount(damaged), 1);
        runTask(damaged.close());
        // A second damaged file never replaces the first one kept.
        {
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("still not a database");
        }
        Database again(env.paths());
        EXPECT_EQ(runTask(again.setAsideDamagedFile()), path() + QStringLiteral(".damaged-2"));
        EXPECT_EQ(readAll(kept), c.content);
        EXPECT_EQ(ruleCount(again), 0);
        runTask(again.close());
    }
}

TEST_F(DatabaseTest, OtherFailuresAreNotTakenForDamage)
{
    {
        SQLite::Database file(path().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        file.exec("PRAGMA user_version = 2");
    }
    try {
        ruleCount(db);
        FAIL() << "an unknown schema version was accepted";
    } catch (const DatabaseDamagedError &) {
        FAIL() << "an unknown schema version is no damage";
    } catch (const std::exception &) {
    }
}

// Another process on the same home holds a write lock for a moment: the statement waits for it
// instead of failing with "database is locked".
TEST_F(DatabaseTest, AStatementWaitsForAnotherConnectionsLock)
{
    EXPECT_EQ(ruleCount(db), 0);
    SQLite::Database other(path().toStdString(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    other.exec("INSERT INTO rules (id, value) VALUES (1, 'held')");
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        other.exec("COMMIT");
    });
    EXPECT_NO_THROW(runTask(db.run<void>([](SQLite::Database &c) { c.exec("INSERT INTO rules (id, value) VALUES (2, 'mine')"); })));
    release.join();
    EXPECT_EQ(ruleCount(db), 2);
}

} // namespace
