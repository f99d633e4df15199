/*
 * Converts the sign-in data through one field table used for both reading and writing, so the two
 * directions keep the same keys.
 */
#include "cloud_login_model.h"

using namespace CloudRecord;

namespace cloud_login_model {

namespace {

constexpr auto loginFields = [](auto &r, const auto &io) {
    io("token", r.token, text);
    io("is_admin", r.is_admin, integer);
    io("auth_data", r.auth_data, text);
};

} // namespace

Data Data::fromJson(const Json &json)
{
    return readFields<Data>(object(json, "data"), loginFields);
}

Json Data::toJson() const
{
    return writeFields(*this, loginFields);
}

} // namespace cloud_login_model

