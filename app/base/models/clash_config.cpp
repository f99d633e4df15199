/*
 * Converts the kernel settings records to and from JSON and gives their text forms and hashes.
 * ClashConfig holds the other records: its reader sends tun, dns and geox-url through tolerant
 * readers that answer a failure with a default record, and its writer builds their nested objects
 * with their own toJson. JSON uses kebab-case keys, the text forms use member names. Each record's
 * fields are listed by hand in its reader, writer, text form and hash, so a field added to a
 * struct has to be added in all four places.
 */
#include "models/clash_config.h"

#include "models/json_writer.h"
#include "models/record_hash.h"
#include "models/record_text.h"

// The route mode is unnamed and plays no part, so each mode gives the same result. Enable, device,
// stack and dnsHijack are carried over unchanged.
Tun Tun::getRealTun(RouteMode) const
{
    // Changes go to a copy, so the stored settings survive: with autoRoute false and one route
    // address, the result has autoRoute true and an empty list, while this object keeps both
    // values.
    Tun real = *this;
    real.autoRoute = true;
    real.routeAddress.clear();
    return real;
}

Tun Tun::safeFormJson(const Json *json)
{
    // Covers a missing or mistyped part before the pointer is dereferenced; damage inside the
    // object is left to safely.
    if (json == nullptr || !json->is_object())
        return Tun{};
    return JsonRead::safely([&] { return fromJson<Tun>(*json); }, Tun{});
}

// Takes a reference and makes no type test of its own: a non-object fails in the strict reader's
// object check and comes back as Dns{} the same way.
Dns Dns::safeDnsFromJson(const Json &json)
{
    return JsonRead::safely([&] { return fromJson<Dns>(json); }, Dns{});
}

// The four addresses stand or fall together: if one cannot be read, those read before it are
// replaced by defaults as well.
GeoXUrl GeoXUrl::safeFormJson(const Json *json)
{
    if (json == nullptr || !json->is_object())
        return GeoXUrl{};
    return JsonRead::safely([&] { return fromJson<GeoXUrl>(*json); }, GeoXUrl{});
}

// ---- readers --------------------------------------------------------------------------------

template <>
Tun fromJson<Tun>(const Json &json)
{
    using JsonRead::get;
    const Json &o = JsonRead::object(json, "Tun");
    // Starts with the struct's member defaults, so a field that get does not write keeps its
    // default rather than an empty value.
    Tun t;
    get(o, "enable", t.enable);
    get(o, "device", t.device);
    get(o, "auto-route", t.autoRoute);
    get(o, "stack", t.stack);
    get(o, "dns-hijack", t.dnsHijack);
    get(o, "route-address", t.routeAddress);
    return t;
}

// This record has no tolerant reader. A failure here passes up through the Dns reader, and
// safeDnsFromJson then resets all of Dns, not just the filter.
template <>
FallbackFilter fromJson<FallbackFilter>(const Json &json)
{
    using JsonRead::get;
    const Json &o = JsonRead::object(json, "FallbackFilter");
    FallbackFilter f;
    get(o, "geoip", f.geoip);
    get(o, "geoip-code", f.geoipCode);
    get(o, "geosite", f.geosite);
    get(o, "ipcidr", f.ipcidr);
    get(o, "domain", f.domain);
    return f;
}

// The strict form: called directly, it lets a failure reach the caller. Use safeDnsFromJson where
// a default record should take its place.
template <>
Dns fromJson<Dns>(const Json &json)
{
    using JsonRead::get;
    const Json &o = JsonRead::object(json, "Dns");
    // Filling a local means that a failed read never hands out a half-filled record.
    Dns d;
    get(o, "enable", d.enable);
    get(o, "listen", d.listen);
    get(o, "prefer-h3", d.preferH3);
    get(o, "use-hosts", d.useHosts);
    get(o, "use-system-hosts", d.useSystemHosts);
    get(o, "respect-rules", d.respectRules);
    get(o, "ipv6", d.ipv6);
    get(o, "default-nameserver", d.defaultNameserver);
    get(o, "enhanced-mode", d.enhancedMode);
    get(o, "fake-ip-range", d.fakeIpRange);
    get(o, "fake-ip-filter", d.fakeIpFilter);
    get(o, "nameserver-policy", d.nameserverPolicy);
    get(o, "nameserver", d.nameserver);
    get(o, "fallback", d.fallback);
    get(o, "proxy-server-nameserver", d.proxyServerNameserver);
    get(o, "fallback-filter", d.fallbackFilter);
    return d;
}

