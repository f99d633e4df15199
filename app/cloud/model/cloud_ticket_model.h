#pragma once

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

struct CloudTicketListModel
{
    CloudRecord::Text status;
    CloudRecord::Text message;
    CloudRecord::Value error;
    std::vector<CloudTicket> data;

    bool operator==(const CloudTicketListModel &) const = default;
    static CloudTicketListModel fromJson(const Json &json);
};

struct CloudTicketDetailModel
{
    CloudRecord::Text status;
    CloudRecord::Text message;
    CloudRecord::Value error;
    std::optional<CloudTicket> data;

    bool operator==(const CloudTicketDetailModel &) const = default;
    static CloudTicketDetailModel fromJson(const Json &json);
    bool isSuccess() const;
};
