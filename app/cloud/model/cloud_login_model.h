#pragma once

#include "cloud/model/cloud_record.h"

// The answer of sign-in and registration.
namespace cloud_login_model {

struct Data
{
    CloudRecord::Text token;
    std::optional<long long> is_admin;
    // Sent as "Authorization" by the authenticated calls (stored as the preference "authData").
    CloudRecord::Text auth_data;

    bool operator==(const Data &) const = default;
    static Data fromJson(const Json &json);
    Json toJson() const;
};

} // namespace cloud_login_model

struct CloudLoginModel
{
    CloudRecord::Text status;
    CloudRecord::Text message;
    std::optional<cloud_login_model::Data> data;
    CloudRecord::Value error;

    bool operator==(const CloudLoginModel &) const = default;
    static CloudLoginModel fromJson(const Json &json);
    Json toJson() const;
};
