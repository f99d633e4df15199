#pragma once

#include <string>

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include "cloud/model/cloud_subscribe_model.h"
#include "screen_services/screen_services.h"

// What the payment-succeeded page brings up to date after a payment: the account's plan state,
// the order's own status, and the single profile from the account's subscription.
struct CloudPayRefreshOutcome
{
    // The server reports the order as paid.
    bool confirmed = false;
    // The server reports a plan that has not ended.
    bool synced = false;
};

namespace CloudPayRefresh {

// A plan is reported when the answer has a plan id and its end (when it has one) is not past.
bool planSynced(const CloudSubscribeModel &answer, qint64 nowMs);
// Whether the server's order record says the order was paid (neither waiting nor cancelled).
// An empty trade number, an unknown order, no client or any error: false.
QCoro::Task<bool> orderPaid(CloudRequest *cloud, std::string tradeNo);
// The plan check; no client or any error counts as not synced.
QCoro::Task<bool> planInfoSynced(CloudRequest *cloud, qint64 nowMs);
// Checks the order, reloads the plan state (the dashboard's loader), imports the subscription
// into the single profile (a failed import leaves the profile as it was) and checks the plan.
// Never raises.
QCoro::Task<CloudPayRefreshOutcome> refresh(ScreenServices services, std::string tradeNo);

} // namespace CloudPayRefresh
