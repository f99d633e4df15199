#include <cerrno>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/common_print.h"
#include "common/disk_full_error.h"
#include "common/preference_file_store.h"
#include "common/private_files.h"
#include "common/write_behind_file.h"
#include "common/write_failure_listener.h"
#include "support/test_files.h"
#include "support/log_capture.h"
#include "support/standin_core.h"

namespace {

// Every change of a burst reaches the file, in order, whether the owner waits or simply goes.
TEST(WriteBehindFile, TheLastOfABurstIsWhatTheFileHolds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nested/state.json");
    {
        WriteBehindFile file(path);
        for (int i = 0; i <= 500; ++i)
            file.write(QByteArray::number(i) + "a");
        file.waitForWrites();
        EXPECT_EQ(readAll(path), "500a");
        for (int i = 0; i <= 500; ++i)
            file.write(QByteArray::number(i) + "b");
    } // the owner goes: its last write ends first
    EXPECT_EQ(readAll(path), "500b");
    // Nothing but the file itself is left behind (no temporary of a skipped write).
    EXPECT_EQ(QDir(dir.filePath("nested")).entryList(QDir::Files | QDir::Hidden), QStringList{"state.json"});
}

// A write that fails is logged on the event loop; the next one writes the whole content again.
TEST(WriteBehindFile, AFailedWriteIsLoggedAndTheNextOneRecovers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    // A folder in the file's place (with an entry, so it cannot be replaced): every write fails.
    ASSERT_TRUE(QDir().mkpath(path + "/occupied"));
    LogCapture log;
    std::vector<QString> told;
    setWriteFailureListener([&told](const QString &failed, std::exception_ptr error) {
        EXPECT_TRUE(error);
        told.push_back(failed);
    });
    WriteBehindFile file(path);
    file.write("first");
    file.waitForWrites();
    EXPECT_TRUE(log.lines.empty()) << "told on the event loop, not on the writer's thread";
    EXPECT_TRUE(told.empty());
    QCoreApplication::sendPostedEvents();
    setWriteFailureListener({});
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("writing state.json failed"), std::string::npos) << log.lines[0];
    EXPECT_EQ(told, std::vector<QString>{path});

    ASSERT_TRUE(QDir(path).removeRecursively());
    file.write("second");
    file.waitForWrites();
    EXPECT_EQ(readAll(path), "second");
}

// A full disk: the store's values go back to what the file holds before the failure is told, and
// it is told once, by name. A value set back to what is stored writes nothing (so nothing fails
// again), and a failure that a later write supersedes is only logged.
TEST(WriteBehindFile, WhenTheDiskIsFullTheStoreHoldsWhatTheFileHolds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shared_preferences.json");
    PreferenceFileStore::resetCache();
    auto store = PreferenceFileStore::open(path);
    ASSERT_TRUE(store->setInt("port", 7890));
    store->waitForWrites();
    const QByteArray stored = readAll(path);
    std::vector<std::string> told;
    setWriteFailureListener([&](const QString &failed, std::exception_ptr error) {
        EXPECT_EQ(failed, path);
        EXPECT_EQ(store->getInt("port"), std::optional<long long>(7890)) << "told after the values went back";
        told.push_back(describeException(error));
    });
    struct Room
    {
        ~Room() { PrivateFiles::setWriteFailure(0); }
    } room;
    PrivateFiles::setWriteFailure(ENOSPC);

    ASSERT_TRUE(store->setInt("port", 9999));
    ASSERT_TRUE(store->setString("name", "new"));
    EXPECT_EQ(store->getInt("port"), std::optional<long long>(9999)) << "in memory at once";
    store->waitForWrites();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(store->getInt("port"), std::optional<long long>(7890));
    EXPECT_FALSE(store->contains("name"));
    EXPECT_EQ(readAll(path), stored);
    EXPECT_EQ(told, std::vector<std::string>{DiskFullError().what()});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"shared_preferences.json"});

    ASSERT_TRUE(store->setInt("port", 7890));
    store->waitForWrites();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(told.size(), 1u) << "the stored value is not written again";

    LogCapture log;
    ASSERT_TRUE(store->setInt("port", 1));
    store->waitForWrites();
    PrivateFiles::setWriteFailure(0);
    ASSERT_TRUE(store->setInt("port", 2));
    store->waitForWrites();
    QCoreApplication::sendPostedEvents();
    setWriteFailureListener({});
    EXPECT_EQ(told.size(), 1u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("writing shared_preferences.json failed"), std::string::npos) << log.lines[0];
    EXPECT_EQ(store->getInt("port"), std::optional<long long>(2));
    store.reset();
    PreferenceFileStore::resetCache();
    EXPECT_EQ(PreferenceFileStore::open(path)->getInt("port"), std::optional<long long>(2));
    PreferenceFileStore::resetCache();
}

