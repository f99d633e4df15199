#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "request/http_error.h"

class QFile;

// Where the body of an answer goes as it arrives, into memory or a new private file, counted
// against the request's cap. The file is removed unless the request succeeds (keep()).
class BodySink
{
public:
    // file: a new file created 0600 (it must not exist); empty keeps the body in memory. Throws
    // AppError when the file cannot be written.
    BodySink(const QString &file, std::optional<qint64> limit);
    ~BodySink();
    BodySink(const BodySink &) = delete;
    BodySink &operator=(const BodySink &) = delete;

    // Takes a piece; false once the body was refused (too large, or the file could not take it).
    bool take(QByteArrayView piece);
    // Refuses the body (an announced length over the cap).
    void refuse(HttpErrorKind kind) { m_failure = kind; }
    // Writes out and closes the file; false when the file could not take it.
    bool finish();
    // The file stays once the request succeeded.
    void keep() { m_keep = true; }

    bool toFile() const { return m_file != nullptr; }
    qint64 size() const { return m_size; }
    std::optional<HttpErrorKind> failure() const { return m_failure; }
    // The file could not take the body because the disk is full.
    bool noSpace() const { return m_noSpace; }
    QByteArray takeMemory() { return std::move(m_memory); }

private:
    void fileFailed();

    QString m_path;
    std::optional<qint64> m_limit;
    QByteArray m_memory;
    std::unique_ptr<QFile> m_file;
    qint64 m_size = 0;
    std::optional<HttpErrorKind> m_failure;
    bool m_noSpace = false;
    bool m_keep = false;
};
