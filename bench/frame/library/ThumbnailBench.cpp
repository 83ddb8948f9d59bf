// Thumbnails of the resource library. Goals: loading 512 thumbnails from one
// folder's cache file is at least ten times faster than making them again
// from 4000 x 3000 JPEG pictures; making a thumbnail takes at most 1.5 times
// as long as ImageMagick's "convert -thumbnail 75x75" of the same picture
// (the program's own start included there, as the grid would pay it too).
#include "frame/library/ThumbnailTestKit.h"
#include "frame/library/thumbnails/ImageConvertTool.h"
#include "frame/library/thumbnails/ResItemDataBase.h"
#include "support/OffscreenMain.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

using namespace kp::frame;

namespace {

constexpr int kEntries = 512;
constexpr int kPictures = 8; // distinct source pictures, used in turn

struct Fixture {
    kptest::TempRoot root;
    QString folder;
    QStringList pictures;
    Fixture() {
        folder = root.file("pics");
        QDir().mkpath(folder);
        for (int i = 0; i < kPictures; ++i) {
            // A picture with detail, so the decoder has real work.
            QImage image(4000, 3000, QImage::Format_RGB32);
            QPainter p(&image);
            p.fillRect(image.rect(), QColor::fromHsv(i * 40, 200, 200));
            for (int k = 0; k < 300; ++k)
                p.fillRect(QRect((k * 131 + i * 17) % 4000, (k * 71) % 3000, 90, 60), QColor::fromHsv((k * 7) % 360, 255, 255));
            p.end();
            const QString path = QStringLiteral("%1/p%2.jpg").arg(folder).arg(i);
            image.save(path, "JPEG", 90);
            pictures << path;
        }
        CResItemDataBase db;
        for (int i = 0; i < kEntries; ++i) {
            int w = 0, h = 0;
            const QImage thumb = CImageConvertTool::MakeThumbnailImage(pictures[i % kPictures], w, h);
            db.SaveThumbnail(thumb, entryName(i), w, h);
        }
    }
    QString entryName(int i) const { return QStringLiteral("%1/entry%2.jpg").arg(folder).arg(i); }
};

Fixture& fixture() {
    static Fixture* f = new Fixture;
    return *f;
}

void BM_LoadFromCache(benchmark::State& state) {
    Fixture& f = fixture();
    CResItemDataBase db;
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < kEntries; ++i) {
            QImage image;
            int w = 0, h = 0;
            found += db.LoadThumbnail(f.entryName(i), image, w, h);
        }
        if (found != kEntries) state.SkipWithError("entries missing from the cache");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LoadFromCache)->Unit(benchmark::kMillisecond);

void BM_MakeAgain(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        for (int i = 0; i < kEntries; ++i) {
            int w = 0, h = 0;
            benchmark::DoNotOptimize(CImageConvertTool::MakeThumbnailImage(f.pictures[i % kPictures], w, h));
        }
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_MakeAgain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OurThumbnailFile(benchmark::State& state) {
    Fixture& f = fixture();
    const QString target = f.root.file("ours.jpg");
    int i = 0;
    for (auto _ : state) {
        int w = 0, h = 0;
        CImageConvertTool::MakeThumbnail(f.pictures[i++ % kPictures], target, "t", w, h);
    }
}
BENCHMARK(BM_OurThumbnailFile)->Unit(benchmark::kMillisecond);

void BM_ImageMagickThumbnailFile(benchmark::State& state) {
    // Debian's ImageMagick (another "convert" may come first in PATH).
    const QString convert = QStringLiteral("/usr/bin/convert");
    if (!QFile::exists(convert)) {
        state.SkipWithError("ImageMagick is not installed");
        return;
    }
    Fixture& f = fixture();
    const QString target = f.root.file("magick.jpg");
    int i = 0;
    for (auto _ : state) {
        QProcess p;
        p.start(convert, {f.pictures[i++ % kPictures], "-thumbnail", "75x75", target});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("convert failed");
            return;
        }
    }
}
BENCHMARK(BM_ImageMagickThumbnailFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return kpbench::RunOffscreen<QApplication>(argc, argv); }
