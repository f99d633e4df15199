// The plan store's extras of the operator stand-in: a coupon that makes an order free (checkout
// then settles it without a payment page), the shopper account with orders in every state, and
// the payment page with the ways a payment can end.
#include "operator_api.h"

CloudOperatorApi::Json CloudOperatorApi::seededOrder(const std::string &tradeNo, long long planId,
                                                    const std::string &period, long long amount, const Json &status,
                                                    long long createdAt)
{
    Json o = Json::object();
    o["invite_user_id"] = nullptr;
    o["plan_id"] = planId;
    o["coupon_id"] = nullptr;
    // A method is chosen for every order past waiting; a waiting or status-less one has none yet.
    o["payment_id"] = status.is_null() || status == 0 ? Json(nullptr) : Json(1);
    o["type"] = 1;
    o["period"] = period;
    o["trade_no"] = tradeNo;
    o["callback_no"] = nullptr;
    o["total_amount"] = amount;
    o["handling_amount"] = nullptr;
    o["discount_amount"] = nullptr;
    o["surplus_amount"] = nullptr;
    o["refund_amount"] = nullptr;
    o["balance_amount"] = nullptr;
    o["surplus_order_ids"] = Json::array();
    if (!status.is_null())
        o["status"] = status;
    o["commission_status"] = 0;
    o["commission_balance"] = 0;
    o["actual_commission_balance"] = nullptr;
    o["paid_at"] = status == 3 ? Json(createdAt + 100) : Json(nullptr);
    o["created_at"] = createdAt;
    o["updated_at"] = createdAt + 100;
    return o;
}

void CloudOperatorApi::seedStore()
{
    m_coupons["FREE100"] = Json{{"id", 9}, {"code", "FREE100"}, {"name", "全免券"}, {"type", 2}, {"value", 100},
                                {"show", 1}, {"limit_use", nullptr}, {"limit_use_with_user", nullptr},
                                {"limit_plan_ids", nullptr}, {"limit_period", nullptr}, {"started_at", 1'700'000'000},
                                {"ended_at", 1'900'000'000}, {"created_at", 1'700'000'000}, {"updated_at", 1'700'000'000}};

    // Ids of their own range, apart from registered accounts and the referral demo's.
    Account shopper;
    shopper.id = 9'101;
    shopper.email = kShopperEmail;
    shopper.password = kShopperPassword;
    shopper.token = "tok9101s3h6p9";
    shopper.authData = "Bearer auth9101d4f7g2";
    shopper.uuid = "8c1d4e2a-0000-4000-8000-100000009101";
    shopper.subscribeToken = "sub9101w8e1r5";
    shopper.planId = nullptr;
    shopper.expiredAt = nullptr;
    shopper.orders = {seededOrder("2024100500010001", 1, "month_price", 1990, 3, 1'728'000'000),
                      seededOrder("2024100500020002", 3, "onetime_price", 990, nullptr, 1'728'000'000),
                      seededOrder("2024100500030003", 2, "quarter_price", 8490, 0, 1'728'000'000)};
    m_accounts[shopper.email] = std::move(shopper);
}

CloudOperatorApi::Reply CloudOperatorApi::paymentPage(const std::string &tradeNo, const std::string &outcome,
                                                      const std::string &origin)
{
    for (auto &[email, account] : m_accounts) {
        for (auto &order : account.orders) {
            if (order["trade_no"] != tradeNo)
                continue;
            const std::string base = "/pay/" + tradeNo;
            if (outcome.empty()) {
                // Each link at a fixed place of the page (top and height in CSS pixels), so a
                // journey can click it without reading the page.
                auto link = [&](int place, const char *id, const char *target, const char *text) {
                    return "<a id=\"" + std::string(id) + "\" href=\"" + base + target + "\" style=\"top:" +
                           std::to_string(kPaymentLinkTop + place * kPaymentLinkStep) + "px\">" + text + "</a>";
                };
                const std::string page =
                    "<html><head><meta charset=\"utf-8\"><title>Orvane 支付</title><style>a{position:absolute;"
                    "left:20px;width:400px;height:" + std::to_string(kPaymentLinkHeight) + "px;line-height:" +
                    std::to_string(kPaymentLinkHeight) + "px;font-size:24px;display:block}</style></head><body>"
                    "<h1>Orvane 支付</h1><p>订单 " + tradeNo + "</p>" +
                    link(0, "pay", "/success", "支付成功") + link(1, "later", "/later", "支付（稍后确认）") +
                    link(2, "unconfirmed", "/unconfirmed", "支付（不确认）") + link(3, "cancel", "/fail", "支付失败") +
                    "</body></html>";
                return Reply{200, page, "text/html; charset=utf-8", {}, {}};
            }
            // The payment provider's word that a payment made with "later" went through.
            if (outcome == "confirm") {
                if (m_awaitingConfirmation.erase(tradeNo) == 0 || order.value("status", Json(nullptr)) != 0)
                    return Reply{409, "nothing to confirm", "text/plain", {}, {}};
                settle(account, order);
                m_confirmed.notify_all();
                return Reply{200, "confirmed", "text/plain", {}, {}};
            }
            // Paid on the page: settled now, confirmed by the provider later, or never confirmed.
            // The page returns to the success address in all three cases.
            const bool waiting = order.value("status", Json(nullptr)) == 0;
            bool success = false;
            if (outcome == "success" && waiting) {
                settle(account, order);
                success = true;
            } else if (outcome == "later" && waiting) {
                m_awaitingConfirmation.insert(tradeNo);
                success = true;
            } else if (outcome == "unconfirmed" && waiting) {
                success = true;
            }
            return Reply{302, "", "text/plain",
                         origin + "/payment/return?trade_no=" + tradeNo +
                             (success ? "&trade_status=TRADE_SUCCESS" : "&trade_status=TRADE_FAILED"),
                         {}};
        }
    }
    return Reply{404, "no such order", "text/plain", {}, {}};
}
