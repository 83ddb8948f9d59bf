// A whiteboard package of 50 pages x 200 elements imported into a lesson
// whose item lists record the adds, beside `unzip -q` of the same package
// plus a pugixml parse of its drawing (the goal: within 3x of that), and
// the same package into a lesson of real items (the figure shown beside). A
// PowerPoint deck of 20 slides x 5 shapes (LibreOffice writes it once from a
// generated presentation) imported end to end, beside one plain LibreOffice
// PDF conversion of it (the goal: within 3x of that).
#include "bench/support/BenchApp.h"
#include "plugins/import/iwb/KpIWBFileImport.h"
#include "plugins/import/office/KpOfficeImport.h"
#include "plugins/import/office/KpPptxImport.h"

#include "helpers/office/KpLibreOffice.h"
#include "support/KpQuestionPartFakes.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/input/KpModules.h"
#include "plugins/mathematics/plane/KpMath2DIWBShapes.h"
#include "plugins/mathematics/shell/KpModuleMathematics.h"
#include "plugins/import/ImportFakes.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Two generated inputs, a whiteboard package and a PowerPoint deck, are built once per process on
// first use and then shared by the benchmarks that read them. The import benchmarks set up a fresh
// presentation with one slide and a fake application from Desk while the timer is paused, then
// time the import and count its result with the timer paused again. The two reference benchmarks
// work on the same package and deck, so their times can be set beside the import times. The inputs
// are first asked for ahead of the timed loops, which keeps the cost of generating them out of the
// figures.
QApplication& app() { return *kpbench::EnsureApp<QApplication>("bench_tiberel"); }

// The 10,000 elements are split evenly by e % 4, so there are 2,500 each of rectangles, circles,
// lines and polylines. The folder is a member so that the file at path lasts as long as the
// object.
struct Package {
    QTemporaryDir dir;
    QString path;
    QByteArray xml;
    Package() {
        QString pages;
        for (int p = 0; p < 50; ++p) {
            pages += QStringLiteral("<svg:page>");
            for (int e = 0; e < 200; ++e) {
                // The multipliers scatter the elements while the remainders keep x in 0..699 and y
                // in 0..499. Element 20, for example, lands at x = 740 % 700 = 40 and y = 1060 %
                // 500 = 60. The page number plays no part, so the pages share one layout.
                const int x = (e * 37) % 700, y = (e * 53) % 500;
                switch (e % 4) {
                // Chained arg() calls fill the lowest marker still left, so their order must
                // follow %1 to %4. Page and element number together keep the ids distinct, such as
                // r3_8.
                case 0: pages += QStringLiteral("<svg:rect id=\"r%1_%2\" x=\"%3\" y=\"%4\" width=\"40\" height=\"30\" fill=\"#3366CC\" stroke=\"Black\" stroke-width=\"2\"/>").arg(p).arg(e).arg(x).arg(y); break;
                case 1: pages += QStringLiteral("<svg:circle cx=\"%1\" cy=\"%2\" r=\"12\" fill=\"Red\"/>").arg(x).arg(y); break;
                case 2: pages += QStringLiteral("<svg:line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"Green\"/>").arg(x).arg(y).arg(x + 50).arg(y + 20); break;
                // Element 3 has x = 111 and y = 159, which gives the points 111,159 121,189
                // 131,159: a small V.
                default: pages += QStringLiteral("<svg:polyline points=\"%1,%2 %3,%4 %5,%6\" stroke=\"Blue\"/>").arg(x).arg(y).arg(x + 10).arg(y + 30).arg(x + 20).arg(y); break;
                }
            }
            pages += QStringLiteral("</svg:page>");
        }
        xml = importtest::drawing(QStringLiteral("<svg:pageset>") + pages + QStringLiteral("</svg:pageset>"));
        path = dir.filePath(QStringLiteral("big.iwb"));
        // The entry name lesson.xml must stay the same as the one BM_UnzipAndParse opens after
        // unpacking.
        importtest::writePackage(path, {{QStringLiteral("lesson.xml"), xml}});
    }
};
Package& package() {
    // Built at the first call and kept until the program ends, so callers ask for it before their
    // loop starts.
    static Package p;
    return p;
}

