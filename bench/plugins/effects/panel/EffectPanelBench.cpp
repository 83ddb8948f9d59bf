// The slide effect frame as the plug-in makes it at each start (its 39
// gallery pictures and the Clear picture read and decoded; goal under
// 100 ms), and a refill of the interaction list with 200 rows with item
// pictures beside rendering the same 200 pictures alone (goal: within 1.5
// times of it); the same refill with the pictures ready shows what the
// list itself costs (decoding, thumbnails, rows).
#include "bench/support/BenchApp.h"
#include "plugins/effects/education/KpInteractiveStore.h"
#include "plugins/effects/ui/KpEffectPictures.h"
#include "plugins/effects/ui/KpPropertiesView.h"
#include "plugins/effects/ui/KpSlideEffectFrame.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

using namespace kp::glamorel;

QApplication& app() { return *kpbench::EnsureApp<QApplication>(); }

void BM_SlideEffectFrameCreate(benchmark::State& state) {
    app();
    for (auto _ : state) {
        auto* frame = new KpSlideEffectFrame;
        const bool made = frame->Create();
        benchmark::DoNotOptimize(made);
        delete frame;
    }
}
BENCHMARK(BM_SlideEffectFrameCreate)->Unit(benchmark::kMillisecond);

// A picture of "items" as the snapshot routine writes one: drawn and saved as PNG.
QString renderSnapshot(const QTemporaryDir& dir, uint64_t id) {
    QImage picture(160, 120, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv(int(id * 37 % 360), 180, 220));
    p.drawEllipse(QRectF(10, 10, 140, 100));
    p.end();
    const QString path = dir.filePath(QStringLiteral("%1.png").arg(id));
    picture.save(path);
    return path;
}

void fillStore(int rows) {
    CKpInteractiveStore& store = GetInteractiveStore();
    store.records.clear();
    for (int i = 0; i < rows / 2; ++i) {
        KpInteractiveItem entry;
        entry.triggerIds = {uint64_t(1000 + i)};
        entry.uuid = uint64_t(5000 + i);
        for (int k = 0; k < 2; ++k) {
            KpInteractiveAction action;
            action.activeMode = QStringLiteral("click");
            action.interactiveType = QStringLiteral("ANIMATION_FADE_IN");
            action.targetIds = {uint64_t(2000 + 2 * i + k)};
            action.uuid = uint64_t(9000 + 2 * i + k);
            entry.actions << action;
        }
        store.records << entry;
    }
}

// 200 rows: 100 triggers with two actions each, 300 pictures.
void BM_RefillTwoHundredRows(benchmark::State& state) {
    app();
    QTemporaryDir dir;
    fillStore(200);
    Services().renderItems = [&dir](const QList<uint64_t>& ids) { return renderSnapshot(dir, ids.value(0)); };
    CPropertiesView view;
    view.resize(900, 600);
    for (auto _ : state) benchmark::DoNotOptimize(view.Refill());
    Services() = EffectServices();
    GetInteractiveStore().records.clear();
}
BENCHMARK(BM_RefillTwoHundredRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RenderTheSameSnapshotsAlone(benchmark::State& state) {
    app();
    QTemporaryDir dir;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            benchmark::DoNotOptimize(renderSnapshot(dir, uint64_t(1000 + i)));
            for (int k = 0; k < 2; ++k) benchmark::DoNotOptimize(renderSnapshot(dir, uint64_t(2000 + 2 * i + k)));
        }
    }
}
BENCHMARK(BM_RenderTheSameSnapshotsAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

namespace {
void BM_RefillWithReadyPictures(benchmark::State& state) {
    app();
    QTemporaryDir dir;
    fillStore(200);
    QHash<uint64_t, QString> ready;
    for (const KpInteractiveItem& e : GetInteractiveStore().records) {
        ready[e.triggerIds[0]] = renderSnapshot(dir, e.triggerIds[0]);
        for (const KpInteractiveAction& a : e.actions) ready[a.targetIds[0]] = renderSnapshot(dir, a.targetIds[0]);
    }
    Services().renderItems = [&ready](const QList<uint64_t>& ids) { return ready.value(ids.value(0)); };
    CPropertiesView view;
    view.resize(900, 600);
    for (auto _ : state) benchmark::DoNotOptimize(view.Refill());
    Services() = EffectServices();
    GetInteractiveStore().records.clear();
}
BENCHMARK(BM_RefillWithReadyPictures)->Unit(benchmark::kMillisecond);
} // namespace
