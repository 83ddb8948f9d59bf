// A lesson of pictures, built through the document API and saved as a lesson
// file: each slide holds ten pictures of 1024 x 768 (the same ten files on
// every slide, five PNG screenshots and five JPEG photographs), 20 text
// boxes, 200 pen strokes and 4 maths figures. Side by side in one run:
// - opening the lesson of 1, 10, 50 and 100 slides: the time, the process's
//   peak resident memory during the open ("peak_MB", and "held_MB" above the
//   memory before it), against decoding the ten pictures once
//   ("x_decode10": the open time over that floor's);
// - opening the 50-slide lesson and exporting its first slide as a PDF,
//   against the floor of decoding the ten pictures and drawing them into a
//   one-page PDF with QPdfWriter alone ("x_floor"), with the peak memory over
//   the ten decoded pictures ("peak_over_pictures_MB": the peak minus the
//   memory before minus the pictures' decoded bytes);
// - exporting all 50 slides: the PDF's size against the distinct picture
//   files plus the same lesson's PDF without its pictures ("x_content"),
//   and the picture objects the PDF holds ("images").
// The growth per slide (time and memory) follows from the open figures of
// 10 and 100 slides ("ms_per_slide", "MiB_per_slide" of the growth case).
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "ink/strokes/KpPenModules.h"
#include "interfaces/IKpCreator.h"
#include "plugins/mathematics/plane/KpMath2DCircle.h"
#include "plugins/mathematics/plane/KpMath2DGeoTriangle.h"
#include "plugins/mathematics/shell/KpModuleMathematics.h"
#include "resources/media/KpItemPic.h"
#include "resources/media/KpModuleImage.h"
#include "resources/media/KpPictureCache.h"
#include "resources/text/KpItemText.h"
#include "resources/text/KpModuleText.h"

#include "bench/ink/InkLessonKit.h"
#include "bench/support/BestOf.h"
#include "bench/support/ItemServersPresentation.h"
#include "bench/support/OffscreenMain.h"
#include "bench/support/PeakMemory.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr int kPictures = 10;
constexpr int kTextBoxes = 20;
constexpr int kStrokes = 200;
constexpr int kPoints = 40;
const QSize kSlide(1024, 768);

// Where each of the ten pictures stands on a slide: a grid of 5 x 2.
QRectF pictureBox(int i) { return QRectF(12 + 202 * (i % 5), 40 + 300 * (i / 5), 190, 142); }

// A screenshot: window bars, panels of flat colour with gradients, text
// lines and a noisy picture area (a PNG of a few hundred kB).
QImage screenshot(int seed) {
    QImage image(1024, 768, QImage::Format_RGB32);
    image.fill(QColor(236, 236, 236));
    QPainter p(&image);
    QLinearGradient bar(0, 0, 0, 40);
    bar.setColorAt(0, QColor(60, 90 + seed * 10, 160));
    bar.setColorAt(1, QColor(30, 50, 110));
    p.fillRect(0, 0, 1024, 40, bar);
    p.setPen(Qt::black);
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    p.setFont(font);
    for (int y = 60; y < 760; y += 16)
        p.drawText(20, y, QStringLiteral("Line %1 of the lesson's notes, seed %2: the quick brown fox jumps").arg(y).arg(seed));
    QRandomGenerator rng(quint32(seed + 1));
    for (int y = 300; y < 620; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 560; x < 1000; ++x)
            line[x] = qRgb((x + seed * 30) & 255, (y * 2) & 255, int(rng.bounded(64)) + 120);
    }
    return image;
}

// A photograph: smooth colour fields with grain (a JPEG at quality 90).
QImage photograph(int seed) {
    QImage image(1024, 768, QImage::Format_RGB32);
    QRandomGenerator rng(quint32(seed + 101));
    for (int y = 0; y < 768; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < 1024; ++x) {
            const double v = std::sin(x / (40.0 + seed * 7)) * std::cos(y / 55.0) * 60;
            const int grain = int(rng.bounded(24));
            line[x] = qRgb(std::clamp(int(120 + v) + grain, 0, 255), std::clamp(int(100 + v / 2) + grain, 0, 255),
                           std::clamp(int(80 - v) + grain, 0, 255));
        }
    }
    return image;
}

