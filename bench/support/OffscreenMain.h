// The main of a benchmark program that paints: the registered benchmarks
// run with a GUI application on the offscreen platform.
#pragma once

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace kpbench {

inline int RunOffscreen(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kpbench
