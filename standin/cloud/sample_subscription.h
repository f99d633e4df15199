#pragma once

#include <string>

// A small subscription document for the demo run: two lines whose server is the stand-in itself
// (so latency tests reach a real listener) and one group to pick them from.
inline std::string sampleSubscriptionDocument(int port)
{
    const std::string p = std::to_string(port);
    return "proxies:\n"
           "  - {name: \"Sample A\", type: ss, server: 127.0.0.1, port: " + p + ", cipher: aes-128-gcm, password: sample}\n"
           "  - {name: \"Sample B\", type: ss, server: 127.0.0.1, port: " + p + ", cipher: aes-128-gcm, password: sample}\n"
           "proxy-groups:\n"
           "  - {name: Lines, type: select, proxies: [\"Sample A\", \"Sample B\", DIRECT]}\n"
           "rules:\n"
           "  - MATCH,DIRECT\n";
}

// The plan's subscription as the operator serves it: the sample's lines, which reach the operator
// itself, and a hidden group that only the global mode shows.
inline std::string operatorSubscriptionDocument(int port)
{
    std::string document = sampleSubscriptionDocument(port);
    const std::string rules = "rules:\n";
    document.insert(document.find(rules),
                    "  - {name: Backup, type: fallback, hidden: true, proxies: [\"Sample A\", \"Sample B\"]}\n");
    return document;
}

// 1 GiB used of 10 GiB, expiring at the start of 2030.
inline constexpr const char *kSampleSubscriptionUserinfo =
    "upload=268435456; download=805306368; total=10737418240; expire=1893456000";
inline constexpr const char *kSampleSubscriptionFileName = "Orvane Sample";
