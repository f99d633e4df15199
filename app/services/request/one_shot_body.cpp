/*
 * Serves a byte array front to back as a read-only device, with m_read counting what readData has
 * handed out.
 */
#include "one_shot_body.h"

#include <cstring>

OneShotBody::OneShotBody(QByteArray bytes, QObject *parent) : QIODevice(parent), m_bytes(std::move(bytes))
{
    open(QIODevice::ReadOnly);
}

qint64 OneShotBody::bytesAvailable() const
{
    // The base class adds the bytes already taken through readData that still wait in its own
    // buffer.
    return m_bytes.size() - m_read + QIODevice::bytesAvailable();
}

bool OneShotBody::atEnd() const
{
    return m_read >= m_bytes.size() && QIODevice::bytesAvailable() == 0;
}

qint64 OneShotBody::readData(char *data, qint64 maxSize)
{
    const qint64 n = qMax<qint64>(0, qMin(maxSize, qint64(m_bytes.size()) - m_read));
    if (n == 0)
        return 0;
    std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
    m_read += n;
    return n;
}
