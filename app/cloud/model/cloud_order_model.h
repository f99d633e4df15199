#pragma once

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

struct CloudGoodsPayMethod
{
    CloudRecord::Text status;
    CloudRecord::Text message;
    std::optional<std::vector<cloud_goods_pay_method::Data>> data;
    CloudRecord::Value error;

    bool operator==(const CloudGoodsPayMethod &) const = default;
    static CloudGoodsPayMethod fromJson(const Json &json);
    Json toJson() const;
};

struct CloudTradeNo
{
    CloudRecord::Text status;
    CloudRecord::Text message;
    CloudRecord::Text data;
    CloudRecord::Value error;

    bool operator==(const CloudTradeNo &) const = default;
    static CloudTradeNo fromJson(const Json &json);
    Json toJson() const;
};

namespace cloud_order_model {
using Plan = CloudPlanRecord<PlanColumn::order>;
struct Data
{
    CloudRecord::Value invite_user_id;
    CloudRecord::Num plan_id;
    CloudRecord::Value coupon_id;
    CloudRecord::Num payment_id;
    CloudRecord::Num type;
    std::string period;
    std::string trade_no;
    CloudRecord::Value callback_no;
    CloudRecord::Num total_amount;
    CloudRecord::Num handling_amount;
    CloudRecord::Num discount_amount;
    CloudRecord::Num surplus_amount;
    CloudRecord::Num refund_amount;
    CloudRecord::Num balance_amount;
    std::vector<Json> surplus_order_ids;
    // 0 waiting for payment, 2 cancelled, anything else completed.
    CloudRecord::Num status;
    CloudRecord::Num commission_status;
    CloudRecord::Num commission_balance;
    CloudRecord::Value actual_commission_balance;
    CloudRecord::Value paid_at;
    CloudRecord::Num created_at;
    CloudRecord::Num updated_at;
    std::optional<Plan> plan;

    bool operator==(const Data &) const = default;
    static Data fromJson(const Json &json);
    Json toJson() const;
};
} // namespace cloud_order_model

struct CloudOrderModel
{
    std::string status;
    std::string message;
    std::optional<std::vector<cloud_order_model::Data>> data;
    CloudRecord::Value error;

    bool operator==(const CloudOrderModel &) const = default;
    static CloudOrderModel fromJson(const Json &json);
    Json toJson() const;
};

namespace cloud_order_details_model {
using Plan = CloudPlanRecord<PlanColumn::orderDetails>;

struct SurplusOrders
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
    CloudRecord::Text callback_no;
    CloudRecord::Num total_amount;
    CloudRecord::Num handling_amount;
    CloudRecord::Num discount_amount;
    CloudRecord::Num surplus_amount;
    CloudRecord::Num refund_amount;
    CloudRecord::Num balance_amount;
    CloudRecord::Value surplus_order_ids;
    CloudRecord::Num status;
    CloudRecord::Num commission_status;
    CloudRecord::Num commission_balance;
    CloudRecord::Value actual_commission_balance;
    CloudRecord::Num paid_at;
    CloudRecord::Num created_at;
    CloudRecord::Num updated_at;

    bool operator==(const SurplusOrders &) const = default;
    static SurplusOrders fromJson(const Json &json);
    Json toJson() const;
};

struct Data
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
    CloudRecord::Value callback_no;
    CloudRecord::Num total_amount;
    CloudRecord::Num handling_amount;
    CloudRecord::Num discount_amount;
    CloudRecord::Num surplus_amount;
    CloudRecord::Num refund_amount;
    CloudRecord::Num balance_amount;
    std::vector<Json> surplus_order_ids;
    CloudRecord::Num status;
    CloudRecord::Num commission_status;
    CloudRecord::Num commission_balance;
    CloudRecord::Value actual_commission_balance;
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

struct CloudOrderDetailsModel
{
    CloudRecord::Text status;
    CloudRecord::Text message;
    std::optional<cloud_order_details_model::Data> data;
    CloudRecord::Value error;

    bool operator==(const CloudOrderDetailsModel &) const = default;
    static CloudOrderDetailsModel fromJson(const Json &json);
    Json toJson() const;
};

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

struct CloudCancelOrderModel
{
    CloudRecord::Text status;
    CloudRecord::Text message;
    std::optional<bool> data;
    CloudRecord::Value error;

    bool operator==(const CloudCancelOrderModel &) const = default;
    static CloudCancelOrderModel fromJson(const Json &json);
    Json toJson() const;
};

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

struct CloudCouponModel
{
    CloudRecord::Text status;
    CloudRecord::Text message;
    std::optional<cloud_coupon_model::Data> data;
    CloudRecord::Value error;

    bool operator==(const CloudCouponModel &) const = default;
    static CloudCouponModel fromJson(const Json &json);
    Json toJson() const;
};