// The pages' elements go to one recording list.
class RecordedImport : public kp::tiberel::CIWBFileImport {
public:
    using CIWBFileImport::CIWBFileImport;
    // The list is made with its import object, so a new import starts with an empty one and the
    // counts of earlier rounds are not added in. Both switches are off before any element can
    // arrive.
    kp::ComPtr<importtest::RecordingItems> items = [] {
        kp::ComPtr<importtest::RecordingItems> list = importtest::RecordingItems::create();
        list->handOutItems = false;
        list->describeShapes = false;
        return list;
    }();
    // The list the caller passes is left unnamed and ignored; the base class gets the recording
    // list in its place and the other arguments unchanged.
    void ImportElement(const QString& name, const kp::xml::Document& d, const kp::xml::Element& e, IKpPrimitiveItems*,
                       bool inGroup, const kp::tiberel::IWBGroupStyle& s, int depth) override {
        CIWBFileImport::ImportElement(name, d, e, static_cast<IKpPrimitiveItems*>(items.get()), inGroup, s, depth);
    }
};

// A data folder with a main frame that names it, and the application each
// imported lesson is made the current one of.
struct Desk {
    // Declared before the frame, which holds a path into it: members go in reverse order, so the
    // folder is removed only after the desk has let go of its frame.
    QTemporaryDir data;
    kp::ComPtr<importtest::TestFrame> frame = importtest::TestFrame::create();
    Desk() {
        frame->dataFolder = data.path() + QLatin1Char('/');
        // A static setting rather than one of a single slide, so a Desk has to exist before the
        // loop makes its first slide. The fixed size keeps the result independent of the machine's
        // screen.
        CKpSlide::SetScreenSize(1024, 768);
    }
    // Makes a new application at each call, all sharing the one frame. The frame names a folder
    // that is deleted with the Desk, so the Desk must outlive any import run with the result.
    kp::ComPtr<kptest::FakeApplication> applicationFor(CKpPresentation* presentation) const {
        kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create();
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        application->keepsPresentation = true;
        application->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(presentation));
        return application;
    }
};

// The package imported once a round: into item lists that record the adds,
// or into a lesson whose slides make real items (the maths module's
// whiteboard shapes, added to the slides' lists).
void importPackage(benchmark::State& state, bool realItems) {
    app();
    // Fetched ahead of the loop because the first call generates and writes the whole package.
    Package& p = package();
    const Desk desk;
    for (auto _ : state) {
        state.PauseTiming();
        kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
        // This starting slide is not part of the import; the count below leaves it out by
        // beginning at index 1.
        presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        kp::ComPtr<CKpModules> modules;
        // Stays null when the adds are only recorded, and the clean-up below tests for that.
        if (realItems) {
            modules = CKpModules::CreateFor(presentation.get());
            modules->AddModule(static_cast<IKpModule*>(kp::numerion::CKpModuleMathematics::create().get()));
        }
        kp::ComPtr<kptest::FakeApplication> application = desk.applicationFor(presentation.get());
        state.ResumeTiming();
        size_t made = 0;
        if (realItems) {
            kp::tiberel::CIWBFileImport import(static_cast<IKpApplication*>(application.get()));
            // A result of 1 is what counts as a successful import here.
            if (import.ImportFile(p.path) != 1) state.SkipWithError("the package did not import");
        } else {
            RecordedImport import(static_cast<IKpApplication*>(application.get()));
            if (import.ImportFile(p.path) != 1) state.SkipWithError("the package did not import");
            // Read inside this block because the recording list is a member of import and the
            // block's end destroys it.
            made = import.items->calls.size() + import.items->shapes.size();
        }
        state.PauseTiming();
        LONG slides = 0;
        presentation->slides()->get_SlideCount(&slides);
        // With realItems false the loop ends at once and the recorded count stands. With 50 slides
        // added to the starting one, slides is 51 and i runs from 1 to 50.
        for (LONG i = 1; realItems && i < slides; ++i) {
            ULONG n = 0;
            presentation->slides()->GetSlideAt(int(i))->itemList()->get_Count(&n);
            made += n;
        }
        // Set anew in each round, so the report shows the count of the last round, not a sum.
        state.counters["items"] = double(made);
        if (modules) {
            // The presentation gives up its modules before they are released, so it does not refer
            // to released modules during its own release further down.
            presentation->SetModules(nullptr);
            modules->finalRelease();
        }
        presentation->finalRelease();
        // The timer has to run again before the round ends, since the next round begins by pausing
        // it and the benchmark state itself stops it after the last.
        state.ResumeTiming();
    }
}

