/*
 * Maps payment methods, orders, checkout answers and coupons between JSON and their records. Each
 * record has a field table, a generic lambda that hands every key, member and reader to io;
 * readFields and writeFields run the same table, so both directions share keys and order. Tables
 * for runs of keys that several order records share are called from inside the larger tables. Two
 * small methods at the end interpret a checkout answer.
 */
#include "cloud_order_model.h"

#include "cloud/cloud_errors.h"

using namespace CloudRecord;

namespace {

// The keys of each record in the order of the wire format, with how each is read.
constexpr auto payMethodFields = [](auto &r, const auto &io) {
    io("id", r.id, number);
    io("name", r.name, text);
    io("payment", r.payment, text);
    io("icon", r.icon, text);
    // The fees use the value reader, which keeps whatever JSON arrives instead of requiring a
    // number.
    io("handling_fee_fixed", r.handling_fee_fixed, value);
    io("handling_fee_percent", r.handling_fee_percent, value);
};

// The runs of keys every order record has (CloudOrderAmounts, CloudOrderState), read the same way
// in each.
constexpr auto amountFields = [](auto &r, const auto &io) {
    // Works on any record that has these members; the order records inherit them from
    // CloudOrderAmounts, so r.total_amount resolves to the base's field.
    io("total_amount", r.total_amount, number);
    io("handling_amount", r.handling_amount, number);
    io("discount_amount", r.discount_amount, number);
    io("surplus_amount", r.surplus_amount, number);
    io("refund_amount", r.refund_amount, number);
    io("balance_amount", r.balance_amount, number);
};

constexpr auto statusFields = [](auto &r, const auto &io) {
    io("status", r.status, number);
    io("commission_status", r.commission_status, number);
    io("commission_balance", r.commission_balance, number);
    // Kept as raw JSON, unlike the three numbers before it.
    io("actual_commission_balance", r.actual_commission_balance, value);
};

constexpr auto orderFields = [](auto &r, const auto &io) {
    io("invite_user_id", r.invite_user_id, value);
    io("plan_id", r.plan_id, number);
    io("coupon_id", r.coupon_id, value);
    io("payment_id", r.payment_id, number);
    io("type", r.type, number);
    // Period and trade number are plain strings in the list's record, with no absent state, so
    // they are read as required; the details records read the same keys as optional texts.
    io("period", r.period, requiredText);
    io("trade_no", r.trade_no, requiredText);
    io("callback_no", r.callback_no, value);
    // Called at this point, not at the start or end, because the amounts sit between callback_no
    // and surplus_order_ids in the wire order.
    amountFields(r, io);
    io("surplus_order_ids", r.surplus_order_ids, numberList);
    statusFields(r, io);
    io("paid_at", r.paid_at, value);
    io("created_at", r.created_at, number);
    io("updated_at", r.updated_at, number);
    io("plan", r.plan, nested<cloud_order_model::Plan>);
};

// cloud_order_details_model::Head.
constexpr auto orderHeadFields = [](auto &r, const auto &io) {
    // Both details tables call this first, so a change here affects the order and its surplus
    // orders alike.
    io("id", r.id, number);
    io("invite_user_id", r.invite_user_id, value);
    io("user_id", r.user_id, number);
    io("plan_id", r.plan_id, number);
    io("coupon_id", r.coupon_id, value);
    io("payment_id", r.payment_id, number);
    io("type", r.type, number);
    io("period", r.period, text);
    io("trade_no", r.trade_no, text);
};

constexpr auto surplusOrderFields = [](auto &r, const auto &io) {
    orderHeadFields(r, io);
    // Here callback_no is a text, surplus_order_ids raw JSON and paid_at a number, while the
    // details table below reads them as raw JSON, a number list and raw JSON. The members are
    // typed to match, which is why these keys are not in a shared table.
    io("callback_no", r.callback_no, text);
    amountFields(r, io);
    io("surplus_order_ids", r.surplus_order_ids, value);
    statusFields(r, io);
    io("paid_at", r.paid_at, number);
    io("created_at", r.created_at, number);
    io("updated_at", r.updated_at, number);
};

constexpr auto orderDetailsFields = [](auto &r, const auto &io) {
    orderHeadFields(r, io);
    io("callback_no", r.callback_no, value);
    amountFields(r, io);
    io("surplus_order_ids", r.surplus_order_ids, numberList);
    statusFields(r, io);
    io("paid_at", r.paid_at, value);
    io("created_at", r.created_at, number);
    io("updated_at", r.updated_at, number);
    // The plan is a nested record with its own column set, so it is not interchangeable with the
    // plan of the order list.
    io("plan", r.plan, nested<cloud_order_details_model::Plan>);
    io("try_out_plan_id", r.try_out_plan_id, number);
    io("surplus_orders", r.surplus_orders, nestedList<cloud_order_details_model::SurplusOrders>);
};

constexpr auto payFields = [](auto &r, const auto &io) {
    io("type", r.type, number);
    // Raw JSON, because the meaning of data depends on type; isPaidWithoutPage() and payUrl()
    // interpret it.
    io("data", r.data, value);
};

constexpr auto couponFields = [](auto &r, const auto &io) {
    io("id", r.id, number);
    io("code", r.code, text);
    io("name", r.name, text);
    io("type", r.type, number);
    // r.value is the coupon's own member; the reader called value, used in other tables, is not
    // involved here.
    io("value", r.value, number);
    io("show", r.show, number);
    io("limit_use", r.limit_use, number);
    io("limit_use_with_user", r.limit_use_with_user, number);
    io("limit_plan_ids", r.limit_plan_ids, text);
    io("limit_period", r.limit_period, text);
    io("started_at", r.started_at, number);
    io("ended_at", r.ended_at, number);
    io("created_at", r.created_at, number);
    io("updated_at", r.updated_at, number);
};

} // namespace

