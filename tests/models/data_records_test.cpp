/*
 * Checks small records for traffic, log lines, scripts and file details, covering their JSON form,
 * display text and, for scripts, the files on disk. Tests that depend on the current time install
 * a virtual scheduler first and set or advance it, so that time stamps and ages can be compared
 * exactly. Script files go into temporary folders that are removed when the test ends.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/scheduler.h"
#include "models/log.h"
#include "models/script.h"
#include "models/traffic.h"
#include "models/view_records.h"
#include "support/json_records.h"

namespace {

TEST(Traffic, ReadsNumbersAsTheyComeAndFormatsSpeed)
{
    // Missing directions count as 0, so an empty object is a valid reading.
    Traffic empty = fromJson<Traffic>(Json::object());
    EXPECT_EQ(empty.speed(), 0);
    Traffic t = fromJson<Traffic>(Json::parse(R"({"up": 1536, "down": 0.5})"));
    EXPECT_EQ(t.speed(), 1536.5);
    // Each number keeps its kind: 1536 is not written as 1536.0.
    EXPECT_EQ(toJson(t).dump(), R"({"up":1536,"down":0.5})");
    EXPECT_EQ((Traffic{1536, 0}).speedText(), "↑ 1.5KB/s   ↓ 0B/s");
    EXPECT_THROW(fromJson<Traffic>(Json::parse(R"({"up": "1"})")), AppError);
}

TEST(Log, TakesTheReadingTimeNeverTheStoredOne)
{
    // The clock has to be in place before the log is read, because the reader stamps the entry
    // with the scheduler's current time.
    ScopedVirtualScheduler clock;
    clock->setWallClock(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    Log log = fromJson<Log>(Json::parse(R"({"Payload": "hello", "dateTime": "1999-01-01 00:00:00"})"));
    EXPECT_EQ(log.logLevel, LogLevel::info);
    EXPECT_EQ(log.payload, "hello");
    EXPECT_EQ(log.dateTime, "2026-05-06 07:08:09");
    EXPECT_EQ(fromJson<Log>(Json::parse(R"({"LogLevel": "warning"})")).logLevel, LogLevel::warning);
    EXPECT_EQ(keysOf(toJson(log)), (std::vector<std::string>{"LogLevel", "Payload", "dateTime"}));
    EXPECT_THROW(fromJson<Log>(Json::parse(R"({"LogLevel": "warn"})")), AppError);
}

TEST(Script, FileLivesUnderTheGivenFolder)
{
    ScopedVirtualScheduler clock;
    QTemporaryDir root;
    // Neither folder level exists yet, so save has to create both. Until then, content reports an
    // empty optional rather than an error.
    const QString folder = root.filePath("nested/scripts");
    Script script = Script::create("Rewrite");
    EXPECT_EQ(script.path(folder), folder + "/" + QString::number(script.id) + ".js");
    EXPECT_EQ(script.content(folder), std::nullopt);

    clock->advance(std::chrono::minutes(5));
    // Saving returns an updated record and leaves script as it was: the new time is the old one
    // plus the 300 seconds advanced above.
    Script saved = script.save(folder, "function main(config) { return config; } // ✓");
    EXPECT_EQ(saved.id, script.id);
    EXPECT_EQ(saved.lastUpdateTime, script.lastUpdateTime.addSecs(300));
    EXPECT_EQ(saved.content(folder), "function main(config) { return config; } // ✓");
    // Overwriting with a shorter text must leave no tail of the longer one behind.
    saved.save(folder, "short");
    EXPECT_EQ(saved.content(folder), "short");

    QFile::remove(saved.path(folder));
    EXPECT_EQ(saved.content(folder), std::nullopt);

    Json written = toJson(saved);
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"id", "label", "lastUpdateTime"}));
    EXPECT_EQ(written["id"], saved.id);

    EXPECT_EQ(ScriptsExt::get({saved}, std::nullopt), std::nullopt);
    EXPECT_EQ(ScriptsExt::get({saved}, saved.id), saved);
    EXPECT_EQ(ScriptsExt::get({saved}, saved.id + 1), std::nullopt);
}

TEST(Script, UnwritableFolderReachesTheCaller)
{
    QTemporaryDir root;
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // permissions the test runs with.
    QFile blocker(root.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Script script{1, "x", QDateTime::currentDateTime()};
    EXPECT_THROW(script.save(root.filePath("file/scripts"), "text"), AppError);
}

TEST(FileInfo, DescribesSizeAndAge)
{
    ScopedVirtualScheduler clock;
    FileInfo info{1536, scheduler().now()};
    EXPECT_EQ(info.desc(), "1.5KB  ·  Just now");
    // The age is worked out when desc() is called, so the same record gives a different text once
    // time moves on.
    clock->advance(std::chrono::hours(3));
    EXPECT_EQ(info.desc(), "1.5KB  ·  3 hours ago");
}

} // namespace
