#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "common/preference_file_store.h"
#include "shell/event_loop_choice.h"
#include "support/run_environment.h"

// Hands the command line to the benchmark library. Unless it says otherwise, each benchmark runs
// five times and only the aggregates are reported: quote the median. A program that is not a
// Release build says so (the figures of other builds are not the ones to quote).
inline void initializeBenchmarks(int argc, char **argv)
{
    static std::vector<char *> args;
    static std::string repetitions = "--benchmark_repetitions=5";
    static std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.assign(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        repetitionsGiven = repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    if (!repetitionsGiven) {
        args.push_back(repetitions.data());
        args.push_back(aggregates.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
#ifndef ORVANE_BENCH_RELEASE
    std::fprintf(stderr, "warning: not a Release build; build the benchmarks with the release preset to quote figures\n");
#endif
}

// The main of a benchmark program over Qt code: the measured code drives Qt's event loop, which
// needs an application object for the whole run, made with the dispatcher the headless host runs.
inline int runQtBenchmarks(int argc, char **argv)
{
    ScopedRunEnvironment run;
    PreferenceFileStore::FlushOnExit flushPreferences;
    EventLoopChoice loopChoice;
    QCoreApplication app(argc, argv);
    loopChoice.release();
    initializeBenchmarks(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
