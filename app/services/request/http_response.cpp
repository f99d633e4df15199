#include "http_response.h"

#include <algorithm>
#include <cctype>

#include "common/app_error.h"

namespace {
bool sameName(std::string_view a, std::string_view b)
{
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

std::optional<std::string> HttpResponse::singleCommaFreeHeader(std::string_view name) const
{
    auto value = singleHeader(name);
    if (value && value->find(',') != std::string::npos)
        throwRepeated(name);
    return value;
}
