// The account, plan, referral, ticket and order calls of the operator API.
#include "cloud_request.h"

#include "cloud/cloud_errors.h"
#include "common/common_print.h"

namespace {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

// An empty body counts as an empty object where the call says so.
Json orEmptyObject(const Json &body)
{
    // Only null is replaced. An array, a string or a number goes on unchanged, so the reader
    // behind this still has to check the type.
    return body.is_null() ? Json::object() : body;
}

// The records throw CloudParseError themselves; anything else the readers meet (a JSON type
// error) is a parse error too.
template<typename R>
R readRecord(const Json &body)
{
    try {
        return R::fromJson(body);
    } catch (const CloudParseError &) {
        // Caught ahead of the general handler so that the original exception goes on, rather than
        // a new one built from its text.
        throw;
    } catch (const std::exception &error) {
        throw CloudParseError(error.what());
    }
}

// A flag answer: data as a boolean, false when absent or null.
bool flagData(const Json &body)
{
    const Json o = orEmptyObject(body);
    // Without this check a body that is an array or a string would quietly read as false, because
    // find on a non-object returns end.
    if (!o.is_object())
        throw CloudParseError("cloud record: the answer is not an object");
    const auto data = o.find("data");
    if (data == o.end() || data->is_null())
        return false;
    // Nothing is converted: {"data": null} reads as false, but {"data": 1} and {"data": "true"}
    // both throw.
    if (!data->is_boolean())
        throw CloudParseError("cloud record: data is not a flag");
    return data->get<bool>();
}

// Ids arrive as Json, while QueryItems holds plain strings, so an id passes through here before it
// goes into a query.
std::string numberText(const Json &number)
{
    return cloudTextForm(number);
}

// Builds a POST without authentication whose parameters travel as query items. The caller decides
// idempotent: register_ passes false, the other passport calls pass true.
QCoro::Task<Json> passport(CloudRequest &cloud, std::string path, QueryItems query, bool idempotent)
{
    CloudRequest::ApiCall call;
    call.method = "POST";
    call.path = std::move(path);
    call.query = std::move(query);
    call.authenticated = false;
    call.idempotent = idempotent;
    return cloud._api(std::move(call));
}

// What every call does with its exchange: wait for the body and read the answer from it.
template<typename T>
QCoro::Task<T> answer(QCoro::Task<Json> exchange, T (*read)(const Json &))
{
    // The task and the function pointer are parameters of this coroutine, so they live in its
    // frame across the suspension. A plain function pointer also rules out readers with captures
    // that could dangle. If the exchange throws, read is not called and the exception reaches
    // whoever awaits the result.
    const Json body = co_await std::move(exchange);
    co_return read(body);
}

// Gives readRecord the plain signature that answer expects. A null body reaches the record's own
// reader as null; use recordOrEmpty where null should count as {}.
template<typename R>
R record(const Json &body)
{
    return readRecord<R>(body);
}

// Differs from record for a null body only: R::fromJson then sees {} and decides what missing
// fields mean.
template<typename R>
R recordOrEmpty(const Json &body)
{
    return readRecord<R>(orEmptyObject(body));
}

// Turns a refusal into false, whereas ensuredSuccess turns it into an exception. The choice
// between the two decides how a caller learns that the operator said no.
bool succeeded(const Json &body)
{
    return CloudRequest::_isApiSuccess(body);
}

// The answer must be a success; anything else throws its message.
bool ensuredSuccess(const Json &body)
{
    CloudRequest::_ensureApiSuccess(body);
    // Reached only when the check above did not throw, so false is never returned from here.
    return true;
}

// Accepts a number or its text form. Text that _asNum yields nothing for, and types such as null,
// flags or arrays, give 0.0 instead of an error.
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
    // Each level is checked before it is entered, so an unexpected shape gives 0.0 and does not
    // throw: {"data": {"commission_balance": 1250}} gives 1250.0, {"data": []} gives 0.0. A caller
    // cannot tell a missing balance from a real zero.
    if (!body.is_object())
        return 0.0;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        return 0.0;
    const auto balance = data->find("commission_balance");
    return balance == data->end() ? 0.0 : numberOrParsed(*balance);
}

