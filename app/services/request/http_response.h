#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QUrl>

// An HTTP answer as the clients hand it out: the raw body (decoded by whoever reads it) and the
// headers as received, names lower-cased.
struct HttpResponse
{
    int statusCode = 0;
    QByteArray body;
    std::vector<std::pair<std::string, std::string>> headers;
    // The address that answered, after redirects.
    QUrl url;

    // Every value of a header (case-insensitive name), in order of arrival.
    std::vector<std::string> headerValues(std::string_view name) const;
    // The value of a header that occurs at most once: none when absent; throws AppError when the
    // header occurs more than once.
    std::optional<std::string> singleHeader(std::string_view name) const;
    // The same for a header whose own value holds no comma outside a quoted string: Qt joins the
    // values of a header that came more than once with ", " into one, so such a comma means the
    // header repeated (a quoted string left open counts as a repeat too).
    std::optional<std::string> singleCommaFreeHeader(std::string_view name) const;
};
