#pragma once

#include <optional>
#include <string_view>

#include <QByteArray>

// Undoing the content encoding of a downloaded body off the event loop. Subscriptions are asked
// for in the encodings this reads (kAcceptedEncodings), so the network layer hands the body over
// as it came and does not decompress megabytes, in one piece, on the event loop.
namespace ContentDecoding {

inline constexpr const char *kAcceptedEncodings = "gzip, deflate";

// The body as sent before its `encoding` ("gzip", "x-gzip", "deflate" (zlib or raw), "identity"
// or none). Throws HttpError tooLarge once the decoded body passes `limit`, and badResponse for
// another encoding or a damaged stream.
QByteArray decode(QByteArray body, std::string_view encoding, std::optional<qint64> limit);

} // namespace ContentDecoding
