// The best (shortest) of a few timed runs, for comparing two ways of doing
// the same work in one benchmark run.
#pragma once

#include <algorithm>
#include <chrono>

namespace kpbench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <typename F>
double bestOf(F&& f, int runs = 5) {
    double fastest = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        fastest = std::min(fastest, secondsSince(t0));
    }
    return fastest;
}

// The fastest of a benchmark's own iterations of `f` (State: benchmark::State).
template <typename State, typename F>
double fastestIteration(State& state, F&& f) {
    double fastest = 1e30;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        f();
        fastest = std::min(fastest, secondsSince(t0));
    }
    return fastest;
}

} // namespace kpbench
