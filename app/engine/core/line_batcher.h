#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

// Writes the channel's outgoing lines. Lines sent in one turn of the event loop go out together,
// in one write, at the start of the next turn: a burst of calls costs one wake-up and one system
// call. The first line since the channel last read or flushed goes out at once, so a lone call
// per answer (the usual traffic) costs no posted flush, no extra wake-up.
class LineBatcher
{
public:
    // `keptCapacity`: the buffer is kept between flushes up to this size.
    explicit LineBatcher(std::size_t keptCapacity);
    ~LineBatcher();
    LineBatcher(const LineBatcher &) = delete;
    LineBatcher &operator=(const LineBatcher &) = delete;

    // Sends one line on the socket.
    void queueLine(QTcpSocket *socket, std::string_view text);
    // The same in two steps, for a line built straight into the buffer: the buffer to append the
    // line to, then the line's end.
    std::string &bufferFor(QTcpSocket *socket)
    {
        if (m_socket.data() != socket)
            switchTo(socket);
        return m_outgoing;
    }
    void endLine();
    // The channel read from its socket: the next line goes out at once again.
    void noteRead() { m_wroteAtOnce = false; }

private:
    // Lines go to one socket at a time: those for the previous one are written first.
    void switchTo(QTcpSocket *socket);
    void flush();

    std::size_t m_keptCapacity;
    std::string m_outgoing;
    QPointer<QTcpSocket> m_socket;
    bool m_flushPosted = false;
    // A line went out at once since the channel last read or flushed: the next ones are gathered.
    bool m_wroteAtOnce = false;
    QObject m_flushContext;
    // The posted flush checks this, so a destroyed batcher is never touched.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
