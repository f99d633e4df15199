// Rewriting the servers of a 10,000-proxy subscription against a 10,000-domain map, beside a bare
// yaml-cpp parse and emit of the same document (the least any rewrite through a YAML tree costs).
#include <benchmark/benchmark.h>

#include "support/bare_yaml_cpp.h"
#include "support/qt_benchmarks.h"

#include "profile/proxy_server_rewrite.h"

namespace {

// Sizes both the document and the map, so each proxy's server has an entry in the map; a separate
// count for either would leave servers unmatched or entries unused.
constexpr int kCount = 10'000;

const std::string &document()
{
    // Built on the first call and kept for the process, so both benchmarks read the same bytes
    // and, as they fetch it before their loops, generating it is not timed.
    static const std::string text = [] {
        std::string out = "# generated subscription\nmixed-port: 7890\nproxies:\n";
        for (int i = 0; i < kCount; ++i) {
            out += "  - name: \"node " + std::to_string(i) + "\"   # line " + std::to_string(i) + "\n";
            out += "    type: vmess\n    server: node-" + std::to_string(i) + ".example.com\n";
            out += "    port: 443\n    uuid: '00000000-0000-0000-0000-000000000000'\n    tls: true\n";
        }
        out += "proxy-groups:\n  - name: Auto\n    type: select\n    proxies:\n";
        // The plain scalar node 7 here and the quoted "node 7" above parse to the same string, so
        // the group's references match the proxy names.
        for (int i = 0; i < kCount; ++i)
            out += "      - node " + std::to_string(i) + "\n";
        return out;
    }();
    return text;
}

const TextMap &domainMap()
{
    static const TextMap map = [] {
        TextMap m;
        for (int i = 0; i < kCount; ++i) {
            const std::string base = "10." + std::to_string(i / 250) + "." + std::to_string(i % 250) + ".";
            m.emplace_back("node-" + std::to_string(i) + ".example.com", base + "1;" + base + "2;" + base + "3:8443");
        }
        return m;
    }();
    return map;
}

void BM_RewriteFromDomainMap(benchmark::State &state)
{
    const auto &text = document();
    const auto &map = domainMap();
    {
        // One run outside the timed loop, to report how many proxy names differ between input and
        // output; a count of 0 would show that the timings below cover no rewriting.
        std::map<std::string, std::string> assigned, bindings;
        std::map<std::string, int> positions;
        const auto once = ProxyServerRewrite::applyDdnsDomainMapToProxies(text, map, assigned, bindings, positions, {});
        state.counters["rewritten"] =
            static_cast<double>(ProxyServerRewrite::changedProxyNamesFromProxiesYaml(text, once).size());
    }
    for (auto _ : state) {
        // Fresh maps in each iteration, so no run starts from entries an earlier one left behind.
        std::map<std::string, std::string> assigned, bindings;
        std::map<std::string, int> positions;
        auto out = ProxyServerRewrite::applyDdnsDomainMapToProxies(text, map, assigned, bindings, positions, {});
        benchmark::DoNotOptimize(out);
    }
    // Counts input bytes, as the baseline does, so the two throughput figures compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RewriteFromDomainMap)->Unit(benchmark::kMillisecond);

void BM_BareYamlCppParseAndEmit(benchmark::State &state)
{
    const auto &text = document();
    parseAndEmitWithYamlCpp(state, text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BareYamlCppParseAndEmit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
