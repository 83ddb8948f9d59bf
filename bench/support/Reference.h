// The figure a benchmark is held to, printed in the benchmark's own row as
// its label ("reference under 16 ms a repaint"), so that one run shows each
// figure beside what it is measured against. Where the reference is itself
// measured in the run (another program on the same input), the benchmark
// gives it as a counter of its own and the label names that counter.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace kpbench {

inline void reference(benchmark::State& state, const std::string& text) { state.SetLabel("reference " + text); }

} // namespace kpbench
