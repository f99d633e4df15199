#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QThreadPool>

// One file rewritten whole and durably (PrivateFiles::replaceFile: write, fsync, rename) on a
// background thread of its own, so a slow disk never stalls the event loop. Writes run one at a
// time in the order they were asked for; a write that a later one replaces before it has started
// is skipped, since the later content holds everything the earlier one did.
//
// A failed write is logged on the event loop. When no later write was asked for by then, the file
// still holds what it held before the failed one: the owner's `restore` runs first, so that what
// the owner keeps in memory is again what the file holds, and then the failure is told (the
// write failure listener). A failure that a later write supersedes is only logged: the later
// write carries the whole content again and tells its own failure.
class WriteBehindFile
{
public:
    explicit WriteBehindFile(QString path, std::function<void()> restore = {});
    // Waits for the last write, so nothing asked for is lost when the owner goes.
    ~WriteBehindFile();
    WriteBehindFile(const WriteBehindFile &) = delete;
    WriteBehindFile &operator=(const WriteBehindFile &) = delete;

    void write(QByteArray content);
    // Blocks until every write asked for so far has ended (exit, or before the file is read back).
    void waitForWrites();

    const QString &path() const { return m_path; }

    // What the writes and their reports share; a report may arrive after the owner went.
    struct Shared
    {
        // Numbers the writes asked for; a queued write runs only while it is still the latest.
        std::atomic<std::uint64_t> latest{0};
        // Event loop only; emptied when the owner goes.
        std::function<void()> restore;
    };

private:
    QString m_path;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    QThreadPool m_thread;
};
