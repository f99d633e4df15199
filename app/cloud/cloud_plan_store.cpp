// The plan store and order calls of the operator API.
#include "cloud_plan_store.h"

#include "cloud/cloud_api_answers.h"
#include "common/common_print.h"
#include "l10n/fixed_texts.h"

using namespace cloud_answers;

namespace {

// A plan's details; an answer that cannot be read becomes a failed record that says why.
CloudGoodsDetailsModel goodsDetails(const Json &body)
{
    std::string failure;
    try {
        // A body that is still not an object after orEmptyObject is thrown on purpose, so it ends
        // in the same failed record as any other unreadable answer.
        const Json object = orEmptyObject(body);
        if (!object.is_object())
            throw CloudParseError("cloud record: the answer is not an object");
        return CloudGoodsDetailsModel::fromJson(object);
    } catch (const std::exception &error) {
        // The text is copied because the exception object is gone once the handler ends.
        failure = error.what();
    }
    commonPrint().log("getGoodsDetails parse error: " + failure);
    // The caller gets a normal return with status "error", a message for the user and the parser's
    // own text in error, so it has to look at status and not wait for an exception.
    CloudGoodsDetailsModel failed;
    failed.status = "error";
    failed.message = FixedText::planDetailsUnreadable;
    failed.error = Json(failure);
    return failed;
}

// An answer without data gives an empty string, so an empty result means that no trade number
// came.
std::string tradeNoOf(const Json &body)
{
    return readRecord<CloudTradeNo>(body).data.value_or(std::string());
}

// Missing data counts as not cancelled; only an explicit true in the answer reports success.
bool orderCancelled(const Json &body)
{
    return readRecord<CloudCancelOrderModel>(orEmptyObject(body)).data.value_or(false);
}

} // namespace

QCoro::Task<CloudGoodsModel> CloudPlanStore::getGoodsList()
{
    return answer(m_transport._authedGet("/api/v1/user/plan/fetch"), recordOrEmpty<CloudGoodsModel>);
}

QCoro::Task<CloudGoodsDetailsModel> CloudPlanStore::getGoodsDetails(Json id)
{
    // The path is the one getGoodsList uses; the id in the query is what asks for a single plan.
    return answer(m_transport._authedGet("/api/v1/user/plan/fetch", {{"id", numberText(id)}}), goodsDetails);
}

QCoro::Task<CloudGoodsPayMethod> CloudPlanStore::getPayMethod()
{
    return answer(m_transport._authedGet("/api/v1/user/order/getPaymentMethod"), record<CloudGoodsPayMethod>);
}

QCoro::Task<CloudCouponModel> CloudPlanStore::checkCoupon(std::string code, Json planId)
{
    QueryItems query = {{"code", code}, {"plan_id", numberText(planId)}};
    return answer(m_transport._authedPost("/api/v1/user/coupon/check", std::nullopt, std::move(query)),
                  recordOrEmpty<CloudCouponModel>);
}

QCoro::Task<std::string> CloudPlanStore::getTradeNo(std::string period, Json planId, std::string couponCode)
{
    QueryItems query = {{"plan_id", numberText(planId)}, {"period", period}};
    // The coupon goes along only when there is one: an empty code leaves two query items, plan_id
    // and period, and any other code makes three.
    if (!couponCode.empty())
        query.emplace_back("coupon_code", couponCode);
    return answer(m_transport._authedPost("/api/v1/user/order/save", std::nullopt, std::move(query), false), tradeNoOf);
}

QCoro::Task<CloudOrderDetailsModel> CloudPlanStore::getOrderDetails(std::string tradeNo)
{
    return answer(m_transport._authedGet("/api/v1/user/order/detail", {{"trade_no", tradeNo}}), record<CloudOrderDetailsModel>);
}

QCoro::Task<CloudPayModel> CloudPlanStore::getPayUrl(std::string tradeNo, std::string methodId)
{
    // Takes the number getTradeNo returned, so the order has to be saved before its checkout.
    QueryItems query = {{"trade_no", tradeNo}, {"method", methodId}};
    return answer(m_transport._authedPost("/api/v1/user/order/checkout", std::nullopt, std::move(query), false),
                  record<CloudPayModel>);
}

QCoro::Task<CloudOrderModel> CloudPlanStore::getOrderList()
{
    return answer(m_transport._authedGet("/api/v1/user/order/fetch"), record<CloudOrderModel>);
}

QCoro::Task<bool> CloudPlanStore::cancelOrder(std::string tradeNo)
{
    return answer(m_transport._authedPost("/api/v1/user/order/cancel", std::nullopt, {{"trade_no", tradeNo}}), orderCancelled);
}
