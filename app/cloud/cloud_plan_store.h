#pragma once

#include <string>

#include <qcoro/qcorotask.h>

#include "cloud/model/cloud_goods_model.h"
#include "cloud/model/cloud_order_model.h"
#include "models/json_reader.h"

class CloudTransport;

// The plan store and order calls of the operator API: plans, payment methods, coupons, orders and
// their checkout.
class CloudPlanStore
{
public:
    // The transport outlives this part.
    explicit CloudPlanStore(CloudTransport &transport) : m_transport(transport) {}

    QCoro::Task<CloudGoodsModel> getGoodsList();
    QCoro::Task<CloudGoodsDetailsModel> getGoodsDetails(Json id);
    QCoro::Task<CloudGoodsPayMethod> getPayMethod();
    QCoro::Task<CloudCouponModel> checkCoupon(std::string code, Json planId);
    QCoro::Task<std::string> getTradeNo(std::string period, Json planId, std::string couponCode);
    QCoro::Task<CloudOrderDetailsModel> getOrderDetails(std::string tradeNo);
    QCoro::Task<CloudPayModel> getPayUrl(std::string tradeNo, std::string methodId);
    QCoro::Task<CloudOrderModel> getOrderList();
    QCoro::Task<bool> cancelOrder(std::string tradeNo);

private:
    CloudTransport &m_transport;
};
