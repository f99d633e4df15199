/*
 * Compresses known text with zlib and checks that decoding restores it, or refuses it with the
 * right kind of error. The size limit applies to the decoded bytes, and a body of exactly that
 * size is accepted. Encoding names are matched regardless of case and surrounding spaces.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "request/content_decoding.h"
#include "request/http_error.h"

namespace {

// `text` deflated with zlib's `windowBits`: 31 a gzip member, 15 a zlib stream, -15 a bare one.
QByteArray deflated(const QByteArray &text, int windowBits)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound depends on the stream's settings, so it is asked for after the init call. With
    // that much room a single finishing call can write everything, which is why Z_STREAM_END is
    // expected below.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(text.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // The buffer was sized for the worst case; without the cut, its unused zero bytes would follow
    // the stream as trailing data.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// An empty result means that decoding succeeded. Only HttpError is caught, so an exception of
// another type escapes and fails the test.
std::optional<HttpErrorKind> failureOf(const QByteArray &body, std::string_view encoding, std::optional<qint64> limit)
{
    try {
        ContentDecoding::decode(body, encoding, limit);
    } catch (const HttpError &error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

TEST(ContentDecodingTest, EveryAskedForEncodingGivesTheSentBytesBack)
{
    // Several output steps long, so the inflating loop runs more than once.
    QByteArray text;
    for (int i = 0; text.size() < 700 * 1024; ++i)
        text += "- {name: node" + QByteArray::number(i) + ", server: 10.0.0.1, port: " + QByteArray::number(i % 9999) + "}\n";
    const struct
    {
        const char *encoding;
        QByteArray body;
    } cases[] = {
        {"", text},
        {"identity", text},
        {"gzip", deflated(text, 31)},
        {" GZip ", deflated(text, 31)},
        {"x-gzip", deflated(text, 31)},
        {"deflate", deflated(text, 15)},
        {"deflate", deflated(text, -15)},
    };
    for (const auto &c : cases) {
        // The size is part of the trace because two cases share the name "deflate", one with the
        // zlib wrapper and one without.
        SCOPED_TRACE(std::string(c.encoding) + " " + std::to_string(c.body.size()));
        EXPECT_EQ(ContentDecoding::decode(c.body, c.encoding, std::nullopt), text);
        EXPECT_EQ(ContentDecoding::decode(c.body, c.encoding, text.size()), text) << "exactly the cap";
    }
}

TEST(ContentDecodingTest, OversizedDamagedAndUnaskedBodiesAreRefused)
{
    const QByteArray text(3 * 1024 * 1024, 'y');
    const QByteArray gzip = deflated(text, 31);
    ASSERT_LT(gzip.size(), 64 * 1024) << "the cap must count inflated bytes, not received ones";
    // The first limit is 3145727 for a text of 3145728 bytes, one too few. The halved body starts
    // as valid gzip, so only its missing end gives it away.
    const struct
    {
        const char *name;
        QByteArray body;
        const char *encoding;
        std::optional<qint64> limit;
        HttpErrorKind kind;
    } cases[] = {
        {"inflates past the cap", gzip, "gzip", text.size() - 1, HttpErrorKind::tooLarge},
        {"cut short", gzip.left(gzip.size() / 2), "gzip", std::nullopt, HttpErrorKind::badResponse},
        {"not compressed at all", QByteArray("proxies: []\n"), "gzip", std::nullopt, HttpErrorKind::badResponse},
        {"an encoding not asked for", gzip, "br", std::nullopt, HttpErrorKind::badResponse},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(c.body, c.encoding, c.limit), c.kind);
    }
}