struct PictureFiles {
    QTemporaryDir dir;
    QStringList files;
    qint64 bytes = 0;
    PictureFiles() {
        for (int i = 0; i < kPictures; ++i) {
            const bool png = i < kPictures / 2;
            const QString path = dir.filePath(QStringLiteral("picture%1.%2").arg(i).arg(png ? "png" : "jpg"));
            (png ? screenshot(i) : photograph(i)).save(path, png ? "PNG" : "JPEG", png ? -1 : 90);
            files << path;
            bytes += QFileInfo(path).size();
        }
    }
};

PictureFiles& pictureFiles() {
    static PictureFiles files;
    return files;
}

kp::ComPtr<CKpPresentation> newPresentation(const QString& dataFolder) { return kpbench::presentationWithItemServers(dataFolder); }

using kpbench::peakMegabytes;
using kpbench::residentMegabytes;
void resetPeak() { kpbench::resetPeak(true); }

void addMaths(CKpPrimitiveItems* list, int slide) {
    for (int i = 0; i < 4; ++i) {
        const float x = float(60 + 230 * i + slide % 7), y = 640;
        kp::ComPtr<IKpPrimitiveItem> item;
        if (i % 2 == 0) {
            kp::ComPtr<CKpMath2DCircle> c = CKpMath2DCircle::create();
            c->CreateStart(x, y, 0, 1, 1);
            c->CreateDrag(x + 50, y + 50, 0, 1, 1);
            c->CreateEnd(x + 50, y + 50, 0, 1, 1);
            c->put_display(VARIANT_TRUE);
            item = static_cast<IKpPrimitiveItem*>(c.get());
        } else {
            kp::ComPtr<CKpMath2DGeoTriangle> t = CKpMath2DGeoTriangle::create();
            t->CreateStart(x, y, 0, 1, 1);
            t->CreateDrag(x + 90, y + 70, 0, 1, 1);
            t->CreateEnd(x + 90, y + 70, 0, 1, 1);
            item = static_cast<IKpPrimitiveItem*>(t.get());
        }
        list->AddPrimitiveItem(-1, item.get(), 0);
    }
}

// One lesson file per slide count (and with or without its pictures).
struct Lesson {
    QTemporaryDir dir;
    QString file;
    Lesson(int slides, bool withPictures) {
        const PictureFiles& files = pictureFiles();
        CKpSlide::SetScreenSize(kSlide.width(), kSlide.height());
        kp::ComPtr<CKpPresentation> p = newPresentation(dir.filePath(QStringLiteral("data")));
        QString words;
        while (words.size() < 80) words += QStringLiteral("words of the lesson ");
        uint32_t seed = 53;
        for (int s = 0; s < slides; ++s) {
            p->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
            CKpPrimitiveItems* list = p->slides()->activeSlide()->itemList();
            for (int i = 0; withPictures && i < kPictures; ++i) {
                kp::ComPtr<CKpItemPic> item = CKpItemPic::create();
                item->OpenFileName(files.files[i]);
                const QRectF box = pictureBox(i);
                static_cast<IKpPrimitiveItem*>(item.get())
                    ->Initialization(float(box.x()), float(box.y()), float(box.width()), float(box.height()));
                list->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(item.get()), 0);
            }
            for (int i = 0; i < kTextBoxes; ++i) {
                kp::ComPtr<CKpItemText> box = CKpItemText::create();
                static_cast<IKpPrimitiveItem*>(box.get())
                    ->Initialization(float(12 + 250 * (i % 4)), float(200 + 20 * (i / 4)), 240, 18);
                box->PutString(words.left(40 + i));
                list->AddPrimitiveItem(-1, static_cast<IKpPrimitiveItem*>(box.get()), 0);
            }
            inkbench::AddSmoothStrokes(p.get(), list, kStrokes, kPoints, seed);
            addMaths(list, s);
        }
        file = dir.filePath(QStringLiteral("lesson.tev"));
        p->SetDirty(VARIANT_TRUE);
        p->FileSaveAs(file);
        p->finalRelease();
    }
};

std::map<std::pair<int, bool>, std::unique_ptr<Lesson>> g_lessons;
Lesson& lesson(int slides, bool withPictures = true) {
    std::unique_ptr<Lesson>& l = g_lessons[{slides, withPictures}];
    if (!l) l = std::make_unique<Lesson>(slides, withPictures);
    return *l;
}

qsizetype decodedPictureBytes() { return qsizetype(kPictures) * 1024 * 768 * 4; }

