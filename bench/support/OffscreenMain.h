// The main of a benchmark program that paints: the registered benchmarks
// run with a GUI application on the offscreen platform.
#pragma once

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <functional>

namespace kpbench {

// `beforeExit` runs while the application still exists (to let go of what
// the benchmarks kept).
inline int RunOffscreen(int argc, char** argv, const std::function<void()>& beforeExit = {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit) beforeExit();
    return 0;
}

} // namespace kpbench
