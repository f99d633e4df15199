#pragma once

#include <string>

#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>

// yaml-cpp alone loading and emitting the document once per iteration: the floor under any
// rewrite of the same text.
inline void parseAndEmitWithYamlCpp(benchmark::State &state, const std::string &text)
{
    for (auto _ : state) {
        YAML::Node root = YAML::Load(text);
        YAML::Emitter out;
        out << root;
        benchmark::DoNotOptimize(out.c_str());
    }
}