// The store's values change at once; the file follows, and a new process reads every change.
TEST(WriteBehindFile, PreferenceChangesReachTheFileInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shared_preferences.json");
    PreferenceFileStore::resetCache();
    auto store = PreferenceFileStore::open(path);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(store->setInt("counter", i));
        ASSERT_TRUE(store->setString("key" + std::to_string(i % 7), std::to_string(i)));
        EXPECT_EQ(store->getInt("counter"), std::optional<long long>(i)) << "in memory at once";
    }
    ASSERT_TRUE(store->remove("key0"));
    // Text that is not UTF-8 cannot be written as JSON: refused, and the file stays writable.
    EXPECT_FALSE(store->setString("broken", std::string("\xff\xfe", 2)));
    EXPECT_FALSE(store->contains("broken"));
    store.reset();
    PreferenceFileStore::resetCache(); // waits for the shared store's last write

    const auto onDisk = nlohmann::ordered_json::parse(readAll(path).toStdString());
    std::vector<std::string> keys;
    for (const auto &[key, value] : onDisk.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"orvane.counter", "orvane.key1", "orvane.key2", "orvane.key3",
                                              "orvane.key4", "orvane.key5", "orvane.key6"}));
    auto reopened = PreferenceFileStore::open(path);
    EXPECT_EQ(reopened->getInt("counter"), std::optional<long long>(199));
    EXPECT_EQ(reopened->getString("key3"), std::optional<std::string>("199")); // 199 % 7 == 3
    EXPECT_FALSE(reopened->contains("key0"));
    PreferenceFileStore::resetCache();
}

// A store kept by its caller after the shared store moved to another file is still waited for:
// the tests and the exit read the file right after the wait.
TEST(WriteBehindFile, TheWaitCoversAStoreNoLongerTheSharedOne)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.json");
    const QString second = dir.filePath("second.json");
    PreferenceFileStore::resetCache();
    auto kept = PreferenceFileStore::open(first);
    auto shared = PreferenceFileStore::open(second);
    ASSERT_NE(kept, shared);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(kept->setInt("counter", i));
    PreferenceFileStore::waitForSharedWrites();
    const auto onDisk = nlohmann::ordered_json::parse(readAll(first).toStdString());
    EXPECT_EQ(onDisk.value("orvane.counter", -1), 49);
    PreferenceFileStore::resetCache();
}

// A program that changes a preference and returns from main at once still finds the change in
// the file on its next start: the pending write ends before the libraries' exit-time cleanup
// (it once crashed there and was lost in most runs).
TEST(WriteBehindFile, AProgramThatWritesAndExitsAtOnceLosesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shared_preferences.json");
    const QString program = QFileInfo(standinCorePath()).dir().filePath("preference-write-exit");
    for (int run = 0; run < 50; ++run) {
        QProcess process;
        process.start(program, {path, QStringLiteral("probe"), QStringLiteral("run-%1").arg(run)});
        ASSERT_TRUE(process.waitForFinished(30000)) << "run " << run;
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << "run " << run << " crashed";
        ASSERT_EQ(process.exitCode(), 0) << "run " << run;
        PreferenceFileStore::resetCache();
        EXPECT_EQ(PreferenceFileStore::open(path)->getString("probe"), std::optional<std::string>("run-" + std::to_string(run)));
    }
    PreferenceFileStore::resetCache();
}

} // namespace
