#pragma once

#include <string>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include "core/real_profile.h"

// The heavy steps of a profile setup, each on a background worker that gets a copy of its input,
// so large subscriptions never stall the event loop.
QCoro::Task<nlohmann::ordered_json> makeRealProfileTask(RealProfileInput input);
QCoro::Task<std::string> encodeYamlTask(nlohmann::ordered_json map);
