// The single-instance guard's lock file: a start killed while it made the file must not keep every
// later start of the session out, and a live instance's lock must never be taken from it.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include "shell/startup/single_instance_guard.h"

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

} // namespace
