// The account calls of the operator API.
#include "cloud_account.h"

#include <cstdlib>

#include "cloud/cloud_api_answers.h"
#include "common/string_extension.h"

using namespace cloud_answers;

namespace {

// A flag answer: data as a boolean, false when absent or null.
bool flagData(const Json &body)
{
    // A null body becomes an empty object and so ends as false, whereas an array or a string
    // throws.
    const Json o = orEmptyObject(body);
    if (!o.is_object())
        throw CloudParseError("cloud record: the answer is not an object");
    const auto data = o.find("data");
    if (data == o.end() || data->is_null())
        return false;
    // Strict about the type: 1 or "true" throws instead of counting as true.
    if (!data->is_boolean())
        throw CloudParseError("cloud record: data is not a flag");
    return data->get<bool>();
}

// Builds the calls made without a sign-in: a POST whose parameters travel in the query. The task
// it returns goes to answer, which awaits the body and applies the reader given with it.
QCoro::Task<Json> passport(CloudTransport &transport, std::string path, QueryItems query, bool idempotent)
{
    CloudTransport::ApiCall call;
    call.method = "POST";
    call.path = std::move(path);
    call.query = std::move(query);
    call.authenticated = false;
    call.idempotent = idempotent;
    return transport._api(std::move(call));
}

} // namespace

QCoro::Task<bool> CloudAccount::sendEmail(std::string email)
{
    return answer(passport(m_transport, "/api/v1/passport/comm/sendEmailVerify", {{"email", email}}, true), flagData);
}

QCoro::Task<CloudLoginModel> CloudAccount::login(std::string email, std::string password)
{
    return answer(passport(m_transport, "/api/v1/passport/auth/login", {{"email", email}, {"password", password}}, true),
                  recordOrEmpty<CloudLoginModel>);
}

QCoro::Task<CloudLoginModel> CloudAccount::register_(std::string emailCode, std::string email, std::string inviteCode,
                                                     std::string password)
{
    QueryItems query = {{"email", email}, {"password", password}, {"email_code", emailCode}, {"invite_code", inviteCode}};
    // The one passport call here flagged as not idempotent: registering twice is not the same as
    // registering once, while the other three may be repeated with the same parameters.
    return answer(passport(m_transport, "/api/v1/passport/auth/register", std::move(query), false),
                  recordOrEmpty<CloudLoginModel>);
}

QCoro::Task<bool> CloudAccount::resetPwd(std::string emailCode, std::string email, std::string password)
{
    QueryItems query = {{"email", email}, {"password", password}, {"email_code", emailCode}};
    return answer(passport(m_transport, "/api/v1/passport/auth/forget", std::move(query), true), flagData);
}

QCoro::Task<CloudSubscribeModel> CloudAccount::getSubscribe()
{
    // Uses record, not recordOrEmpty, so a null body reaches the model's reader as null instead of
    // as an empty object.
    return answer(m_transport._authedGet("/api/v1/user/getSubscribe"), record<CloudSubscribeModel>);
}

QCoro::Task<double> CloudAccount::getUserBalance()
{
    auto pending = m_transport._authedGet("/api/v1/user/info");
    const Json body = co_await std::move(pending);
    if (!body.is_object())
        co_return 0.0;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        co_return 0.0;
    const auto balance = data->find("balance");
    if (balance == data->end())
        co_return 0.0;
    if (balance->is_number())
        co_return balance->get<double>();
    // The balance may also come as text, and surrounding whitespace is dropped before it is
    // parsed.
    if (balance->is_string()) {
        const std::string text = StringExtension::trimAsciiWhitespace(balance->get<std::string>());
        char *end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // strtod stops at the first character it cannot use, so the whole text counts only if end
        // reached the terminator: "12.5" gives 12.5, "12.5 USD" gives 0.0.
        co_return !text.empty() && end && *end == '\0' ? value : 0.0;
    }
    co_return 0.0;
}
