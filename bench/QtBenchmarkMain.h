#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

// The main of a benchmark program that draws or uses the network: an offscreen Qt application
// around the benchmarks.
#define QT_BENCHMARK_MAIN()                                                                                  \
    int main(int argc, char** argv) {                                                                        \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                             \
        QApplication app(argc, argv);                                                                        \
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
