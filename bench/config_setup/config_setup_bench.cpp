// The setup of a 10,000-proxy, 200-group profile beside a bare yaml-cpp parse and emit of the same
// document. The setup is measured on the real path: the whole application (the harness on the real
// clock, the real stand-in core) applies the profile, i.e. decryption, the core's answer to
// getConfig, merge, encoding, the flushed write of the configuration, the core's setup and the
// group refresh that follows. Cold is the first apply of that document in a fresh process (another,
// one-proxy profile was applied at the start), warm the next apply. Each also reports the longest
// stall of the event loop (a 1 ms heartbeat). The engine-only figures (the same steps called in a
// row, no core, no event loop) stay beside them.
#include <fstream>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>

#include "common/app_path.h"
#include "common/background.h"
#include "common/secure_store.h"
#include "common/string_extension.h"
#include "common/yaml.h"
#include "core/background_tasks.h"
#include "e2e/e2e_support.h"
#include "e2e/harness.h"
#include "profile/profile_storage.h"
#include "providers/app_state_providers.h"
#include "providers/settings_providers.h"
#include "shell/event_loop_choice.h"
#include "support/async_test.h"
#include "support/qt_benchmarks.h"
#include "support/stall_meter.h"
#include "support/subscription_profile.h"
#include "support/temp_app_path.h"

namespace {

constexpr int kProxies = 10000;
constexpr int kGroups = 200;

std::string profileDocument()
{
    std::string text = "mixed-port: 7890\nmode: rule\nproxies:\n";
    for (int i = 0; i < kProxies; ++i)
        text += "  - {name: \"node-" + std::to_string(i) + "\", type: ss, server: s" + std::to_string(i) +
                ".example.net, port: " + std::to_string(10000 + i) + ", cipher: aes-128-gcm, password: \"pw" +
                std::to_string(i) + "\", udp: true}\n";
    text += "proxy-groups:\n";
    for (int g = 0; g < kGroups; ++g) {
        text += "  - name: \"group-" + std::to_string(g) + "\"\n    type: select\n    proxies:\n";
        for (int m = 0; m < 50; ++m)
            text += "      - \"node-" + std::to_string((g * 50 + m) % kProxies) + "\"\n";
    }
    text += "rules:\n";
    for (int r = 0; r < 2000; ++r)
        text += "  - DOMAIN-SUFFIX,site" + std::to_string(r) + ".example,group-" + std::to_string(r % kGroups) + "\n";
    text += "  - MATCH,group-0\n";
    return text;
}

// What the core does with the plain copy: parse it and answer with its JSON form.
nlohmann::ordered_json toJson(const YAML::Node &node)
{
    switch (node.Type()) {
    case YAML::NodeType::Map: {
        auto out = nlohmann::ordered_json::object();
        for (const auto &entry : node)
            out[entry.first.as<std::string>()] = toJson(entry.second);
        return out;
    }
    case YAML::NodeType::Sequence: {
        auto out = nlohmann::ordered_json::array();
        for (const auto &item : node)
            out.push_back(toJson(item));
        return out;
    }
    case YAML::NodeType::Scalar: {
        const auto &text = node.Scalar();
        if (node.Tag() != "!") {
            long long number = 0;
            if (YAML::convert<long long>::decode(node, number))
                return number;
            bool flag = false;
            if (YAML::convert<bool>::decode(node, flag))
                return flag;
        }
        return text;
    }
    default:
        return nullptr;
    }
}

struct Fixture
{
    ScopedTempAppPath paths;
    ScopedSecureStore secrets;
    std::string document = profileDocument();
    QString profileFile;
    std::string configFile;

    Fixture()
    {
        ProfileCipher::forgetKey();
        profileFile = runTask(paths.paths().getProfilePath("1"));
        runTask(ProfileStorage::writeProfile(profileFile, document));
        configFile = (paths.root() + "/config.yaml").toStdString();
    }

    RealProfileInput inputFor(nlohmann::ordered_json raw) const
    {
        RealProfileInput input;
        input.profilesPath = paths.root().toStdString();
        input.profileId = 1;
        input.rawConfig = std::move(raw);
        input.defaultUA = "OV/v6.6.0 clash-verge Platform/windows";
        input.addedRules = {Rule{1, "DOMAIN,ads.example,REJECT", std::nullopt}};
        return input;
    }
};

void BM_FullSetup(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state) {
        const std::string plain = runTask(ProfileStorage::readProfile(f.profileFile));
        const auto raw = toJson(YAML::Load(plain));
        const auto merged = makeRealProfile(f.inputFor(raw));
        const std::string yaml = Yaml::encode(merged);
        std::ofstream(f.configFile, std::ios::trunc) << yaml;
        benchmark::DoNotOptimize(yaml.data());
    }
}
BENCHMARK(BM_FullSetup)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_DecryptOnly(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(ProfileStorage::readProfile(f.profileFile)).data());
}
BENCHMARK(BM_DecryptOnly)->Unit(benchmark::kMillisecond);

