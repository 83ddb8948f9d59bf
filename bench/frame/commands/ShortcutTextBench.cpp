// Text-to-events latency of shortcut texts (they run inside a device
// message), and the command-name lookups of the built-in table.
#include "frame/KpCommandNames.h"
#include "frame/commands/PluginRouting.h"
#include "frame/commands/ShortcutText.h"
#include "platform/input/KpInput.h"

#include <benchmark/benchmark.h>

namespace {

// Counts the events without keeping them, so the figure is the parsing and
// dispatching of the text.
struct CountingBackend final : kp::input::InputBackend {
    long long events = 0;
    bool available() const override { return true; }
    int touchDeviceCount() const override { return 0; }
    void moveTo(kp::input::Source, int, int) override { ++events; }
    void button(kp::input::Source, kp::input::Button, bool) override { ++events; }
    void wheel(kp::input::Source, int) override { ++events; }
    bool contact(int, int, int, int, int, int) override { return false; }
    bool liftoff(int) override { return false; }
    void key(int, bool, bool) override { ++events; }
};

void BM_ExecuteShortcutText(benchmark::State& state, const char* text) {
    CountingBackend backend;
    const QString t = QString::fromLatin1(text);
    for (auto _ : state) kp::frame::ExecuteShortcutText(t, backend);
    state.counters["events"] = benchmark::Counter(double(backend.events), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_ExecuteShortcutText, CtrlC, "Keyboard|Ctrl+C");
BENCHMARK_CAPTURE(BM_ExecuteShortcutText, ShiftCtrlHome, "Keyboard|Shift+Ctrl+Home");
BENCHMARK_CAPTURE(BM_ExecuteShortcutText, Unknown, "Keyboard|ctrl+c");

void BM_RecordingBackend(benchmark::State& state) {
    kp::input::RecordingBackend backend;
    for (auto _ : state) {
        kp::frame::ExecuteShortcutText(QStringLiteral("Keyboard|Alt+F4"), backend);
        backend.clear();
    }
}
BENCHMARK(BM_RecordingBackend);

void BM_SubjectCommandText(benchmark::State& state) {
    kp::frame::GetCommandNameTable();
    int32_t id = 39720;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kp::frame::subjectCommandText(id));
        id = id == 42527 ? 39720 : id + 1;
    }
}
BENCHMARK(BM_SubjectCommandText);

} // namespace

BENCHMARK_MAIN();
