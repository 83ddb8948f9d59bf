// A lesson of real ink: 100 pages of smooth strokes of 60 points each (10,
// 200 and 1,000 strokes a page), drawn through the strokes' creation facet
// and saved as a lesson file. Side by side in one run:
// - opening the lesson file against pugixml's parse of the same document
//   XML plus a decoding of every point and time list ("x_reference"), with
//   the process's peak resident memory during the open ("peak_MB");
// - reading the document XML alone against the same reference, with the
//   heap the read lesson holds per stroke ("B_per_stroke");
// - saving the opened lesson under a new name against the zip layer
//   writing the same two entries ("x_zip");
// - opening the lesson and exporting all its pages as a PDF;
// - as whole processes: this program started to open the lesson and save it
//   under a new name and end, against Info-ZIP `zip -5` writing the same
//   two entries with the same classic encryption ("x_zip5_process").
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/storage/KpStorageSettings.h"
#include "ink/strokes/KpPenModules.h"
#include "interfaces/IKpCreator.h"
#include "platform/zip/KpZip.h"

#include "bench/ink/InkLessonKit.h"
#include "bench/support/BestOf.h"
#include "bench/support/OffscreenMain.h"
#include "bench/support/PeakMemory.h"
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kPages = 100;
constexpr int kPoints = 60;

kp::ComPtr<CKpPresentation> newPresentation(const QString& dataFolder) {
    kp::ComPtr<CKpPresentation> p = CKpPresentation::create();
    p->SetDataFolder(dataFolder);
    kp::ComPtr<CKpModuleSmooth> smooth = CKpModuleSmooth::create();
    smooth->PutPresentation(static_cast<IKpPresentation*>(p.get()));
    p->AddItemBuilder(static_cast<IKpItemBuilder*>(smooth.get()));
    return p;
}

using kpbench::peakMegabytes;
// Heap pages the lesson's making left behind go back first, so that the
// mark counts what the measured work holds.
void resetPeak() { kpbench::resetPeak(true); }

