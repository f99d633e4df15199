#pragma once

#include <QByteArray>
#include <QString>

// The last bytes of a process's output, however much it writes: what a failure text shows of a
// core that ended before it connected.
class ErrorOutputTail
{
public:
    explicit ErrorOutputTail(qsizetype maxBytes) : m_maxBytes(maxBytes) {}

    void append(const QByteArray &bytes);

    // The kept bytes as text, starting at a whole character; "…" in front when earlier bytes
    // were dropped.
    QString text() const;

private:
    QByteArray m_kept;
    qsizetype m_maxBytes;
    bool m_dropped = false;
};
