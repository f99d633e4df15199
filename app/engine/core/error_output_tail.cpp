/*
 * Keeps the newest output bytes within a fixed limit and decodes them to text on request.
 */
#include "error_output_tail.h"

namespace {
QString tailText(QByteArrayView bytes, bool dropped)
{
    if (dropped) {
        // The cut may have landed inside a character: start at the next whole one.
        qsizetype start = 0;
        // A UTF-8 character has at most three continuation bytes, so the skip never needs to go
        // further.
        while (start < bytes.size() && start < 3 && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80)
            ++start;
        return QStringLiteral("…") + QString::fromUtf8(bytes.sliced(start));
    }
    return QString::fromUtf8(bytes);
}
} // namespace

void ErrorOutputTail::append(const QByteArray &bytes)
{
    // With a limit of 4, "abcdef" leaves "cdef"; exactly 4 bytes arriving first drop nothing.
    if (bytes.size() >= m_maxBytes) {
        m_dropped = m_dropped || !m_kept.isEmpty() || bytes.size() > m_maxBytes;
        m_kept = bytes.right(m_maxBytes);
        return;
    }
    const qsizetype over = m_kept.size() + bytes.size() - m_maxBytes;
    if (over > 0) {
        m_kept.remove(0, over);
        m_dropped = true;
    }
    m_kept.append(bytes);
}

QString ErrorOutputTail::text() const
{
    return tailText(m_kept, m_dropped);
}