// Strict like the other readers here; safeFormJson is the one that turns a failure into defaults.
template <>
GeoXUrl fromJson<GeoXUrl>(const Json &json)
{
    using JsonRead::get;
    const Json &o = JsonRead::object(json, "GeoXUrl");
    GeoXUrl g;
    get(o, "mmdb", g.mmdb);
    get(o, "asn", g.asn);
    get(o, "geoip", g.geoip);
    get(o, "geosite", g.geosite);
    return g;
}

template <>
ClashConfig fromJson<ClashConfig>(const Json &json)
{
    using JsonRead::get;
    const Json &o = JsonRead::object(json, "ClashConfig");
    // Every field, the nested records included, begins at its default from the header, so a part
    // that is not found below stays at that default.
    ClashConfig c;
    get(o, "mixed-port", c.mixedPort);
    get(o, "socks-port", c.socksPort);
    get(o, "port", c.port);
    get(o, "redir-port", c.redirPort);
    get(o, "tproxy-port", c.tproxyPort);
    get(o, "mode", c.mode);
    get(o, "allow-lan", c.allowLan);
    get(o, "log-level", c.logLevel);
    get(o, "ipv6", c.ipv6);
    // Read apart from the other enums, with "always" as the value to fall back on. The member
    // default is the same, so a missing key ends there too.
    if (const Json *mode = JsonRead::find(o, "find-process-mode"))
        c.findProcessMode = enumFromJsonOr(*mode, FindProcessMode::always);
    get(o, "keep-alive-interval", c.keepAliveInterval);
    get(o, "unified-delay", c.unifiedDelay);
    get(o, "tcp-concurrent", c.tcpConcurrent);
    // The three tolerant parts: present but not an object still fails the whole read.
    if (const Json *tun = JsonRead::find(o, "tun"))
        c.tun = Tun::safeFormJson(&JsonRead::object(*tun, "tun"));
    // The object check is an argument, so it runs before safeDnsFromJson and outside its
    // protection: "dns": 5 fails the whole read, while an object with a damaged entry only resets
    // the Dns part.
    if (const Json *dns = JsonRead::find(o, "dns"))
        c.dns = Dns::safeDnsFromJson(JsonRead::object(*dns, "dns"));
    // The null and object tests inside safeFormJson are already met on this path; they serve
    // callers that pass an unchecked pointer.
    if (const Json *geoXUrl = JsonRead::find(o, "geox-url"))
        c.geoXUrl = GeoXUrl::safeFormJson(&JsonRead::object(*geoXUrl, "geox-url"));
    get(o, "geodata-loader", c.geodataLoader);
    get(o, "proxy-groups", c.proxyGroups);
    get(o, "rule", c.rule);
    get(o, "global-ua", c.globalUa);
    get(o, "external-controller", c.externalController);
    get(o, "hosts", c.hosts);
    return c;
}

// ---- writers --------------------------------------------------------------------------------

Json toJson(const Tun &t)
{
    using JsonWrite::value;
    // Made an object explicitly, because a default-constructed Json is null.
    Json o = Json::object();
    o["enable"] = t.enable;
    o["device"] = t.device;
    o["auto-route"] = t.autoRoute;
    // Enums and lists go through JsonWrite::value, while flags, numbers and plain strings are
    // assigned directly.
    o["stack"] = value(t.stack);
    o["dns-hijack"] = value(t.dnsHijack);
    o["route-address"] = value(t.routeAddress);
    return o;
}

// The keys have to match those of the FallbackFilter reader letter by letter; a key changed on one
// side only would lose its value between writing and reading.
Json toJson(const FallbackFilter &f)
{
    using JsonWrite::value;
    Json o = Json::object();
    o["geoip"] = f.geoip;
    o["geoip-code"] = f.geoipCode;
    o["geosite"] = value(f.geosite);
    o["ipcidr"] = value(f.ipcidr);
    o["domain"] = value(f.domain);
    return o;
}

