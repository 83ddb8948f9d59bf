// Export of a 100-slide lesson with 200 hand-drawn strokes per slide to each
// target format: the time of one export, the peak resident memory while it
// ran ("peak_MB", the process's high-water mark reset before the export)
// and the file size per slide.
#include "canvas/export/KpExportFileDoc.h"
#include "tests/canvas/document/DocumentTestKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include "bench/support/OffscreenMain.h"
#include "bench/support/PeakMemory.h"
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kSlides = 100;
constexpr int kStrokes = 200;

// Members are destroyed in reverse order, so the presentation goes before the temporary folder
// that holds its data.
struct Lesson {
    QTemporaryDir dir;
    DocumentFixture f;
    Lesson() {
        f.presentation->SetDataFolder(dir.filePath(QStringLiteral("data")));
        // A fixed seed repeats the same number sequence on each run, which keeps times and file
        // sizes comparable.
        QRandomGenerator rng(11);
        for (int s = 0; s < kSlides; ++s) {
            f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
            for (int i = 0; i < kStrokes; ++i) {
                kp::ComPtr<IKpPrimitiveItem> item = f.addProbe(0, 0);
                QList<QPointF> points;
                QPointF p(rng.bounded(1000), rng.bounded(740));
                for (int k = 0; k < 40; ++k) {
                    // bounded(7) gives 0 to 6, so each step moves a point by -3 to 3 on either
                    // axis and the 40 points form a short wandering line.
                    p += QPointF(rng.bounded(7) - 3, rng.bounded(7) - 3);
                    points << p;
                }
                static_cast<CKpProbeItem*>(item.get())->setPolylineOutline(points);
            }
        }
    }
};

// Held by pointer so that main can choose when the lesson is destroyed.
std::unique_ptr<Lesson> g_lesson;
// Builds the 20,000 strokes on first use and shares them between the formats; the call comes
// before the timed loop, so building isn't counted.
Lesson& lesson() {
    if (!g_lesson) g_lesson = std::make_unique<Lesson>();
    return *g_lesson;
}

using kpbench::peakMegabytes;
void resetPeak() { kpbench::resetPeak(false); }

// The type number selects the format and the suffix only names the file, so the two must be kept
// matched in the registrations below.
void BM_Export(benchmark::State& state, LONG type, const char* suffix) {
    Lesson& l = lesson();
    const QString target = l.dir.filePath(QStringLiteral("lesson.") + QLatin1String(suffix));
    double peak = 0;
    for (auto _ : state) {
        // Without this reset, a format would report the peak left by a hungrier one before it.
        resetPeak();
        const HRESULT hr = l.f.ip()->FileExport(type, target, 0, kSlides - 1, VARIANT_FALSE);
        // Keeps the highest peak of the runs, not the last.
        peak = std::max(peak, peakMegabytes());
        if (hr != S_OK) state.SkipWithError(l.f.presentation->exportDocument()->lastError().toStdString().c_str());
    }
    state.counters["peak_MB"] = peak;
    // Measures the target file alone: 1,024,000 bytes over 100 slides gives 10.
    state.counters["kB_per_slide"] = double(QFileInfo(target).size()) / 1024.0 / kSlides;
}
// The fixed count of two stops the library from choosing its own number of these long exports.
BENCHMARK_CAPTURE(BM_Export, pdf, 3, "pdf")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Export, html, 4, "htm")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Export, pptx, 2, "pptx")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Export, docx, 5, "docx")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Export, xlsx, 6, "xlsx")->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    // The lesson and its folder go while the application still exists.
    return kpbench::RunOffscreen(argc, argv, [] { g_lesson.reset(); });
}
