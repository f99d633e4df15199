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

