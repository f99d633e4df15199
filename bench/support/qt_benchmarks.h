#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The main of a benchmark program over Qt code: the measured code drives Qt's event loop, which
// needs an application object for the whole run.
inline int runQtBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
