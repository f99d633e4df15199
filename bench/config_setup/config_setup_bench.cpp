// The full setup of a large profile (decrypt, read, merge, encode, write) beside a bare yaml-cpp
// parse and emit of the same document, plus how long the event loop is held up while the setup
// runs the way the application runs it.
#include <fstream>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>

#include "common/app_path.h"
#include "common/background.h"
#include "common/background_tasks.h"
#include "common/secure_store.h"
#include "common/string_extension.h"
#include "common/yaml.h"
#include "profile/profile_storage.h"
#include "support/async_test.h"
#include "support/temp_app_path.h"
#include "support/qt_benchmarks.h"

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
        ProfileStorage::forgetKey();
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

// The setup as the application runs it: decryption and the file write on the event loop, the
// core's parse in another process (here a worker), merge and encoding on background workers. A 1 ms
// heartbeat on the event loop records the longest stall.
void BM_SetupEventLoopStall(benchmark::State &state)
{
    Fixture f;
    qint64 worstStall = 0;
    for (auto _ : state) {
        QElapsedTimer sinceBeat;
        sinceBeat.start();
        qint64 stall = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            stall = std::max(stall, sinceBeat.elapsed());
            sinceBeat.restart();
        });
        heartbeat.start(1);
        auto setup = [&]() -> QCoro::Task<bool> {
            const std::string plain = co_await ProfileStorage::readProfile(f.profileFile);
            auto parsed = runInBackground([plain] { return toJson(YAML::Load(plain)); });
            auto raw = co_await std::move(parsed);
            auto merge = makeRealProfileTask(f.inputFor(std::move(raw)));
            auto merged = co_await std::move(merge);
            auto encode = encodeYamlTask(std::move(merged));
            const std::string yaml = co_await std::move(encode);
            std::ofstream(f.configFile, std::ios::trunc) << yaml;
            co_return true;
        };
        runTask(setup());
        heartbeat.stop();
        stall = std::max(stall, sinceBeat.elapsed());
        worstStall = std::max(worstStall, stall);
    }
    state.counters["max_event_loop_stall_ms"] = double(worstStall);
}
BENCHMARK(BM_SetupEventLoopStall)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
