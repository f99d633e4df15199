/*
 * Looks up headers by name without regard to letter case, with growing strictness: headerValues
 * gathers every match, singleHeader refuses more than one, and singleCommaFreeHeader also refuses
 * a value that looks like several joined ones. Both refusals throw the same AppError through
 * throwRepeated, while an absent header gives no value.
 */
#include "http_response.h"

#include <algorithm>
#include <cctype>

#include "common/app_error.h"

namespace {
bool sameName(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads b as far as a reaches; the casts keep
    // negative char values from tolower, where they are undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

std::vector<std::string> HttpResponse::headerValues(std::string_view name) const
{
    std::vector<std::string> values;
    for (const auto &[key, value] : headers) {
        if (sameName(key, name))
            values.push_back(value);
    }
    return values;
}

namespace {
[[noreturn]] void throwRepeated(std::string_view name)
{
    throw AppError("\"" + std::string(name) + "\" header has more than one value");
}
} // namespace

std::optional<std::string> HttpResponse::singleHeader(std::string_view name) const
{
    auto values = headerValues(name);
    if (values.empty())
        return std::nullopt;
    if (values.size() > 1)
        throwRepeated(name);
    return values.front();
}

namespace {
// A comma outside the value's quoted strings (RFC 9110: a backslash escapes the next character
// inside one), or one anywhere when a quoted string never closes.
bool hasListComma(std::string_view value)
{
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted && c == '\\')
            ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            return true;
    }
    // For the unclosed "a, b the loop sees the comma as quoted, so it is searched for again here.
    return quoted && value.find(',') != std::string_view::npos;
}
} // namespace

std::optional<std::string> HttpResponse::singleCommaFreeHeader(std::string_view name) const
{
    auto value = singleHeader(name);
    if (value && hasListComma(*value))
        throwRepeated(name);
    return value;
}
