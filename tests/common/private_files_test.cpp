#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/private_file_removal.h"
#include "common/private_files.h"
#include "support/async_test.h"
#include "support/test_files.h"

namespace {

// A private file is always one we made: whatever already sits at the name (a file, a link planted
// towards another file) is refused and left as it was, both when the file is written at once and
// when it is created empty for a writer that fills it later (a download).
TEST(PrivateFiles, ANewFileIsNeverOneThatWasAlreadyThere)
{
    struct Maker
    {
        const char *name;
        std::function<void(const QString &)> make;
        QByteArray expected;
    };
    const std::vector<Maker> makers = {
        {"written", [](const QString &path) { PrivateFiles::writeNewFile(path, "secret text"); }, "secret text"},
        {"created empty", [](const QString &path) { PrivateFiles::createNewFile(path); }, ""},
    };
    enum class Before { nothing, file, link };
    for (const Maker &maker : makers) {
        for (const Before before : {Before::nothing, Before::file, Before::link}) {
            SCOPED_TRACE(std::string(maker.name) + ", before: " + std::to_string(int(before)));
            QTemporaryDir dir;
            const QString path = dir.filePath("new.yaml");
            const QString elsewhere = dir.filePath("elsewhere");
            writeRaw(elsewhere, "untouched");
            if (before == Before::file)
                writeRaw(path, "earlier");
            if (before == Before::link) {
                ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(path).constData()), 0);
            }

            if (before == Before::nothing) {
                maker.make(path);
                EXPECT_EQ(readAll(path), maker.expected);
                EXPECT_EQ(modeOf(path), 0600u);
            } else {
                EXPECT_THROW(maker.make(path), AppError);
                EXPECT_EQ(QFileInfo(path).isSymLink(), before == Before::link);
                if (before == Before::file) {
                    EXPECT_EQ(readAll(path), "earlier");
                }
            }
            EXPECT_EQ(readAll(elsewhere), "untouched");
        }
    }
}

// Removal on a worker resumes once the file is gone; a name with nothing behind it is no error,
// and a link is removed itself, not what it points at.
TEST(PrivateFiles, RemovalInTheBackgroundIsDoneWhenItResumes)
{
    QTemporaryDir dir;
    const QString big = dir.filePath("big.yaml");
    PrivateFiles::writeNewFile(big, QByteArray(4 << 20, 'x'));
    const QString target = dir.filePath("target");
    const QString link = dir.filePath("link");
    writeRaw(target, "kept");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);

    for (const QString &path : {big, dir.filePath("never-there"), link}) {
        runTask(PrivateFiles::removeInBackground(path));
        EXPECT_FALSE(QFileInfo(path).exists() || QFileInfo(path).isSymLink()) << path.toStdString();
    }
    EXPECT_EQ(readAll(target), "kept");
}

} // namespace
