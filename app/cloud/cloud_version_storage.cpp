/*
 * Reads the remote version configuration from JSON and derives from the loaded one the node names,
 * the protocol filter and the DDNS switch. The accessors go through data(), which is null until a
 * model with data is stored, so without a configuration they answer with an empty list or false.
 */
#include "cloud_version_storage.h"

namespace {

// The first key found decides: its value is converted at once, and later aliases are not tried
// even if that conversion fails.
template<typename T>
std::optional<T> firstPresent(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (const Json *value = JsonRead::find(object, key))
            return JsonRead::as<T>(*value, key);
    }
    return std::nullopt;
}

} // namespace

template<>
CloudVersionData fromJson<CloudVersionData>(const Json &json)
{
    const Json &o = JsonRead::object(json, "CloudVersionData");
    CloudVersionData data;
    JsonRead::get(o, "enableDdns", data.enableDdns);
    data.replaceNodeDomainProtocols = firstPresent<std::vector<std::string>>(
        o, {"replaceNodeDomainProtocols", "replace_node_domain_protocols", "nodeDomainReplaceProtocols",
            "node_domain_replace_protocols"});
    JsonRead::get(o, "nodeName01", data.nodeName01);
    JsonRead::get(o, "nodeName02", data.nodeName02);
    JsonRead::get(o, "nodeName03", data.nodeName03);
    return data;
}

template<>
CloudVersionModel fromJson<CloudVersionModel>(const Json &json)
{
    const Json &o = JsonRead::object(json, "CloudVersionModel");
    CloudVersionModel model;
    JsonRead::get(o, "data", model.data);
    return model;
}

CloudVersionStorage &CloudVersionStorage::instance()
{
    static CloudVersionStorage storage;
    return storage;
}

std::vector<std::string> CloudVersionStorage::replaceNodeDomainProtocols() const
{
    const auto *d = data();
    return d && d->replaceNodeDomainProtocols ? *d->replaceNodeDomainProtocols : std::vector<std::string>{};
}

std::vector<std::string> CloudVersionStorage::nodeNames() const
{
    std::vector<std::string> names;
    const auto *d = data();
    if (!d)
        return names;
    if (d->nodeName03)
        names = *d->nodeName03;
    // With nodeName03 holding a and b, nodeName01 holding c and nodeName02 empty, the result is a,
    // b, c. Duplicates are kept.
    for (const auto &single : {d->nodeName01, d->nodeName02}) {
        if (single && !single->empty())
            names.push_back(*single);
    }
    return names;
}

bool ddnsFeatureEnabled()
{
    const auto *d = CloudVersionStorage::instance().data();
    return d && d->enableDdns;
}