// Writes all fields, also those still at their defaults, so a saved record keeps its values even
// if the defaults in the header change later.
Json toJson(const Dns &d)
{
    using JsonWrite::value;
    Json o = Json::object();
    o["enable"] = d.enable;
    o["listen"] = d.listen;
    o["prefer-h3"] = d.preferH3;
    o["use-hosts"] = d.useHosts;
    o["use-system-hosts"] = d.useSystemHosts;
    o["respect-rules"] = d.respectRules;
    o["ipv6"] = d.ipv6;
    o["default-nameserver"] = value(d.defaultNameserver);
    o["enhanced-mode"] = value(d.enhancedMode);
    o["fake-ip-range"] = d.fakeIpRange;
    o["fake-ip-filter"] = value(d.fakeIpFilter);
    o["nameserver-policy"] = value(d.nameserverPolicy);
    o["nameserver"] = value(d.nameserver);
    o["fallback"] = value(d.fallback);
    o["proxy-server-nameserver"] = value(d.proxyServerNameserver);
    // The filter becomes a nested object through its own overload, which is the shape its reader
    // asks for.
    o["fallback-filter"] = toJson(d.fallbackFilter);
    return o;
}

Json toJson(const GeoXUrl &g)
{
    Json o = Json::object();
    o["mmdb"] = g.mmdb;
    o["asn"] = g.asn;
    o["geoip"] = g.geoip;
    o["geosite"] = g.geosite;
    return o;
}

// Leaves nothing out: an unset globalUa still gets its key, and ports of 0 are written as 0.
Json toJson(const ClashConfig &c)
{
    using JsonWrite::value;
    Json o = Json::object();
    o["mixed-port"] = c.mixedPort;
    o["socks-port"] = c.socksPort;
    o["port"] = c.port;
    o["redir-port"] = c.redirPort;
    o["tproxy-port"] = c.tproxyPort;
    o["mode"] = value(c.mode);
    o["allow-lan"] = c.allowLan;
    o["log-level"] = value(c.logLevel);
    o["ipv6"] = c.ipv6;
    o["find-process-mode"] = value(c.findProcessMode);
    o["keep-alive-interval"] = c.keepAliveInterval;
    o["unified-delay"] = c.unifiedDelay;
    o["tcp-concurrent"] = c.tcpConcurrent;
    // Writes the stored record, not the result of getRealTun, so the user's own autoRoute and
    // routeAddress are what a later read gets back. The nested objects here also satisfy the
    // reader's object checks.
    o["tun"] = toJson(c.tun);
    o["dns"] = toJson(c.dns);
    o["geox-url"] = toJson(c.geoXUrl);
    o["geodata-loader"] = value(c.geodataLoader);
    o["proxy-groups"] = value(c.proxyGroups);
    o["rule"] = value(c.rule);
    o["global-ua"] = value(c.globalUa);
    o["external-controller"] = value(c.externalController);
    o["hosts"] = value(c.hosts);
    return o;
}

// ---- text forms -----------------------------------------------------------------------------

std::string toString(const Tun &t)
{
    // Names the fields after the members, autoRoute where the JSON has auto-route, so this text
    // cannot stand in for the JSON form.
    return RecordText::Builder("Tun")
        .field("enable", t.enable)
        .field("device", t.device)
        .field("autoRoute", t.autoRoute)
        .field("stack", t.stack)
        .field("dnsHijack", t.dnsHijack)
        .field("routeAddress", t.routeAddress)
        .str();
}

std::string toString(const FallbackFilter &f)
{
    return RecordText::Builder("FallbackFilter")
        .field("geoip", f.geoip)
        .field("geoipCode", f.geoipCode)
        .field("geosite", f.geosite)
        .field("ipcidr", f.ipcidr)
        .field("domain", f.domain)
        .str();
}

