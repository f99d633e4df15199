/*
 * Builds tickets and their messages from JSON, tolerating odd list shapes but throwing on numbers
 * of the wrong type.
 */
#include "cloud_ticket_model.h"

using namespace CloudRecord;

CloudTicketMessage CloudTicketMessage::fromJson(const Json &json)
{
    const Json &o = object(json, "message");
    // Called only for the type check, which throws; the values are dropped.
    for (const char *key : {"id", "ticket_id", "updated_at"})
        number(o, key);
    const auto me = o.find("is_me");
    return CloudTicketMessage{me != o.end() && me->is_boolean() && me->get<bool>(), asText(o, "message"),
                              number(o, "created_at")};
}

CloudTicket CloudTicket::fromJson(const Json &json)
{
    const Json &o = object(json, "ticket");
    CloudTicket t;
    t.id = number(o, "id");
    t.level = number(o, "level");
    t.reply_status = number(o, "reply_status");
    t.status = number(o, "status");
    t.subject = asText(o, "subject");
    // A message value that is not an array leaves the list unset, whereas an empty array gives an
    // empty list.
    if (const Json *messages = find(o, "message"); messages && messages->is_array()) {
        std::vector<CloudTicketMessage> list;
        for (const auto &element : *messages) {
            if (element.is_object())
                list.push_back(CloudTicketMessage::fromJson(element));
        }
        t.message = std::move(list);
    }
    t.created_at = number(o, "created_at");
    t.updated_at = number(o, "updated_at");
    return t;
}

bool CloudTicket::isClosed() const
{
    // Compares as a double, so 1 and 1.0 both count as closed.
    return status && status->is_number() && status->get<double>() == 1.0;
}

bool CloudTicketDetailModel::isSuccess() const
{
    // A ticket that was read counts as success whatever the status says.
    return status == "success" || status == "1" || data.has_value();
}
