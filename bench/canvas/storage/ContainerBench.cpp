// Saving and opening a large lesson: 200 slides of 50 items each, 200 small
// slide backgrounds and three 20 MB attached files. The counters give the
// process's peak resident memory after the runs (run one benchmark per
// process to read it for that benchmark alone).
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "tests/interfaces/ProbeItem.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

// Times saving and opening on one shared lesson, which is built on the first call to lesson() and
// reached afterwards through its saved path. Each benchmark opens that container in a presentation
// of its own, given a builder that can make the lesson's probe items by name. The two save
// benchmarks write to other files in the same temporary folder, so the shared container stays as
// built whatever order they run in.
class ProbeBuilder : public kp::ComObject<ProbeBuilder, IKpItemBuilder> {
public:
    HRESULT GetSupportItem(const QString& typeName, IKpPrimitiveItem** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        // The out pointer is already null here, so a caller asking for another type gets E_FAIL
        // and no item. On success detach() hands the new item's reference to the caller, who has
        // to release it.
        if (typeName != QLatin1String("KpProbeItem")) return E_FAIL;
        *item = static_cast<IKpPrimitiveItem*>(CKpProbeItem::create().detach());
        return S_OK;
    }
    HRESULT GetSupportPPTShapeItem(IUnknown*, IKpPrimitiveItem** item) override {
        if (item) *item = nullptr;
        return S_OK;
    }
};

kp::ComPtr<CKpPresentation> newPresentation() {
    kp::ComPtr<CKpPresentation> p = CKpPresentation::create();
    kp::ComPtr<ProbeBuilder> builder = ProbeBuilder::create();
    p->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
    return p;
}

// The size must be a multiple of four, since whole 32-bit words are filled: 16 * 1024 bytes take
// 4096 words. The same seed gives the same bytes, so the files repeat from run to run.
void writeRandom(const QString& path, qsizetype size, quint32 seed) {
    QRandomGenerator g(seed);
    QByteArray b(size, Qt::Uninitialized);
    g.fillRange(reinterpret_cast<quint32*>(b.data()), size / 4);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(b);
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 204800 reads as 200 MB. It is a high-water mark for
    // the whole process and does not fall when memory is freed, so building the lesson counts too.
    return double(usage.ru_maxrss) / 1024.0;
}

// The lesson's files and one saved copy, made once per process.
struct Lesson {
    QTemporaryDir dir;
    QString saved;
    Lesson() {
        // KP_BENCH_KEEP=1 keeps the files (to time other readers on the same container).
        if (qEnvironmentVariableIsSet("KP_BENCH_KEEP")) {
            dir.setAutoRemove(false);
            std::fprintf(stderr, "lesson files in %s\n", qPrintable(dir.path()));
        }
        ::setenv("KP_DATA_ROOT", QFile::encodeName(dir.path()).constData(), 1);
        CKpSlide::SetScreenSize(1024, 768);
        // KP_BENCH_LESSON=<container> measures that container (one kept
        // before), so the peak memory shows the measured work alone.
        if (qEnvironmentVariableIsSet("KP_BENCH_LESSON")) {
            saved = dir.filePath("lesson.tev");
            // The benchmarks work on a copy in the temporary folder; the container named by the
            // variable is only read.
            QFile::copy(qEnvironmentVariable("KP_BENCH_LESSON"), saved);
            return;
        }
        QDir().mkpath(dir.filePath("media"));
        kp::ComPtr<CKpPresentation> p = newPresentation();
        for (int s = 0; s < 200; ++s) {
            const QString background = dir.filePath(QStringLiteral("media/back%1.png").arg(s));
            // Slides use seeds 0 to 199 and the films 1000 to 1002, so no two files share a seed.
            writeRandom(background, 16 * 1024, quint32(s));
            p->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, background, nullptr);
            for (int i = 0; i < 50; ++i) {
                kp::ComPtr<IKpPrimitiveItem> item;
                p->CreateItemByName(QStringLiteral("KpProbeItem"), item.put());
                item->Initialization(float(i * 10), float(i * 7), 30, 20);
                // Items go to the active slide, so this relies on AddSlide having made the new
                // slide active.
                p->slides()->activeSlide()->itemList()->AddPrimitiveItem(-1, item.get(), 1);
            }
        }
        for (int l = 0; l < 3; ++l) {
            const QString big = dir.filePath(QStringLiteral("media/film%1.mp4").arg(l));
            writeRandom(big, 20 * 1024 * 1024, quint32(1000 + l));
            static_cast<IKpAttachTags*>(p.get())->SetTag(QStringLiteral("Film%1").arg(l), big);
        }
        saved = dir.filePath("lesson.tev");
        p->SetDirty(VARIANT_TRUE);
        p->FileSaveAs(saved);
        p->finalRelease();
    }
};

Lesson& lesson() {
    // Built on first use. The benchmarks call this before their timed loops, so the building is
    // not measured.
    static Lesson l;
    return l;
}

void BM_SaveLargeLessonAs(benchmark::State& state) {
    Lesson& l = lesson();
    kp::ComPtr<CKpPresentation> p = newPresentation();
    p->FileOpen(l.saved);
    int n = 0;
    for (auto _ : state) {
        // A new name each time (copy0.tev, copy1.tev, copy2.tev) makes each save write a fresh
        // file. It is removed with the clock stopped, so one copy at most takes up disk space.
        const QString target = l.dir.filePath(QStringLiteral("copy%1.tev").arg(n++));
        p->SetDirty(VARIANT_TRUE);
        if (p->FileSaveAs(target) != S_OK) state.SkipWithError("save failed");
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
    p->finalRelease();
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_SaveLargeLessonAs)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveLargeLessonAgain(benchmark::State& state) {
    // Saving over the same container: the large files are not written again.
    Lesson& l = lesson();
    kp::ComPtr<CKpPresentation> p = newPresentation();
    p->FileOpen(l.saved);
    const QString target = l.dir.filePath("again.tev");
    p->SetDirty(VARIANT_TRUE);
    // The first save creates the target outside the loop, so the loop times only saves over an
    // existing container.
    p->FileSaveAs(target);
    for (auto _ : state) {
        // Set again before each save, so no iteration depends on how the previous save left the
        // flag.
        p->SetDirty(VARIANT_TRUE);
        if (p->FileSave() != S_OK) state.SkipWithError("save failed");
    }
    p->finalRelease();
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_SaveLargeLessonAgain)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenLargeLesson(benchmark::State& state) {
    Lesson& l = lesson();
    for (auto _ : state) {
        // A fresh presentation for each pass, so its creation is timed with the opening;
        // finalRelease runs with the clock stopped.
        kp::ComPtr<CKpPresentation> p = newPresentation();
        if (p->FileOpen(l.saved) != S_OK) state.SkipWithError("open failed");
        state.PauseTiming();
        p->finalRelease();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_OpenLargeLesson)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