// A plan's details; an answer that cannot be read becomes a failed record that says why.
CloudGoodsDetailsModel goodsDetails(const Json &body)
{
    // Declared outside the try block because the log line and the failed record below need the
    // text after the handler has ended.
    std::string failure;
    try {
        const Json object = orEmptyObject(body);
        if (!object.is_object())
            throw CloudParseError("cloud record: the answer is not an object");
        return CloudGoodsDetailsModel::fromJson(object);
    } catch (const std::exception &error) {
        // Copied into a string, since the text behind what() belongs to the exception and may go
        // away with it.
        failure = error.what();
    }
    commonPrint().log("getGoodsDetails parse error: " + failure);
    // Callers have to look at status, as this failure does not reach them as an exception. A
    // failed exchange still throws, because answer awaits the body before it calls this reader.
    CloudGoodsDetailsModel failed;
    failed.status = "error";
    failed.message = "商品详情解析失败";
    failed.error = Json(failure);
    return failed;
}

// An answer without data gives an empty string, so callers must treat an empty trade number as no
// order.
std::string tradeNoOf(const Json &body)
{
    return readRecord<CloudTradeNo>(body).data.value_or(std::string());
}

// An absent flag counts as not cancelled: {"data": true} gives true, while {} and a null body both
// give false.
bool orderCancelled(const Json &body)
{
    return readRecord<CloudCancelOrderModel>(orEmptyObject(body)).data.value_or(false);
}

} // namespace

QCoro::Task<bool> CloudRequest::sendEmail(std::string email)
{
    return answer(passport(*this, "/api/v1/passport/comm/sendEmailVerify", {{"email", email}}, true), flagData);
}

// A plain function, not a coroutine: the query copies both strings before the task is returned, so
// nothing refers to the parameters afterwards. The same holds for the other calls built on answer.
QCoro::Task<CloudLoginModel> CloudRequest::login(std::string email, std::string password)
{
    return answer(passport(*this, "/api/v1/passport/auth/login", {{"email", email}, {"password", password}}, true),
                  recordOrEmpty<CloudLoginModel>);
}

// The underscore is needed because register is a C++ keyword. All four parameters are strings, so
// swapped arguments still compile; note that the e-mail code comes before the e-mail address.
QCoro::Task<CloudLoginModel> CloudRequest::register_(std::string emailCode, std::string email, std::string inviteCode,
                                                     std::string password)
{
    QueryItems query = {{"email", email}, {"password", password}, {"email_code", emailCode}, {"invite_code", inviteCode}};
    return answer(passport(*this, "/api/v1/passport/auth/register", std::move(query), false),
                  recordOrEmpty<CloudLoginModel>);
}

QCoro::Task<bool> CloudRequest::resetPwd(std::string emailCode, std::string email, std::string password)
{
    QueryItems query = {{"email", email}, {"password", password}, {"email_code", emailCode}};
    return answer(passport(*this, "/api/v1/passport/auth/forget", std::move(query), true), flagData);
}

QCoro::Task<CloudSubscribeModel> CloudRequest::getSubscribe()
{
    return answer(_authedGet("/api/v1/user/getSubscribe"), record<CloudSubscribeModel>);
}

QCoro::Task<CloudGoodsModel> CloudRequest::getGoodsList()
{
    return answer(_authedGet("/api/v1/user/plan/fetch"), recordOrEmpty<CloudGoodsModel>);
}

// Uses the same path as getGoodsList, with the id as the only difference in the request, but reads
// the answer with goodsDetails, which reports an unreadable answer inside the record.
QCoro::Task<CloudGoodsDetailsModel> CloudRequest::getGoodsDetails(Json id)
{
    return answer(_authedGet("/api/v1/user/plan/fetch", {{"id", numberText(id)}}), goodsDetails);
}

QCoro::Task<CloudInviteWelfareModel> CloudRequest::getInviteWelfare()
{
    return answer(_authedGet("/api/v1/user/invite/fetch"), recordOrEmpty<CloudInviteWelfareModel>);
}

QCoro::Task<bool> CloudRequest::createInviteCode()
{
    return answer(_authedGet("/api/v1/user/invite/save"), succeeded);
}

QCoro::Task<CloudInviteUsersModel> CloudRequest::getInviteUsers()
{
    return answer(_authedGet("/api/v1/user/invite/details"), recordOrEmpty<CloudInviteUsersModel>);
}

// Fetches the whole user info and keeps one field of it.
QCoro::Task<double> CloudRequest::getUserCommissionBalance()
{
    return answer(_authedGet("/api/v1/user/info"), commissionBalance);
}

