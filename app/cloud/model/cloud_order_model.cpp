#include "cloud_order_model.h"

#include "cloud/cloud_errors.h"

using namespace CloudRecord;

cloud_goods_pay_method::Data cloud_goods_pay_method::Data::fromJson(const Json &json)
{
    const Json &o = object(json, "data");
    cloud_goods_pay_method::Data r;
    r.id = number(o, "id");
    r.name = text(o, "name");
    r.payment = text(o, "payment");
    r.icon = text(o, "icon");
    r.handling_fee_fixed = value(o, "handling_fee_fixed");
    r.handling_fee_percent = value(o, "handling_fee_percent");
    return r;
}

Json cloud_goods_pay_method::Data::toJson() const
{
    Json o = Json::object();
    o["id"] = write(id);
    o["name"] = write(name);
    o["payment"] = write(payment);
    o["icon"] = write(icon);
    o["handling_fee_fixed"] = write(handling_fee_fixed);
    o["handling_fee_percent"] = write(handling_fee_percent);
    return o;
}

cloud_order_model::Data cloud_order_model::Data::fromJson(const Json &json)
{
    const Json &o = object(json, "data");
    cloud_order_model::Data r;
    r.invite_user_id = value(o, "invite_user_id");
    r.plan_id = number(o, "plan_id");
    r.coupon_id = value(o, "coupon_id");
    r.payment_id = number(o, "payment_id");
    r.type = number(o, "type");
    r.period = requiredText(o, "period");
    r.trade_no = requiredText(o, "trade_no");
    r.callback_no = value(o, "callback_no");
    r.total_amount = number(o, "total_amount");
    r.handling_amount = number(o, "handling_amount");
    r.discount_amount = number(o, "discount_amount");
    r.surplus_amount = number(o, "surplus_amount");
    r.refund_amount = number(o, "refund_amount");
    r.balance_amount = number(o, "balance_amount");
    r.surplus_order_ids = numberList(o, "surplus_order_ids");
    r.status = number(o, "status");
    r.commission_status = number(o, "commission_status");
    r.commission_balance = number(o, "commission_balance");
    r.actual_commission_balance = value(o, "actual_commission_balance");
    r.paid_at = value(o, "paid_at");
    r.created_at = number(o, "created_at");
    r.updated_at = number(o, "updated_at");
    if (const Json *v = find(o, "plan"))
        r.plan = cloud_order_model::Plan::fromJson(*v);
    return r;
}

Json cloud_order_model::Data::toJson() const
{
    Json o = Json::object();
    o["invite_user_id"] = write(invite_user_id);
    o["plan_id"] = write(plan_id);
    o["coupon_id"] = write(coupon_id);
    o["payment_id"] = write(payment_id);
    o["type"] = write(type);
    o["period"] = period;
    o["trade_no"] = trade_no;
    o["callback_no"] = write(callback_no);
    o["total_amount"] = write(total_amount);
    o["handling_amount"] = write(handling_amount);
    o["discount_amount"] = write(discount_amount);
    o["surplus_amount"] = write(surplus_amount);
    o["refund_amount"] = write(refund_amount);
    o["balance_amount"] = write(balance_amount);
    o["surplus_order_ids"] = write(surplus_order_ids);
    o["status"] = write(status);
    o["commission_status"] = write(commission_status);
    o["commission_balance"] = write(commission_balance);
    o["actual_commission_balance"] = write(actual_commission_balance);
    o["paid_at"] = write(paid_at);
    o["created_at"] = write(created_at);
    o["updated_at"] = write(updated_at);
    if (plan)
        o["plan"] = plan->toJson();
    return o;
}

