/*
 * Holds the referral records as plain values, each converting itself from and to JSON. The
 * overview arrives inside the shared envelope, which calls Data::fromJson on its "data"; the
 * commission page is its own top-level record, with the entries beside their total.
 */
#pragma once

#include "cloud/model/cloud_envelope.h"
#include "cloud/model/cloud_record.h"

// The referral overview (read leniently) and the commission records (read strictly).
namespace cloud_invite_welfare_model {

struct Codes
{
    CloudRecord::Num user_id;
    CloudRecord::Text code;
    CloudRecord::Num pv;
    CloudRecord::Num status;
    CloudRecord::Num created_at;
    CloudRecord::Num updated_at;

    bool operator==(const Codes &) const = default;
    static Codes fromJson(const Json &json);
    Json toJson() const;
};

struct Data
{
    // Absent when the answer has none; empty when it had codes but no usable object among them.
    std::optional<std::vector<Codes>> codes;
    // Elements stay JSON values, as the numberList reader delivers them.
    std::vector<Json> stat;
    // From invite_code, else inviteCode, else code: the first that is not null.
    CloudRecord::Text invite_code;

    bool operator==(const Data &) const = default;
    static Data fromJson(const Json &json);
    Json toJson() const;
};

} // namespace cloud_invite_welfare_model

using CloudInviteWelfareModel = CloudEnvelope<"CloudInviteWelfareModel", CloudEnvelopeBody::Record<cloud_invite_welfare_model::Data>,
                                              CloudEnvelopeFields::Lenient>;

namespace cloud_invite_users_model {

struct Data
{
    CloudRecord::Num id;
    CloudRecord::Num order_amount;
    CloudRecord::Text trade_no;
    CloudRecord::Num get_amount;
    CloudRecord::Num created_at;

    bool operator==(const Data &) const = default;
    static Data fromJson(const Json &json);
    Json toJson() const;
};

} // namespace cloud_invite_users_model

// Used without the envelope, so it has no status, message or error to consult.
struct CloudInviteUsersModel
{
    // Optional, so an answer without the list stays distinct from one with an empty list.
    std::optional<std::vector<cloud_invite_users_model::Data>> data;
    CloudRecord::Num total;

    bool operator==(const CloudInviteUsersModel &) const = default;
    static CloudInviteUsersModel fromJson(const Json &json);
    Json toJson() const;
};
