// The every-item lesson (ink, a text box, a picture, a maths figure and a
// kept item of an unknown type, on two pages): its opening with the item
// servers the application uses (goal: under 300 ms), its PDF export (goal:
// under 1 s), each with the process's resident high-water mark during the
// work ("peak_MB"); and the peak resident memory of each program, the board
// service and the whiteboard application started with the lesson on an X
// server of the benchmark's own ("Gallion_peak_MB", "Marmalo_peak_MB", and
// the time from the start to the lesson's frame on the screen).
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "bench/e2e/BoardServiceRun.h"
#include "e2e/E2eKit.h"
#include "e2e/EveryItemLessonFile.h"
#include "platform/win/KpWindowMessages.h"

#include "bench/support/ItemServersPresentation.h"
#include "bench/support/OffscreenMain.h"
#include "bench/support/PeakMemory.h"
#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace {

struct Files {
    kptest::TempRoot root;
    QString lesson = root.file(QStringLiteral("lessons/every-item.tev"));
    bool ok = e2e::writeEveryItemLesson(lesson);
};
std::unique_ptr<Files> g_files;
Files& files() {
    if (!g_files) g_files = std::make_unique<Files>();
    return *g_files;
}

kp::ComPtr<CKpPresentation> newPresentation(const QString& dataFolder) { return kpbench::presentationWithItemServers(dataFolder); }

size_t itemCount(CKpPresentation* p) {
    size_t n = 0;
    if (p->slides())
        for (CKpSlide* slide : p->slides()->visible()) {
            ULONG count = 0;
            if (slide->itemList()) slide->itemList()->get_Count(&count);
            n += count;
        }
    return n;
}

void BM_EveryItemLessonOpen(benchmark::State& state) {
    Files& f = files();
    if (!f.ok) return state.SkipWithError("the lesson could not be written");
    double peak = 0;
    size_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kp::ComPtr<CKpPresentation> p = newPresentation(f.root.file(QStringLiteral("data")));
        kpbench::resetPeak(true);
        state.ResumeTiming();
        const HRESULT hr = static_cast<IKpPresentation*>(p.get())->FileOpen(f.lesson);
        state.PauseTiming();
        peak = std::max(peak, kpbench::peakMegabytes());
        items = itemCount(p.get());
        p->finalRelease();
        state.ResumeTiming();
        if (FAILED(hr)) return state.SkipWithError("the lesson does not open");
    }
    state.counters["peak_MB"] = peak;
    state.counters["items"] = double(items);
}
BENCHMARK(BM_EveryItemLessonOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EveryItemLessonPdfExport(benchmark::State& state) {
    Files& f = files();
    if (!f.ok) return state.SkipWithError("the lesson could not be written");
    kp::ComPtr<CKpPresentation> p = newPresentation(f.root.file(QStringLiteral("data")));
    if (FAILED(static_cast<IKpPresentation*>(p.get())->FileOpen(f.lesson))) return state.SkipWithError("the lesson does not open");
    const QString pdf = f.root.file(QStringLiteral("exports/lesson.pdf"));
    QDir().mkpath(QFileInfo(pdf).path());
    LONG slides = 0;
    p->slides()->get_SlideCount(&slides);
    double peak = 0;
    for (auto _ : state) {
        kpbench::resetPeak(true);
        const HRESULT hr = static_cast<IKpPresentation*>(p.get())->FileExport(3, pdf, 0, slides - 1, VARIANT_FALSE);
        peak = std::max(peak, kpbench::peakMegabytes());
        if (hr != S_OK) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.counters["peak_MB"] = peak;
    state.counters["kB"] = double(QFileInfo(pdf).size()) / 1024.0;
    p->finalRelease();
}
BENCHMARK(BM_EveryItemLessonPdfExport)->Unit(benchmark::kMillisecond)->Iterations(5);

// The resident high-water mark of a running process, in MB.
double processPeakMegabytes(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_ProgramsWithTheEveryItemLesson(benchmark::State& state) {
    using namespace e2e;
    if (xServer().name().isEmpty()) return state.SkipWithError("Xvfb is not installed");
    Files& f = files();
    if (!f.ok) return state.SkipWithError("the lesson could not be written");
    BoardServiceRun run;
    if (!run.start()) return state.SkipWithError("the board service did not find the board");
    double gallionPeak = 0, marmaloPeak = 0, startMs = 0;
    for (auto _ : state) {
        QProcess app;
        app.setProcessEnvironment(run.applicationEnvironment());
        const auto t0 = std::chrono::steady_clock::now();
        app.start(QStringLiteral(KP_MARMALO), {QStringLiteral("--mode"), QStringLiteral("0"), f.lesson});
        HWND frame = nullptr;
        waitFor([&] { return (frame = kp::win::FindWindow(QStringLiteral("TevMainFrame"), QString())) != nullptr; }, 30000);
        startMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        waitFor([] { return false; }, 3000); // the lesson painted, the plug-ins loaded
        marmaloPeak = std::max(marmaloPeak, processPeakMegabytes(app.processId()));
        gallionPeak = std::max(gallionPeak, processPeakMegabytes(run.gallion.process().processId()));
        app.terminate();
        if (!app.waitForFinished(15000)) {
            app.kill();
            app.waitForFinished(5000);
        }
        if (!frame) {
            state.SkipWithError("the whiteboard application did not show the lesson");
            break;
        }
    }
    run.stop();
    state.counters["Marmalo_peak_MB"] = marmaloPeak;
    state.counters["Gallion_peak_MB"] = gallionPeak;
    state.counters["start_to_frame_ms"] = startMs;
}
BENCHMARK(BM_ProgramsWithTheEveryItemLesson)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    return kpbench::RunOffscreen<QApplication>(argc, argv, [] { g_files.reset(); });
}
