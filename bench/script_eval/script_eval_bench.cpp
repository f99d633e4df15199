// What the engine's own thread costs an override-script evaluation: one small evaluation through
// ScriptEvaluator (a fresh engine on a thread of its own, the event loop waiting for it) against
// the same engine work on the calling thread.
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "controller/script_evaluator.h"
#include "controller/script_session.h"
#include "support/async_test.h"
#include "support/qt_benchmarks.h"

namespace {

constexpr const char *kScript = "function main(config) { config.rules.unshift('DOMAIN,example.com,DIRECT'); return config; }";

nlohmann::ordered_json smallConfig()
{
    return nlohmann::ordered_json::parse(R"({"mode":"rule","proxies":[{"name":"a","type":"ss"}],"rules":["MATCH,DIRECT"]})");
}

void BM_Evaluate(benchmark::State &state)
{
    const ScriptEvaluator evaluator;
    const auto config = smallConfig();
    for (auto _ : state) {
        auto result = runTask(evaluator.evaluate(kScript, config));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_Evaluate)->Unit(benchmark::kMicrosecond);

// The baseline: the same engine work on the calling thread, as an evaluation ran before it had a
// thread of its own (the configuration encoded, a fresh engine, the script and main, the result
// copied out and decoded).
void BM_SameThreadSession(benchmark::State &state)
{
    const auto config = smallConfig();
    for (auto _ : state) {
        const std::string input = config.dump();
        std::string json;
        {
            script_engine::Session session(ScriptLimits{}, script_engine::StopRule::startingNow(std::chrono::seconds(10)));
            session.start(kScript, input);
            json = session.takeResultJson();
        }
        auto result = nlohmann::ordered_json::parse(json);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SameThreadSession)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
