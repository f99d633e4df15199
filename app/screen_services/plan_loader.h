#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "cloud/model/cloud_subscribe_model.h"
#include "cloud/vip_state.h"
#include "common/scheduler.h"
#include "models/profile.h"
#include "screen_services/screen_services.h"

// The plan section's load: the cached figures of the profile while the cloud answers, the
// account's plan from the cloud (bounded by kTimeout), and the account's subscription address
// turned into the application's single profile (created and applied the first time, re-pointed
// and refreshed later). Publishes into vipProvider; never raises.
class PlanLoader
{
public:
    static constexpr Millis kTimeout{25000};

    explicit PlanLoader(ScreenServices services);
    ~PlanLoader();
    PlanLoader(const PlanLoader &) = delete;
    PlanLoader &operator=(const PlanLoader &) = delete;

    // Registers this load as the plan loader of the services' sign-in state, when they have one
    // (kept after the loader goes: a later call then does nothing).
    void registerWithLoginState();
    QCoro::Task<void> load();

    // Whether the profile was refreshed from one of the candidate addresses (the first that
    // works); raises the last failure when every candidate fails.
    QCoro::Task<bool> canUpdateProfile(std::vector<std::string> candidates);

    // The plan snapshot of a cloud answer at the given time.
    static VipModel modelFromAnswer(const CloudSubscribeModel &answer, qint64 nowMs);
    // The snapshot of the profile's own subscription figures, when it has some.
    static std::optional<VipModel> modelFromProfile(const Profile &profile, qint64 nowMs);
    // The expiry text of an instant in seconds (24-hour clock, local time).
    static std::string expireText(std::optional<std::int64_t> seconds, qint64 nowMs);
    // A byte count with two decimals and its unit: MB below 1 GiB, then GB, then TB.
    static std::string transferText(double bytes);

private:
    QCoro::Task<bool> updateProfileFromUrl(std::string url);
    void publish(const VipModel &model);

    ScreenServices m_services;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
