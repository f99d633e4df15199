/*
 * Gives each HTTP error kind a fixed text, spelled like its enumerator. The switch has no default,
 * so compilers can warn about an unhandled kind.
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
    // Reached only by a value outside the listed enumerators.
    return "unknown";
}
