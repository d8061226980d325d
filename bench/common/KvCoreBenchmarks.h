#pragma once

// The main of a toolkit benchmark: the registered benchmarks run inside a plain core application, which the
// toolkit's Qt types expect to exist.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace orvia::bench {

inline int runCoreBenchmarks(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace orvia::bench
