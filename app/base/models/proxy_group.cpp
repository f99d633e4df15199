/*
 * Converts a proxy group between the struct and the kernel's JSON form, and gives it a text form
 * and a hash. JSON keys are hyphenated as the kernel spells them, while the text form uses the
 * struct's field names. A new field has to be added to reading, writing, text and hash alike,
 * because equality is defaulted and picks it up by itself.
 */
#include "models/proxy_group.h"

#include "models/json_writer.h"
#include "models/record_hash.h"
#include "models/record_text.h"

template <>
ProxyGroup fromJson<ProxyGroup>(const Json &json)
{
    using namespace JsonRead;
    const Json &o = object(json, "ProxyGroup");
    ProxyGroup g;
    require(o, "name", g.name);
    // The type is read as a plain string first and then parsed, because the kernel's spelling,
    // such as "url-test", goes through its own conversion; the writer uses the matching one.
    g.type = parseProfileType(require<std::string>(o, "type"));
    get(o, "proxies", g.proxies);
    get(o, "use", g.use);
    get(o, "interval", g.interval);
    get(o, "lazy", g.lazy);
    get(o, "url", g.url);
    get(o, "timeout", g.timeout);
    get(o, "max-failed-times", g.maxFailedTimes);
    get(o, "filter", g.filter);
    get(o, "exclude-filter", g.excludeFilter);
    get(o, "exclude-type", g.excludeType);
    get(o, "expected-status", g.expectedStatus);
    get(o, "hidden", g.hidden);
    get(o, "icon", g.icon);
    return g;
}

Json toJson(const ProxyGroup &g)
{
    using JsonWrite::value;
    Json o = Json::object();
    o["name"] = g.name;
    o["type"] = std::string(groupTypeProfileText(g.type));
    // From here on every key is written even when its field is absent, so the object always has
    // the same set of keys.
    o["proxies"] = value(g.proxies);
    o["use"] = value(g.use);
    o["interval"] = value(g.interval);
    o["lazy"] = value(g.lazy);
    o["url"] = value(g.url);
    o["timeout"] = value(g.timeout);
    o["max-failed-times"] = value(g.maxFailedTimes);
    o["filter"] = value(g.filter);
    o["exclude-filter"] = value(g.excludeFilter);
    o["exclude-type"] = value(g.excludeType);
    // Holds any JSON value, so a number, a string or a list goes out as the kind it came in.
    o["expected-status"] = value(g.expectedStatus);
    o["hidden"] = value(g.hidden);
    o["icon"] = value(g.icon);
    return o;
}

std::string toString(const ProxyGroup &g)
{
    return RecordText::Builder("ProxyGroup")
        .field("name", g.name)
        .field("type", g.type)
        .field("proxies", g.proxies)
        .field("use", g.use)
        .field("interval", g.interval)
        .field("lazy", g.lazy)
        .field("url", g.url)
        .field("timeout", g.timeout)
        .field("maxFailedTimes", g.maxFailedTimes)
        .field("filter", g.filter)
        .field("excludeFilter", g.excludeFilter)
        .field("excludeType", g.excludeType)
        .field("expectedStatus", g.expectedStatus)
        .field("hidden", g.hidden)
        .field("icon", g.icon)
        .str();
}

std::size_t std::hash<ProxyGroup>::operator()(const ProxyGroup &g) const
{
    // The expected status is hashed as JSON, so 200 and 200.0, which compare equal, also give
    // equal hashes.
    return RecordHash::of(g.name, g.type, g.proxies, g.use, g.interval, g.lazy, g.url, g.timeout, g.maxFailedTimes,
                          g.filter, g.excludeFilter, g.excludeType, g.expectedStatus, g.hidden, g.icon);
}
