// The Office link's costs: a follow tick with 100 bound slides (goal under
// 2 ms), a show-position round trip to LibreOffice (goal under 50 ms), the
// embed command to the picture in the document per program (goal under 1 s)
// and the size of insert.png for a full-screen annotation (counter).
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/canvas/office/LibreOfficeRunner.h"

#include "bench/support/BenchApp.h"
#include "canvas/office/KpOfficeDoc.h"
#include "canvas/office/KpOfficeWindows.h"
#include "platform/win/KpScreenCapture.h"

#include <QApplication>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

// A desktop holding exactly one window, w, whose fields the benchmark fills in. Lookups answer
// from that struct and raising does nothing, so no window system call enters the figures.
class Desktop : public kp::office::KpOfficeWindows {
public:
    // A point outside the rectangle gets a default-made window. With a rectangle of 0, 0, 1920,
    // 1080, the point (1919, 1079) hits w and (1920, 0) misses.
    kp::office::DesktopWindow windowAt(const QPoint& p) override { return w.rect.contains(p) ? w : kp::office::DesktopWindow{}; }
    std::vector<kp::office::DesktopWindow> topDown() override { return {w}; }
    bool isWindow(uint64_t id) override { return id == w.id; }
    void raiseBelow(uint64_t, uint64_t) override {}
    kp::office::DesktopWindow w;
};

// Stands in for the screen grabber with a plain grey picture. It registers itself for the whole
// process while it lives, and its destructor registers null rather than whatever was there before,
// so only one may exist at a time.
class Screen : public kp::win::ScreenCapture {
public:
    Screen() {
        picture = QImage(1920, 1080, QImage::Format_ARGB32);
        picture.fill(qRgb(40, 40, 40));
        kp::win::setScreenCapture(this);
    }
    ~Screen() override { kp::win::setScreenCapture(nullptr); }
    void waitForHiddenWindows() override {}
    // QImage shares its pixels between copies, so handing the picture out costs next to nothing in
    // the timed code.
    QImage grabPrimaryScreen() override { return picture; }
    QImage picture;
};

// Joins a document to the given bridge, with the fake screen and desktop in place. Members are
// destroyed in reverse order, so the data folder, declared first, outlasts everything that works
// in it.
struct Link {
    kpbench::ScopedDataRoot root;
    Screen screen;
    DocumentFixture doc;
    Desktop desktop;
    CKpOfficeDoc* office = nullptr;
    explicit Link(std::shared_ptr<kp::office::KpOfficeBridge> bridge, const char* windowClass) {
        kpbench::EnsureApp<QApplication>();
        CKpSlide::SetScreenSize(1920, 1080);
        doc.presentation->SetDataFolder(root.path());
        office = doc.presentation->officeDoc();
        office->SetBridge(std::move(bridge));
        office->SetWindows(&desktop);
        // Both waits are zero, so that the timings hold work and not configured delays.
        office->positionWaitMs = 0;
        office->endWaitMs = 0;
        // The rectangle has to match the screen size set above and the grabbed picture, all 1920 x
        // 1080. The class name is the one thing about the window that differs between benchmarks.
        desktop.w = {9, QString::fromLatin1(windowClass), QRect(0, 0, 1920, 1080)};
    }
};

void BM_OfficeFollowTick100BoundSlides(benchmark::State& state) {
    auto deck = std::make_shared<kp::office::KpFakeOfficeBridge>(100);
    Link link(deck, "libreoffice-impress");
    link.doc.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
    int32_t type = 0;
    LONG show = 0;
    link.office->OfficeToolbarShow(&type, &show);
    link.office->FollowTick();
    for (int i = 1; i < 100; ++i) link.office->ShowPptNext();
    // The first tick and the 99 steps after it must leave 100 positions. On any other number the
    // error keeps the timed loop from running.
    if (link.office->positions().size() != 100) state.SkipWithError("the slides were not bound");
    link.office->PutMouseMode(1);
    for (auto _ : state) link.office->FollowTick();
    state.counters["bound"] = double(link.office->positions().size());
}
// Reported in microseconds: the 2 ms goal reads as 2000 here.
BENCHMARK(BM_OfficeFollowTick100BoundSlides)->Unit(benchmark::kMicrosecond);