void BM_ImportPackage(benchmark::State& state) { importPackage(state, false); }
BENCHMARK(BM_ImportPackage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportPackageRealItems(benchmark::State& state) {
    // The shapes register in their own object of the static library, which
    // the program links only when it uses something of it.
    benchmark::DoNotOptimize(kp::plane::ShapePointsText({}));
    // The items counter is summed from the slides' own lists here, as no recording list is
    // involved.
    importPackage(state, true);
}
BENCHMARK(BM_ImportPackageRealItems)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: unpack with unzip and parse the drawing with pugixml.
void BM_UnzipAndParse(benchmark::State& state) {
    app();
    Package& p = package();
    // Checked ahead of the loop, so a machine without the tool reports an error instead of the
    // time of a failed start.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        state.SkipWithError("unzip is not installed");
        return;
    }
    for (auto _ : state) {
        // A new folder per round matters: unzip would ask before overwriting a lesson.xml left by
        // the round before. Making and removing the folder is part of the measured time.
        QTemporaryDir out;
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), p.path, QStringLiteral("-d"), out.path()});
        // Waits up to 60 seconds. If nothing was unpacked, the parse below finds no file and
        // reports the error.
        unzip.waitForFinished(60000);
        pugi::xml_document doc;
        const pugi::xml_parse_result r = doc.load_file(QDir(out.path()).filePath(QStringLiteral("lesson.xml")).toLocal8Bit().constData());
        if (!r) state.SkipWithError("the drawing did not parse");
        benchmark::DoNotOptimize(doc.first_child());
    }
}
BENCHMARK(BM_UnzipAndParse)->Unit(benchmark::kMillisecond)->Iterations(5);

// 20 slides, each a text box, two rectangles, an ellipse and a second text.
struct Deck {
    // LibreOffice turns a flat OpenDocument text into the .pptx. An empty path is the sign that
    // there is no deck, and both benchmarks test for it.
    QTemporaryDir dir;
    QString path, error;
    Deck() {
        QString pages;
        for (int p = 0; p < 20; ++p) {
            // Names count from p0 while the visible text counts from 1. The style dp1, defined
            // below, gives every slide a crossfade transition.
            pages += QStringLiteral("<draw:page draw:name=\"p%1\" draw:master-page-name=\"Default\" draw:style-name=\"dp1\">").arg(p);
            pages += QStringLiteral("<draw:frame svg:x=\"2cm\" svg:y=\"1cm\" svg:width=\"12cm\" svg:height=\"2cm\"><draw:text-box>"
                                    "<text:p>Slide %1</text:p></draw:text-box></draw:frame>").arg(p + 1);
            pages += QStringLiteral("<draw:rect draw:style-name=\"gr1\" svg:x=\"2cm\" svg:y=\"5cm\" svg:width=\"5cm\" svg:height=\"3cm\"/>"
                                    "<draw:rect draw:style-name=\"gr1\" svg:x=\"9cm\" svg:y=\"5cm\" svg:width=\"5cm\" svg:height=\"3cm\"/>"
                                    "<draw:ellipse draw:style-name=\"gr1\" svg:x=\"16cm\" svg:y=\"5cm\" svg:width=\"4cm\" svg:height=\"4cm\"/>");
            pages += QStringLiteral("<draw:frame svg:x=\"2cm\" svg:y=\"12cm\" svg:width=\"18cm\" svg:height=\"3cm\"><draw:text-box>"
                                    "<text:p>Some words on slide %1</text:p></draw:text-box></draw:frame></draw:page>").arg(p + 1);
        }
        // The styles named in the pages, dp1, gr1 and Default, are defined in this frame and must
        // keep the same names. The page of 25.4 by 19.05 cm is 4:3, the same shape as the 1024 x
        // 768 screen size set in Desk.
        const QString xml = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
            "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
            "xmlns:smil=\"urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0\" office:version=\"1.3\" "
            "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:styles/><office:automatic-styles>"
            "<style:page-layout style:name=\"PM1\"><style:page-layout-properties fo:page-width=\"25.4cm\" fo:page-height=\"19.05cm\" "
            "style:print-orientation=\"landscape\"/></style:page-layout>"
            "<style:style style:name=\"dp1\" style:family=\"drawing-page\"><style:drawing-page-properties smil:type=\"fade\" "
            "smil:subtype=\"crossfade\"/></style:style><style:style style:name=\"gr1\" style:family=\"graphic\">"
            "<style:graphic-properties draw:fill=\"solid\" draw:fill-color=\"#3366cc\"/></style:style></office:automatic-styles>"
            "<office:master-styles><style:master-page style:name=\"Default\" style:page-layout-name=\"PM1\"/></office:master-styles>"
            "<office:body><office:presentation>%1</office:presentation></office:body></office:document>")
                                .arg(pages);
        const QString fodp = dir.filePath(QStringLiteral("deck.fodp"));
        QFile f(fodp);
        // Leaving early keeps path empty, so the benchmarks are skipped with an error.
        if (!f.open(QIODevice::WriteOnly)) return;
        f.write(xml.toUtf8());
        // Closing writes out the buffered text, which must be on disk before another process reads
        // it.
        f.close();
        kp::office::ConvertWithLibreOffice(fodp, QStringLiteral("pptx"), dir.path(), &path, &error);
    }
};
Deck& deck() {
    static Deck d;
    return d;
}

