/*
 * Queues whole-file writes on a single-thread pool and drops those already superseded when their
 * turn comes. Failures travel back from the pool thread to the application's thread, where they
 * are logged and passed to one listener shared by all files.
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

// Log sinks and the listener belong to the event loop's thread.
void reportOnEventLoop(QString path, std::exception_ptr error)
{
    // Captures copies, because the queued call runs after this function has returned.
    auto report = [path, error] {
        commonPrint().log("[Files] writing " + QFileInfo(path).fileName().toStdString()
                          + " failed: " + describeException(error));
        if (const auto &listener = failureListener())
            listener(path, error);
    };
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, report, Qt::QueuedConnection);
        return;
    }
    // Without an application object there is no loop to post to, so the report runs on the calling
    // thread.
    report();
}

} // namespace

WriteBehindFile::WriteBehindFile(QString path) : m_path(std::move(path))
{
    // One thread: the writes keep their order.
    m_thread.setMaxThreadCount(1);
}

WriteBehindFile::~WriteBehindFile()
{
    waitForWrites();
}

void WriteBehindFile::write(QByteArray content)
{
    // fetch_add returns the old value, so the first write is number 1. If 2 and 3 are queued while
    // 1 runs, 2 finds the latest at 3 and returns, and only 3 reaches the disk.
    const std::uint64_t number = m_latest->fetch_add(1) + 1;
    m_thread.start([latest = m_latest, number, path = m_path, content = std::move(content)] {
        if (latest->load() != number)
            return;
        try {
            PrivateFiles::replaceFile(path, content);
        } catch (...) {
            reportOnEventLoop(path, std::current_exception());
        }
    });
}

void setWriteFailureListener(WriteFailureListener listener)
{
    failureListener() = std::move(listener);
}

void WriteBehindFile::waitForWrites()
{
    m_thread.waitForDone();
}
