#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/secure_store.h"
#include "support/test_files.h"

namespace {

TEST(FileSecureStore, KeepsItemsInAPrivateFileAcrossInstances)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("app/secure");
    {
        FileSecureStore store(folder);
        EXPECT_EQ(store.read("secret"), std::nullopt); // no file yet: absent, not an error
        store.write("secret", "abc");
        store.write("other", "x");
        store.remove("other");
        store.remove("never-there");
    }
    FileSecureStore again(folder);
    EXPECT_EQ(again.read("secret"), std::optional<std::string>("abc"));
    EXPECT_EQ(again.read("other"), std::nullopt);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(again.filePath()), 0600u);
    // Nothing but the store file is left in the folder (no temporary files).
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"items.json"});
}

// A write of the value the store already holds leaves the file as it is (each write replaces the
// file, so a new file means a write happened); any other value replaces it.
TEST(FileSecureStore, StoringTheSameValueAgainWritesNothing)
{
    QTemporaryDir dir;
    FileSecureStore store(dir.path());
    const auto inode = [&] {
        struct stat st{};
        EXPECT_EQ(::stat(QFile::encodeName(store.filePath()).constData(), &st), 0);
        return st.st_ino;
    };
    store.write("secret", "abc");
    const auto first = inode();
    store.write("secret", "abc");
    EXPECT_EQ(inode(), first);
    store.write("secret", "abd");
    EXPECT_NE(inode(), first);
    EXPECT_EQ(store.read("secret"), std::optional<std::string>("abd"));
}

TEST(FileSecureStore, AReadErrorIsNeverTakenForAnAbsentItem)
{
    struct Case
    {
        const char *name;
        QByteArray content;
    };
    const Case cases[] = {
        {"not json", "{broken"},
        {"not an object", "[\"a\"]"},
        {"non-text value", "{\"secret\": 5}"},
        {"empty file", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        FileSecureStore store(dir.path());
        QFile file(store.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        EXPECT_THROW(store.read("secret"), AppError);
        // A write must not silently replace a damaged store either.
        EXPECT_THROW(store.write("secret", "new"), AppError);
    }
}

TEST(FileSecureStore, UnreadableFileIsAReadError)
{
    // A store file that cannot be opened (here: a folder in its place) is an error, not "absent".
    QTemporaryDir dir;
    FileSecureStore store(dir.path());
    ASSERT_TRUE(QDir().mkpath(store.filePath()));
    EXPECT_THROW(store.read("secret"), AppError);
}

TEST(InMemorySecureStore, BrokenStoreThrowsOnEveryCall)
{
    InMemorySecureStore store;
    store.write("a", "1");
    EXPECT_EQ(store.read("a"), std::optional<std::string>("1"));
    store.setBroken(true);
    EXPECT_THROW(store.read("a"), AppError);
    EXPECT_THROW(store.write("a", "2"), AppError);
}

} // namespace
