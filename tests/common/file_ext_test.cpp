/*
 * Runs the file helpers in a fresh temporary folder per test and reads the results back from disk.
 * QTemporaryDir removes its folder when the test ends, so nothing carries over. The cases cover
 * writes into folders that do not exist yet, a copy whose source is missing, and deletes of
 * missing, full and single-file targets.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/file_ext.h"

namespace {
// The marker keeps a file that cannot be opened apart from an empty one, which the missing-source
// check relies on.
QByteArray readOrMissing(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

TEST(FileHelpers, WriteCreatesFoldersAndReplacesContent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a/b/c.txt");
    FileExt::safeWriteAsString(path, "first, longer content");
    // The second text is shorter, so any leftover of the first would show.
    FileExt::safeWriteAsString(path, "机场");
    EXPECT_EQ(readOrMissing(path), QByteArray("机场"));
    // The explicit length is needed because the first byte is NUL, where a plain C string would
    // end.
    FileExt::safeWriteAsBytes(path, QByteArray("\x00\x01", 2));
    EXPECT_EQ(readOrMissing(path), QByteArray("\x00\x01", 2));
}

TEST(FileHelpers, CopyAndItsMissingSource)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("src.yaml");
    FileExt::safeWriteAsString(source, "proxies: []");
    FileExt::safeCopy(source, dir.filePath("deep/copy.yaml"));
    EXPECT_EQ(readOrMissing(dir.filePath("deep/copy.yaml")), QByteArray("proxies: []"));

    const QString missing = dir.filePath("gone/legacy.yaml");
    FileExt::safeCopy(missing, dir.filePath("target.yaml"));
    EXPECT_EQ(readOrMissing(missing), QByteArray()) << "the missing source is created empty";
    EXPECT_FALSE(QFile::exists(dir.filePath("target.yaml")));
}

TEST(FileHelpers, DeleteOnlyWhatExists)
{
    QTemporaryDir dir;
    EXPECT_NO_THROW(FileSystemEntityExt::safeDelete(dir.filePath("missing.txt")));
    FileExt::safeWriteAsString(dir.filePath("full/x.txt"), "x");
    // A folder with content is refused, and left intact, unless the second argument is true.
    EXPECT_THROW(FileSystemEntityExt::safeDelete(dir.filePath("full")), AppError);
    EXPECT_TRUE(QFile::exists(dir.filePath("full/x.txt")));
    FileSystemEntityExt::safeDelete(dir.filePath("full"), true);
    EXPECT_FALSE(QDir(dir.filePath("full")).exists());
    FileExt::safeWriteAsString(dir.filePath("y.txt"), "y");
    FileSystemEntityExt::safeDelete(dir.filePath("y.txt"));
    EXPECT_FALSE(QFile::exists(dir.filePath("y.txt")));
}
