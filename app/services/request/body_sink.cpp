/*
 * Collects a body piece by piece in memory or in a file, counting its size as it goes. The calls
 * go take for each piece, then finish, then keep; a recorded failure makes take and finish return
 * false.
 */
#include "request/body_sink.h"

#include <cerrno>

#include <QFile>

#include "common/app_error.h"
#include "common/disk_full_error.h"
#include "common/private_files.h"

BodySink::BodySink(const QString &file, std::optional<qint64> limit) : m_path(file), m_limit(limit)
{
    if (m_path.isEmpty())
        return;
    PrivateFiles::createNewFile(m_path);
    m_file = std::make_unique<QFile>(m_path);
    // Unbuffered: the file holds what has arrived, not what a buffer will write later.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        // The destructor does not run for a constructor that throws, so the new file is closed and
        // deleted here.
        m_file.reset();
        PrivateFiles::safeDelete(m_path);
        throw AppError("Cannot write the download file");
    }
}

BodySink::~BodySink()
{
    if (m_file)
        m_file->close();
    if (!m_keep && !m_path.isEmpty())
        PrivateFiles::safeDelete(m_path);
}

bool BodySink::take(QByteArrayView piece)
{
    if (m_failure)
        return false;
    // Counted before storing, so the piece that passes the cap is not stored: with a limit of 10,
    // pieces of 6 and 4 are taken and one further byte is refused.
    m_size += piece.size();
    if (m_limit && m_size > *m_limit)
        m_failure = HttpErrorKind::tooLarge;
    else if (!m_file)
        m_memory.append(piece);
    else if (m_file->write(piece.data(), piece.size()) != piece.size())
        fileFailed();
    return !m_failure;
}

bool BodySink::finish()
{
    if (!m_file || m_failure)
        return !m_failure;
    if (!m_file->flush())
        fileFailed();
    m_file->close();
    return !m_failure;
}

void BodySink::fileFailed()
{
    m_failure = HttpErrorKind::unknown;
    m_noSpace = m_file->error() == QFileDevice::ResourceError || DiskFullError::isNoSpace(errno);
}
