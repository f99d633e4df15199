#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>

// Reads one HTTP/1.x answer from the bytes of its connection as they arrive: the head (interim
// 1xx answers skipped), then the body by its framing (a stated length, chunks, or until the
// connection closes). Body pieces are handed on as they are read, never gathered here, so what
// this holds stays small whatever the server sends; the head, chunk lines and trailers together
// are capped too.
class HttpResponseParser
{
public:
    // The most bytes of head (and again of trailers) taken from a server.
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
    // The longest chunk size line (extensions included).
    static constexpr qsizetype kMaxChunkLineBytes = 4 * 1024;

    enum class State { head, body, done, failed, stopped };

    struct Handlers
    {
        // The head is complete; false stops the reading (nothing more is taken).
        std::function<bool()> onHead;
        // A piece of the body; false stops the reading.
        std::function<bool(QByteArrayView piece)> onBody;
    };

    // noBody: the answer has no body whatever its head says (a HEAD request).
    HttpResponseParser(Handlers handlers, bool noBody);

    void feed(QByteArrayView bytes);
    // The connection closed: ends a body read until then, and fails any other unfinished answer.
    void closed();

    State state() const { return m_state; }
    // Whether anything of an answer arrived (a connection closed before that lost the request).
    bool started() const { return m_started; }
    const std::string &failure() const { return m_failure; }

    // Whether the head of the (final) answer is complete: its status and headers are known.
    bool headComplete() const { return m_headComplete; }
    int statusCode() const { return m_status; }
    // Names as sent; a field sent more than once is joined into one value with ", ".
    const std::vector<std::pair<QByteArray, QByteArray>> &headers() const { return m_headers; }
    // The stated length of the body; -1 when none.
    qint64 contentLength() const { return m_contentLength; }

private:
    enum class Step { statusLine, headerLines, lengthBody, chunkLine, chunkData, chunkEnd, trailers, closeBody };

    bool takeLine(const char *&at, const char *end, qsizetype cap, QByteArray &line);
    void fail(std::string why);
    bool statusLine(const QByteArray &line);
    bool headerLine(const QByteArray &line);
    void headEnded();
    bool chunkLine(const QByteArray &line);
    void addHeader(QByteArray name, QByteArray value);
    bool body(QByteArrayView piece);

    Handlers m_handlers;
    bool m_noBody = false;
    State m_state = State::head;
    Step m_step = Step::statusLine;
    bool m_started = false;
    bool m_headComplete = false;
    std::string m_failure;
    QByteArray m_line;
    qsizetype m_headBytes = 0;

    int m_status = 0;
    std::vector<std::pair<QByteArray, QByteArray>> m_headers;
    qint64 m_contentLength = -1;
    qint64 m_remaining = 0;
};
