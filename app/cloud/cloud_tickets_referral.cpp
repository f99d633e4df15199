// The referral, commission and ticket calls of the operator API.
#include "cloud_tickets_referral.h"

#include "cloud/cloud_api_answers.h"

using namespace cloud_answers;

namespace {

// Lets a balance arrive as a number or as text; a value of another type, or text that does not
// parse, counts as 0.0.
double numberOrParsed(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        const auto parsed = CloudRecord::_asNum(value);
        return parsed ? parsed->get<double>() : 0.0;
    }
    return 0.0;
}

// The user's commission balance, 0 when the answer has none.
double commissionBalance(const Json &body)
{
    if (!body.is_object())
        return 0.0;
    const auto data = body.find("data");
    // An absent data and one that is null or a list end the same way, so the lookup below runs on
    // an object only.
    if (data == body.end() || !data->is_object())
        return 0.0;
    const auto balance = data->find("commission_balance");
    return balance == data->end() ? 0.0 : numberOrParsed(*balance);
}

} // namespace

// Like its siblings, this is no coroutine itself: it starts the exchange through the transport and
// hands back the task made by answer.
QCoro::Task<CloudInviteWelfareModel> CloudTicketsReferral::getInviteWelfare()
{
    return answer(m_transport._authedGet("/api/v1/user/invite/fetch"), recordOrEmpty<CloudInviteWelfareModel>);
}

QCoro::Task<bool> CloudTicketsReferral::createInviteCode()
{
    return answer(m_transport._authedGet("/api/v1/user/invite/save"), succeeded);
}

QCoro::Task<CloudInviteUsersModel> CloudTicketsReferral::getInviteUsers()
{
    return answer(m_transport._authedGet("/api/v1/user/invite/details"), recordOrEmpty<CloudInviteUsersModel>);
}

QCoro::Task<double> CloudTicketsReferral::getUserCommissionBalance()
{
    return answer(m_transport._authedGet("/api/v1/user/info"), commissionBalance);
}

// The amount is sent as a whole number under transfer_amount, in whatever unit the caller works
// with.
QCoro::Task<bool> CloudTicketsReferral::transferCommissionToBalance(long long amount)
{
    Json data = Json::object();
    data["transfer_amount"] = amount;
    return answer(m_transport._authedPost("/api/v1/user/transfer", std::move(data), QueryItems(), false), succeeded);
}

// The same path serves getTicketDetail, which adds an id; only the query and the record type tell
// the two apart.
QCoro::Task<CloudTicketListModel> CloudTicketsReferral::getTicketList()
{
    return answer(m_transport._authedGet("/api/v1/user/ticket/fetch"), recordOrEmpty<CloudTicketListModel>);
}

// The id becomes text here because it goes into the query.
QCoro::Task<CloudTicketDetailModel> CloudTicketsReferral::getTicketDetail(Json id)
{
    return answer(m_transport._authedGet("/api/v1/user/ticket/fetch", {{"id", numberText(id)}}),
                  recordOrEmpty<CloudTicketDetailModel>);
}

QCoro::Task<bool> CloudTicketsReferral::createTicket(int level, std::string message, std::string subject)
{
    Json data = Json::object();
    // The fields are set by name, which matters because the parameters come in another order:
    // level, message, subject.
    data["subject"] = subject;
    data["level"] = level;
    data["message"] = message;
    return answer(m_transport._authedPost("/api/v1/user/ticket/save", std::move(data), QueryItems(), false), ensuredSuccess);
}

QCoro::Task<bool> CloudTicketsReferral::replyTicket(Json id, std::string message)
{
    // The id goes into the body as the Json it came as, so its type, number or string, is kept.
    Json data = Json::object();
    data["id"] = id;
    data["message"] = message;
    return answer(m_transport._authedPost("/api/v1/user/ticket/reply", std::move(data), QueryItems(), false), ensuredSuccess);
}

// Sends nothing but the id, and reads the answer with the same check as createTicket and
// replyTicket.
QCoro::Task<bool> CloudTicketsReferral::closeTicket(Json id)
{
    Json data = Json::object();
    data["id"] = id;
    return answer(m_transport._authedPost("/api/v1/user/ticket/close", std::move(data), QueryItems(), false), ensuredSuccess);
}
