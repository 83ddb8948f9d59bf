// The loupe repaints on every drag step: at 1000 x 1000 and magnification 4
// it should stay under 16 ms, shown beside a plain drawImage of the same
// rectangles. The shipped dictionary: its index loads under 300 ms and a
// look-up takes under 50 us.
#include "bench/support/BenchApp.h"
#include "plugins/desktop/dictionary/KpToolsDictionary.h"
#include "plugins/desktop/loupe/KpLoupeWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPainter>

namespace {

// Fills the picture with a pattern that changes at each pixel, so scaling it has real detail to
// work on. qRgb gives full alpha. At x = 300, y = 5 the pixel is red 44, green 5 and blue 41,
// since 300 ^ 5 is 297 and 297 % 256 is 41.
QImage screenPicture() {
    QImage img(1920, 1080, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) row[x] = qRgb(x % 256, y % 256, (x ^ y) % 256);
    }
    return img;
}

void BM_LoupeRepaint1000At4(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>();
    kp::tramble::CKpLoupeWindow loupe;
    loupe.resize(1000, 1000);
    loupe.move(400, 40);
    // The snapshot is made and handed over before the loop, so only paintLoupe and the painter's
    // set-up and end are timed.
    loupe.setSnapshot(screenPicture(), QPoint(0, 0));
    loupe.command(kp::tramble::loupecmd::FourTimes);
    loupe.command(kp::tramble::loupecmd::ShowStaff);
    QImage target(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        loupe.paintLoupe(p);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_LoupeRepaint1000At4)->Unit(benchmark::kMillisecond);

void BM_PlainDrawImageOfTheSameRectangles(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>();
    const QImage shot = screenPicture();
    QImage target(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The source is what the loupe above covers: 1000 / 4 = 250 a side, around the window's
        // centre (400 + 500, 40 + 500) = (900, 540), so it starts at (900 - 125, 540 - 125) =
        // (775, 415). A change of the loupe's size, place or magnification has to be carried over
        // here by hand.
        p.drawImage(QRectF(0, 0, 1000, 1000), shot, QRectF(775, 415, 250, 250));
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PlainDrawImageOfTheSameRectangles)->Unit(benchmark::kMillisecond);

// The benchmarks live beside the programs' folder.
QString shippedBase() {
    // applicationDirPath needs an application object, so callers run EnsureApp first. The path has
    // no suffix; the open benchmark adds ".idx" for its check.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/dict/oxford-gb");
}

void BM_ShippedDictionaryOpen(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>();
    const QString base = shippedBase();
    if (!QFile::exists(base + QStringLiteral(".idx"))) {
        state.SkipWithError("no shipped dictionary");
        return;
    }
    for (auto _ : state) {
        // A new object each round makes every Open start from an empty dictionary; its destruction
        // is timed as well.
        kp::tramble::CStarDictionary d;
        benchmark::DoNotOptimize(d.Open(base));
    }
}
BENCHMARK(BM_ShippedDictionaryOpen)->Unit(benchmark::kMillisecond);

void BM_ShippedDictionaryLookup(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>();
    kp::tramble::CStarDictionary d;
    if (!d.Open(shippedBase())) {
        state.SkipWithError("no shipped dictionary");
        return;
    }
    const QStringList words{QStringLiteral("apple"), QStringLiteral("zebra"), QStringLiteral("quantum"), QStringLiteral("nothingsuch")};
    int i = 0;
    QString text;
    // The words take turns, so the result is a mean over the four and not the time of one look-up.
    for (auto _ : state) benchmark::DoNotOptimize(d.Lookup(words[i++ % words.size()], &text));
}
BENCHMARK(BM_ShippedDictionaryLookup)->Unit(benchmark::kMicrosecond);

} // namespace
