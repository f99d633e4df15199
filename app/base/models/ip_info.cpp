/*
 * Extracts an address and a country code from the JSON of several services; the public readers
 * differ only in the two key names they pass to one shared check.
 */
#include "models/ip_info.h"

#include "common/app_error.h"
#include "models/record_text.h"

namespace {

IpInfo read(const Json &json, const char *ipKey, const char *countryKey)
{
    if (!json.is_object())
        throw AppError("invalid json");
    auto ip = json.find(ipKey);
    auto country = json.find(countryKey);
    // The end() tests must come first, since an end iterator can't be dereferenced. A null or a
    // number fails like a missing key, while an empty string passes.
    if (ip == json.end() || country == json.end() || !ip->is_string() || !country->is_string())
        throw AppError("invalid json");
    return {ip->get<std::string>(), country->get<std::string>()};
}

} // namespace

IpInfo IpInfo::fromIpCountryCodeJson(const Json &json)
{
    return read(json, "ip", "country_code");
}

IpInfo IpInfo::fromIpCcJson(const Json &json)
{
    return read(json, "ip", "cc");
}

IpInfo IpInfo::fromQueryCountryCodeJson(const Json &json)
{
    return read(json, "query", "countryCode");
}

IpInfo IpInfo::fromIpCountryJson(const Json &json)
{
    return read(json, "ip", "country");
}

std::string toString(const IpInfo &info)
{
    return RecordText::Builder("IpInfo").field("ip", info.ip).field("countryCode", info.countryCode).str();
}
