// The main of a benchmark program that paints: the registered benchmarks
// run with a GUI application (by default) on the offscreen platform.
#pragma once

#include "bench/support/BenchApp.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <functional>

namespace kpbench {

// `beforeExit` runs while the application still exists (to let go of what
// the benchmarks kept). App is QGuiApplication or, for widgets, QApplication.
template <typename App = QGuiApplication>
int RunOffscreen(int argc, char** argv, const std::function<void()>& beforeExit = {}) {
    useOffscreenPlatform();
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit) beforeExit();
    return 0;
}

} // namespace kpbench
