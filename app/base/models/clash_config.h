#pragma once

#include "enum/enums.h"
#include "models/json_reader.h"
#include "models/proxy_group.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The kernel settings the application lays over every profile. JSON keys are the kernel's own
// kebab-case keys, so the JSON form reads like a fragment of a kernel configuration.

struct Tun
{
    bool enable = false;
    std::string device = "OV";
    bool autoRoute = false;
    TunStack stack = TunStack::mixed;
    std::vector<std::string> dnsHijack{"any:53"};
    std::vector<std::string> routeAddress{};

    bool operator==(const Tun &) const = default;

    // What is actually handed to the kernel: it routes everything itself on this platform,
    // whatever the route mode.
    Tun getRealTun(RouteMode routeMode) const;

    // Never fails: anything unreadable inside gives the whole default record.
    static Tun safeFormJson(const Json *json);
};

struct FallbackFilter
{
    bool geoip = true;
    std::string geoipCode = "CN";
    std::vector<std::string> geosite{"gfw"};
    std::vector<std::string> ipcidr{"240.0.0.0/4"};
    std::vector<std::string> domain{"+.google.com", "+.facebook.com", "+.youtube.com"};

    bool operator==(const FallbackFilter &) const = default;
};

struct Dns
{
    bool enable = true;
    std::string listen = "0.0.0.0:1053";
    bool preferH3 = false;
    bool useHosts = true;
    bool useSystemHosts = true;
    bool respectRules = false;
    bool ipv6 = false;
    std::vector<std::string> defaultNameserver{"223.5.5.5"};
    DnsMode enhancedMode = DnsMode::fakeIp;
    std::string fakeIpRange = "198.18.0.1/16";
    std::vector<std::string> fakeIpFilter{"*.lan", "time.windows.com"};
    TextMap nameserverPolicy{{"www.baidu.com", "114.114.114.114"},
                             {"+.internal.example.com", "10.0.0.1"},
                             {"geosite:cn", "https://doh.pub/dns-query"}};
    std::vector<std::string> nameserver{"https://doh.pub/dns-query", "https://dns.alidns.com/dns-query"};
    std::vector<std::string> fallback{"tls://8.8.4.4", "tls://1.1.1.1"};
    std::vector<std::string> proxyServerNameserver{"https://doh.pub/dns-query"};
    FallbackFilter fallbackFilter{};

    bool operator==(const Dns &) const = default;

    // Never fails: anything unreadable inside, the fallback filter included, gives the whole
    // default record.
    static Dns safeDnsFromJson(const Json &json);
};

struct GeoXUrl
{
    std::string mmdb = "https://github.com/MetaCubeX/meta-rules-dat/releases/download/latest/geoip.metadb";
    std::string asn = "https://github.com/MetaCubeX/meta-rules-dat/releases/download/latest/GeoLite2-ASN.mmdb";
    std::string geoip = "https://github.com/MetaCubeX/meta-rules-dat/releases/download/latest/geoip.dat";
    std::string geosite = "https://github.com/MetaCubeX/meta-rules-dat/releases/download/latest/geosite.dat";

    bool operator==(const GeoXUrl &) const = default;

    // Never fails: anything unreadable gives the whole default record.
    static GeoXUrl safeFormJson(const Json *json);
};

struct ClashConfig
{
    std::int64_t mixedPort = 7890;
    std::int64_t socksPort = 0;
    std::int64_t port = 0;
    std::int64_t redirPort = 0;
    std::int64_t tproxyPort = 0;
    Mode mode = Mode::rule;
    bool allowLan = false;
    LogLevel logLevel = LogLevel::error;
    bool ipv6 = false;
    FindProcessMode findProcessMode = FindProcessMode::always;
    std::int64_t keepAliveInterval = 30; // seconds
    bool unifiedDelay = true;
    bool tcpConcurrent = true;
    Tun tun{};
    Dns dns{};
    GeoXUrl geoXUrl{};
    GeodataLoader geodataLoader = GeodataLoader::memconservative;
    std::vector<ProxyGroup> proxyGroups{};
    std::vector<std::string> rule{};
    std::optional<std::string> globalUa{};
    ExternalControllerStatus externalController = ExternalControllerStatus::close;
    TextMap hosts{};

    bool operator==(const ClashConfig &) const = default;
};

template <>
Tun fromJson<Tun>(const Json &json);
template <>
FallbackFilter fromJson<FallbackFilter>(const Json &json);
template <>
Dns fromJson<Dns>(const Json &json);
template <>
GeoXUrl fromJson<GeoXUrl>(const Json &json);
// Fails on damage outside the tun, dns and geox-url parts; those fall back to their defaults.
template <>
ClashConfig fromJson<ClashConfig>(const Json &json);

Json toJson(const Tun &tun);
Json toJson(const FallbackFilter &filter);
Json toJson(const Dns &dns);
Json toJson(const GeoXUrl &geoXUrl);
Json toJson(const ClashConfig &config);

std::string toString(const Tun &tun);
std::string toString(const FallbackFilter &filter);
std::string toString(const Dns &dns);
std::string toString(const GeoXUrl &geoXUrl);
std::string toString(const ClashConfig &config);

template <>
struct std::hash<Tun> { std::size_t operator()(const Tun &value) const; };
template <>
struct std::hash<FallbackFilter> { std::size_t operator()(const FallbackFilter &value) const; };
template <>
struct std::hash<Dns> { std::size_t operator()(const Dns &value) const; };
template <>
struct std::hash<GeoXUrl> { std::size_t operator()(const GeoXUrl &value) const; };
template <>
struct std::hash<ClashConfig> { std::size_t operator()(const ClashConfig &value) const; };
