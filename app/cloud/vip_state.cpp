/*
 * Gives the plan state its two text forms, the prefixed one of toString and the bare one inside
 * toJson, and defines the provider that holds the shared VipModel.
 */
#include "vip_state.h"

std::string toString(VipState state)
{
    switch (state) {
    case VipState::loading: return "VipState.loading";
    case VipState::normal: return "VipState.normal";
    case VipState::abnormal: return "VipState.abnormal";
    case VipState::error: return "VipState.error";
    }
    return "VipState.loading";
}

Json toJson(const VipModel &model)
{
    // Indexed by the enum's numeric value, so the order must match VipState: abnormal is 2 and
    // gives "abnormal". A new state needs an entry here and a case in toString.
    static const char *names[] = {"loading", "normal", "abnormal", "error"};
    Json o = Json::object();
    o["state"] = names[static_cast<int>(model.state)];
    o["planName"] = model.planName;
    o["expiryText"] = model.expiryText;
    o["usedTrafficText"] = model.usedTrafficText;
    o["totalTrafficText"] = model.totalTrafficText;
    o["usedRatio"] = model.usedRatio;
    o["email"] = model.email;
    return o;
}

const state::NotifierProvider<notifiers::Vip> vipProvider("vipProvider", state::Lifetime::keepAlive);
