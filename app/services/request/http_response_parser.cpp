/*
 * Parses one HTTP/1.x answer as a state machine driven by the bytes pushed into feed. m_state says
 * whether reading goes on, m_step what comes next. Line-shaped steps go through takeLine, which
 * keeps an unfinished line in m_line between calls, while body bytes go straight to onBody.
 * headEnded picks the body's framing and calls onHead. Once the state leaves head and body, feed
 * takes nothing more. The owner has to call closed when the connection ends, since a body without
 * length or chunks is complete only then.
 */
#include "request/http_response_parser.h"

#include <cstring>

#include <QList>

namespace {

bool sameName(const QByteArray &a, const char *b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isDigits(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

HttpResponseParser::HttpResponseParser(Handlers handlers, bool noBody) : m_handlers(std::move(handlers)), m_noBody(noBody) {}

void HttpResponseParser::fail(std::string why)
{
    m_state = State::failed;
    m_failure = std::move(why);
}

bool HttpResponseParser::takeLine(const char *&at, const char *end, qsizetype cap, QByteArray &line)
{
    const void *found = std::memchr(at, '\n', std::size_t(end - at));
    const char *stop = found ? static_cast<const char *>(found) : end;
    // Checked before the append, so m_line never grows past cap, even when a line without an end
    // arrives over many calls. The '\r' still counts here.
    if (m_line.size() + (stop - at) > cap) {
        fail("a line of the answer is too long");
        return false;
    }
    m_line.append(at, stop - at);
    if (!found) {
        at = end;
        return false;
    }
    at = stop + 1;
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    line = std::move(m_line);
    m_line.clear();
    return true;
}

void HttpResponseParser::feed(QByteArrayView bytes)
{
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    if (at != end)
        m_started = true;
    QByteArray line;
    while (at < end && (m_state == State::head || m_state == State::body)) {
        switch (m_step) {
        case Step::statusLine:
        case Step::headerLines:
        case Step::trailers: {
            if (!takeLine(at, end, kMaxHeadBytes - m_headBytes, line))
                break;
            // The added 1 stands for the line end, so a stream of empty lines also uses up the
            // limit.
            m_headBytes += line.size() + 1;
            if (m_step == Step::statusLine) {
                // Empty lines before an answer are tolerated, as by most clients.
                if (!line.isEmpty() && statusLine(line))
                    m_step = Step::headerLines;
            } else if (m_step == Step::headerLines) {
                if (line.isEmpty())
                    headEnded();
                else
                    headerLine(line);
            } else if (line.isEmpty()) {
                // Trailer lines are counted but not kept; the empty line after them ends the
                // answer.
                m_state = State::done;
            }
            break;
        }
        case Step::chunkLine:
            if (takeLine(at, end, kMaxChunkLineBytes, line))
                chunkLine(line);
            break;
        // With a cap of 1 only "\r" fits before the '\n'. A lone "\r" at the end of the bytes
        // stays in m_line and the step waits for more; an X in its place fails at once.
        case Step::chunkEnd:
            // Only the line end may follow a chunk's data.
            if (takeLine(at, end, 1, line) ? !line.isEmpty() : (m_state != State::failed && m_line != "\r"))
                fail("a chunk of the answer does not end where its size says");
            else if (m_state != State::failed && m_line.isEmpty())
                m_step = Step::chunkLine;
            break;
        case Step::lengthBody:
        case Step::chunkData: {
            // Bytes beyond m_remaining are not part of this piece: with 5 remaining and 8 at hand,
            // 5 are handed on and 3 are left.
            const qint64 take = std::min<qint64>(m_remaining, end - at);
            const QByteArrayView piece(at, take);
            at += take;
            m_remaining -= take;
            // Leaving here keeps a stop on the very last piece as stopped; it must not become done
            // below.
            if (!body(piece))
                break;
            if (m_remaining == 0) {
                if (m_step == Step::lengthBody)
                    m_state = State::done;
                else
                    m_step = Step::chunkEnd;
            }
            break;
        }
        case Step::closeBody: {
            const QByteArrayView piece(at, end - at);
            at = end;
            body(piece);
            break;
        }
        }
    }
}

void HttpResponseParser::closed()
{
    // Without a stated length or chunks the close is the regular end. A stated length of 10 with 4
    // bytes read fails below, as does a chunked body before its trailers end; a done, failed or
    // stopped state is kept.
    if (m_state == State::body && m_step == Step::closeBody)
        m_state = State::done;
    else if (m_state == State::head || m_state == State::body)
        fail("the connection closed before the answer was complete");
}

bool HttpResponseParser::body(QByteArrayView piece)
{
    if (piece.isEmpty())
        return true;
    if (m_handlers.onBody && !m_handlers.onBody(piece)) {
        if (m_state == State::body)
            m_state = State::stopped;
        return false;
    }
    return m_state == State::body;
}

bool HttpResponseParser::statusLine(const QByteArray &line)
{
    // "HTTP/1.x NNN reason"
    const QList<QByteArray> parts = line.split(' ');
    // The reason may be missing: "HTTP/1.1 200" passes with two parts, while "HTTP/2 200" or a
    // code of 20 fails.
    if (parts.size() < 2 || !(parts[0] == "HTTP/1.1" || parts[0] == "HTTP/1.0") || parts[1].size() != 3 ||
        !isDigits(parts[1])) {
        fail("the answer does not start with an HTTP status line");
        return false;
    }
    m_status = parts[1].toInt();
    return true;
}

bool HttpResponseParser::headerLine(const QByteArray &line)
{
    // A folded line continues the previous field.
    if (line.front() == ' ' || line.front() == '\t') {
        if (m_headers.empty()) {
            fail("the answer's head is malformed");
            return false;
        }
        m_headers.back().second += ' ' + line.trimmed();
        return true;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) {
        fail("the answer's head is malformed");
        return false;
    }
    const QByteArray name = line.left(colon);
    // This also refuses a space before the colon, as in "Host : x".
    if (name.contains(' ') || name.contains('\t')) {
        fail("the answer's head is malformed");
        return false;
    }
    addHeader(name, line.mid(colon + 1).trimmed());
    return true;
}

void HttpResponseParser::addHeader(QByteArray name, QByteArray value)
{
    for (auto &[known, values] : m_headers) {
        if (known.compare(name, Qt::CaseInsensitive) == 0) {
            // Cookies are kept apart by a line break because a cookie's expiry date may itself
            // hold a comma.
            values += sameName(name, "set-cookie") ? QByteArray("\n") : QByteArray(", ");
            values += value;
            return;
        }
    }
    m_headers.emplace_back(std::move(name), std::move(value));
}

void HttpResponseParser::headEnded()
{
    // An interim answer (100 Continue and the like) is followed by the real one.
    if (m_status >= 100 && m_status <= 199 && m_status != 101) {
        // What the interim answer left is dropped, so the real one starts with no headers and a
        // full head limit. 101 is exempt because it is the final HTTP answer on its connection.
        m_headers.clear();
        m_status = 0;
        m_headBytes = 0;
        m_step = Step::statusLine;
        return;
    }
    m_headComplete = true;
    QByteArray transferEncoding;
    QByteArray length;
    bool hasLength = false;
    for (const auto &[name, value] : m_headers) {
        if (sameName(name, "transfer-encoding"))
            transferEncoding = value.trimmed().toLower();
        else if (sameName(name, "content-length")) {
            length = value;
            hasLength = true;
        }
    }
    m_state = State::body;
    // These answers end with their head whatever length they state; contentLength() then stays -1.
    if (m_noBody || m_status == 204 || m_status == 304 || m_status == 101) {
        m_step = Step::lengthBody;
        m_remaining = 0;
    } else if (!transferEncoding.isEmpty()) {
        // The last coding decides: chunked is read by its chunks, anything else until the close.
        const QList<QByteArray> codings = transferEncoding.split(',');
        // "gzip, chunked" is read by chunks, "chunked, gzip" until the close. A Content-Length
        // sent alongside is ignored.
        m_step = codings.back().trimmed() == "chunked" ? Step::chunkLine : Step::closeBody;
        m_headBytes = 0;
    } else if (hasLength) {
        // Repeated fields arrive joined; they must all say the same.
        qint64 stated = -1;
        for (const QByteArray &part : length.split(',')) {
            const QByteArray digits = part.trimmed();
            // 18 digits always fit a qint64. "5, 5" gives 5, while "5, 6" or an empty part fails.
            bool ok = isDigits(digits) && digits.size() <= 18;
            const qint64 value = ok ? digits.toLongLong(&ok) : -1;
            if (!ok || (stated >= 0 && value != stated)) {
                fail("the answer states no valid length");
                return;
            }
            stated = value;
        }
        m_contentLength = stated;
        m_remaining = stated;
        m_step = Step::lengthBody;
    } else {
        m_step = Step::closeBody;
    }
    if (m_handlers.onHead && !m_handlers.onHead()) {
        m_state = State::stopped;
        return;
    }
    // A body of no bytes has to end here, because feed enters the body steps only while bytes are
    // left.
    if (m_state == State::body && m_step == Step::lengthBody && m_remaining == 0)
        m_state = State::done;
}

bool HttpResponseParser::chunkLine(const QByteArray &line)
{
    // "hex-size[;extensions]"; the size alone decides.
    qsizetype digits = 0;
    qint64 size = 0;
    while (digits < line.size()) {
        const char c = line[digits];
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0)
            break;
        // 15 hex digits already pass any size this program takes.
        if (++digits > 15) {
            fail("a chunk size of the answer is too large");
            return false;
        }
        // At most 15 digits get this far, leading zeros included, so size stays below 2 to the
        // 60th and cannot overflow.
        size = size * 16 + value;
    }
    const QByteArray rest = line.mid(digits).trimmed();
    // "1a;x=1" passes with size 1 * 16 + 10 = 26; "1a x" and a line without a digit fail.
    if (digits == 0 || !(rest.isEmpty() || rest.startsWith(';'))) {
        fail("a chunk size line of the answer is malformed");
        return false;
    }
    // Size 0 marks the last chunk, and the trailers after it get a limit of their own.
    if (size == 0) {
        m_step = Step::trailers;
        m_headBytes = 0;
        return true;
    }
    m_remaining = size;
    m_step = Step::chunkData;
    return true;
}
