/*
 * Turns error kinds and byte limits into short fixed English text.
 */
#include "http_error.h"

const char *httpErrorKindName(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::connectionTimeout: return "connectionTimeout";
    case HttpErrorKind::sendTimeout: return "sendTimeout";
    case HttpErrorKind::receiveTimeout: return "receiveTimeout";
    case HttpErrorKind::badCertificate: return "badCertificate";
    case HttpErrorKind::badResponse: return "badResponse";
    case HttpErrorKind::cancel: return "cancel";
    case HttpErrorKind::connectionError: return "connectionError";
    case HttpErrorKind::tooLarge: return "tooLarge";
    case HttpErrorKind::unknown: return "unknown";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "unknown";
}

std::string byteLimitText(long long bytes)
{
    constexpr long long mebibyte = 1024 * 1024;
    // 5242880 gives "5 MiB", while 1572864 (one and a half) stays "1572864 bytes"; zero and
    // negative values are also written as bytes.
    if (bytes > 0 && bytes % mebibyte == 0)
        return std::to_string(bytes / mebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}