// One lesson per stroke count, made once per process.
struct Lesson {
    QTemporaryDir dir;
    QString file;       // the lesson
    QString xmlEntry;   // the two entries as files, for the zip layer and
    QString cndEntry;   // the reference (the document XML is read from the
                        // file when wanted, so that no copy of it is part of
                        // the memory an open is measured with)
    QByteArray xml() const {
        QFile f(xmlEntry);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    explicit Lesson(int strokes) {
        const QString data = dir.filePath(QStringLiteral("data"));
        kp::ComPtr<CKpPresentation> p = newPresentation(data);
        uint32_t seed = 53;
        for (int page = 0; page < kPages; ++page) {
            p->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
            inkbench::AddSmoothStrokes(p.get(), p->slides()->activeSlide()->itemList(), strokes, kPoints, seed);
        }
        file = dir.filePath(QStringLiteral("lesson.tev"));
        p->SetDirty(VARIANT_TRUE);
        p->FileSaveAs(file);
        p->finalRelease();
        // The two entries of the saved lesson as files.
        kp::zip::Archive archive;
        archive.open(file, kp::zip::Archive::Mode::ReadOnly);
        const QByteArray password = kp::storage::documentPassword();
        for (int64_t i = 0; i < archive.count(); ++i) {
            const QString name = archive.entry(i).name;
            const QString out = dir.filePath(QStringLiteral("entry-") + name);
            if (archive.extractTo(i, out, password, uint64_t(1) << 32)) {
                if (name.endsWith(QLatin1String(".xml"))) xmlEntry = out;
                if (name.endsWith(QLatin1String(".cnd"))) cndEntry = out;
            }
        }
    }
};

Lesson& lesson(int strokes) {
    static std::map<int, std::unique_ptr<Lesson>> made;
    std::unique_ptr<Lesson>& l = made[strokes];
    if (!l) l = std::make_unique<Lesson>(strokes);
    return *l;
}

// pugixml's parse of the document XML and a plain decoding of every "XY"
// and "Time" list (strtod and strtoll over the parsed bytes).
double referenceRead(const QByteArray& xml) {
    return kpbench::bestOf(
        [&] {
            pugi::xml_document d;
            d.load_buffer(xml.constData(), size_t(xml.size()));
            struct Decoder : pugi::xml_tree_walker {
                double sum = 0;
                bool for_each(pugi::xml_node& node) override {
                    if (std::strcmp(node.name(), "XY") != 0 && std::strcmp(node.name(), "Time") != 0) return true;
                    const char* p = node.attribute("Value").value();
                    char* end = nullptr;
                    while (*p) {
                        sum += std::strtod(p, &end);
                        if (end == p) break;
                        p = *end == ',' ? end + 1 : end;
                    }
                    return true;
                }
            } decoder;
            d.traverse(decoder);
            const double sum = decoder.sum;
            benchmark::DoNotOptimize(sum);
        },
        3);
}

void BM_OpenLesson(benchmark::State& state) {
    Lesson& l = lesson(int(state.range(0)));
    double ours = 1e30, peak = 0, before = 0;
    for (auto _ : state) {
        kp::ComPtr<CKpPresentation> p = newPresentation(l.dir.filePath(QStringLiteral("data")));
        resetPeak();
        before = std::max(before, kpbench::residentMegabytes());
        const auto t0 = kpbench::Clock::now();
        if (p->FileOpen(l.file) != S_OK) state.SkipWithError("open failed");
        ours = std::min(ours, kpbench::secondsSince(t0));
        peak = std::max(peak, peakMegabytes());
        state.PauseTiming();
        p->finalRelease();
        state.ResumeTiming();
    }
    state.counters["x_reference"] = ours / referenceRead(l.xml());
    state.counters["peak_MB"] = peak;
    // The resident memory the process had before the open (its libraries
    // and what the lesson's making left).
    state.counters["before_MB"] = before;
}
BENCHMARK(BM_OpenLesson)->Arg(10)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadLessonXml(benchmark::State& state) {
    Lesson& l = lesson(int(state.range(0)));
    const QByteArray xml = l.xml();
    double ours = 1e30, held = 0;
    for (auto _ : state) {
        kp::ComPtr<CKpPresentation> p = newPresentation(l.dir.filePath(QStringLiteral("data")));
        const size_t before = mallinfo2().uordblks;
        const auto t0 = kpbench::Clock::now();
        if (p->LoadDocumentXml(xml, loadBaseInformation) != S_OK) state.SkipWithError("read failed");
        ours = std::min(ours, kpbench::secondsSince(t0));
        held = double(mallinfo2().uordblks - before);
        state.PauseTiming();
        p->finalRelease();
        state.ResumeTiming();
    }
    state.counters["x_reference"] = ours / referenceRead(xml);
    // The heap the read lesson holds, per stroke.
    state.counters["B_per_stroke"] = held / double(kPages * state.range(0));
}
BENCHMARK(BM_ReadLessonXml)->Arg(10)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveLessonAs(benchmark::State& state) {
    Lesson& l = lesson(int(state.range(0)));
    kp::ComPtr<CKpPresentation> p = newPresentation(l.dir.filePath(QStringLiteral("data")));
    p->FileOpen(l.file);
    const QByteArray password = kp::storage::documentPassword();
    const double zip = kpbench::bestOf(
        [&] {
            const QString target = l.dir.filePath(QStringLiteral("zip.tev"));
            QFile::remove(target);
            kp::zip::Archive archive;
            archive.open(target, kp::zip::Archive::Mode::Create);
            archive.addFile(l.xmlEntry, QStringLiteral("lesson.xml"), password);
            archive.addFile(l.cndEntry, QStringLiteral("lesson.cnd"), password);
            archive.close();
        },
        3);
    double ours = 1e30;
    int n = 0;
    for (auto _ : state) {
        const QString target = l.dir.filePath(QStringLiteral("copy%1.tev").arg(n++));
        p->SetDirty(VARIANT_TRUE);
        const auto t0 = kpbench::Clock::now();
        if (p->FileSaveAs(target) != S_OK) state.SkipWithError("save failed");
        ours = std::min(ours, kpbench::secondsSince(t0));
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
    p->finalRelease();
    state.counters["x_zip"] = ours / zip; state.counters["zip_ms"] = zip * 1e3; state.counters["ours_ms"] = ours * 1e3;
}
BENCHMARK(BM_SaveLessonAs)->Arg(10)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenAndExportPdf(benchmark::State& state) {
    Lesson& l = lesson(int(state.range(0)));
    double peak = 0;
    for (auto _ : state) {
        kp::ComPtr<CKpPresentation> p = newPresentation(l.dir.filePath(QStringLiteral("data")));
        resetPeak();
        if (p->FileOpen(l.file) != S_OK) state.SkipWithError("open failed");
        const QString target = l.dir.filePath(QStringLiteral("lesson.pdf"));
        if (static_cast<IKpPresentation*>(p.get())->FileExport(3, target, 0, kPages - 1, VARIANT_FALSE) != S_OK) state.SkipWithError("export failed");
        peak = std::max(peak, peakMegabytes());
        state.PauseTiming();
        p->finalRelease();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_OpenAndExportPdf)->Arg(10)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The argument that makes this program open a lesson, save it under a new
// name and end (the whole process the next case times).
constexpr char kOpenSaveAs[] = "--open-save-as";

// The wall time of a process from its start to its end (best of three);
// negative when it cannot run or fails.
// `removeFirst` goes before each run (zip would update an archive there).
double processSeconds(const QString& program, const QStringList& args, const QString& removeFirst) {
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        QFile::remove(removeFirst);
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(program, args);
        if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return -1;
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        best = best < 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

void BM_OpenAndSaveAsProcess(benchmark::State& state) {
    Lesson& l = lesson(int(state.range(0)));
    const QString zipProgram = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zipProgram.isEmpty()) {
        state.SkipWithError("zip is not installed");
        return;
    }
    const QString copy = l.dir.filePath(QStringLiteral("process-copy.tev"));
    const QString zipped = l.dir.filePath(QStringLiteral("process-zip.zip"));
    double ours = -1, zip = -1;
    for (auto _ : state) {
        ours = processSeconds(QCoreApplication::applicationFilePath(),
                              {QString::fromLatin1(kOpenSaveAs), l.file, copy, l.dir.filePath(QStringLiteral("data"))},
                              copy);
        zip = processSeconds(zipProgram,
                             {QStringLiteral("-5"), QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-P"),
                              QString::fromLatin1(kp::storage::documentPassword()), zipped, l.xmlEntry, l.cndEntry},
                             zipped);
        if (ours < 0 || zip < 0) state.SkipWithError("a process failed");
    }
    state.counters["x_zip5_process"] = ours / zip;
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["zip5_ms"] = zip * 1e3;
}
BENCHMARK(BM_OpenAndSaveAsProcess)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

// This program as the process that opens a lesson and saves it as another.
int openAndSaveAs(int argc, char** argv) {
    kpbench::useOffscreenPlatform();
    QGuiApplication app(argc, argv);
    if (argc < 5) return 2;
    kp::ComPtr<CKpPresentation> p = newPresentation(QString::fromLocal8Bit(argv[4]));
    QFile::remove(QString::fromLocal8Bit(argv[3]));
    if (p->FileOpen(QString::fromLocal8Bit(argv[2])) != S_OK) return 1;
    p->SetDirty(VARIANT_TRUE);
    const bool saved = p->FileSaveAs(QString::fromLocal8Bit(argv[3])) == S_OK;
    p->finalRelease();
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kOpenSaveAs) == 0) return openAndSaveAs(argc, argv);
    return kpbench::RunOffscreen(argc, argv, [] {});
}
