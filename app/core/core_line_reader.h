#pragma once

#include <utility>

#include <QByteArray>

// Splits the byte stream of the control channel into lines at "\n", "\r" or "\r\n". A "\r\n"
// split across two reads still ends one line. The unfinished tail waits for the next read.
class CoreLineReader
{
public:
    template<typename F>
    void feed(const QByteArray &bytes, F &&onLine)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (m_skipLineFeed) {
                m_skipLineFeed = false;
                if (c == '\n') {
                    start = i + 1;
                    continue;
                }
            }
            if (c == '\n' || c == '\r') {
                m_buffer.append(bytes.constData() + start, i - start);
                m_skipLineFeed = c == '\r';
                start = i + 1;
                onLine(std::exchange(m_buffer, QByteArray()));
            }
        }
        m_buffer.append(bytes.constData() + start, bytes.size() - start);
    }

    // The bytes after the last line end.
    const QByteArray &pending() const { return m_buffer; }

private:
    QByteArray m_buffer;
    bool m_skipLineFeed = false;
};
