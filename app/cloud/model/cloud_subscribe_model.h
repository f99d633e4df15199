#pragma once

#include "cloud/model/cloud_envelope.h"
#include "cloud/model/cloud_record.h"

// The answer of the subscription fetch.
namespace cloud_subscribe_model {

using Plan = CloudPlanRecord<PlanColumn::subscribe>;

struct Data
{
    CloudRecord::Num plan_id;
    CloudRecord::Text token;
    // Seconds since the epoch; empty for a subscription without end.
    CloudRecord::Num expired_at;
    CloudRecord::Num u;
    CloudRecord::Num d;
    CloudRecord::Num transfer_enable;
    CloudRecord::Num balance;
    CloudRecord::Text email;
    CloudRecord::Text uuid;
    std::optional<Plan> plan;
    CloudRecord::Text subscribe_url;
    CloudRecord::Value reset_day;

    bool operator==(const Data &) const = default;
    static Data fromJson(const Json &json);
    Json toJson() const;
};

} // namespace cloud_subscribe_model

using CloudSubscribeModel = CloudEnvelope<"CloudSubscribeModel", CloudEnvelopeBody::Record<cloud_subscribe_model::Data>>;

// The addresses from which the account's profile may be downloaded, in order: the subscription
// address rebased onto the configuration's subUrl, then the address itself (each once). Empty
// when the subscription address is not a valid http or https address.
std::vector<std::string> resolveSubscribeProfileUrls(const std::string &baseUrl, const std::string &subscribeUrl);
