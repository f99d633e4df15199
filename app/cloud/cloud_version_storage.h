#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

#include "models/json_reader.h"

// The operator's remote version configuration. Every key is optional; keys with aliases take the
// first name present with a non-null value. Texts, numbers and lists are strict: a value of another
// type makes the whole document invalid. Numbers keep their JSON form (integer or real).
struct CloudVersionData
{
    std::optional<std::string> versionIntroduction;
    std::optional<std::string> updateAddress;
    std::optional<std::string> updateAddress_android;
    std::optional<std::string> updateAddress_ios;
    std::optional<std::string> updateAddress_mac;
    std::optional<std::string> updateAddress_mac_arm64;
    std::optional<std::string> updateAddress_mac_x64;
    std::optional<std::string> updateAddress_windows;
    std::optional<std::string> updateAddress_windows_arm64;
    std::optional<std::string> updateAddress_windows_x64;
    std::optional<Json> forcedFlag;
    std::optional<std::string> version;
    std::optional<Json> versionCode;
    std::optional<std::string> title;
    std::optional<std::string> content;
    std::optional<Json> show;
    std::optional<std::string> img_url;
    std::optional<std::string> baseUrl;
    // Blank entries are dropped when read.
    std::optional<std::vector<std::string>> loginDomains;
    std::optional<std::string> subUrl;
    std::optional<std::string> ddnsDomainsUrl;
    bool enableDdns = false;
    std::optional<std::string> customerServiceUrl;
    std::optional<std::string> telegramChannelUrl;
    // Proxy types whose servers may be rewritten; none admits every type.
    std::optional<std::vector<std::string>> replaceNodeDomainProtocols;
    std::optional<std::string> btnTitle;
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
// A version mirror's answer: plain JSON, or Base64 of AES-128-ECB under the 16-character key,
// possibly wrapped in a JSON string; a byte order mark and white space around it are ignored and
// malformed UTF-8 is replaced. Throws CloudFormatError when no JSON object can be read from it and
// AppError when the object is not a valid configuration.
CloudVersionModel decodeVersionResponse(const QByteArray &body, const std::string &key);
// Every key under its first name in table order, nulls included.
Json toJson(const CloudVersionData &data);
Json toJson(const CloudVersionModel &model);

// The process-wide state of the cloud client that the profile side shares: the loaded remote
// configuration, the DDNS domain map, its working maps and its last changes. Only the cloud
// client fills the domain map and empties the working maps.
// The DDNS rewrite's working maps, copied out of the storage so a rewrite can run on a worker.
struct DdnsWorkingMaps
{
    std::map<std::string, std::string> assignedHosts;
    std::map<std::string, std::string> bindings;
    std::map<std::string, int> positions;
};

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
};

// True only when a remote configuration is loaded and enables DDNS.
bool ddnsFeatureEnabled();
