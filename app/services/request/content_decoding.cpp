/*
 * Decompresses a complete body held in memory. decode chooses by the encoding's name and turns the
 * outcome of inflateInto into either the bytes or an HttpError. inflateInto grows its output in
 * fixed steps and compares the size with the limit between them, so a small body that expands
 * enormously is stopped early.
 */
#include "request/content_decoding.h"

#include <climits>
#include <string>

#include <zlib.h>

#include "common/string_extension.h"
#include "request/http_error.h"

namespace ContentDecoding {

namespace {

constexpr qsizetype kOutputStep = 256 * 1024;

enum class Inflated { done, damaged, tooLarge };

// `windowBits` as zlib takes it: 15 + 32 reads a gzip or a zlib header, -15 a raw stream.
Inflated inflateInto(const QByteArray &body, int windowBits, std::optional<qint64> limit, QByteArray &out)
{
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return Inflated::damaged;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = uInt(body.size());
    out.clear();
    qsizetype written = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        // The limit can be passed by at most one step: with a limit of 300000, the first step ends
        // at 262144 or less, and a full second one reaches 524288 and stops here.
        if (limit && written > *limit)
            break;
        out.resize(written + kOutputStep);
        // Set again in each round, because resize may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + written);
        stream.avail_out = uInt(kOutputStep);
        status = inflate(&stream, Z_NO_FLUSH);
        written += kOutputStep - qsizetype(stream.avail_out);
        // A stream that ends early (no progress with input used up) is damaged.
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
        // Z_BUF_ERROR is not fatal in zlib; with input left, the loop goes on with fresh output
        // room.
        if (status == Z_BUF_ERROR)
            status = Z_OK;
    }
    inflateEnd(&stream);
    out.resize(written);
    // Size is judged before status, so a stream that ends properly but passes the limit in its
    // last step is still refused.
    if (limit && written > *limit)
        return Inflated::tooLarge;
    return status == Z_STREAM_END ? Inflated::done : Inflated::damaged;
}

} // namespace

QByteArray decode(QByteArray body, std::string_view encoding, std::optional<qint64> limit)
{
    const std::string name = StringExtension::toLowerAscii(StringExtension::trimAsciiWhitespace(std::string(encoding)));
    if (name.empty() || name == "identity")
        return body;
    if (name != "gzip" && name != "x-gzip" && name != "deflate")
        throw HttpError(HttpErrorKind::badResponse, "The answer came in an encoding that was not asked for: " + name);
    // avail_in is an unsigned int, so a longer body would lose its upper bits in the cast.
    if (body.size() > qsizetype(UINT_MAX))
        throw HttpError(HttpErrorKind::tooLarge, "The compressed answer is too large");
    QByteArray out;
    Inflated result = inflateInto(body, 15 + 32, limit, out);
    // "deflate" is meant to be a zlib stream, but servers send a bare one too.
    if (result == Inflated::damaged && name == "deflate")
        result = inflateInto(body, -15, limit, out);
    if (result == Inflated::tooLarge)
        throw HttpError(HttpErrorKind::tooLarge, "The decompressed answer is larger than allowed");
    if (result == Inflated::damaged)
        throw HttpError(HttpErrorKind::badResponse, "The compressed answer is damaged");
    return out;
}

} // namespace ContentDecoding
