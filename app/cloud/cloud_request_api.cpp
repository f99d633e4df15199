// The account, plan, referral, ticket and order calls of the operator API.
#include "cloud_request.h"

#include "cloud/cloud_errors.h"
#include "common/common_print.h"

namespace {

using Query = std::vector<std::pair<std::string, std::string>>;

// An empty body counts as an empty object where the call says so.
Json orEmptyObject(const Json &body)
{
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
        throw;
    } catch (const std::exception &error) {
        throw CloudParseError(error.what());
    }
}

// A flag answer: data as a boolean, false when absent or null.
bool flagData(const Json &body)
{
    const Json o = orEmptyObject(body);
    if (!o.is_object())
        throw CloudParseError("cloud record: the answer is not an object");
    const auto data = o.find("data");
    if (data == o.end() || data->is_null())
        return false;
    if (!data->is_boolean())
        throw CloudParseError("cloud record: data is not a flag");
    return data->get<bool>();
}

std::string numberText(const Json &number)
{
    return cloudTextForm(number);
}

QCoro::Task<Json> passport(CloudRequest &cloud, std::string path, Query query, bool idempotent)
{
    CloudRequest::ApiCall call;
    call.method = "POST";
    call.path = std::move(path);
    call.query = std::move(query);
    call.authenticated = false;
    call.idempotent = idempotent;
    auto pending = cloud._api(std::move(call));
    co_return co_await std::move(pending);
}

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

} // namespace

QCoro::Task<bool> CloudRequest::sendEmail(std::string email)
{
    std::string path = "/api/v1/passport/comm/sendEmailVerify";
    Query query = {{"email", email}};
    auto pending = passport(*this, std::move(path), std::move(query), true);
    const Json body = co_await std::move(pending);
    co_return flagData(body);
}

QCoro::Task<CloudLoginModel> CloudRequest::login(std::string email, std::string password)
{
    std::string path = "/api/v1/passport/auth/login";
    Query query = {{"email", email}, {"password", password}};
    auto pending = passport(*this, std::move(path), std::move(query), true);
    const Json body = co_await std::move(pending);
    co_return readRecord<CloudLoginModel>(orEmptyObject(body));
}

QCoro::Task<CloudLoginModel> CloudRequest::register_(std::string emailCode, std::string email, std::string inviteCode,
                                                     std::string password)
{
    std::string path = "/api/v1/passport/auth/register";
    Query query = {{"email", email}, {"password", password}, {"email_code", emailCode}, {"invite_code", inviteCode}};
    auto pending = passport(*this, std::move(path), std::move(query), false);
    const Json body = co_await std::move(pending);
    co_return readRecord<CloudLoginModel>(orEmptyObject(body));
}

QCoro::Task<bool> CloudRequest::resetPwd(std::string emailCode, std::string email, std::string password)
{
    std::string path = "/api/v1/passport/auth/forget";
    Query query = {{"email", email}, {"password", password}, {"email_code", emailCode}};
    auto pending = passport(*this, std::move(path), std::move(query), true);
    const Json body = co_await std::move(pending);
    co_return flagData(body);
}

QCoro::Task<CloudSubscribeModel> CloudRequest::getSubscribe()
{
    std::string path = "/api/v1/user/getSubscribe";
    auto pending = _authedGet(std::move(path));
    const Json body = co_await std::move(pending);
    co_return readRecord<CloudSubscribeModel>(body);
}

QCoro::Task<CloudGoodsModel> CloudRequest::getGoodsList()
{
    std::string path = "/api/v1/user/plan/fetch";
    auto pending = _authedGet(std::move(path));
    const Json body = co_await std::move(pending);
    co_return readRecord<CloudGoodsModel>(orEmptyObject(body));
}

QCoro::Task<CloudGoodsDetailsModel> CloudRequest::getGoodsDetails(Json id)
{
    std::string path = "/api/v1/user/plan/fetch";
    Query query = {{"id", numberText(id)}};
    auto pending = _authedGet(std::move(path), std::move(query));
    const Json body = co_await std::move(pending);
    std::string failure;
    try {
        const Json object = orEmptyObject(body);
        if (!object.is_object())
            throw CloudParseError("cloud record: the answer is not an object");
        co_return CloudGoodsDetailsModel::fromJson(object);
    } catch (const std::exception &error) {
        failure = error.what();
    }
    commonPrint().log("getGoodsDetails parse error: " + failure);
    CloudGoodsDetailsModel failed;
    failed.status = "error";
    failed.message = "商品详情解析失败";
    failed.error = Json(failure);
    co_return failed;
}

QCoro::Task<CloudInviteWelfareModel> CloudRequest::getInviteWelfare()
{
    std::string path = "/api/v1/user/invite/fetch";
    auto pending = _authedGet(std::move(path));
    const Json body = co_await std::move(pending);
    co_return readRecord<CloudInviteWelfareModel>(orEmptyObject(body));
}

QCoro::Task<bool> CloudRequest::createInviteCode()
{
    std::string path = "/api/v1/user/invite/save";
    auto pending = _authedGet(std::move(path));
    const Json body = co_await std::move(pending);
    co_return _isApiSuccess(body);
}

QCoro::Task<CloudInviteUsersModel> CloudRequest::getInviteUsers()
{
    std::string path = "/api/v1/user/invite/details";
    auto pending = _authedGet(std::move(path));
    const Json body = co_await std::move(pending);
    co_return readRecord<CloudInviteUsersModel>(orEmptyObject(body));
}

