#include "write_behind_file.h"

#include <exception>
#include <string>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include "common_print.h"
#include "private_files.h"

namespace {

// Log sinks belong to the event loop's thread.
void logOnEventLoop(std::string line)
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, [line = std::move(line)] { commonPrint().log(line); }, Qt::QueuedConnection);
        return;
    }
    commonPrint().log(line);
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
    const std::uint64_t number = m_latest->fetch_add(1) + 1;
    m_thread.start([latest = m_latest, number, path = m_path, content = std::move(content)] {
        if (latest->load() != number)
            return;
        try {
            PrivateFiles::replaceFile(path, content);
        } catch (const std::exception &e) {
            logOnEventLoop("[Files] writing " + QFileInfo(path).fileName().toStdString() + " failed: " + e.what());
        }
    });
}

void WriteBehindFile::waitForWrites()
{
    m_thread.waitForDone();
}