void BM_ImportPowerPointDeck(benchmark::State& state) {
    app();
    // The order of the test matters: without LibreOffice the deck is never built. Otherwise the
    // first call builds it here, outside the timed loop.
    if (kp::office::LibreOfficeProgram().isEmpty() || deck().path.isEmpty()) {
        state.SkipWithError("LibreOffice is not installed or did not write the deck");
        return;
    }
    const Desk desk;
    // Both calls return references to settings that outlast this function. A fixed 96 dpi makes
    // the 25.4 cm page 10 inches or 960 pixels wide, whatever the screen.
    kp::tiberel::importProgress() = nullptr;
    kp::tiberel::screenDpi() = [] { return QSizeF(96, 96); };
    for (auto _ : state) {
        state.PauseTiming();
        kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(kptest::QuestionPartBuilder::create().get()));
        presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        kp::ComPtr<kptest::FakeApplication> application = desk.applicationFor(presentation.get());
        state.ResumeTiming();
        if (kp::tiberel::ImportPptxFile(static_cast<IKpApplication*>(application.get()), deck().path) != 1)
            state.SkipWithError("the deck did not import");
        state.PauseTiming();
        LONG slides = 0;
        presentation->slides()->get_SlideCount(&slides);
        // Takes off the starting slide: 21 slides after the import are reported as 20.
        state.counters["slides"] = double(slides - 1);
        presentation->finalRelease();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportPowerPointDeck)->Unit(benchmark::kMillisecond)->Iterations(2);

// The reference: the same deck to PDF by LibreOffice, nothing else.
void BM_PlainPdfConversion(benchmark::State& state) {
    app();
    // The same guard as in the import benchmark, needed here too because a filter may run this one
    // alone, and then this call builds the deck.
    if (kp::office::LibreOfficeProgram().isEmpty() || deck().path.isEmpty()) {
        state.SkipWithError("LibreOffice is not installed or did not write the deck");
        return;
    }
    for (auto _ : state) {
        // An empty folder per round, so that no PDF of an earlier round is in the way.
        QTemporaryDir out;
        QString made, why;
        if (!kp::office::ConvertWithLibreOffice(deck().path, QStringLiteral("pdf"), out.path(), &made, &why))
            state.SkipWithError("the conversion failed");
    }
}
BENCHMARK(BM_PlainPdfConversion)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