QCoro::Task<double> CloudRequest::getUserCommissionBalance()
{
    std::string path = "/api/v1/user/info";
    auto pending = _authedGet(std::move(path));
    const Json body = co_await std::move(pending);
    if (!body.is_object())
        co_return 0.0;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        co_return 0.0;
    const auto balance = data->find("commission_balance");
    co_return balance == data->end() ? 0.0 : numberOrParsed(*balance);
}

QCoro::Task<bool> CloudRequest::transferCommissionToBalance(long long amount)
{
    Json data = Json::object();
    data["transfer_amount"] = amount;
    std::string path = "/api/v1/user/transfer";
    auto pending = _authedPost(std::move(path), std::move(data), Query(), false);
    const Json body = co_await std::move(pending);
    co_return _isApiSuccess(body);
}

QCoro::Task<CloudTicketListModel> CloudRequest::getTicketList()
{
    std::string path = "/api/v1/user/ticket/fetch";
    auto pending = _authedGet(std::move(path));
    const Json body = co_await std::move(pending);
    co_return readRecord<CloudTicketListModel>(orEmptyObject(body));
}

QCoro::Task<CloudTicketDetailModel> CloudRequest::getTicketDetail(Json id)
{
    std::string path = "/api/v1/user/ticket/fetch";
    Query query = {{"id", numberText(id)}};
    auto pending = _authedGet(std::move(path), std::move(query));
    const Json body = co_await std::move(pending);
    co_return readRecord<CloudTicketDetailModel>(orEmptyObject(body));
}

QCoro::Task<bool> CloudRequest::createTicket(int level, std::string message, std::string subject)
{
    Json data = Json::object();
    data["subject"] = subject;
    data["level"] = level;
    data["message"] = message;
    std::string path = "/api/v1/user/ticket/save";
    auto pending = _authedPost(std::move(path), std::move(data), Query(), false);
    const Json body = co_await std::move(pending);
    _ensureApiSuccess(body);
    co_return true;
}

QCoro::Task<bool> CloudRequest::replyTicket(Json id, std::string message)
{
    Json data = Json::object();
    data["id"] = id;
    data["message"] = message;
    std::string path = "/api/v1/user/ticket/reply";
    auto pending = _authedPost(std::move(path), std::move(data), Query(), false);
    const Json body = co_await std::move(pending);
    _ensureApiSuccess(body);
    co_return true;
}

QCoro::Task<bool> CloudRequest::closeTicket(Json id)
{
    Json data = Json::object();
    data["id"] = id;
    std::string path = "/api/v1/user/ticket/close";
    auto pending = _authedPost(std::move(path), std::move(data), Query(), false);
    const Json body = co_await std::move(pending);
    _ensureApiSuccess(body);
    co_return true;
}

QCoro::Task<CloudGoodsPayMethod> CloudRequest::getPayMethod()
{
    std::string path = "/api/v1/user/order/getPaymentMethod";
    auto pending = _authedGet(std::move(path));
    const Json body = co_await std::move(pending);
    co_return readRecord<CloudGoodsPayMethod>(body);
}

QCoro::Task<CloudCouponModel> CloudRequest::checkCoupon(std::string code, Json planId)
{
    std::string path = "/api/v1/user/coupon/check";
    Query query = {{"code", code}, {"plan_id", numberText(planId)}};
    auto pending = _authedPost(std::move(path), std::nullopt, std::move(query));
    const Json body = co_await std::move(pending);
    co_return readRecord<CloudCouponModel>(orEmptyObject(body));
}

QCoro::Task<std::string> CloudRequest::getTradeNo(std::string period, Json planId, std::string couponCode)
{
    Query query = {{"plan_id", numberText(planId)}, {"period", period}};
    if (!couponCode.empty())
        query.emplace_back("coupon_code", couponCode);
    std::string path = "/api/v1/user/order/save";
    auto pending = _authedPost(std::move(path), std::nullopt, std::move(query), false);
    const Json body = co_await std::move(pending);
    const CloudTradeNo answer = readRecord<CloudTradeNo>(body);
    co_return answer.data.value_or(std::string());
}

QCoro::Task<CloudOrderDetailsModel> CloudRequest::getOrderDetails(std::string tradeNo)
{
    std::string path = "/api/v1/user/order/detail";
    Query query = {{"trade_no", tradeNo}};
    auto pending = _authedGet(std::move(path), std::move(query));
    const Json body = co_await std::move(pending);
    co_return readRecord<CloudOrderDetailsModel>(body);
}

QCoro::Task<CloudPayModel> CloudRequest::getPayUrl(std::string tradeNo, std::string methodId)
{
    std::string path = "/api/v1/user/order/checkout";
    Query query = {{"trade_no", tradeNo}, {"method", methodId}};
    auto pending = _authedPost(std::move(path), std::nullopt, std::move(query), false);
    const Json body = co_await std::move(pending);
    co_return readRecord<CloudPayModel>(body);
}

QCoro::Task<CloudOrderModel> CloudRequest::getOrderList()
{
    std::string path = "/api/v1/user/order/fetch";
    auto pending = _authedGet(std::move(path));
    const Json body = co_await std::move(pending);
    co_return readRecord<CloudOrderModel>(body);
}

QCoro::Task<bool> CloudRequest::cancelOrder(std::string tradeNo)
{
    std::string path = "/api/v1/user/order/cancel";
    Query query = {{"trade_no", tradeNo}};
    auto pending = _authedPost(std::move(path), std::nullopt, std::move(query));
    const Json body = co_await std::move(pending);
    const CloudCancelOrderModel answer = readRecord<CloudCancelOrderModel>(orEmptyObject(body));
    co_return answer.data.value_or(false);
}
