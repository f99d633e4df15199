#pragma once

#include "cloud/model/cloud_envelope.h"
#include "cloud/model/cloud_record.h"

// Support tickets. Lists and nested objects of any shape are accepted (what does not fit is
// skipped), numbers are strict. No writer.
struct CloudTicketMessage
{
    bool is_me = false;
    CloudRecord::Text message;
    CloudRecord::Num created_at;

    bool operator==(const CloudTicketMessage &) const = default;
    // Also requires id, ticket_id and updated_at to be numbers or empty, without keeping them.
    static CloudTicketMessage fromJson(const Json &json);
};

struct CloudTicket
{
    CloudRecord::Num id;
    // 0 low, 1 medium, 2 high.
    CloudRecord::Num level;
    // 1: waiting for the operator's reply.
    CloudRecord::Num reply_status;
    // 1: closed.
    CloudRecord::Num status;
    CloudRecord::Text subject;
    std::optional<std::vector<CloudTicketMessage>> message;
    CloudRecord::Num created_at;
    CloudRecord::Num updated_at;

    bool operator==(const CloudTicket &) const = default;
    static CloudTicket fromJson(const Json &json);
    bool isClosed() const;
};

// Never throws for the envelope; tickets only from the objects of a list.
using CloudTicketListModel = CloudEnvelope<"CloudTicketListModel", CloudEnvelopeBody::LenientList<CloudTicket>,
                                           CloudEnvelopeFields::Lenient>;

// Never throws for the envelope; the ticket only from an object.
struct CloudTicketDetailModel
    : CloudEnvelope<"CloudTicketDetailModel", CloudEnvelopeBody::LenientRecord<CloudTicket>, CloudEnvelopeFields::Lenient>
{
    static CloudTicketDetailModel fromJson(const Json &json) { return {CloudEnvelope::fromJson(json)}; }
    bool isSuccess() const;
};
