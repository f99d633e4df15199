#pragma once

#include <limits>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>

// One line of the control channel, without its end. A line that arrived within one read shares
// that read's bytes; a longer one keeps the pieces of every read it spans, and only whoever needs
// it whole joins them (a worker, for an answer of megabytes), so the event loop never copies it.
class CoreLine
{
public:
    CoreLine(QByteArray read, qsizetype from, qsizetype length)
        : m_read(std::move(read)), m_from(from), m_size(length)
    {
    }
    CoreLine(std::vector<QByteArray> pieces, qsizetype size) : m_pieces(std::move(pieces)), m_size(size) {}

    qsizetype size() const { return m_size; }

    // Calls `use` with the whole line as one view, joining the pieces first when there are several.
    template<typename F>
    decltype(auto) withBytes(F &&use) const
    {
        if (m_pieces.empty())
            return use(QByteArrayView(m_read.constData() + m_from, m_size));
        const QByteArray whole = joined();
        return use(QByteArrayView(whole));
    }

    QByteArray joined() const
    {
        if (m_pieces.empty())
            return QByteArray(m_read.constData() + m_from, m_size);
        QByteArray whole;
        whole.reserve(m_size);
        for (const QByteArray &piece : m_pieces)
            whole.append(piece);
        return whole;
    }

private:
    QByteArray m_read;
    qsizetype m_from = 0;
    std::vector<QByteArray> m_pieces;
    qsizetype m_size = 0;
};

// Splits the byte stream of the control channel into lines at "\n", "\r" or "\r\n". A "\r\n"
// split across two reads still ends one line. The unfinished tail waits for the next read, kept
// as the pieces it came in. A line handed out may share `bytes`: when lines are kept past the
// call, `bytes` must own its data (not QByteArray::fromRawData).
//
// A line longer than `maxLineBytes` is never kept whole: as soon as one passes it (finished or
// not) the reader drops what it holds, hands out nothing more and `feed` returns false.
class CoreLineReader
{
public:
    explicit CoreLineReader(qsizetype maxLineBytes = std::numeric_limits<qsizetype>::max())
        : m_maxLineBytes(maxLineBytes)
    {
    }

    // False once a line has passed the limit; from then on every call does nothing.
    template<typename F>
    bool feed(const QByteArray &bytes, F &&onLine)
    {
        if (m_overflowed)
            return false;
        const char *data = bytes.constData();
        const qsizetype size = bytes.size();
        qsizetype start = 0;
        if (m_skipLineFeed && size > 0) {
            m_skipLineFeed = false;
            if (data[0] == '\n')
                start = 1;
        }
        for (qsizetype i = start; i < size; ++i) {
            const char c = data[i];
            if (c != '\n' && c != '\r')
                continue;
            if (m_pendingSize + (i - start) > m_maxLineBytes)
                return overflow();
            onLine(take(bytes, start, i - start));
            if (c == '\r') {
                if (i + 1 == size)
                    m_skipLineFeed = true;
                else if (data[i + 1] == '\n')
                    ++i;
            }
            start = i + 1;
        }
        if (start < size) {
            if (m_pendingSize + (size - start) > m_maxLineBytes)
                return overflow();
            m_pieces.emplace_back(data + start, size - start);
            m_pendingSize += size - start;
        }
        return true;
    }

    bool overflowed() const { return m_overflowed; }
    // The bytes of the line whose end is still to come.
    qsizetype pendingSize() const { return m_pendingSize; }

    // The bytes after the last line end.
    QByteArray pending() const { return CoreLine(m_pieces, m_pendingSize).joined(); }

private:
    bool overflow()
    {
        m_overflowed = true;
        m_pieces = {};
        m_pendingSize = 0;
        return false;
    }

    CoreLine take(const QByteArray &bytes, qsizetype from, qsizetype length)
    {
        if (m_pieces.empty())
            return CoreLine(bytes, from, length);
        if (length > 0)
            m_pieces.emplace_back(bytes.constData() + from, length);
        return CoreLine(std::exchange(m_pieces, {}), std::exchange(m_pendingSize, 0) + length);
    }

    std::vector<QByteArray> m_pieces;
    qsizetype m_pendingSize = 0;
    qsizetype m_maxLineBytes;
    bool m_skipLineFeed = false;
    bool m_overflowed = false;
};
