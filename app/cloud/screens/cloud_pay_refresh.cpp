#include "cloud/screens/cloud_pay_refresh.h"

#include "common/scheduler.h"

#include "cloud/cloud_request.h"
#include "remote_config/cloud_version_storage.h"
#include "cloud/login_state.h"
#include "common/app_error.h"
#include "common/common_print.h"
#include "screen_services/plan_loader.h"

namespace CloudPayRefresh {

bool planSynced(const CloudSubscribeModel &answer, qint64 nowMs)
{
    if (!answer.data || !answer.data->plan_id || answer.data->plan_id->is_null())
        return false;
    const auto &expiredAt = answer.data->expired_at;
    if (expiredAt && expiredAt->is_number() && expiredAt->get<double>() * 1000.0 < double(nowMs))
        return false;
    return true;
}

QCoro::Task<bool> orderPaid(CloudRequest *cloud, std::string tradeNo)
{
    if (tradeNo.empty())
        co_return false;
    try {
        const CloudOrderDetailsModel answer = co_await screenCloud(cloud).getOrderDetails(tradeNo);
        if (answer.status != "success" || !answer.data)
            co_return false;
        const auto &status = answer.data->status;
        if (!status || !status->is_number())
            co_return false;
        const double value = status->get<double>();
        co_return value != 0.0 && value != 2.0;
    } catch (...) {
        commonPrint().log("Payment confirmation failed: " + describeException(std::current_exception()) + "\n");
    }
    co_return false;
}

QCoro::Task<bool> planInfoSynced(CloudRequest *cloud, qint64 nowMs)
{
    try {
        const CloudSubscribeModel answer = co_await screenCloud(cloud).getSubscribe();
        co_return planSynced(answer, nowMs);
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<CloudPayRefreshOutcome> refresh(ScreenServices services, std::string tradeNo)
{
    CloudPayRefreshOutcome outcome;
    // The order's word first: a payment the provider confirms later holds it back, and the plan
    // reloaded before that would be the one from before the purchase.
    outcome.confirmed = co_await orderPaid(services.cloudRequest, tradeNo);
    try {
        if (services.loginState)
            co_await services.loginState->refreshVip();
    } catch (...) {
        commonPrint().log("Plan refresh after payment failed: " + describeException(std::current_exception()) + "\n");
    }
    try {
        const CloudSubscribeModel answer = co_await screenCloud(services.cloudRequest).getSubscribe();
        const std::string address = answer.data && answer.data->subscribe_url ? *answer.data->subscribe_url : std::string();
        const auto *config = services.cloudVersionStorage ? services.cloudVersionStorage->data() : nullptr;
        const std::string base = config && config->subUrl ? *config->subUrl : std::string();
        auto candidates = resolveSubscribeProfileUrls(base, address);
        if (!candidates.empty() && services.ready()) {
            PlanLoader loader(services);
            co_await loader.canUpdateProfile(std::move(candidates));
        }
    } catch (...) {
        // The profile stays as it was; the plan check below still tells the user what to do.
        // The failure may quote the subscription address with its token: only its kind is logged.
        commonPrint().log("Profile import after payment failed\n");
    }
    outcome.synced = co_await planInfoSynced(services.cloudRequest, scheduler().nowMs());
    co_return outcome;
}

} // namespace CloudPayRefresh
