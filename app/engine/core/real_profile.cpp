/*
 * Merges a profile's configuration with the user's kernel settings into the document the kernel
 * loads. makeRealProfile works on a copy of the raw map, so its input stays unchanged, and passes
 * that copy to helpers that edit it in place: provider paths are confined, then the DNS section is
 * settled, then the rule list is rebuilt. Sections written key by key, such as tun and hosts, keep
 * the profile's other members, while the DNS section may be replaced whole.
 */
#include "real_profile.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include "common/common_print.h"
#include "common/string_extension.h"
#include "enum/enum_traits.h"
#include "kernel_listeners.h"

using Json = nlohmann::ordered_json;

namespace {

// Returns the member as an object, creating it when absent and replacing a null, scalar or list
// with an empty object. The ordered map stores its members in a vector, so the reference holds
// only until another key is added to the same map; finish with it before that.
Json &objectAt(Json &map, const char *key)
{
    Json &value = map[key];
    if (!value.is_object())
        value = Json::object();
    return value;
}

// Strings come back without quotes and anything else as its JSON text, so the number 443 gives
// "443".
std::string textOf(const Json &value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Compares the paths as text, so neither has to exist on disk. Under the folder "/p/proxies",
// "/p/proxies/a.yaml" is relative as "a.yaml" and passes, while "/p/rules/a.yaml" becomes
// "../rules/a.yaml" and fails.
bool insideFolder(const std::filesystem::path &candidate, const std::filesystem::path &folder)
{
    const auto relative = candidate.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

// Provider files live in the profile's own providers folder. Downloaded providers get a name from
// their address; a path the document chose is kept only when it stays inside that folder, because
// a subscription must not make the kernel read or overwrite other files.
void placeProviders(Json &config, const char *key, const std::filesystem::path &folder)
{
    auto it = config.find(key);
    if (it == config.end() || !it->is_object())
        return;
    // Entries to keep are gathered in a new object because the loop is still walking the old one;
    // their order is preserved.
    Json kept = Json::object();
    for (auto &[name, provider] : it->items()) {
        if (!provider.is_object()) {
            kept[name] = provider;
            continue;
        }
        const bool downloaded = provider.value("type", Json()) == "http";
        const auto url = provider.find("url");
        if (downloaded && url != provider.end() && !url->is_null()) {
            // The name depends on the address alone, so it stays the same when the provider is
            // renamed, and it replaces any path the document gave.
            provider["path"] = (folder / StringExtension::toMd5(textOf(*url))).string();
        } else if (auto path = provider.find("path"); path != provider.end() && path->is_string()) {
            // Joining an absolute path discards the folder, and normalizing folds "..", so both
            // "/etc/x" and "../x" end up outside and cost the provider its entry, while
            // "sub/../a.yaml" resolves to "a.yaml" inside.
            const auto resolved = (folder / path->get<std::string>()).lexically_normal();
            if (!insideFolder(resolved, folder)) {
                commonPrint().log("[CONFIG] dropped " + std::string(key) + " \"" + name + "\": its path leaves the providers folder");
                continue;
            }
            *path = resolved.string();
        }
        kept[name] = provider;
    }
    *it = std::move(kept);
}

// The profile's own DNS section survives only when it is enabled and the user does not override
// it; otherwise the user's record replaces it whole. The loopback and system-server steps then
// apply to whichever section won.
void applyDns(Json &config, const RealProfileInput &input)
{
    const ClashConfig &patch = input.realPatchConfig;
    Json &dns = objectAt(config, "dns");
    // Only the boolean true counts as enabled; a missing key or the text "true" does not.
    const bool profileDnsEnabled = dns.value("enable", Json()) == Json(true);
    if (input.overrideDns || !profileDnsEnabled) {
        Dns record = patch.dns;
        // With TUN on, DNS is enabled even if the user's DNS switch is off.
        record.enable = patch.tun.enable ? true : patch.dns.enable;
        if (!profileDnsEnabled)
            record.nameserver.push_back("system://");
        dns = toJson(record);
        // The policy is rebuilt from the user's map so that a value naming several servers reaches
        // the kernel as a list and not as one joined string.
        Json policy = Json::object();
        for (const auto &[domain, servers] : patch.dns.nameserverPolicy)
            policy[domain] = splitHostsValue(servers);
        dns["nameserver-policy"] = std::move(policy);
    }
    // A machine that keeps its LAN out answers DNS to itself only: the configured port on the
    // loopback address, whatever host the setting or the profile names (0.0.0.0 by default). An
    // address without a port stays as it is: there is nothing to move.
    if (!patch.allowLan) {
        if (auto listen = dns.find("listen"); listen != dns.end() && listen->is_string()) {
            if (auto local = KernelListeners::loopbackAddress(listen->get<std::string>()))
                *listen = *local;
        }
    }
    if (input.appendSystemDns) {
        Json servers = dns.value("nameserver", Json::array());
        if (!servers.is_array())
            servers = Json::array();
        // The system entry may already be there, from the fallback above or from the profile, and
        // must not be listed twice.
        if (std::find(servers.begin(), servers.end(), Json("system://")) == servers.end())
            servers.push_back("system://");
        dns["nameserver"] = std::move(servers);
    }
}

// Takes "rules" out of the config and returns the new list: the QUIC rule, then the user's added
// rules, then the profile's. The kernel tries rules from the top, so an added rule wins over a
// profile rule that matches the same traffic.
std::vector<std::string> mergeRules(Json &config, const std::vector<Rule> &addedRules)
{
    std::vector<std::string> profileRules;
    if (auto it = config.find("rules"); it != config.end()) {
        if (it->is_array())
            for (const auto &rule : *it)
                profileRules.push_back(textOf(rule));
        config.erase(it);
    }

    std::vector<std::string> rules;
    if (!addedRules.empty()) {
        std::vector<ParsedRule> parsed;
        // An added rule may name MATCH as its target, meaning wherever the profile sends its
        // remaining traffic. With "MATCH,Proxy" in the profile, the added "DOMAIN,a.com,MATCH"
        // gets the target Proxy. Without such a profile rule it is added as written.
        bool targetsMatch = false;
        for (const auto &rule : addedRules) {
            parsed.push_back(ParsedRule::parseString(rule.value));
            targetsMatch = targetsMatch || StringExtension::toUpperAscii(parsed.back().ruleTarget.value_or("")) == "MATCH";
        }
        std::string matchTarget;
        if (targetsMatch) {
            // Searched from the end, so the last MATCH rule with a target decides.
            for (auto it = profileRules.rbegin(); it != profileRules.rend(); ++it) {
                const auto rule = ParsedRule::parseString(*it);
                if (rule.ruleAction == RuleAction::MATCH && !rule.ruleTarget.value_or("").empty()) {
                    matchTarget = *rule.ruleTarget;
                    break;
                }
            }
        }
        for (std::size_t i = 0; i < addedRules.size(); ++i) {
            if (!matchTarget.empty() && StringExtension::toUpperAscii(parsed[i].ruleTarget.value_or("")) == "MATCH") {
                ParsedRule rewritten = parsed[i];
                rewritten.ruleTarget = matchTarget;
                rules.push_back(rewritten.value());
            } else {
                rules.push_back(addedRules[i].value);
            }
        }
    }
    rules.insert(rules.end(), profileRules.begin(), profileRules.end());

    // Copies already in the list are removed first, ignoring case and outer spaces, so the
    // insertion below leaves just one, at the front.
    const std::string quicReject = StringExtension::toUpperAscii(kQuicRejectRule);
    std::erase_if(rules, [&](const std::string &rule) { return StringExtension::toUpperAscii(StringExtension::trimSpaces(rule)) == quicReject; });
    rules.insert(rules.begin(), kQuicRejectRule);
    return rules;
}

} // namespace

Json splitHostsValue(const std::string &value)
{
    static const std::regex separators("[, ;]+");
    std::vector<std::string> parts;
    for (std::sregex_token_iterator it(value.begin(), value.end(), separators, -1), end; it != end; ++it)
        if (it->length() > 0)
            parts.push_back(*it);
    if (parts.size() > 1)
        return Json(parts);
    return Json(value);
}

Json makeRealProfile(const RealProfileInput &input)
{
    const ClashConfig &patch = input.realPatchConfig;
    // A raw configuration that is not an object counts as empty, so the result still carries the
    // kernel settings.
    Json config = input.rawConfig.is_object() ? input.rawConfig : Json::object();

    KernelListeners::guardControllers(config, patch.externalController, input.externalControllerSecret);
    config["external-ui"] = "";
    config["interface-name"] = "";
    config["external-ui-url"] = "";
    config["tcp-concurrent"] = patch.tcpConcurrent;
    config["unified-delay"] = patch.unifiedDelay;
    config["ipv6"] = patch.ipv6;
    config["log-level"] = std::string(enumName(patch.logLevel));
    // Placed here first so that a profile without them gets them right after the log level.
    config["port"] = 0;
    config["socks-port"] = 0;
    config["keep-alive-interval"] = patch.keepAliveInterval;
    config["mixed-port"] = patch.mixedPort;
    config["port"] = patch.port;
    config["socks-port"] = patch.socksPort;
    config["redir-port"] = patch.redirPort;
    config["tproxy-port"] = patch.tproxyPort;
    config["find-process-mode"] = std::string(enumName(patch.findProcessMode));
    config["allow-lan"] = patch.allowLan;
    KernelListeners::keepOnLoopback(config, patch.allowLan);
    config["mode"] = std::string(enumName(patch.mode));

    // Only the keys assigned here are overridden; other tun members of the profile stay. The
    // reference must not be used after the next new key is added to config.
    Json &tun = objectAt(config, "tun");
    tun["enable"] = patch.tun.enable;
    tun["device"] = patch.tun.device;
    tun["dns-hijack"] = patch.tun.dnsHijack;
    tun["stack"] = "mixed";
    tun["route-address"] = patch.tun.routeAddress;
    tun["auto-route"] = patch.tun.autoRoute;
    tun["auto-detect-interface"] = true;
    tun["mtu"] = 1500;
    tun["auto-route"] = true;

    config["geodata-loader"] = std::string(enumName(patch.geodataLoader));

    if (auto sniffer = config.find("sniffer"); sniffer != config.end() && sniffer->is_object()) {
        if (auto sniff = sniffer->find("sniff"); sniff != sniffer->end() && sniff->is_object()) {
            for (auto &[protocol, settings] : sniff->items()) {
                if (!settings.is_object() || !settings.contains("ports") || !settings["ports"].is_array())
                    continue;
                // Ports are all turned into text, so a list mixing 443 and "8000-9000" becomes
                // uniformly strings. Protocols without a port list are left alone.
                Json ports = Json::array();
                for (const auto &port : settings["ports"])
                    ports.push_back(textOf(port));
                settings["ports"] = std::move(ports);
            }
        }
    }

    objectAt(config, "profile");
    // The profile id keeps the provider files of different profiles apart: id 7 uses
    // "providers/7/proxies" and "providers/7/rules".
    const auto providersRoot = std::filesystem::path(input.profilesPath) / "providers" / std::to_string(input.profileId);
    placeProviders(config, "proxy-providers", providersRoot / "proxies");
    placeProviders(config, "rule-providers", providersRoot / "rules");
    objectAt(config, "profile")["store-selected"] = false;
    config["geox-url"] = toJson(patch.geoXUrl);
    config["global-ua"] = patch.globalUa.value_or(input.defaultUA);

    Json &hosts = objectAt(config, "hosts");
    // A host named by both takes the user's value; the profile's other hosts remain.
    for (const auto &[host, value] : patch.hosts)
        hosts[host] = splitHostsValue(value);

    applyDns(config, input);
    // The right side of the assignment runs first, so mergeRules has erased the old key by the
    // time this one is created, which puts "rules" at the end.
    config["rules"] = mergeRules(config, input.addedRules);
    return config;
}