// On false the benchmark is already marked as skipped, and the caller has only to return.
bool officeHere(benchmark::State& state) {
    if (kp::office::LibreOfficeProgram().isEmpty() || !kptest::unoInstalled()) {
        state.SkipWithError("LibreOffice or python3-uno is not installed");
        return false;
    }
    return true;
}

void BM_LibreOfficeShowPositionRoundTrip(benchmark::State& state) {
    if (!officeHere(state)) return;
    kpbench::ScopedDataRoot root;
    kptest::Office office(root.path(), QStringLiteral(KP_OFFICE_HELPER));
    auto b = office.bridge({{"op", "new"}, {"kind", "impress"}, {"pages", 3}});
    // Attaching happens once, before the loop, so the figure covers the position query alone.
    if (!b || !b->attach(kp::office::OfficeKind::Impress, nullptr)) {
        state.SkipWithError("LibreOffice did not answer");
        return;
    }
    for (auto _ : state) {
        int position = 0, count = 0;
        b->showState(&position, &count);
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_LibreOfficeShowPositionRoundTrip)->Unit(benchmark::kMillisecond);

// kind chooses the document LibreOffice opens and windowClass what the fake desktop reports, so
// the two must name the same program.
void BM_LibreOfficeEmbed(benchmark::State& state, const char* kind, const char* windowClass) {
    if (!officeHere(state)) return;
    kpbench::EnsureApp<QApplication>();
    kpbench::ScopedDataRoot root;
    kptest::Office office(root.path(), QStringLiteral(KP_OFFICE_HELPER));
    auto made = office.bridge({{"op", "new"}, {"kind", QString::fromLatin1(kind)}, {"pages", 1}});
    if (!made) {
        state.SkipWithError("LibreOffice did not answer");
        return;
    }
    // made is empty after this move. The link and the bridge are declared after office, and so are
    // destroyed before it.
    std::shared_ptr<kp::office::KpOfficeBridge> bridge(std::move(made));
    Link link(bridge, windowClass);
    link.doc.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        // A successful embed takes the ink off the slide, so each iteration needs a new item,
        // added off the clock.
        link.doc.addProbe(400, 300);
        state.ResumeTiming();
        link.office->DocEmbed();
    }
    if (!link.doc.slides()->activeSlide()->itemList()->items(CKpPrimitiveItems::List::Shown).empty())
        state.SkipWithError("the ink did not go into the document");
}
BENCHMARK_CAPTURE(BM_LibreOfficeEmbed, Impress, "impress", "libreoffice-impress")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_LibreOfficeEmbed, Writer, "writer", "libreoffice-writer")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_LibreOfficeEmbed, Calc, "calc", "libreoffice-calc")->Unit(benchmark::kMillisecond)->Iterations(5);

// A full-screen annotation: ink over the whole 1920 x 1080 screen.
void BM_InsertPictureOfAFullScreenAnnotation(benchmark::State& state) {
    auto deck = std::make_shared<kp::office::KpFakeOfficeBridge>(1);
    deck->available = false;  // nothing takes it: the picture stays to be measured
    Link link(deck, "libreoffice-writer");
    link.doc.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
    // 90 rows of 80 items, 7,200 in all.
    for (int y = 0; y < 1080; y += 12)
        for (int x = 0; x < 1920; x += 24) link.doc.addProbe(float(x), float(y));
    const QString insert = QDir(link.office->workingFolder()).filePath(QStringLiteral("insert.png"));
    for (auto _ : state) link.office->DocEmbed();
    // Read after the last embed; QFileInfo gives 0 if there is no such file.
    state.counters["insert_png_bytes"] = double(QFileInfo(insert).size());
}
BENCHMARK(BM_InsertPictureOfAFullScreenAnnotation)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
