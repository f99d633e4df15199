/*
 * Queues whole-file writes on a single worker thread and carries their failures back to the event
 * loop. Each write takes a number from a shared counter; the worker compares it before writing and
 * the report compares it again before restoring.
 */
#include "write_behind_file.h"

#include <exception>
#include <string>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include "app_error.h"
#include "common_print.h"
#include "private_files.h"
#include "write_failure_listener.h"

namespace {

WriteFailureListener &failureListener()
{
    static WriteFailureListener listener;
    return listener;
}

// Log sinks, the listener and the owner's memory belong to the event loop's thread.
void reportOnEventLoop(QString path, std::exception_ptr error, std::shared_ptr<WriteBehindFile::Shared> shared,
                       std::uint64_t number)
{
    auto report = [path, error, shared, number] {
        commonPrint().log("[Files] writing " + QFileInfo(path).fileName().toStdString()
                          + " failed: " + describeException(error));
        // Compared when the report runs, not when the write failed, so writes asked for in between
        // count too.
        if (shared->latest.load() != number)
            return; // a later write carries the whole content again
        if (shared->restore)
            shared->restore();
        if (const auto &listener = failureListener())
            listener(path, error);
    };
    // Without an application object there is no event loop to queue on, so the report runs at once
    // on the calling thread.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, report, Qt::QueuedConnection);
        return;
    }
    report();
}

} // namespace

WriteBehindFile::WriteBehindFile(QString path, std::function<void()> restore) : m_path(std::move(path))
{
    m_shared->restore = std::move(restore);
    // One thread: the writes keep their order.
    m_thread.setMaxThreadCount(1);
}

WriteBehindFile::~WriteBehindFile()
{
    // Waiting comes first, while the owner is still whole. Clearing restore then keeps a report
    // still queued from calling into an owner that is gone.
    waitForWrites();
    m_shared->restore = nullptr;
}

void WriteBehindFile::write(QByteArray content)
{
    // fetch_add returns the old value, so the first write is number 1. If 2 and 3 are queued while
    // 1 runs, 2 finds 3 as the latest and returns.
    const std::uint64_t number = m_shared->latest.fetch_add(1) + 1;
    m_thread.start([shared = m_shared, number, path = m_path, content = std::move(content)] {
        if (shared->latest.load() != number)
            return;
        try {
            PrivateFiles::replaceFile(path, content);
        } catch (...) {
            reportOnEventLoop(path, std::current_exception(), shared, number);
        }
    });
}

void setWriteFailureListener(WriteFailureListener listener)
{
    failureListener() = std::move(listener);
}

void WriteBehindFile::waitForWrites()
{
    // Waits for the writes only; a failure report they queued may still be pending on the event
    // loop.
    m_thread.waitForDone();
}