// The floor: the ten pictures decoded once.
double decodeTen() {
    return kpbench::bestOf(
        [] {
            for (const QString& f : pictureFiles().files) {
                QImage image = QImageReader(f).read();
                benchmark::DoNotOptimize(image.constBits());
            }
        },
        3);
}

// The floor of an export of slide 1: the ten pictures decoded once and drawn
// into a one-page PDF by QPdfWriter alone, where the slide has them (PNG
// pictures lossless, JPEG ones as the writer encodes them).
double pdfFloor(const QString& target) {
    return kpbench::bestOf(
        [&] {
            QPdfWriter pdf(target);
            pdf.setResolution(72);
            pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(kSlide), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                          QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
            QPainter painter(&pdf);
            for (int i = 0; i < kPictures; ++i) {
                const QImage image = QImageReader(pictureFiles().files[i]).read();
                painter.setRenderHint(QPainter::LosslessImageRendering, i < kPictures / 2);
                painter.drawImage(pictureBox(i), image);
            }
        },
        3);
}

// The best time of opening the lesson (and what `then` does with it) over the
// benchmark's runs, with the peak resident memory and the most the runs held
// above the memory before them.
struct Measured {
    double seconds = 1e30, peakMB = 0, heldMB = 0;
};
template <typename Then>
Measured measureOpen(benchmark::State& state, Lesson& l, Then&& then) {
    Measured m;
    for (auto _ : state) {
        kp::ComPtr<CKpPresentation> p = newPresentation(l.dir.filePath(QStringLiteral("data")));
        resetPeak();
        const double before = residentMegabytes();
        const auto t0 = kpbench::Clock::now();
        if (p->FileOpen(l.file) != S_OK) state.SkipWithError("open failed");
        if (!then(p.get())) state.SkipWithError("the work after the open failed");
        m.seconds = std::min(m.seconds, kpbench::secondsSince(t0));
        m.peakMB = std::max(m.peakMB, peakMegabytes());
        m.heldMB = std::max(m.heldMB, peakMegabytes() - before);
        state.PauseTiming();
        p->finalRelease();
        state.ResumeTiming();
    }
    return m;
}

void BM_OpenPictureLesson(benchmark::State& state) {
    Lesson& l = lesson(int(state.range(0)), state.range(1) != 0);
    const double floor = decodeTen();
    const Measured m = measureOpen(state, l, [](CKpPresentation*) { return true; });
    state.counters["x_decode10"] = m.seconds / floor;
    state.counters["peak_MB"] = m.peakMB;
    state.counters["held_MB"] = m.heldMB;
    state.counters["lesson_MB"] = double(QFileInfo(l.file).size()) / (1024.0 * 1024.0);
}
// Without its pictures ("pictures:0") the same lesson shows what the other items cost.
BENCHMARK(BM_OpenPictureLesson)
    ->ArgNames({"slides", "pictures"})
    ->Args({1, 1})
    ->Args({10, 1})
    ->Args({50, 1})
    ->Args({100, 1})
    ->Args({50, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The growth per slide between the lessons of 10 and 100 slides.
void BM_OpenGrowthPerSlide(benchmark::State& state) {
    double ms[2] = {1e30, 1e30}, mib[2] = {0, 0};
    const int counts[2] = {10, 100};
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            Lesson& l = lesson(counts[k]);
            kp::ComPtr<CKpPresentation> p = newPresentation(l.dir.filePath(QStringLiteral("data")));
            resetPeak();
            const double before = residentMegabytes();
            const auto t0 = kpbench::Clock::now();
            p->FileOpen(l.file);
            ms[k] = std::min(ms[k], 1000 * kpbench::secondsSince(t0));
            // What the open lesson holds, its pictures painted once.
            p->SlideImage(0);
            mib[k] = std::max(mib[k], residentMegabytes() - before);
            p->finalRelease();
        }
    }
    state.counters["ms_per_slide"] = (ms[1] - ms[0]) / 90.0;
    state.counters["MiB_per_slide"] = (mib[1] - mib[0]) / 90.0;
}
BENCHMARK(BM_OpenGrowthPerSlide)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OpenAndExportSlide1(benchmark::State& state) {
    Lesson& l = lesson(50);
    const QString target = l.dir.filePath(QStringLiteral("slide1.pdf"));
    const double floor = pdfFloor(l.dir.filePath(QStringLiteral("floor.pdf")));
    const int64_t decodesBefore = kp::stowery::KpPictureCache::Instance().DecodeCount();
    const Measured m = measureOpen(state, l, [&](CKpPresentation* p) {
        return static_cast<IKpPresentation*>(p)->FileExport(3, target, 0, 0, VARIANT_FALSE) == S_OK;
    });
    state.counters["x_floor"] = m.seconds / floor;
    state.counters["peak_MB"] = m.peakMB;
    state.counters["peak_over_pictures_MB"] = m.heldMB - double(decodedPictureBytes()) / (1024.0 * 1024.0);
    // Decodes of picture files per open and export (ten distinct files).
    state.counters["decodes"] =
        double(kp::stowery::KpPictureCache::Instance().DecodeCount() - decodesBefore) / double(state.iterations());
}
BENCHMARK(BM_OpenAndExportSlide1)->Unit(benchmark::kMillisecond)->Iterations(3);