cloud_order_details_model::SurplusOrders cloud_order_details_model::SurplusOrders::fromJson(const Json &json)
{
    const Json &o = object(json, "surplus_orders");
    cloud_order_details_model::SurplusOrders r;
    r.id = number(o, "id");
    r.invite_user_id = value(o, "invite_user_id");
    r.user_id = number(o, "user_id");
    r.plan_id = number(o, "plan_id");
    r.coupon_id = value(o, "coupon_id");
    r.payment_id = number(o, "payment_id");
    r.type = number(o, "type");
    r.period = text(o, "period");
    r.trade_no = text(o, "trade_no");
    r.callback_no = text(o, "callback_no");
    r.total_amount = number(o, "total_amount");
    r.handling_amount = number(o, "handling_amount");
    r.discount_amount = number(o, "discount_amount");
    r.surplus_amount = number(o, "surplus_amount");
    r.refund_amount = number(o, "refund_amount");
    r.balance_amount = number(o, "balance_amount");
    r.surplus_order_ids = value(o, "surplus_order_ids");
    r.status = number(o, "status");
    r.commission_status = number(o, "commission_status");
    r.commission_balance = number(o, "commission_balance");
    r.actual_commission_balance = value(o, "actual_commission_balance");
    r.paid_at = number(o, "paid_at");
    r.created_at = number(o, "created_at");
    r.updated_at = number(o, "updated_at");
    return r;
}

Json cloud_order_details_model::SurplusOrders::toJson() const
{
    Json o = Json::object();
    o["id"] = write(id);
    o["invite_user_id"] = write(invite_user_id);
    o["user_id"] = write(user_id);
    o["plan_id"] = write(plan_id);
    o["coupon_id"] = write(coupon_id);
    o["payment_id"] = write(payment_id);
    o["type"] = write(type);
    o["period"] = write(period);
    o["trade_no"] = write(trade_no);
    o["callback_no"] = write(callback_no);
    o["total_amount"] = write(total_amount);
    o["handling_amount"] = write(handling_amount);
    o["discount_amount"] = write(discount_amount);
    o["surplus_amount"] = write(surplus_amount);
    o["refund_amount"] = write(refund_amount);
    o["balance_amount"] = write(balance_amount);
    o["surplus_order_ids"] = write(surplus_order_ids);
    o["status"] = write(status);
    o["commission_status"] = write(commission_status);
    o["commission_balance"] = write(commission_balance);
    o["actual_commission_balance"] = write(actual_commission_balance);
    o["paid_at"] = write(paid_at);
    o["created_at"] = write(created_at);
    o["updated_at"] = write(updated_at);
    return o;
}

cloud_order_details_model::Data cloud_order_details_model::Data::fromJson(const Json &json)
{
    const Json &o = object(json, "data");
    cloud_order_details_model::Data r;
    r.id = number(o, "id");
    r.invite_user_id = value(o, "invite_user_id");
    r.user_id = number(o, "user_id");
    r.plan_id = number(o, "plan_id");
    r.coupon_id = value(o, "coupon_id");
    r.payment_id = number(o, "payment_id");
    r.type = number(o, "type");
    r.period = text(o, "period");
    r.trade_no = text(o, "trade_no");
    r.callback_no = value(o, "callback_no");
    r.total_amount = number(o, "total_amount");
    r.handling_amount = number(o, "handling_amount");
    r.discount_amount = number(o, "discount_amount");
    r.surplus_amount = number(o, "surplus_amount");
    r.refund_amount = number(o, "refund_amount");
    r.balance_amount = number(o, "balance_amount");
    r.surplus_order_ids = numberList(o, "surplus_order_ids");
    r.status = number(o, "status");
    r.commission_status = number(o, "commission_status");
    r.commission_balance = number(o, "commission_balance");
    r.actual_commission_balance = value(o, "actual_commission_balance");
    r.paid_at = value(o, "paid_at");
    r.created_at = number(o, "created_at");
    r.updated_at = number(o, "updated_at");
    if (const Json *v = find(o, "plan"))
        r.plan = cloud_order_details_model::Plan::fromJson(*v);
    r.try_out_plan_id = number(o, "try_out_plan_id");
    if (const Json *v = find(o, "surplus_orders"))
        r.surplus_orders = strictList<cloud_order_details_model::SurplusOrders>(*v, "surplus_orders", &cloud_order_details_model::SurplusOrders::fromJson);
    return r;
}