// The amount goes into the JSON body exactly as given, without any change of unit. A refusal comes
// back as false here, unlike in the ticket calls, which throw.
QCoro::Task<bool> CloudRequest::transferCommissionToBalance(long long amount)
{
    Json data = Json::object();
    data["transfer_amount"] = amount;
    return answer(_authedPost("/api/v1/user/transfer", std::move(data), QueryItems(), false), succeeded);
}

QCoro::Task<CloudTicketListModel> CloudRequest::getTicketList()
{
    return answer(_authedGet("/api/v1/user/ticket/fetch"), recordOrEmpty<CloudTicketListModel>);
}

// Shares its path with getTicketList; the id in the query is what asks for one ticket, and the
// answer is read as a different record.
QCoro::Task<CloudTicketDetailModel> CloudRequest::getTicketDetail(Json id)
{
    return answer(_authedGet("/api/v1/user/ticket/fetch", {{"id", numberText(id)}}),
                  recordOrEmpty<CloudTicketDetailModel>);
}

// The message parameter comes before the subject, and both are strings, so a swap would go
// unnoticed by the compiler.
QCoro::Task<bool> CloudRequest::createTicket(int level, std::string message, std::string subject)
{
    Json data = Json::object();
    data["subject"] = subject;
    data["level"] = level;
    data["message"] = message;
    return answer(_authedPost("/api/v1/user/ticket/save", std::move(data), QueryItems(), false), ensuredSuccess);
}

QCoro::Task<bool> CloudRequest::replyTicket(Json id, std::string message)
{
    Json data = Json::object();
    // The id keeps its JSON type in a body, so 7 stays a number and "7" stays a string; in a query
    // it would become text.
    data["id"] = id;
    data["message"] = message;
    return answer(_authedPost("/api/v1/user/ticket/reply", std::move(data), QueryItems(), false), ensuredSuccess);
}

QCoro::Task<bool> CloudRequest::closeTicket(Json id)
{
    Json data = Json::object();
    data["id"] = id;
    return answer(_authedPost("/api/v1/user/ticket/close", std::move(data), QueryItems(), false), ensuredSuccess);
}

QCoro::Task<CloudGoodsPayMethod> CloudRequest::getPayMethod()
{
    return answer(_authedGet("/api/v1/user/order/getPaymentMethod"), record<CloudGoodsPayMethod>);
}

// The nullopt stands for no JSON body: the code and the plan travel in the query alone.
QCoro::Task<CloudCouponModel> CloudRequest::checkCoupon(std::string code, Json planId)
{
    QueryItems query = {{"code", code}, {"plan_id", numberText(planId)}};
    return answer(_authedPost("/api/v1/user/coupon/check", std::nullopt, std::move(query)),
                  recordOrEmpty<CloudCouponModel>);
}

QCoro::Task<std::string> CloudRequest::getTradeNo(std::string period, Json planId, std::string couponCode)
{
    QueryItems query = {{"plan_id", numberText(planId)}, {"period", period}};
    // The key is left out altogether when there is no coupon, so that the operator does not
    // receive an empty code to check.
    if (!couponCode.empty())
        query.emplace_back("coupon_code", couponCode);
    return answer(_authedPost("/api/v1/user/order/save", std::nullopt, std::move(query), false), tradeNoOf);
}

QCoro::Task<CloudOrderDetailsModel> CloudRequest::getOrderDetails(std::string tradeNo)
{
    return answer(_authedGet("/api/v1/user/order/detail", {{"trade_no", tradeNo}}), record<CloudOrderDetailsModel>);
}

QCoro::Task<CloudPayModel> CloudRequest::getPayUrl(std::string tradeNo, std::string methodId)
{
    QueryItems query = {{"trade_no", tradeNo}, {"method", methodId}};
    return answer(_authedPost("/api/v1/user/order/checkout", std::nullopt, std::move(query), false),
                  record<CloudPayModel>);
}

QCoro::Task<CloudOrderModel> CloudRequest::getOrderList()
{
    return answer(_authedGet("/api/v1/user/order/fetch"), record<CloudOrderModel>);
}

// The result comes from the data flag of the answer, not from the success check that succeeded and
// ensuredSuccess use.
QCoro::Task<bool> CloudRequest::cancelOrder(std::string tradeNo)
{
    return answer(_authedPost("/api/v1/user/order/cancel", std::nullopt, {{"trade_no", tradeNo}}), orderCancelled);
}