qint64 exportAll(Lesson& l, const QString& target) {
    kp::ComPtr<CKpPresentation> p = newPresentation(l.dir.filePath(QStringLiteral("data")));
    p->FileOpen(l.file);
    const LONG last = LONG(p->slides()->visible().size()) - 1;
    const HRESULT hr = static_cast<IKpPresentation*>(p.get())->FileExport(3, target, 0, last, VARIANT_FALSE);
    p->finalRelease();
    return hr == S_OK ? QFileInfo(target).size() : -1;
}

void BM_ExportAll50Slides(benchmark::State& state) {
    Lesson& l = lesson(50);
    const QString target = l.dir.filePath(QStringLiteral("all.pdf"));
    const qint64 vectors = exportAll(lesson(50, false), lesson(50, false).dir.filePath(QStringLiteral("vectors.pdf")));
    qint64 size = 0;
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        size = exportAll(l, target);
        peak = std::max(peak, peakMegabytes());
        if (size < 0) state.SkipWithError("export failed");
    }
    QFile pdf(target);
    pdf.open(QIODevice::ReadOnly);
    const QByteArray bytes = pdf.readAll();
    state.counters["pdf_MB"] = double(size) / (1024.0 * 1024.0);
    state.counters["pictures_MB"] = double(pictureFiles().bytes) / (1024.0 * 1024.0);
    state.counters["vectors_MB"] = double(vectors) / (1024.0 * 1024.0);
    state.counters["x_content"] = double(size) / double(pictureFiles().bytes + vectors);
    state.counters["images"] = double(bytes.count("/Subtype /Image"));
    state.counters["peak_MB"] = peak;
    // The pictures read back from the PDF by poppler's pdfimages: the PNG
    // ones equal to their files pixel for pixel, and the bytes of the PNG and
    // JPEG image streams against their files'.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    if (program.isEmpty()) return;
    const QString prefix = l.dir.filePath(QStringLiteral("back"));
    QProcess::execute(program, {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                QStringLiteral("1"), target, prefix});
    int exact = 0;
    for (int i = 0; i < kPictures / 2; ++i) {
        const QImage back = QImage(QStringLiteral("%1-%2.png").arg(prefix).arg(i, 3, 10, QLatin1Char('0')))
                                .convertToFormat(QImage::Format_RGB32);
        const QImage source = QImage(pictureFiles().files[i]).convertToFormat(QImage::Format_RGB32);
        exact += !back.isNull() && back == source;
    }
    state.counters["png_exact_of_5"] = exact;
    QProcess list;
    list.start(program, {QStringLiteral("-list"), target});
    list.waitForFinished(60000);
    double streams[2] = {0, 0};  // png, jpeg
    for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() < 16 || f[0] != QLatin1String("1") || f[2] != QLatin1String("image")) continue;
        QString size = f[14];
        double factor = 1;
        if (size.endsWith(QLatin1Char('K'))) factor = 1024;
        if (size.endsWith(QLatin1Char('M'))) factor = 1024 * 1024;
        if (factor > 1) size.chop(1);
        streams[f[8] == QLatin1String("jpeg") ? 1 : 0] += size.toDouble() * factor;
    }
    double files[2] = {0, 0};
    for (int i = 0; i < kPictures; ++i) files[i < kPictures / 2 ? 0 : 1] += double(QFileInfo(pictureFiles().files[i]).size());
    state.counters["x_png_streams"] = streams[0] / files[0];
    state.counters["x_jpeg_streams"] = streams[1] / files[1];
}
BENCHMARK(BM_ExportAll50Slides)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // The lessons and their folders go while the application still exists.
    return kpbench::RunOffscreen<QApplication>(argc, argv, [] { g_lessons.clear(); });
}
