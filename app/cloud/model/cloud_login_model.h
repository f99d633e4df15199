#pragma once

#include "cloud/model/cloud_envelope.h"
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

using CloudLoginModel = CloudEnvelope<"CloudLoginModel", CloudEnvelopeBody::Record<cloud_login_model::Data>>;
