// Inserting an item template of 200 pictures holding 20 MB of picture files
// into a lesson: unpacking, reading the items, the undoable command and the
// placement, one whole insertion per iteration into a fresh lesson (goal:
// under a second). The files are streamed from the archive to disk, never
// held whole: "peak_MB" is the process's peak resident memory while
// inserting, over what it held before the first insertion.
#include "bench/support/PeakMemory.h"
#include "canvas/document/KpTemplatesOperation.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/canvas/lesson/PictureProbe.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr int kItems = 200;
constexpr int kFileBytes = 100 * 1024;  // 200 files: 20 MB, incompressible

using kpbench::peakMegabytes;
using kpbench::residentMegabytes;

struct Lesson : DocumentFixture {
    explicit Lesson(const QString& data) {
        presentation->SetDataFolder(data);
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(CKpPictureProbeBuilder::create().get()));
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    }
    kp::ComPtr<IKpTemplatesOperation> templates() {
        kp::ComPtr<IKpTemplatesOperation> t;
        slides()->get_TemplatesOperation(t.put());
        return t;
    }
};

// The kit, written once per process.
struct Kit {
    kptest::TempRoot root;
    QString file;
    Kit() {
        const QString data = root.path();
        QDir().mkpath(root.file(QStringLiteral("Users/Default/Template/ObjectTemplate")));
        QDir().mkpath(root.file(QStringLiteral("files")));
        Lesson source(data);
        kp::ComPtr<IKpPrimitiveItemRange> range;
        source.ip()->GetCommandItemRange(range.put());
        QByteArray bytes(kFileBytes, Qt::Uninitialized);
        for (int i = 0; i < kItems; ++i) {
            QRandomGenerator(uint32_t(i + 1)).fillRange(reinterpret_cast<uint32_t*>(bytes.data()), kFileBytes / 4);
            const QString path = root.file(QStringLiteral("files/p%1.png").arg(i));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            f.close();
            kp::ComPtr<IKpPrimitiveItem> item;
            source.presentation->CreateItemByName(QStringLiteral("KpPictureProbe"), item.put());
            void* object = nullptr;
            item->GetCOMObj(&object);
            static_cast<CKpPictureProbe*>(object)->file = path;
            item->Initialization(float(10 * (i % 20)), float(10 * (i / 20)), 8, 8);
            source.slides()->activeSlide()->itemList()->AddPrimitiveItem(-1, item.get(), 1);
            range->AddPrimitiveItem(VARIANT_TRUE, item.get());
        }
        file = root.file(QStringLiteral("Users/Default/Template/ObjectTemplate/pictures.kit"));
        source.templates()->AddItemsTemplate(file, range.get());
    }
};

void BM_ApplyItemsTemplate(benchmark::State& state) {
    static Kit kit;
    if (!QFile::exists(kit.file)) {
        state.SkipWithError("the kit was not written");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto lesson = std::make_unique<Lesson>(kit.root.path());
        auto templates = lesson->templates();
        kpbench::resetPeak(true);
        const double before = residentMegabytes();
        state.ResumeTiming();
        kp::ComPtr<IKpPrimitiveItem> placed;
        if (templates->ApplyItemsTemplate(kit.file, 0, 0, 800, 600, -1, placed.put()) != S_OK || !placed) {
            state.SkipWithError("the kit was not inserted");
            return;
        }
        state.PauseTiming();
        peak = std::max(peak, peakMegabytes() - before);
        lesson.reset();  // its unpacking folder goes with it
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.counters["items"] = kItems;
}
BENCHMARK(BM_ApplyItemsTemplate)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
