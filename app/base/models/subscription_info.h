#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "models/json_reader.h"

// Usage figures of a subscription: bytes up and down, the allowance (0: no figures) and the
// expiry in Unix seconds (0: none). Every reader (the header, the stored record, the core's
// report) takes a figure outside its range as none: never negative, and no expiry past the last
// second of the year 9999, so a figure in milliseconds still fits in 64 bits and a date shows it.
struct SubscriptionInfo
{
    static constexpr std::int64_t kLatestExpire = 253402300799; // 9999-12-31T23:59:59Z


    std::int64_t upload = 0;
    std::int64_t download = 0;
    std::int64_t total = 0;
    std::int64_t expire = 0;

    bool operator==(const SubscriptionInfo &) const = default;

    // The figures of a "subscription-userinfo" header value; none gives four zeros.
    static SubscriptionInfo formHString(const std::optional<std::string> &header);
    // The same figures with those out of range as none (0).
    SubscriptionInfo withinRange() const;
};

Json toJson(const SubscriptionInfo &info);
// fromJson<SubscriptionInfo>: any number is truncated; an absent or null key gives 0; out of range, 0.

// The core reports a provider's figures under capitalised keys ("Upload", "Download", "Total",
// "Expire"). Null gives none.
std::optional<SubscriptionInfo> subscriptionInfoFormCore(const Json &json);

std::string toString(const SubscriptionInfo &info);

template <>
struct std::hash<SubscriptionInfo>
{
    std::size_t operator()(const SubscriptionInfo &info) const noexcept;
};
