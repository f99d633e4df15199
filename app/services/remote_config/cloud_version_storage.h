#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "models/cloud_version_model.h"
#include "models/json_reader.h"

// The DDNS rewrite's working maps, copied out of the storage so a rewrite can run on a worker.
struct DdnsWorkingMaps
{
    std::map<std::string, std::string> assignedHosts;
    std::map<std::string, std::string> bindings;
    std::map<std::string, int> positions;
};

// The state of the cloud client that the profile side shares: the loaded remote configuration,
// the DDNS domain map, its working maps and its last changes. Only the cloud client fills the
// domain map and empties the working maps. One per run, owned by the application services, which
// hand it to the cloud client, the controller and its DDNS part, the profile update, the group
// display state and the screens; tests build their own.
class CloudVersionStorage
{
public:
    std::optional<CloudVersionModel> model;
    // Node domain -> the text of its address candidates, in the order published.
    TextMap ddnsDomainMap;
    std::map<std::string, std::string> ddnsNodeDomainBindings;
    std::map<std::string, std::string> ddnsNodeAssignedHosts;
    std::map<std::string, int> ddnsRoundRobinPositions;
    std::map<std::string, std::map<std::string, std::string>> ddnsMapChanges;

    const CloudVersionData *data() const { return model && model->data ? &*model->data : nullptr; }
    // The protocol filter of the rewriting (empty when no configuration is loaded).
    std::vector<std::string> replaceNodeDomainProtocols() const;
    // nodeName03's entries, then nodeName01 and nodeName02 when not empty.
    std::vector<std::string> nodeNames() const;
    // Whether any of the five DDNS maps holds something.
    bool hasDdnsState() const;
    DdnsWorkingMaps copyDdnsWorkingMaps() const;
    // A rewrite's maps become the working ones again; the replaced ones are freed on a worker
    // (maps of thousands of nodes).
    void restoreDdnsWorkingMaps(DdnsWorkingMaps maps);
    void clearDdnsMaps();
    // Forgets the configuration and empties the five maps (the preferences are not touched).
    void clear();
    // True only when a remote configuration is loaded and enables DDNS.
    bool ddnsFeatureEnabled() const;
};
