// The picture item's speed goals: an 8000-pixel picture on a 1280 x 800
// canvas repaints well under a frame (16 ms) once it has been painted once
// (it paints from its down-scaled copy), and 50 stored picture items are
// read within 1.5 times the time of reading their files by QImageReader.
#include "bench/support/BenchApp.h"
#include "resources/media/KpItemPic.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// The benchmarks share one set of files, which pictures() writes on its first call and keeps until
// the process ends. The repaint benchmark opens the large PNG and times further paints after a
// first one. The other two go through the same 50 JPEGs, one by loading items from XML strings and
// one by plain decoding, so their times can be set against each other.
QGuiApplication& app() { return *kpbench::EnsureApp<QGuiApplication>("bench_stowery"); }

struct Pictures {
    // Deletes the files when it is destroyed, so the paths below hold only while this object
    // lives.
    QTemporaryDir dir;
    QString large;
    QStringList lesson;
    Pictures() {
        QImage big(8000, 4000, QImage::Format_RGB32);
        QPainter p(&big);
        p.fillRect(big.rect(), QColor(30, 90, 160));
        p.fillRect(QRect(0, 0, 4000, 2000), QColor(220, 180, 40));
        // Painting has to end before the image is saved, and p itself lives until the constructor
        // returns.
        p.end();
        large = dir.filePath(QStringLiteral("large.png"));
        big.save(large, "PNG", 90);
        for (int i = 0; i < 50; ++i) {
            QImage small(640, 480, QImage::Format_RGB32);
            // With i up to 49 the channels stay in range: the last file is (245, 100, 10).
            small.fill(QColor(i * 5, 100, 255 - i * 5));
            const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            small.save(path, "JPG", 85);
            lesson << path;
        }
    }
};

Pictures& pictures() {
    static Pictures p;
    return p;
}

void BM_LargePictureRepaint(benchmark::State& state) {
    app();
    kp::ComPtr<CKpItemPic> item = CKpItemPic::create();
    item->OpenFileName(pictures().large);
    // Keeps the 2:1 shape of the 8000 x 4000 picture, 6.25 times smaller each way.
    static_cast<IKpPrimitiveItem*>(item.get())->Initialization(0, 0, 1280, 640);
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    auto paint = [&] {
        // The painter lives for one call, so painting on the canvas has ended before its bits are
        // read.
        QPainter painter(&canvas);
        static_cast<IKpPrimitiveItem*>(item.get())->PerformItemPaint(&painter, 0, 0, 1280, 800);
    };
    paint();  // the first paint makes the down-scaled copy
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_LargePictureRepaint)->Unit(benchmark::kMillisecond);

void BM_LessonOf50PictureItems(benchmark::State& state) {
    app();
    // The strings are built before the loop; creating, loading and releasing the items is what is
    // timed.
    QStringList elements;
    for (const QString& path : pictures().lesson)
        elements << QStringLiteral("<KpImagePic Bound=\"0,0,64,0,64,48,0,48,\" MultiMediaFile=\"%1\"/>").arg(path);
    for (auto _ : state) {
        for (const QString& element : elements) {
            kp::ComPtr<CKpItemPic> item = CKpItemPic::create();
            static_cast<IKpStorage*>(item.get())->FromString(element, loadBaseInformation);
            benchmark::DoNotOptimize(item.get());
        }
    }
}
BENCHMARK(BM_LessonOf50PictureItems)->Unit(benchmark::kMillisecond);

// The yardstick for the item benchmark: if this takes 100 ms, the items may take 150 ms.
void BM_Read50PictureFilesByQImageReader(benchmark::State& state) {
    app();
    for (auto _ : state) {
        for (const QString& path : pictures().lesson) {
            QImageReader reader(path);
            QImage image = reader.read();
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}
BENCHMARK(BM_Read50PictureFilesByQImageReader)->Unit(benchmark::kMillisecond);

} // namespace
