#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "models/json_reader.h"

// The part of the operator's remote version configuration that the profile side reads.
struct CloudVersionData
{
    bool enableDdns = false;
    // Proxy types whose servers may be rewritten; none admits every type.
    std::optional<std::vector<std::string>> replaceNodeDomainProtocols;
    std::optional<std::string> nodeName01;
    std::optional<std::string> nodeName02;
    std::optional<std::vector<std::string>> nodeName03;

    bool operator==(const CloudVersionData &) const = default;
};

struct CloudVersionModel
{
    std::optional<CloudVersionData> data;

    bool operator==(const CloudVersionModel &) const = default;
};

template<>
CloudVersionData fromJson<CloudVersionData>(const Json &json);
template<>
CloudVersionModel fromJson<CloudVersionModel>(const Json &json);

// The process-wide state of the cloud client that the profile side shares: the loaded remote
// configuration, the DDNS domain map and the three working maps of the server rewriting. Only the
// cloud client fills the domain map and empties the working maps.
class CloudVersionStorage
{
public:
    static CloudVersionStorage &instance();

    std::optional<CloudVersionModel> model;
    // Node domain -> the text of its address candidates, in the order published.
    TextMap ddnsDomainMap;
    std::map<std::string, std::string> ddnsNodeDomainBindings;
    std::map<std::string, std::string> ddnsNodeAssignedHosts;
    std::map<std::string, int> ddnsRoundRobinPositions;

    const CloudVersionData *data() const { return model && model->data ? &*model->data : nullptr; }
    // The protocol filter of the rewriting (empty when no configuration is loaded).
    std::vector<std::string> replaceNodeDomainProtocols() const;
    // nodeName03's entries, then nodeName01 and nodeName02 when not empty.
    std::vector<std::string> nodeNames() const;
};

// True only when a remote configuration is loaded and enables DDNS.
bool ddnsFeatureEnabled();