void BM_BareYamlParseEmit(benchmark::State &state)
{
    const std::string document = profileDocument();
    for (auto _ : state) {
        YAML::Emitter out;
        out << YAML::Load(document);
        benchmark::DoNotOptimize(out.c_str());
    }
}
BENCHMARK(BM_BareYamlParseEmit)->Unit(benchmark::kMillisecond)->MinTime(3.0);

constexpr const char *kChildFlag = "--apply-child";

// A fresh process: start on a one-proxy document, then store the large document in its place (the
// application keeps a single profile, as a subscription update would) and apply it twice.
int runApplyChild()
{
    Harness h(Harness::Clock::realTime);
    SubscriptionProfile small;
    small.proxyCount = 1;
    const std::string smallText = small.document();
    const std::string bigText = profileDocument();
    const std::string url = h.serveSubscription("/sub", smallText);
    const Profile profile = seedStoredProfile(h, url, smallText);
    h.boot();
    h.drive(h.controller().profileSetup().waitForProfileSetup());
    const auto current = h.controller().currentProfile();
    if (!current || current->id != profile.id) {
        std::fprintf(stderr, "the stored profile is not the current one after the start\n");
        return 1;
    }
    const QString file = h.drive(appPath().getProfilePath(QString::number(profile.id)));
    h.drive(ProfileStorage::writeProfile(file, bigText));
    StallMeter meter;
    bool ok = true;
    for (const char *name : {"cold", "warm"}) {
        QElapsedTimer clock;
        clock.start();
        meter.reset();
        h.drive(h.controller().applyProfile(true));
        // The group refresh the apply starts belongs to it.
        // Waited for even after a failed cold apply, so the warm figure is never a skipped wait.
        const bool shown =
            h.until([&] { return h.read(groupsProvider).size() >= std::size_t(kGroups); }, std::chrono::seconds(60));
        if (!shown)
            std::fprintf(stderr, "%s apply: %zu groups shown after 60 s\n", name, h.read(groupsProvider).size());
        ok = ok && shown;
        const qint64 took = clock.elapsed();
        const auto worst = meter.worst();
        std::printf("%s_ms=%lld %s_stall_ms=%.2f %s_run_ms=%.2f %s_queued_ms=%.2f %s_asleep_ms=%.2f %s_max_run_ms=%.2f\n",
                    name, static_cast<long long>(took), name, worst.stallMs, name, worst.runMs, name, worst.queuedMs,
                    name, worst.asleepMs, name, worst.maxRunMs);
    }
    std::printf("ok=%d\n", ok ? 1 : 0);
    std::fflush(stdout);
    h.exit();
    return ok ? 0 : 1;
}

double field(const QByteArray &output, const QByteArray &name)
{
    for (const QByteArray &line : output.split('\n'))
        for (const QByteArray &part : line.split(' '))
            if (part.startsWith(name + "="))
                return part.mid(name.size() + 1).toDouble();
    return -1;
}

// The apply through the whole application; one fresh process per iteration.
void BM_HarnessApply(benchmark::State &state)
{
    const QByteArray kind = state.range(0) == 0 ? "cold" : "warm";
    double worstStall = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {kChildFlag});
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            state.SkipWithError("the apply child failed");
            break;
        }
        const QByteArray output = child.readAllStandardOutput();
        state.SetIterationTime(field(output, kind + "_ms") / 1e3);
        worstStall = std::max(worstStall, field(output, kind + "_stall_ms"));
        // Which share of the longest stall was our work (run), the machine (queued) and a
        // blocking call (asleep); and our longest piece of work in any gap (max_run).
        for (const char *share : {"run", "queued", "asleep", "max_run"})
            state.counters[std::string("stall_") + share + "_ms"] = field(output, kind + "_" + share + "_ms");
    }
    state.counters["max_event_loop_stall_ms"] = worstStall;
    state.SetLabel(kind.toStdString());
}
BENCHMARK(BM_HarnessApply)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::string(argv[1]) == kChildFlag) {
        EventLoopChoice loopChoice;
        QCoreApplication app(argc, argv);
        loopChoice.release();
        return runApplyChild();
    }
    return runQtBenchmarks(argc, argv);
}
