#include "line_batcher.h"

LineBatcher::LineBatcher(std::size_t keptCapacity) : m_keptCapacity(keptCapacity) {}

LineBatcher::~LineBatcher()
{
    *m_alive = false;
}

void LineBatcher::queueLine(QTcpSocket *socket, std::string_view text)
{
    bufferFor(socket).append(text);
    endLine();
}

void LineBatcher::switchTo(QTcpSocket *socket)
{
    flush();
    m_socket = socket;
}

void LineBatcher::endLine()
{
    m_outgoing += '\n';
    if (m_flushPosted)
        return;
    // The first line goes out at once, so a lone call waits for no turn of the loop; the lines
    // that follow it before the channel reads again are gathered and written by one posted flush.
    if (!m_wroteAtOnce) {
        m_wroteAtOnce = true;
        flush();
        return;
    }
    m_flushPosted = true;
    QMetaObject::invokeMethod(
        &m_flushContext,
        [this, alive = m_alive] {
            if (!*alive)
                return;
            m_wroteAtOnce = false;
            flush();
        },
        Qt::QueuedConnection);
}

void LineBatcher::flush()
{
    m_flushPosted = false;
    // Lines for a socket that has gone since are dropped: their callers end at their deadlines.
    if (!m_outgoing.empty() && m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->write(m_outgoing.data(), qint64(m_outgoing.size()));
        m_socket->flush();
    }
    // The buffer is kept for the next lines, unless one of them was large (a whole setup).
    if (m_outgoing.capacity() > m_keptCapacity)
        std::string().swap(m_outgoing);
    else
        m_outgoing.clear();
}