Json cloud_order_details_model::Data::toJson() const
{
    Json o = Json::object();
    o["id"] = write(id);
    o["invite_user_id"] = write(invite_user_id);
    o["user_id"] = write(user_id);
    o["plan_id"] = write(plan_id);
    o["coupon_id"] = write(coupon_id);
    o["payment_id"] = write(payment_id);
    o["type"] = write(type);
    o["period"] = write(period);
    o["trade_no"] = write(trade_no);
    o["callback_no"] = write(callback_no);
    o["total_amount"] = write(total_amount);
    o["handling_amount"] = write(handling_amount);
    o["discount_amount"] = write(discount_amount);
    o["surplus_amount"] = write(surplus_amount);
    o["refund_amount"] = write(refund_amount);
    o["balance_amount"] = write(balance_amount);
    o["surplus_order_ids"] = write(surplus_order_ids);
    o["status"] = write(status);
    o["commission_status"] = write(commission_status);
    o["commission_balance"] = write(commission_balance);
    o["actual_commission_balance"] = write(actual_commission_balance);
    o["paid_at"] = write(paid_at);
    o["created_at"] = write(created_at);
    o["updated_at"] = write(updated_at);
    if (plan)
        o["plan"] = plan->toJson();
    o["try_out_plan_id"] = write(try_out_plan_id);
    if (surplus_orders) {
        Json list = Json::array();
        for (const auto &item : *surplus_orders)
            list.push_back(item.toJson());
        o["surplus_orders"] = std::move(list);
    }
    return o;
}

CloudPayModel CloudPayModel::fromJson(const Json &json)
{
    const Json &o = object(json, "CloudPayModel");
    CloudPayModel r;
    r.type = number(o, "type");
    r.data = value(o, "data");
    return r;
}

Json CloudPayModel::toJson() const
{
    Json o = Json::object();
    o["type"] = write(type);
    o["data"] = write(data);
    return o;
}

cloud_coupon_model::Data cloud_coupon_model::Data::fromJson(const Json &json)
{
    const Json &o = object(json, "data");
    cloud_coupon_model::Data r;
    r.id = number(o, "id");
    r.code = text(o, "code");
    r.name = text(o, "name");
    r.type = number(o, "type");
    r.value = number(o, "value");
    r.show = number(o, "show");
    r.limit_use = number(o, "limit_use");
    r.limit_use_with_user = number(o, "limit_use_with_user");
    r.limit_plan_ids = text(o, "limit_plan_ids");
    r.limit_period = text(o, "limit_period");
    r.started_at = number(o, "started_at");
    r.ended_at = number(o, "ended_at");
    r.created_at = number(o, "created_at");
    r.updated_at = number(o, "updated_at");
    return r;
}

Json cloud_coupon_model::Data::toJson() const
{
    Json o = Json::object();
    o["id"] = write(id);
    o["code"] = write(code);
    o["name"] = write(name);
    o["type"] = write(type);
    o["value"] = write(value);
    o["show"] = write(show);
    o["limit_use"] = write(limit_use);
    o["limit_use_with_user"] = write(limit_use_with_user);
    o["limit_plan_ids"] = write(limit_plan_ids);
    o["limit_period"] = write(limit_period);
    o["started_at"] = write(started_at);
    o["ended_at"] = write(ended_at);
    o["created_at"] = write(created_at);
    o["updated_at"] = write(updated_at);
    return o;
}

bool CloudPayModel::isPaidWithoutPage() const
{
    return type && type->is_number() && type->get<double>() == -1.0 && data.has_value();
}

std::string CloudPayModel::payUrl() const
{
    return data ? cloudTextForm(*data) : std::string();
}
