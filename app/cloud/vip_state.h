#pragma once

#include <string>

#include "models/json_reader.h"
#include "state/notifier.h"

// The display state of the account's plan.
enum class VipState { loading, normal, abnormal, error };

// "VipState.loading" and so on.
std::string toString(VipState state);

// What the dashboard, the tools page and the proxy cards show of the account's plan.
struct VipModel
{
    VipState state = VipState::loading;
    // Empty when the account has no plan.
    std::string planName;
    std::string expiryText;
    std::string usedTrafficText;
    std::string totalTrafficText;
    // Clamped to 0..1.
    double usedRatio = 0.0;
    std::string email;

    bool operator==(const VipModel &) const = default;
};

Json toJson(const VipModel &model);

namespace notifiers {
class Vip final : public state::Notifier<VipModel>
{
protected:
    VipModel build(state::Ref &) override { return VipModel{}; }
};
} // namespace notifiers

// Lives as long as the application; only the dashboard's plan loader writes it, logout leaves it.
extern const state::NotifierProvider<notifiers::Vip> vipProvider;
