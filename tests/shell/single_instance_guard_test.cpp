// The single-instance guard's lock file: a start killed while it made the file must not keep every
// later start of the session out, and a live instance's lock must never be taken from it.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include "shell/startup/single_instance_guard.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ages the file as a session would: long past any age-based staleness.
void makeOld(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

struct GuardFolder
{
    QTemporaryDir dir;
    SingleInstanceGuard::Options options() const { return {dir.path(), 1, 10}; }
};

TEST(SingleInstanceGuard, AnEmptyLockFileLeftByAKilledStartIsTakenOver)
{
    GuardFolder folder;
    SingleInstanceGuard guard(folder.options());
    {
        QFile left(guard.lockPath());
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    makeOld(guard.lockPath());

    EXPECT_TRUE(guard.tryAcquire());
    // Taken for real: a second guard of the same folder gives way.
    SingleInstanceGuard later(folder.options());
    EXPECT_FALSE(later.tryAcquire());
}

TEST(SingleInstanceGuard, ALiveHoldersLockIsNeverRemovedEvenWhenItReadsAsAbandoned)
{
    GuardFolder folder;
    SingleInstanceGuard probe(folder.options());
    QLockFile held(probe.lockPath());
    held.setStaleLockTime(0);
    ASSERT_TRUE(held.tryLock(0));

    // First as written by its holder, then with its owner unreadable (as a crashed writer leaves
    // it): in both, the holder's lock on the file keeps the file and the guard out.
    for (bool emptied : {false, true}) {
        SCOPED_TRACE(emptied ? "owner unreadable" : "owner written");
        if (emptied) {
            QFile file(probe.lockPath());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        }
        makeOld(probe.lockPath());
        SingleInstanceGuard guard(folder.options());
        EXPECT_FALSE(guard.tryAcquire());
        EXPECT_TRUE(QFile::exists(probe.lockPath()));
    }
}

// The guard's folder is one only the user can enter: made 0700 when missing; one of another
// user, one opened to others, a link, or one whose socket name would not fit is passed over.
TEST(SingleInstanceGuard, TakesTheFirstFolderOnlyTheUserCanEnter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    const QByteArray open = QFile::encodeName(root + "/open");
    ASSERT_EQ(::mkdir(open.constData(), 0700), 0);
    ASSERT_EQ(::chmod(open.constData(), 0755), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(root + "/made").constData(), QFile::encodeName(root + "/link").constData()), 0);
    const QString tooLong = root + "/" + QString(100, QLatin1Char('d'));
    QStringList candidates{root + "/open", root + "/link", tooLong};
    if (::geteuid() == 0) {
        const QByteArray others = QFile::encodeName(root + "/others");
        ASSERT_EQ(::mkdir(others.constData(), 0700), 0);
        ASSERT_EQ(::chown(others.constData(), 65534, 65534), 0);
        candidates.prepend(root + "/others");
    }
    EXPECT_EQ(SingleInstanceGuard::chooseFolder(candidates), QString());
    EXPECT_FALSE(QFileInfo::exists(tooLong));

    EXPECT_EQ(SingleInstanceGuard::chooseFolder(candidates + QStringList{root + "/made/guard"}), root + "/made/guard");
    struct stat made{};
    ASSERT_EQ(::lstat(QFile::encodeName(root + "/made/guard").constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0700u);
    EXPECT_EQ(made.st_uid, ::geteuid());
    // What was found is left as it was.
    struct stat found{};
    ASSERT_EQ(::lstat(open.constData(), &found), 0);
    EXPECT_EQ(found.st_mode & 0777, 0755u);

    // A guard given no folder of the user's own never keeps a start out, and takes nothing.
    SingleInstanceGuard unguarded({root + "/open", 1, 10});
    EXPECT_TRUE(unguarded.tryAcquire());
    EXPECT_FALSE(QFileInfo::exists(root + "/open/" + QFileInfo(unguarded.lockPath()).fileName()));
}

} // namespace