std::string toString(const Dns &d)
{
    // Fields appear in the order of their declaration in the struct; keep new ones in step so that
    // the text can be compared with the header.
    return RecordText::Builder("Dns")
        .field("enable", d.enable)
        .field("listen", d.listen)
        .field("preferH3", d.preferH3)
        .field("useHosts", d.useHosts)
        .field("useSystemHosts", d.useSystemHosts)
        .field("respectRules", d.respectRules)
        .field("ipv6", d.ipv6)
        .field("defaultNameserver", d.defaultNameserver)
        .field("enhancedMode", d.enhancedMode)
        .field("fakeIpRange", d.fakeIpRange)
        .field("fakeIpFilter", d.fakeIpFilter)
        .field("nameserverPolicy", d.nameserverPolicy)
        .field("nameserver", d.nameserver)
        .field("fallback", d.fallback)
        .field("proxyServerNameserver", d.proxyServerNameserver)
        .field("fallbackFilter", d.fallbackFilter)
        .str();
}

std::string toString(const GeoXUrl &g)
{
    return RecordText::Builder("GeoXUrl")
        .field("mmdb", g.mmdb)
        .field("asn", g.asn)
        .field("geoip", g.geoip)
        .field("geosite", g.geosite)
        .str();
}

std::string toString(const ClashConfig &c)
{
    // The nested records are passed as records rather than as their JSON, so the kebab-case keys
    // do not enter this text.
    return RecordText::Builder("ClashConfig")
        .field("mixedPort", c.mixedPort)
        .field("socksPort", c.socksPort)
        .field("port", c.port)
        .field("redirPort", c.redirPort)
        .field("tproxyPort", c.tproxyPort)
        .field("mode", c.mode)
        .field("allowLan", c.allowLan)
        .field("logLevel", c.logLevel)
        .field("ipv6", c.ipv6)
        .field("findProcessMode", c.findProcessMode)
        .field("keepAliveInterval", c.keepAliveInterval)
        .field("unifiedDelay", c.unifiedDelay)
        .field("tcpConcurrent", c.tcpConcurrent)
        .field("tun", c.tun)
        .field("dns", c.dns)
        .field("geoXUrl", c.geoXUrl)
        .field("geodataLoader", c.geodataLoader)
        .field("proxyGroups", c.proxyGroups)
        .field("rule", c.rule)
        .field("globalUa", c.globalUa)
        .field("externalController", c.externalController)
        .field("hosts", c.hosts)
        .str();
}

// ---- hashes ---------------------------------------------------------------------------------

std::size_t std::hash<Tun>::operator()(const Tun &t) const
{
    // Lists the same fields as the defaulted operator==, as equal records must have equal hashes.
    // Leaving a field out would only cause more collisions, but adding something that equality
    // ignores would break lookups in hashed containers.
    return RecordHash::of(t.enable, t.device, t.autoRoute, t.stack, t.dnsHijack, t.routeAddress);
}

std::size_t std::hash<FallbackFilter>::operator()(const FallbackFilter &f) const
{
    return RecordHash::of(f.geoip, f.geoipCode, f.geosite, f.ipcidr, f.domain);
}

std::size_t std::hash<Dns>::operator()(const Dns &d) const
{
    // The filter goes in as one value, so its fields are not repeated here; a new filter field
    // belongs in the FallbackFilter hash above.
    return RecordHash::of(d.enable, d.listen, d.preferH3, d.useHosts, d.useSystemHosts, d.respectRules, d.ipv6,
                          d.defaultNameserver, d.enhancedMode, d.fakeIpRange, d.fakeIpFilter, d.nameserverPolicy,
                          d.nameserver, d.fallback, d.proxyServerNameserver, d.fallbackFilter);
}

std::size_t std::hash<GeoXUrl>::operator()(const GeoXUrl &g) const
{
    return RecordHash::of(g.mmdb, g.asn, g.geoip, g.geosite);
}

std::size_t std::hash<ClashConfig>::operator()(const ClashConfig &c) const
{
    // Tun, dns and geoXUrl are likewise passed whole, so a change in any of their hashed fields
    // feeds into this hash.
    return RecordHash::of(c.mixedPort, c.socksPort, c.port, c.redirPort, c.tproxyPort, c.mode, c.allowLan, c.logLevel,
                          c.ipv6, c.findProcessMode, c.keepAliveInterval, c.unifiedDelay, c.tcpConcurrent, c.tun,
                          c.dns, c.geoXUrl, c.geodataLoader, c.proxyGroups, c.rule, c.globalUa,
                          c.externalController, c.hosts);
}
