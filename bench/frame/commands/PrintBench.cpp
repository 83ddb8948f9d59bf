// Printing a 100-slide lesson to a PDF file: the time of the whole job and
// the longest stretch between two progress reports, which is how long the
// window goes without repainting while the job runs on its thread.
#include "bench/support/BenchApp.h"
#include "frame/commands/CommandFrame.h"
#include "frame/commands/FileCommands.h"
#include "platform/com/KpObject.h"
#include "tests/support/KpDocumentStubs.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QProgressDialog>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A slide with a page of 60 handwritten strokes.
class InkSlide : public kp::ComObject<InkSlide, kptest::SlideStub> {
public:
    HRESULT PrintSlide(QPainter* painter) override {
        painter->fillRect(QRectF(0, 0, 1024, 768), Qt::white);
        painter->setPen(QPen(QColor(20, 40, 160), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int s = 0; s < 60; ++s) {
            QPainterPath path(QPointF(40 + (s % 10) * 95, 60 + (s / 10) * 110));
            for (int i = 1; i < 40; ++i) path.lineTo(path.currentPosition() + QPointF(2.0, (i % 7) - 3.0));
            painter->drawPath(path);
        }
        return S_OK;
    }
};

class InkSlides : public kp::ComObject<InkSlides, kptest::SlidesStub> {
public:
    std::vector<kp::ComPtr<InkSlide>> slides;
    HRESULT get_SlideCount(LONG* count) override { *count = LONG(slides.size()); return S_OK; }
    HRESULT get_Slide(LONG index, IKpSlide** slide) override {
        if (index < 0 || size_t(index) >= slides.size()) return E_FAIL;
        return kp::ComPtr<IKpSlide>(slides[size_t(index)].get()).copyTo(slide);
    }
};

// Widgets: the frame's progress window.
void ensureGui() { kpbench::EnsureApp<QApplication>("bench_frame_commands"); }

// An A4 PDF printer writing into the folder.
void toPdf(QPrinter& printer, const QTemporaryDir& dir) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("lesson.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
}

void BM_PrintHundredSlidesToPdf(benchmark::State& state) {
    ensureGui();
    auto slides = InkSlides::create();
    for (int i = 0; i < 100; ++i) slides->slides.push_back(InkSlide::create());
    QTemporaryDir dir;
    double longestGapMs = 0, firstPageMs = 0;
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, dir);
        QElapsedTimer gap;
        gap.start();
        pages = 0;
        kp::frame::PrintSlides(slides.get(), printer, 0, 99, 1, QSize(1024, 768), {}, [&](int, int) {
            const double ms = gap.nsecsElapsed() / 1e6;
            if (pages == 0) firstPageMs = std::max(firstPageMs, ms); // includes starting the printer
            else longestGapMs = std::max(longestGapMs, ms);
            gap.restart();
            ++pages;
        });
    }
    state.counters["pages"] = pages;
    state.counters["longest_gap_ms"] = longestGapMs;
    state.counters["first_page_ms"] = firstPageMs;
}
BENCHMARK(BM_PrintHundredSlidesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same job as the frame runs it: its progress window shows and updates
// after every page (the window's cost included in the job and the gaps).
void BM_PrintHundredSlidesToPdfWithProgressWindow(benchmark::State& state) {
    ensureGui();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("no widget application for the progress window");
        return;
    }
    auto slides = InkSlides::create();
    for (int i = 0; i < 100; ++i) slides->slides.push_back(InkSlide::create());
    QTemporaryDir dir;
    kp::frame::CommandFrame frame;
    double longestGapMs = 0;
    int shown = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, dir);
        QElapsedTimer gap;
        int pages = 0;
        shown = 0;
        kp::frame::PrintSlides(slides.get(), printer, 0, 99, 1, QSize(1024, 768), {}, [&](int done, int total) {
            if (pages > 0) longestGapMs = std::max(longestGapMs, gap.nsecsElapsed() / 1e6);
            frame.printProgress(done, total);
            if (QProgressDialog* window = frame.printProgressWindow(); window && window->isVisible()) ++shown;
            gap.restart();
            ++pages;
        });
    }
    state.counters["longest_gap_ms"] = longestGapMs;
    state.counters["pages_with_window"] = shown;
}
BENCHMARK(BM_PrintHundredSlidesToPdfWithProgressWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
