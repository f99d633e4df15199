// The start-up crash log: where it goes, what an entry looks like, and that writing it can never
// become a second failure.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/startup_crash_log.h"

namespace {

using StartupCrashLog::Environment;

// A file that cannot be opened gives an empty string, so a missing log fails the caller's pattern
// match instead of stopping here.
QString logText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

TEST(StartupCrashLog, FolderFollowsTheVariablesInOrder)
{
    // Each row takes away one more variable, so the expected paths show the fallback from roaming
    // to local to the temporary folder.
    const struct
    {
        std::optional<QString> appData, localAppData;
        QString expected;
    } cases[] = {
        {QStringLiteral("/r/roaming"), QStringLiteral("/r/local"), QStringLiteral("/r/roaming/com.quillmark.orvane")},
        {std::nullopt, QStringLiteral("/r/local"), QStringLiteral("/r/local/com.quillmark.orvane")},
        {std::nullopt, std::nullopt, QStringLiteral("/r/tmp/com.quillmark.orvane")},
    };
    for (const auto &c : cases) {
        Environment env{c.appData, c.localAppData, QStringLiteral("/r/tmp")};
        EXPECT_EQ(StartupCrashLog::folder(env), c.expected);
        EXPECT_EQ(StartupCrashLog::filePath(env), c.expected + QStringLiteral("/startup_crash.log"));
    }
}

TEST(StartupCrashLog, EntryHasTheTimeTheErrorTheStackAndASeparatingLine)
{
    // The time carries milliseconds only and the second argument adds the microseconds: 417 ms
    // with 42 prints as .417042, with 0 as .417.
    const QDateTime time(QDate(2026, 3, 1), QTime(9, 15, 2, 417));
    EXPECT_EQ(StartupCrashLog::entryText(time, 0, "boom", "#0 main\n#1 start"),
              "[2026-03-01T09:15:02.417]\nboom\n#0 main\n#1 start\n\n");
    // Microseconds appear only when they are not zero; no stack leaves its line empty.
    EXPECT_EQ(StartupCrashLog::entryText(time, 42, "boom", ""), "[2026-03-01T09:15:02.417042]\nboom\n\n\n");
}

TEST(StartupCrashLog, EntriesAreAppendedAndTheFolderIsCreated)
{
    QTemporaryDir dir;
    // Neither "deep" nor "roaming" exists yet, so the first write has to create several levels of
    // folders.
    Environment env{dir.path() + QStringLiteral("/deep/roaming"), std::nullopt, dir.path()};
    StartupCrashLog::writeTo(env, "first failure", "stack one");
    StartupCrashLog::writeTo(env, "second failure", "");
    const QString text = logText(StartupCrashLog::filePath(env));
    // The pattern is anchored at both ends, so the file must hold exactly two entries in writing
    // order. The last three digits are optional because a real clock can land on zero
    // microseconds. The empty stack of the second entry accounts for its three line breaks.
    const QRegularExpression entry(QStringLiteral(
        R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?\]\nfirst failure\nstack one\n\n)"
        R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?\]\nsecond failure\n\n\n$)"));
    EXPECT_TRUE(entry.match(text).hasMatch()) << text.toStdString();
}

TEST(StartupCrashLog, AnUnwritableFolderGivesNoEntryAndNoException)
{
    QTemporaryDir dir;
    // A file where the folder should be: the folder can never be created.
    const QString blocker = dir.path() + QStringLiteral("/blocked");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The log folder would lie beneath a regular file, so creating it fails whatever rights the
    // user running the test has.
    Environment env{blocker, std::nullopt, dir.path()};
    EXPECT_NO_THROW(StartupCrashLog::writeTo(env, "lost", ""));
    EXPECT_FALSE(QFileInfo::exists(StartupCrashLog::filePath(env)));
}

} // namespace
