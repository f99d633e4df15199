// The in-place rewriter of proxy servers. The first byte picks one of a few fixed rewriting set-ups
// (node names, domain maps, protocol filters); the rest is the document. Whatever it rewrites,
// the result must read back as YAML, and apart from the servers and ports of the proxies it must
// read back as the same document. Rewriting by the map twice changes nothing the second time.
#include "common/app_error.h"
#include "fuzz_check.h"
#include "profile/proxy_server_rewrite.h"
#include "yaml_compare.h"

using namespace ProxyServerRewrite;

namespace {

struct State
{
    std::map<std::string, std::string> assigned;
    std::map<std::string, std::string> bindings;
    std::map<std::string, int> positions;
};

const TextMap &domainMap(int which)
{
    static const TextMap maps[] = {
        {{"node.example.com", "1.2.3.4, 5.6.7.8"}},
        {{"Node.Example.com", "10.0.0.1;10.0.0.2;10.0.0.3"}, {"b.example", "[\"2001:db8::1\", \"9.9.9.9:8443\"]"}},
    };
    return maps[which % 2];
}

// Without the servers and ports of the proxies (and with the proxies' list only when its length
// is the same): what the rewriting must leave alone.
YAML::Node withoutEndpoints(YAML::Node document)
{
    document = YAML::Clone(document);
    if (!document.IsMap() || !document["proxies"] || !document["proxies"].IsSequence())
        return document;
    for (YAML::Node proxy : document["proxies"]) {
        if (proxy.IsMap()) {
            proxy.remove("server");
            proxy.remove("port");
        }
    }
    return document;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int setup = data[0];
    const std::string text = fuzzText(data + 1, size - 1);
    const auto before = loadYaml(text);
    const std::vector<std::string> protocols =
        setup & 4 ? std::vector<std::string>{" vmess ", "trojan"} : std::vector<std::string>{};
    std::string out;
    std::vector<std::string> changed;
    State state;
    try {
        switch (setup & 3) {
        case 0:
            out = replaceAllProxyServer(text, {"n1.example", "n2.example"}, protocols);
            break;
        case 1:
            out = applyDdnsDomainMapToProxies(text, domainMap(setup >> 3), state.assigned, state.bindings,
                                              state.positions, protocols);
            break;
        case 2: {
            auto result = applyDdnsDomainMapReportingChanges(text, domainMap(setup >> 3), state.assigned,
                                                             state.bindings, state.positions, protocols, true,
                                                             std::set<std::string>{"a", "b"});
            out = std::move(result.text);
            changed = std::move(result.changedNames);
            break;
        }
        case 3:
            (void)hasEffectiveDdnsProxyServer(text, domainMap(setup >> 3), protocols);
            return 0;
        }
    } catch (const AppError &) {
        return 0;
    }
    const auto after = loadYaml(out);
    FUZZ_CHECK(after.has_value());
    // Clones are removed first; a document with none keeps its shape.
    if (before && text.find("[DDNS") == std::string::npos)
        FUZZ_CHECK(sameYaml(withoutEndpoints(*before), withoutEndpoints(*after)));
    // The names the rewrite reports are the ones a diff of both documents finds.
    if ((setup & 3) == 2)
        FUZZ_CHECK(changed == changedProxyNamesFromProxiesYaml(text, out));
    if ((setup & 3) == 1) {
        const std::string again = applyDdnsDomainMapToProxies(out, domainMap(setup >> 3), state.assigned,
                                                              state.bindings, state.positions, protocols);
        FUZZ_CHECK(again == out);
    }
    return 0;
}
