#pragma once

#include "cloud/model/cloud_envelope.h"
#include "cloud/model/cloud_record.h"

// Payment methods, order creation, orders, checkout, cancellation and coupons. Amounts are whole
// cents (a percentage coupon's value excepted); times are seconds since the epoch.
namespace cloud_goods_pay_method {
struct Data
{
    CloudRecord::Num id;
    CloudRecord::Text name;
    CloudRecord::Text payment;
    CloudRecord::Text icon;
    CloudRecord::Value handling_fee_fixed;
    CloudRecord::Value handling_fee_percent;

    bool operator==(const Data &) const = default;
    static Data fromJson(const Json &json);
    Json toJson() const;
};
} // namespace cloud_goods_pay_method

using CloudGoodsPayMethod = CloudEnvelope<"CloudGoodsPayMethod", CloudEnvelopeBody::RecordList<cloud_goods_pay_method::Data>>;

using CloudTradeNo = CloudEnvelope<"CloudTradeNo", CloudEnvelopeBody::Text>;

// The amounts and the state every order record carries under the same keys, whether it is an
// entry of the order list, one order's details or one of its surplus orders.
struct CloudOrderAmounts
{
    CloudRecord::Num total_amount;
    CloudRecord::Num handling_amount;
    CloudRecord::Num discount_amount;
    CloudRecord::Num surplus_amount;
    CloudRecord::Num refund_amount;
    CloudRecord::Num balance_amount;

    bool operator==(const CloudOrderAmounts &) const = default;
};

struct CloudOrderState
{
    // 0 waiting for payment, 2 cancelled, anything else completed.
    CloudRecord::Num status;
    CloudRecord::Num commission_status;
    CloudRecord::Num commission_balance;
    CloudRecord::Value actual_commission_balance;

    bool operator==(const CloudOrderState &) const = default;
};

namespace cloud_order_model {
using Plan = CloudPlanRecord<PlanColumn::order>;
struct Data : CloudOrderAmounts, CloudOrderState
{
    CloudRecord::Value invite_user_id;
    CloudRecord::Num plan_id;
    CloudRecord::Value coupon_id;
    CloudRecord::Num payment_id;
    CloudRecord::Num type;
    std::string period;
    std::string trade_no;
    CloudRecord::Value callback_no;
    std::vector<Json> surplus_order_ids;
    CloudRecord::Value paid_at;
    CloudRecord::Num created_at;
    CloudRecord::Num updated_at;
    std::optional<Plan> plan;

    bool operator==(const Data &) const = default;
    static Data fromJson(const Json &json);
    Json toJson() const;
};
} // namespace cloud_order_model

// "status" and "message" must be texts.
using CloudOrderModel = CloudEnvelope<"CloudOrderModel", CloudEnvelopeBody::RecordList<cloud_order_model::Data>,
                                      CloudEnvelopeFields::Required>;

namespace cloud_order_details_model {
using Plan = CloudPlanRecord<PlanColumn::orderDetails>;

// The keys one order and each of its surplus orders begin with.
struct Head
{
    CloudRecord::Num id;
    CloudRecord::Value invite_user_id;
    CloudRecord::Num user_id;
    CloudRecord::Num plan_id;
    CloudRecord::Value coupon_id;
    CloudRecord::Num payment_id;
    CloudRecord::Num type;
    CloudRecord::Text period;
    CloudRecord::Text trade_no;

    bool operator==(const Head &) const = default;
};

struct SurplusOrders : Head, CloudOrderAmounts, CloudOrderState
{
    CloudRecord::Text callback_no;
    CloudRecord::Value surplus_order_ids;
    CloudRecord::Num paid_at;
    CloudRecord::Num created_at;
    CloudRecord::Num updated_at;

    bool operator==(const SurplusOrders &) const = default;
    static SurplusOrders fromJson(const Json &json);
    Json toJson() const;
};

struct Data : Head, CloudOrderAmounts, CloudOrderState
{
    CloudRecord::Value callback_no;
    std::vector<Json> surplus_order_ids;
    CloudRecord::Value paid_at;
    CloudRecord::Num created_at;
    CloudRecord::Num updated_at;
    std::optional<Plan> plan;
    CloudRecord::Num try_out_plan_id;
    std::optional<std::vector<SurplusOrders>> surplus_orders;

    bool operator==(const Data &) const = default;
    static Data fromJson(const Json &json);
    Json toJson() const;
};
} // namespace cloud_order_details_model

using CloudOrderDetailsModel = CloudEnvelope<"CloudOrderDetailsModel", CloudEnvelopeBody::Record<cloud_order_details_model::Data>>;

// The answer of checkout: type -1 settles the order without a payment page (paid when data is
// present); any other type names the payment page in data.
struct CloudPayModel
{
    CloudRecord::Num type;
    CloudRecord::Value data;

    bool operator==(const CloudPayModel &) const = default;
    static CloudPayModel fromJson(const Json &json);
    Json toJson() const;
    bool isPaidWithoutPage() const;
    std::string payUrl() const;
};

using CloudCancelOrderModel = CloudEnvelope<"CloudCancelOrderModel", CloudEnvelopeBody::Flag>;

namespace cloud_coupon_model {
struct Data
{
    CloudRecord::Num id;
    CloudRecord::Text code;
    CloudRecord::Text name;
    // 2: value is a percentage; otherwise a fixed amount in cents.
    CloudRecord::Num type;
    CloudRecord::Num value;
    CloudRecord::Num show;
    CloudRecord::Num limit_use;
    CloudRecord::Num limit_use_with_user;
    CloudRecord::Text limit_plan_ids;
    CloudRecord::Text limit_period;
    CloudRecord::Num started_at;
    CloudRecord::Num ended_at;
    CloudRecord::Num created_at;
    CloudRecord::Num updated_at;

    bool operator==(const Data &) const = default;
    static Data fromJson(const Json &json);
    Json toJson() const;
};
} // namespace cloud_coupon_model

using CloudCouponModel = CloudEnvelope<"CloudCouponModel", CloudEnvelopeBody::Record<cloud_coupon_model::Data>>;
