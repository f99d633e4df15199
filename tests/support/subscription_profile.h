#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// A subscription document as a provider serves it: `proxyCount` shadowsocks nodes, one selector
// group "Proxy" holding all of them, one url-test group "Auto" over the first few, and a catch-all
// rule. Node servers are `server` with `ports` taken in turn (a loopback listener makes a node
// that answers latency tests; no ports: 20000 + index, which nothing is expected to serve).
struct SubscriptionProfile
{
    int proxyCount = 1000;
    std::string server = "127.0.0.1";
    std::vector<int> ports;
    int autoMembers = 20;
    // Further selector groups "Group-N" of `groupMembers` nodes each, taken in turn.
    int extraGroups = 0;
    int groupMembers = 50;

    static std::string nodeName(int index)
    {
        std::string digits = std::to_string(index + 1);
        return "node-" + std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
    }

    int portOf(int index) const
    {
        return ports.empty() ? 20000 + index : ports[static_cast<std::size_t>(index) % ports.size()];
    }

    std::string document() const
    {
        std::string text = "mode: rule\nproxies:\n";
        text.reserve(static_cast<std::size_t>(proxyCount) * 160 + 512);
        for (int i = 0; i < proxyCount; ++i)
            text += "  - {name: \"" + nodeName(i) + "\", type: ss, server: " + server + ", port: " +
                    std::to_string(portOf(i)) + ", cipher: aes-128-gcm, password: \"pw" + std::to_string(i) +
                    "\", udp: true}\n";
        text += "proxy-groups:\n  - name: \"Proxy\"\n    type: select\n    proxies:\n";
        for (int i = 0; i < proxyCount; ++i)
            text += "      - \"" + nodeName(i) + "\"\n";
        if (autoMembers > 0 && proxyCount > 0) {
            text += "  - name: \"Auto\"\n    type: url-test\n    url: \"http://" + server +
                    "/generate_204\"\n    interval: 300\n    proxies:\n";
            for (int i = 0; i < std::min(autoMembers, proxyCount); ++i)
                text += "      - \"" + nodeName(i) + "\"\n";
        }
        for (int g = 0; g < extraGroups && proxyCount > 0; ++g) {
            text += "  - name: \"Group-" + std::to_string(g + 1) + "\"\n    type: select\n    proxies:\n";
            for (int m = 0; m < groupMembers; ++m)
                text += "      - \"" + nodeName((g * groupMembers + m) % proxyCount) + "\"\n";
        }
        text += "rules:\n  - DOMAIN-SUFFIX,example.com,Proxy\n  - MATCH,DIRECT\n";
        return text;
    }

    // The document of `count` nodes in the one selector group, with no url-test group.
    static std::string plainNodes(int count)
    {
        SubscriptionProfile profile;
        profile.proxyCount = count;
        profile.autoMembers = 0;
        return profile.document();
    }

    // The "subscription-userinfo" header of a provider reporting these figures (bytes, seconds).
    static std::string userinfo(std::int64_t upload, std::int64_t download, std::int64_t total, std::int64_t expire)
    {
        return "upload=" + std::to_string(upload) + "; download=" + std::to_string(download) +
               "; total=" + std::to_string(total) + "; expire=" + std::to_string(expire);
    }
};