// The input must be an object, and "data" is the name given for it in parse errors. The other
// fromJson methods below follow the same pattern with their own name and table.
cloud_goods_pay_method::Data cloud_goods_pay_method::Data::fromJson(const Json &json)
{
    return readFields<cloud_goods_pay_method::Data>(object(json, "data"), payMethodFields);
}

Json cloud_goods_pay_method::Data::toJson() const
{
    return writeFields(*this, payMethodFields);
}

cloud_order_model::Data cloud_order_model::Data::fromJson(const Json &json)
{
    return readFields<cloud_order_model::Data>(object(json, "data"), orderFields);
}

Json cloud_order_model::Data::toJson() const
{
    return writeFields(*this, orderFields);
}

cloud_order_details_model::SurplusOrders cloud_order_details_model::SurplusOrders::fromJson(const Json &json)
{
    return readFields<cloud_order_details_model::SurplusOrders>(object(json, "surplus_orders"), surplusOrderFields);
}

Json cloud_order_details_model::SurplusOrders::toJson() const
{
    return writeFields(*this, surplusOrderFields);
}

cloud_order_details_model::Data cloud_order_details_model::Data::fromJson(const Json &json)
{
    return readFields<cloud_order_details_model::Data>(object(json, "data"), orderDetailsFields);
}

Json cloud_order_details_model::Data::toJson() const
{
    return writeFields(*this, orderDetailsFields);
}

// Takes the whole answer, not the content of an envelope, so type and data are top-level keys.
CloudPayModel CloudPayModel::fromJson(const Json &json)
{
    return readFields<CloudPayModel>(object(json, "CloudPayModel"), payFields);
}

Json CloudPayModel::toJson() const
{
    return writeFields(*this, payFields);
}

cloud_coupon_model::Data cloud_coupon_model::Data::fromJson(const Json &json)
{
    return readFields<cloud_coupon_model::Data>(object(json, "data"), couponFields);
}

Json cloud_coupon_model::Data::toJson() const
{
    return writeFields(*this, couponFields);
}

bool CloudPayModel::isPaidWithoutPage() const
{
    // The checks run left to right: type must be present and numeric before get<double>() is
    // called, since that throws on other kinds. Comparing as double accepts both -1 and -1.0. Type
    // -1 without data gives false.
    return type && type->is_number() && type->get<double>() == -1.0 && data.has_value();
}

std::string CloudPayModel::payUrl() const
{
    // Does not look at type, so for type -1 it returns the text form of data too; ask
    // isPaidWithoutPage() first. Without data the result is empty.
    return data ? cloudTextForm(*data) : std::string();
}
