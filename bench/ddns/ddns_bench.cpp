// The DDNS rewrite of a 10,000-proxy profile beside a bare yaml-cpp parse and emit of the same
// document, and the longest event-loop stall while a smart-detection tick rewrites that profile
// (map fetched from the stand-in cloud on loopback, validation by a scripted core, the stored
// file read and written through the profile store), with the longest share of one gap the loop's
// thread ran (our work), waited for a processor (the machine) and slept (a blocking call).
#include <QElapsedTimer>
#include <QTimer>

#include "cloud/cloud_request.h"
#include "common/preference_file_store.h"
#include "common/preferences.h"
#include "controller/controller_fixture.h"
#include "ddns/ddns_smart_detection.h"
#include "operator_standin.h"
#include "profile/proxy_server_rewrite.h"
#include "support/bare_yaml_cpp.h"
#include "support/qt_benchmarks.h"
#include "support/stall_meter.h"

namespace {

constexpr int kProxies = 10'000;
constexpr int kDomains = 1'000;

const std::string &document()
{
    static const std::string text = [] {
        std::string out = "# generated subscription\nmixed-port: 7890\nproxies:\n";
        for (int i = 0; i < kProxies; ++i) {
            out += "  - name: \"node " + std::to_string(i) + "\"\n";
            out += "    type: vmess\n    server: node-" + std::to_string(i % kDomains) + ".example.com\n";
            out += "    port: 443\n    uuid: '00000000-0000-0000-0000-000000000000'\n    tls: true\n";
        }
        out += "proxy-groups:\n  - name: Auto\n    type: select\n    proxies:\n";
        for (int i = 0; i < kProxies; ++i)
            out += "      - node " + std::to_string(i) + "\n";
        return out;
    }();
    return text;
}

// Every domain with three addresses; `generation` moves them.
TextMap domainMap(int generation)
{
    TextMap map;
    for (int i = 0; i < kDomains; ++i) {
        const std::string base = "10." + std::to_string(generation % 200) + "." + std::to_string(i / 250) + "." +
                                 std::to_string(i % 250);
        map.emplace_back("node-" + std::to_string(i) + ".example.com", base + "1," + base + "2," + base + "3");
    }
    return map;
}

Json domainMapJson(int generation)
{
    Json map = Json::object();
    for (const auto &[key, value] : domainMap(generation))
        map[key] = value;
    return map;
}

// The work of one rewrite as the controller runs it on its worker: the rewrite and the names of
// the proxies whose endpoint changed.
void BM_DdnsRewrite(benchmark::State &state)
{
    const auto &text = document();
    int generation = 0;
    for (auto _ : state) {
        const TextMap map = domainMap(++generation);
        std::map<std::string, std::string> assigned, bindings;
        std::map<std::string, int> positions;
        auto out =
            ProxyServerRewrite::applyDdnsDomainMapReportingChanges(text, map, assigned, bindings, positions, {}, true);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DdnsRewrite)->Unit(benchmark::kMillisecond);

void BM_BareYamlCppParseAndEmit(benchmark::State &state)
{
    const auto &text = document();
    parseAndEmitWithYamlCpp(state, text);
}
BENCHMARK(BM_BareYamlCppParseAndEmit)->Unit(benchmark::kMillisecond);

// One smart-detection tick that fetches a changed map and rewrites the stored 10,000-proxy
// profile, with a 1 ms probe timer measuring the longest gap of the event loop.
void BM_SmartDetectionTickStall(benchmark::State &state)
{
    CloudOperatorStandin cloud(1);
    cloud.start();
    CloudRequest::Options options;
    options.timing.connectTimeout = std::chrono::hours(1);
    options.timing.receiveTimeout = std::chrono::hours(1);
    options.mirrorUrls = cloud.primaryMirrorUrls();
    options.fallbackMirrorUrl = cloud.fallbackMirrorUrl();
    options.environmentProxy = [](const QUrl &) { return std::string("DIRECT"); };
    // Before the controller, which takes it as the map's source, and gone after it.
    CloudRequest client(options);
    ControllerFixture f(&client);
    ScopedSecureStore secrets;
    ProfileCipher::forgetKey();
    Preferences prefs{f.paths.paths()};
    PreferenceFileStore::resetCache();
    setPreferences(&prefs);
    client.setVersionStorage(&f.cloudVersion);
    CloudVersionData data;
    data.enableDdns = true;
    data.ddnsDomainsUrl = cloud.ddnsUrl();
    f.cloudVersion.model = CloudVersionModel{data};

    const std::string url = "https://sub.example.com/s";
    const Profile profile = Profile::normal("bench", url);
    f.core->documents[url] = document();
    f.store->profile = profile;
    runTask(f.core->storeDocument(profile, document()));

    DdnsSmartDetection::Environment env;
    env.isMounted = [] { return true; };
    env.isForeground = [] { return true; };
    auto loop = std::make_shared<DdnsSmartDetection>(f.controller->ddns(), env);

    auto runTick = [&](int generation) {
        cloud.publishDdnsMap(domainMapJson(generation));
        StallMeter meter;
        runTask(loop->_runDdnsTestTick());
        return meter.worst();
    };
    runTick(1); // the first tick downloads the subscription and rewrites with rotation
    int generation = 1;
    StallMeter::Worst worst;
    const std::size_t before = f.core->validatedTexts.size();
    for (auto _ : state)
        worst = worst.widenedBy(runTick(++generation));
    worst.report(state.counters);
    state.counters["rewrites"] = static_cast<double>(f.core->validatedTexts.size() - before);
    loop->dispose();
    setPreferences(nullptr);
    ProfileCipher::forgetKey();
}
BENCHMARK(BM_SmartDetectionTickStall)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same probe on an idle event loop for half a second: what the machine itself costs (on a
// loaded machine the scheduler alone stalls the loop now and then).
void BM_IdleLoopStall(benchmark::State &state)
{
    StallMeter::Worst worst;
    for (auto _ : state) {
        StallMeter meter;
        QElapsedTimer total;
        total.start();
        while (total.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        worst = worst.widenedBy(meter.worst());
    }
    worst.report(state.counters);
}
BENCHMARK(BM_IdleLoopStall)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
