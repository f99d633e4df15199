#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "models/clash_config.h"
#include "models/rule.h"

// Everything the merge of a profile with the user's kernel settings needs, copied so that the
// merge can run on a background worker.
struct RealProfileInput
{
    std::string profilesPath;
    std::int64_t profileId = 0;
    nlohmann::ordered_json rawConfig = nlohmann::ordered_json::object();
    ClashConfig realPatchConfig;
    bool overrideDns = false;
    bool appendSystemDns = false;
    std::vector<Rule> addedRules;
    std::string defaultUA;
    // Written under "secret" whether the external controller is open or not, so no other local
    // program can drive the kernel through it; without one the controller stays closed.
    std::string externalControllerSecret;
};

// The rule that keeps QUIC to OpenAI off UDP; it always leads the rule list exactly once.
inline constexpr const char *kQuicRejectRule = "AND,((NETWORK,UDP),(DST-PORT,443),(GEOSITE,openai)),REJECT";

// The configuration the kernel runs: the profile's map with the kernel settings laid over it. Key
// order is the file's key order: existing keys keep their place, new keys are appended, "rules"
// comes last.
nlohmann::ordered_json makeRealProfile(const RealProfileInput &input);

// Splits a hosts or name-server-policy value on commas, blanks and semicolons: a list when it
// names more than one entry, else the text as it was.
nlohmann::ordered_json splitHostsValue(const std::string &value);
