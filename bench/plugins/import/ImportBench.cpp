// A whiteboard package of 50 pages x 200 elements imported into a lesson
// whose item lists record the adds, beside `unzip -q` of the same package
// plus a pugixml parse of its drawing (the goal: within 3x of that).
#include "plugins/import/iwb/KpIWBFileImport.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "plugins/import/ImportFakes.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_tiberel";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

struct Package {
    QTemporaryDir dir;
    QString path;
    QByteArray xml;
    Package() {
        QString pages;
        for (int p = 0; p < 50; ++p) {
            pages += QStringLiteral("<svg:page>");
            for (int e = 0; e < 200; ++e) {
                const int x = (e * 37) % 700, y = (e * 53) % 500;
                switch (e % 4) {
                case 0: pages += QStringLiteral("<svg:rect id=\"r%1_%2\" x=\"%3\" y=\"%4\" width=\"40\" height=\"30\" fill=\"#3366CC\" stroke=\"Black\" stroke-width=\"2\"/>").arg(p).arg(e).arg(x).arg(y); break;
                case 1: pages += QStringLiteral("<svg:circle cx=\"%1\" cy=\"%2\" r=\"12\" fill=\"Red\"/>").arg(x).arg(y); break;
                case 2: pages += QStringLiteral("<svg:line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"Green\"/>").arg(x).arg(y).arg(x + 50).arg(y + 20); break;
                default: pages += QStringLiteral("<svg:polyline points=\"%1,%2 %3,%4 %5,%6\" stroke=\"Blue\"/>").arg(x).arg(y).arg(x + 10).arg(y + 30).arg(x + 20).arg(y); break;
                }
            }
            pages += QStringLiteral("</svg:page>");
        }
        xml = importtest::drawing(QStringLiteral("<svg:pageset>") + pages + QStringLiteral("</svg:pageset>"));
        path = dir.filePath(QStringLiteral("big.iwb"));
        importtest::writePackage(path, {{QStringLiteral("lesson.xml"), xml}});
    }
};
Package& package() {
    static Package p;
    return p;
}

// The pages' elements go to one recording list.
class RecordedImport : public kp::tiberel::CIWBFileImport {
public:
    using CIWBFileImport::CIWBFileImport;
    kp::ComPtr<importtest::RecordingItems> items = [] {
        kp::ComPtr<importtest::RecordingItems> list = importtest::RecordingItems::create();
        list->handOutItems = false;
        return list;
    }();
    void ImportElement(const QString& name, const kp::xml::Document& d, const kp::xml::Element& e, IKpPrimitiveItems*,
                       bool inGroup, const kp::tiberel::IWBGroupStyle& s, int depth) override {
        CIWBFileImport::ImportElement(name, d, e, static_cast<IKpPrimitiveItems*>(items.get()), inGroup, s, depth);
    }
};

void BM_ImportPackage(benchmark::State& state) {
    app();
    Package& p = package();
    QTemporaryDir data;
    kp::ComPtr<importtest::TestFrame> frame = importtest::TestFrame::create();
    frame->dataFolder = data.path() + QLatin1Char('/');
    CKpSlide::SetScreenSize(1024, 768);
    for (auto _ : state) {
        state.PauseTiming();
        kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
        presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create();
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        application->keepsPresentation = true;
        application->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(presentation.get()));
        state.ResumeTiming();
        {
            RecordedImport import(static_cast<IKpApplication*>(application.get()));
            if (import.ImportFile(p.path) != 1) state.SkipWithError("the package did not import");
            benchmark::DoNotOptimize(import.items->calls.size());
            state.counters["items"] = double(import.items->calls.size());
        }
        state.PauseTiming();
        presentation->finalRelease();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportPackage)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference: unpack with unzip and parse the drawing with pugixml.
void BM_UnzipAndParse(benchmark::State& state) {
    app();
    Package& p = package();
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        state.SkipWithError("unzip is not installed");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir out;
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), p.path, QStringLiteral("-d"), out.path()});
        unzip.waitForFinished(60000);
        pugi::xml_document doc;
        const pugi::xml_parse_result r = doc.load_file(QDir(out.path()).filePath(QStringLiteral("lesson.xml")).toLocal8Bit().constData());
        if (!r) state.SkipWithError("the drawing did not parse");
        benchmark::DoNotOptimize(doc.first_child());
    }
}
BENCHMARK(BM_UnzipAndParse)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
