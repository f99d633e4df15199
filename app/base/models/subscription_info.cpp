/*
 * Reads subscription usage figures from three sources: a header text, the stored record and the
 * core's report. The header is split into key and value pairs here, while the two JSON forms share
 * readFigures and differ only in the case of their keys. The three paths end in withinRange, so
 * callers get figures that are already limited.
 */
#include "models/subscription_info.h"

#include <charconv>
#include <map>

#include "models/json_reader.h"
#include "models/record_hash.h"
#include "models/record_text.h"
#include "common/string_extension.h"

namespace {

using StringExtension::trimAsciiWhitespaceView;

// A whole decimal integer with optional sign and surrounding blanks; anything else is no value.
std::optional<std::int64_t> parseInteger(std::string_view text)
{
    text = trimAsciiWhitespaceView(text);
    // std::from_chars accepts a minus sign but no plus sign, so the plus is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text such as "12ab" or "1.5", and the error check covers
    // overflow of 64 bits.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

SubscriptionInfo SubscriptionInfo::formHString(const std::optional<std::string> &header)
{
    if (!header)
        return {};
    // The transparent comparator std::less<> lets find take a string_view without building a
    // string.
    std::map<std::string, std::optional<std::int64_t>, std::less<>> figures;
    std::string_view rest = *header;
    while (true) {
        auto semicolon = rest.find(';');
        // In the last part semicolon is npos, so substr takes the whole remainder.
        std::string_view part = trimAsciiWhitespaceView(rest.substr(0, semicolon));
        auto equals = part.find('=');
        if (equals != std::string_view::npos) {
            std::string_view value = part.substr(equals + 1);
            // The value stops at a second equals sign: "total=10=5" reads as 10.
            value = value.substr(0, value.find('='));
            // A repeated key replaces the earlier one even if its value is unreadable, so
            // "total=5; total=x" ends as 0.
            figures[std::string(part.substr(0, equals))] = parseInteger(value);
        }
        if (semicolon == std::string_view::npos)
            break;
        rest.remove_prefix(semicolon + 1);
    }
    auto figure = [&](std::string_view key) -> std::int64_t {
        auto it = figures.find(key);
        return it == figures.end() ? 0 : it->second.value_or(0);
    };
    // The order must match the member order of the struct. "upload=1; download=2; total=10" gives
    // 1, 2, 10 and 0.
    return SubscriptionInfo{figure("upload"), figure("download"), figure("total"), figure("expire")}.withinRange();
}

SubscriptionInfo SubscriptionInfo::withinRange() const
{
    auto amount = [](std::int64_t value) { return value < 0 ? 0 : value; };
    // An expiry past the limit becomes 0, meaning none, and is not cut down to the limit.
    return {amount(upload), amount(download), amount(total), expire < 0 || expire > kLatestExpire ? 0 : expire};
}

Json toJson(const SubscriptionInfo &info)
{
    return {{"upload", info.upload}, {"download", info.download}, {"total", info.total}, {"expire", info.expire}};
}

namespace {

SubscriptionInfo readFigures(const Json &json, const char *upload, const char *download, const char *total,
                             const char *expire)
{
    const Json &object = JsonRead::object(json, "SubscriptionInfo");
    SubscriptionInfo info;
    JsonRead::get(object, upload, info.upload);
    JsonRead::get(object, download, info.download);
    JsonRead::get(object, total, info.total);
    JsonRead::get(object, expire, info.expire);
    return info.withinRange();
}

} // namespace

template <>
SubscriptionInfo fromJson<SubscriptionInfo>(const Json &json)
{
    return readFigures(json, "upload", "download", "total", "expire");
}

std::optional<SubscriptionInfo> subscriptionInfoFormCore(const Json &json)
{
    // Null means no report at all, which stays distinct from a report whose figures are 0.
    if (json.is_null())
        return std::nullopt;
    return readFigures(json, "Upload", "Download", "Total", "Expire");
}

std::string toString(const SubscriptionInfo &info)
{
    return RecordText::Builder("SubscriptionInfo")
        .field("upload", info.upload)
        .field("download", info.download)
        .field("total", info.total)
        .field("expire", info.expire)
        .str();
}

std::size_t std::hash<SubscriptionInfo>::operator()(const SubscriptionInfo &info) const noexcept
{
    return RecordHash::of(info.upload, info.download, info.total, info.expire);
}
