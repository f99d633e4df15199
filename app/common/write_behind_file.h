#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QThreadPool>

// One file rewritten whole and durably (PrivateFiles::replaceFile: write, fsync, rename) on a
// background thread of its own, so a slow disk never stalls the event loop. Writes run one at a
// time in the order they were asked for; a write that a later one replaces before it has started
// is skipped, since the later content holds everything the earlier one did. A failed write is
// logged on the event loop; the next write retries with the whole content.
class WriteBehindFile
{
public:
    explicit WriteBehindFile(QString path);
    // Waits for the last write, so nothing asked for is lost when the owner goes.
    ~WriteBehindFile();
    WriteBehindFile(const WriteBehindFile &) = delete;
    WriteBehindFile &operator=(const WriteBehindFile &) = delete;

    void write(QByteArray content);
    // Blocks until every write asked for so far has ended (exit, or before the file is read back).
    void waitForWrites();

    const QString &path() const { return m_path; }

private:
    QString m_path;
    // Numbers the writes asked for; a queued write runs only while it is still the latest.
    std::shared_ptr<std::atomic<std::uint64_t>> m_latest = std::make_shared<std::atomic<std::uint64_t>>(0);
    QThreadPool m_thread;
};
