#include "cloud_login_model.h"

using namespace CloudRecord;

namespace cloud_login_model {

Data Data::fromJson(const Json &json)
{
    const Json &o = object(json, "data");
    return Data{text(o, "token"), integer(o, "is_admin"), text(o, "auth_data")};
}

Json Data::toJson() const
{
    Json o = Json::object();
    o["token"] = write(token);
    o["is_admin"] = write(is_admin);
    o["auth_data"] = write(auth_data);
    return o;
}

} // namespace cloud_login_model

CloudLoginModel CloudLoginModel::fromJson(const Json &json)
{
    const Json &o = object(json, "CloudLoginModel");
    CloudLoginModel m;
    m.status = text(o, "status");
    m.message = text(o, "message");
    if (const Json *data = find(o, "data"))
        m.data = cloud_login_model::Data::fromJson(*data);
    m.error = value(o, "error");
    return m;
}

Json CloudLoginModel::toJson() const
{
    Json o = Json::object();
    o["status"] = write(status);
    o["message"] = write(message);
    if (data)
        o["data"] = data->toJson();
    o["error"] = write(error);
    return o;
}
