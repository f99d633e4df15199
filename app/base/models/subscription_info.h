#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "models/json_reader.h"

// Usage figures of a subscription: bytes up and down, the allowance (0: no figures) and the
// expiry in Unix seconds (0: none).
struct SubscriptionInfo
{
    std::int64_t upload = 0;
    std::int64_t download = 0;
    std::int64_t total = 0;
    std::int64_t expire = 0;

    bool operator==(const SubscriptionInfo &) const = default;

    // The figures of a "subscription-userinfo" header value; none gives four zeros.
    static SubscriptionInfo formHString(const std::optional<std::string> &header);
};

Json toJson(const SubscriptionInfo &info);
// fromJson<SubscriptionInfo>: any number is truncated; an absent or null key gives 0.

// The core reports a provider's figures under capitalised keys ("Upload", "Download", "Total",
// "Expire"). Null gives none.
std::optional<SubscriptionInfo> subscriptionInfoFormCore(const Json &json);

std::string toString(const SubscriptionInfo &info);

template <>
struct std::hash<SubscriptionInfo>
{
    std::size_t operator()(const SubscriptionInfo &info) const noexcept;
};
