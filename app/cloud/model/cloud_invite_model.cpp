#include "cloud_invite_model.h"

using namespace CloudRecord;

namespace cloud_invite_welfare_model {

Codes Codes::fromJson(const Json &json)
{
    const Json &o = object(json, "codes");
    return Codes{number(o, "user_id"), asText(o, "code"),       number(o, "pv"),
                 number(o, "status"),  number(o, "created_at"), number(o, "updated_at")};
}

Json Codes::toJson() const
{
    Json o = Json::object();
    o["user_id"] = write(user_id);
    o["code"] = write(code);
    o["pv"] = write(pv);
    o["status"] = write(status);
    o["created_at"] = write(created_at);
    o["updated_at"] = write(updated_at);
    return o;
}

Data Data::fromJson(const Json &json)
{
    const Json &o = objectOrEmpty(json);
    Data d;
    if (const Json *codes = find(o, "codes")) {
        std::vector<Codes> list;
        if (codes->is_array()) {
            for (const auto &element : *codes) {
                if (element.is_object())
                    list.push_back(Codes::fromJson(element));
            }
        } else if (codes->is_object()) {
            list.push_back(Codes::fromJson(*codes));
        }
        d.codes = std::move(list);
    }
    d.stat = numberList(o, "stat");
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
    const Json &o = object(json, "data");
    return Data{number(o, "id"), number(o, "order_amount"), text(o, "trade_no"), number(o, "get_amount"),
                number(o, "created_at")};
}

Json Data::toJson() const
{
    Json o = Json::object();
    o["id"] = write(id);
    o["order_amount"] = write(order_amount);
    o["trade_no"] = write(trade_no);
    o["get_amount"] = write(get_amount);
    o["created_at"] = write(created_at);
    return o;
}

} // namespace cloud_invite_users_model

CloudInviteUsersModel CloudInviteUsersModel::fromJson(const Json &json)
{
    const Json &o = object(json, "CloudInviteUsersModel");
    CloudInviteUsersModel m;
    if (const Json *data = find(o, "data"))
        m.data = strictList<cloud_invite_users_model::Data>(*data, "data", &cloud_invite_users_model::Data::fromJson);
    m.total = number(o, "total");
    return m;
}

Json CloudInviteUsersModel::toJson() const
{
    Json o = Json::object();
    if (data) {
        Json list = Json::array();
        for (const auto &item : *data)
            list.push_back(item.toJson());
        o["data"] = std::move(list);
    }
    o["total"] = write(total);
    return o;
}
