// The plan store's extras of the operator stand-in: a coupon that makes an order free (checkout
// then settles it without a payment page).
#include "operator_api.h"

void CloudOperatorApi::seedStore()
{
    m_coupons["FREE100"] = Json{{"id", 9}, {"code", "FREE100"}, {"name", "全免券"}, {"type", 2}, {"value", 100},
                                {"show", 1}, {"limit_use", nullptr}, {"limit_use_with_user", nullptr},
                                {"limit_plan_ids", nullptr}, {"limit_period", nullptr}, {"started_at", 1'700'000'000},
                                {"ended_at", 1'900'000'000}, {"created_at", 1'700'000'000}, {"updated_at", 1'700'000'000}};
}
