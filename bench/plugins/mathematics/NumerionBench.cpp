// The maths item framework: painting the square test kind's fill regions on
// a full-screen picture, and reading a document's worth of its elements.
#include "tests/plugins/mathematics/TestSquare.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <sys/resource.h>

namespace {

// A square test item is painted over and over on one picture, and a document of saved squares is
// read back into new items. Both benchmarks prepare their squares ahead of the loop, so only the
// painting or the reading is timed. The reading benchmark also reports memory use through the
// helper here.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Six regions (three areas, three outlines) of a 900-pixel square, all shown.
void BM_PaintSixRegions1920x1080(benchmark::State& state) {
    // The region count is a static shared by all squares, so it is raised just for this create()
    // and put back to 3 for those made later.
    CKpTestSquare::s_regionCount = 6;
    kp::ComPtr<CKpTestSquare> square = CKpTestSquare::create();
    CKpTestSquare::s_regionCount = 3;
    square->m_controlX[0] = 900;
    square->m_controlY[0] = 450;
    square->m_originX = 500;
    square->m_originY = 90;
    square->SetRegionFillState(1, 1);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (auto _ : state) {
        static_cast<IKpPrimitiveItem*>(square.get())->PerformItemPaint(&painter, 0, 0, 1920, 1080);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["regions"] = double(square->m_fillRegions.size());
}
BENCHMARK(BM_PaintSixRegions1920x1080)->Unit(benchmark::kMicrosecond);

// 1,000 square elements of a document read into new items.
void BM_Read1000Elements(benchmark::State& state) {
    kp::xml::Document doc;
    kp::xml::Element root = doc.createElement(QStringLiteral("Items"));
    root = doc.setDocumentElement(root);
    for (int i = 0; i < 1000; ++i) {
        kp::ComPtr<CKpTestSquare> square = CKpTestSquare::create();
        // Sizes, positions and flags vary with i, so the elements are not copies of one another: i
        // = 3 gives width control 53 and origin 4.5, 3.25.
        square->m_controlX[0] = 50 + i % 200;
        square->m_controlY[0] = 20 + i % 50;
        square->m_originX = float(i) * 1.5f;
        square->m_originY = float(i % 97) + 0.25f;
        square->m_intelligent = i % 2 == 0;
        square->m_netId = 100000 + i;
        square->m_matrix = QTransform(1, 0, 0, 1, i, i / 2.0);
        square->UpdateBoundPoints();
        // The tag must match the name given to childElements() below, or the loop would read
        // nothing.
        kp::xml::Element e = root.appendChildElement("KpTestSquare");
        static_cast<IKpStorage*>(square.get())->ToXmlElement(doc, e, saveBaseInformation);
    }
    const QList<kp::xml::Element> elements = root.childElements(QStringLiteral("KpTestSquare"));
    for (auto _ : state) {
        // Creating and freeing the squares is part of the measured round.
        std::vector<kp::ComPtr<CKpTestSquare>> items;
        items.reserve(size_t(elements.size()));
        for (const kp::xml::Element& e : elements) {
            kp::ComPtr<CKpTestSquare> square = CKpTestSquare::create();
            static_cast<IKpStorage*>(square.get())->FromXmlElement(doc, e, loadBaseInformation);
            items.push_back(std::move(square));
        }
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["elements"] = double(elements.size());
    // A high-water mark of the whole process, so it includes the setup above and any benchmark run
    // earlier.
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_Read1000Elements)->Unit(benchmark::kMillisecond);

} // namespace
