// The solids on a slide: 50 classic solids painted at 1920 x 1080 with the
// extended-hatch switch asked of the real application object (goal: under
// 16 ms, the switch under 5 % of it); a page of the ten solids at 1600 x
// 1000 (goal: under 16 ms); a pan over 200 solids, 20 of each
// class (goal: under 16 ms a frame); cloning all 200 (goal: under 200 ms),
// beside the stored text's writing and reading alone.
#include "application/KpApplication.h"
#include "interfaces/IKpStorage.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/plane/KpPlaneItem.h"
#include "plugins/mathematics/solids/items/KpMath3DSolids.h"
#include "tests/support/KpMainFrameStub.h"
#include "bench/support/BestOf.h"
#include "bench/support/Reference.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// A frame that gives the data folder the configuration is read from.
class DataFrame : public kp::ComObject<DataFrame, kptest::MainFrameStub> {
public:
    QString dataFolder;
    HRESULT put_Application(IKpApplication*) override { return S_OK; }
    HRESULT GetDiverseInfo(LONG category, QString* text) override {
        if (category != 4 || !text) return E_FAIL;
        *text = dataFolder;
        return S_OK;
    }
};

// The application with a Configure.xml that switches the extended hatch on,
// as the plug-in's host.
struct Host {
    Host() {
        QDir(folder.path()).mkpath(QStringLiteral("Config"));
        QFile f(folder.filePath(QStringLiteral("Config/Configure.xml")));
        if (f.open(QIODevice::WriteOnly))
            f.write("<Root><functions><function id=\"BO_Shellward_SaveAs\" value=\"1\"/>"
                    "<function id=\"BO_MathMatics_ExtendHatch\" value=\"1\"/></functions></Root>");
        f.close();
        frame = DataFrame::create();
        frame->dataFolder = folder.path();
        app = CKpApplication::create();
        app->attachMainFrame(frame.get());
        kp::plane::SetHostApplication(app.get());
    }
    ~Host() { kp::plane::SetHostApplication(nullptr); }
    QTemporaryDir folder;
    kp::ComPtr<DataFrame> frame;
    kp::ComPtr<CKpApplication> app;
};
Host& host() {
    static Host h;
    return h;
}

// `each` solids of every class, filled, placed in a grid over 1920 x 1080.
std::vector<kp::ComPtr<IKpPrimitiveItem>> slide(int each) {
    host();
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    int n = 0;
    const int total = each * 10, columns = each >= 20 ? 20 : 10;
    for (int k = 0; k < each; ++k)
        for (const kp::solids::SolidClass& c : kp::solids::SolidClasses()) {
            kp::ComPtr<IKpPrimitiveItem> item;
            kp::numerion::CreateMathItem(QString::fromUtf16(c.typeName), kp::iidOf<IKpPrimitiveItem>(), item.putVoid());
            auto* art = dynamic_cast<CArtInnerObj*>(item.get());
            const int rows = (total + columns - 1) / columns;
            art->setControlEvent(CArtInnerObj::HandleCenter, 60 + (n % columns) * (1800 / columns),
                                 120 + (n / columns) * (900 / rows));
            art->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
            items.push_back(item);
            ++n;
        }
    return items;
}

void paintAll(const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items, QPainter& painter) {
    for (const auto& item : items)
        item->PerformItemPaint(&painter, 0, 0, 1920, 1080);
}

void BM_PaintFiftySolids(benchmark::State& state) {
    const auto items = slide(5);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (auto _ : state) {
        image.fill(Qt::white);
        paintAll(items, painter);
    }
}
BENCHMARK(BM_PaintFiftySolids)->Unit(benchmark::kMillisecond);

// A page of the ten solids, one of each class, painted whole at 1600 x 1000
// (goal: under 16 ms).
void BM_PaintPageOfTenSolids(benchmark::State& state) {
    const auto items = slide(1);
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The baseline: the page cleared and ten filled outlines of the solids'
    // size drawn by QPainter alone.
    const double plain = kpbench::bestOf([&] {
        image.fill(Qt::white);
        painter.setBrush(QColor(200, 220, 255));
        for (int i = 0; i < 10; ++i)
            painter.drawPolygon(QPolygonF({QPointF(60 + 160 * i, 60), QPointF(200 + 160 * i, 80), QPointF(180 + 160 * i, 260),
                                           QPointF(40 + 160 * i, 240)}));
        painter.setBrush(Qt::NoBrush);
    });
    const double ours = kpbench::fastestIteration(state, [&] {
        image.fill(Qt::white);
        paintAll(items, painter);
    });
    state.counters["x_qpainter"] = ours / plain;
    kpbench::reference(state, "under 16 ms a repaint");
}
BENCHMARK(BM_PaintPageOfTenSolids)->Unit(benchmark::kMillisecond);

// The switch as one paint of 50 solids asks it (each solid at its faces'
// refresh and its pick slots: 100 questions).
void BM_ExtendHatchOfFiftySolids(benchmark::State& state) {
    host();
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(kp::solids::SolidExtendHatch());
}
BENCHMARK(BM_ExtendHatchOfFiftySolids)->Unit(benchmark::kMillisecond);

// One frame of a pan: the slide moved by a few pixels and painted again,
// after the slide at rest and the pan's first frame (which keeps each
// solid's painting).
void BM_PanTwoHundredSolids(benchmark::State& state) {
    const auto items = slide(20);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    int step = 0;
    for (int frame = 0; frame < 2; ++frame) {
        painter.resetTransform();
        painter.translate(step++ % 40, 0);
        paintAll(items, painter);
    }
    for (auto _ : state) {
        image.fill(Qt::white);
        painter.resetTransform();
        painter.translate(step++ % 40, 0);
        paintAll(items, painter);
    }
    kpbench::reference(state, "under 16 ms a pan frame");
}
BENCHMARK(BM_PanTwoHundredSolids)->Unit(benchmark::kMillisecond);

void BM_CloneTwoHundredSolids(benchmark::State& state) {
    const auto items = slide(20);
    for (auto _ : state) {
        std::vector<kp::ComPtr<IKpPrimitiveItem>> copies;
        copies.reserve(items.size());
        for (const auto& item : items) {
            kp::ComPtr<IKpPrimitiveItem> copy;
            item->Clone(40, 40, copy.put());
            copies.push_back(copy);
        }
        benchmark::DoNotOptimize(copies.data());
    }
}
BENCHMARK(BM_CloneTwoHundredSolids)->Unit(benchmark::kMillisecond);

// The stored text of the 200 written and read into items made beforehand.
void BM_StoredTextOfTwoHundredSolids(benchmark::State& state) {
    const auto items = slide(20);
    const auto targets = slide(20);
    for (auto _ : state) {
        for (size_t i = 0; i < items.size(); ++i) {
            QString text;
            kp::query<IKpStorage>(items[i].get())->ToString(SaveFileOption(3), &text);
            kp::query<IKpStorage>(targets[i].get())->FromString(text, loadBaseInformation);
        }
    }
}
BENCHMARK(BM_StoredTextOfTwoHundredSolids)->Unit(benchmark::kMillisecond);

} // namespace
