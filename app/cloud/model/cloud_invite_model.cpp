/*
 * Reads and writes the referral records. Most records have one field table that serves both
 * directions: readFields and writeFields each pass their own io to it, so a key added there is
 * both read and written. The welfare data is converted by hand instead, because its codes come in
 * several shapes and its invite code under several keys.
 */
#include "cloud_invite_model.h"

using namespace CloudRecord;

namespace {

constexpr auto codeFields = [](auto &r, const auto &io) {
    io("user_id", r.user_id, number);
    // Read with asText, unlike the other texts here, so a code sent as a number is accepted as
    // well.
    io("code", r.code, asText);
    io("pv", r.pv, number);
    io("status", r.status, number);
    io("created_at", r.created_at, number);
    io("updated_at", r.updated_at, number);
};

constexpr auto inviteUserFields = [](auto &r, const auto &io) {
    io("id", r.id, number);
    io("order_amount", r.order_amount, number);
    io("trade_no", r.trade_no, text);
    io("get_amount", r.get_amount, number);
    io("created_at", r.created_at, number);
};

constexpr auto inviteUsersFields = [](auto &r, const auto &io) {
    io("data", r.data, nestedList<cloud_invite_users_model::Data>);
    io("total", r.total, number);
};

} // namespace

namespace cloud_invite_welfare_model {

Codes Codes::fromJson(const Json &json)
{
    return readFields<Codes>(object(json, "codes"), codeFields);
}

Json Codes::toJson() const
{
    return writeFields(*this, codeFields);
}

Data Data::fromJson(const Json &json)
{
    const Json &o = objectOrEmpty(json);
    Data d;
    // Three outcomes: no codes leaves the field absent, a list keeps its objects and drops other
    // elements, and a value that is neither list nor object gives a present but empty list.
    if (const Json *codes = find(o, "codes")) {
        std::vector<Codes> list;
        if (codes->is_array()) {
            for (const auto &element : *codes) {
                if (element.is_object())
                    list.push_back(Codes::fromJson(element));
            }
        } else if (codes->is_object()) {
            // A single object is treated as a list of one, so it is written back as a list.
            list.push_back(Codes::fromJson(*codes));
        }
        d.codes = std::move(list);
    }
    d.stat = numberList(o, "stat");
    // The order is the priority: with inviteCode "A" and code "B" the result is "A". toJson()
    // writes it under invite_code whichever key it came from.
    for (const char *key : {"invite_code", "inviteCode", "code"}) {
        if (find(o, key)) {
            d.invite_code = text(o, key);
            break;
        }
    }
    return d;
}

Json Data::toJson() const
{
    Json o = Json::object();
    // Absent codes leave the key out, while an empty list is written as [].
    if (codes) {
        Json list = Json::array();
        for (const auto &code : *codes)
            list.push_back(code.toJson());
        o["codes"] = std::move(list);
    }
    o["stat"] = write(stat);
    o["invite_code"] = write(invite_code);
    return o;
}

} // namespace cloud_invite_welfare_model

namespace cloud_invite_users_model {

Data Data::fromJson(const Json &json)
{
    return readFields<Data>(object(json, "data"), inviteUserFields);
}

Json Data::toJson() const
{
    return writeFields(*this, inviteUserFields);
}

} // namespace cloud_invite_users_model

CloudInviteUsersModel CloudInviteUsersModel::fromJson(const Json &json)
{
    return readFields<CloudInviteUsersModel>(object(json, "CloudInviteUsersModel"), inviteUsersFields);
}

Json CloudInviteUsersModel::toJson() const
{
    return writeFields(*this, inviteUsersFields);
}
