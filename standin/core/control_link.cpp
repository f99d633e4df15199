/*
 * Carries newline-delimited messages over one TCP socket to a port on the local machine. The
 * constructor wires the socket's signals and starts connecting at once; received bytes gather in
 * m_buffer, and each complete line that is not blank goes to the handler. Writes pass through
 * writeRaw, which queues them while a slow line is under way so that nothing lands inside it.
 * sendEndlessLine writes to the socket directly, past that queue.
 */
#include "control_link.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QHostAddress>
#include <QTimer>

ControlLink::ControlLink(quint16 port, LineHandler onLine, QObject *parent)
    : QObject(parent), m_socket(new QTcpSocket(this)), m_onLine(std::move(onLine))
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::connected, this, &ControlLink::connected);
    connect(m_socket, &QTcpSocket::disconnected, this, &ControlLink::closed);
    // A refused connection was never connected, so disconnected does not fire and closed() has to
    // come from here.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            emit closed();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, [this]() {
        m_buffer += m_socket->readAll();
        // Consumed lines are removed once per read: removing each one moved the rest of a
        // pipelined batch every time.
        qsizetype start = 0;
        qsizetype end;
        while ((end = m_buffer.indexOf('\n', start)) >= 0) {
            const QByteArray line = m_buffer.mid(start, end - start);
            start = end + 1;
            if (!line.trimmed().isEmpty())
                m_onLine(*this, line);
        }
        // An unfinished line stays: after "a\nb" the handler has had "a", and "b" waits for its
        // line feed.
        m_buffer.remove(0, start);
    });
    m_socket->connectToHost(QHostAddress::LocalHost, port);
}

void ControlLink::writeLine(const QByteArray &line)
{
    writeRaw(line + '\n');
}

void ControlLink::writeRaw(const QByteArray &bytes)
{
    if (m_writingSlowly)
        m_afterSlowLine += bytes;
    else if (isOpen())
        m_socket->write(bytes);
}

void ControlLink::writeLineSlowly(const QByteArray &line, int ms)
{
    if (m_writingSlowly) {
        m_slowLines.emplace_back(line, ms);
        return;
    }
    m_writingSlowly = true;
    const QByteArray bytes = line + '\n';
    constexpr int kPieces = 20;
    // Rounded up so that twenty pieces cover the line: 101 bytes give a step of 6, so 17 pieces
    // carry data and the last three are empty.
    const qsizetype step = (bytes.size() + kPieces - 1) / kPieces;
    for (int i = 0; i < kPieces; ++i) {
        QTimer::singleShot(ms * i / (kPieces - 1), this, [this, piece = bytes.mid(i * step, step), last = i == kPieces - 1] {
            if (isOpen())
                m_socket->write(piece);
            if (!last)
                return;
            // Cleared first, or writeRaw would put the waiting bytes back in the queue.
            m_writingSlowly = false;
            writeRaw(std::exchange(m_afterSlowLine, {}));
            if (m_slowLines.empty())
                return;
            auto [next, nextMs] = m_slowLines.front();
            m_slowLines.erase(m_slowLines.begin());
            writeLineSlowly(next, nextMs);
        });
    }
}

void ControlLink::close()
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_socket->flush();
        m_socket->disconnectFromHost();
    }
}

void ControlLink::sendEndlessLine(long long bytes)
{
    static const QByteArray piece(1024 * 1024, 'x');
    auto left = std::make_shared<long long>(bytes);
    auto pump = [this, left]() {
        // Stops queueing at 4 MiB unsent; bytesWritten resumes it.
        while (*left > 0 && isOpen() && m_socket->bytesToWrite() < 4 * piece.size()) {
            const qsizetype n = qsizetype(std::min<long long>(*left, piece.size()));
            m_socket->write(piece.constData(), n);
            *left -= n;
        }
    };
    connect(m_socket, &QTcpSocket::bytesWritten, this, pump);
    pump();
}
