#pragma once

#include <string>

#include "models/json_reader.h"

// The public address as an address-information service reports it. Each reader takes one
// service's answer shape and throws AppError("invalid json") unless both keys hold texts.
struct IpInfo
{
    std::string ip;
    std::string countryCode;

    bool operator==(const IpInfo &) const = default;

    static IpInfo fromIpCountryCodeJson(const Json &json);   // "ip", "country_code"
    static IpInfo fromIpCcJson(const Json &json);            // "ip", "cc"
    static IpInfo fromQueryCountryCodeJson(const Json &json); // "query", "countryCode"
    static IpInfo fromIpCountryJson(const Json &json);       // "ip", "country"
};

std::string toString(const IpInfo &info);
