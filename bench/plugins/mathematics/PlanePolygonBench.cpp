// The plane figures: a regular polygon of a hundred sides with both circles
// dragged by its first vertex (goal: under 1 ms per step), a polyline of ten
// thousand vertices repainted with its paths kept (goal: under 16 ms), and a
// whiteboard polygon of ten thousand points made by PostParam and read back
// from its stored text (goal: each under 50 ms).
#include "plugins/mathematics/plane/KpMath2DPolygonItems.h"
#include "plugins/mathematics/plane/KpMath2DIWBShapes.h"
#include "renderproperty/KpRenderProperty.h"
#include "plugins/mathematics/plane/KpMath2DPolyline.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

void BM_DragHundredSidedPolygon(benchmark::State& state) {
    kp::ComPtr<CKpMath2DPolygon> polygon = CKpMath2DPolygon::create();
    polygon->m_sides = 100;
    polygon->m_circle = 3;
    polygon->m_originX = polygon->m_originY = 300;
    QImage image(600, 600, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    auto* item = static_cast<IKpPrimitiveItem*>(polygon.get());
    item->PerformItemPaint(&painter, 0, 0, 600, 600);
    IKpAdjustments* adjust = polygon->Adjustments();
    adjust->BeginAdjust(0, 400, 300, 0);
    int step = 0;
    for (auto _ : state) {
        // Round the centre in one-degree steps of the handle.
        const double a = (step++ % 360) * 3.141592653589793 / 180.0;
        const QPoint to(int(200 * std::cos(a)), int(200 * std::sin(a)));
        const QPoint now = polygon->first();
        adjust->Adjust(0, float(to.x() - now.x()), float(to.y() - now.y()), 0);
        item->PerformItemPaint(&painter, 0, 0, 600, 600);
    }
    adjust->EndAdjust(0, 0, 0, 0);
    benchmark::DoNotOptimize(polygon->m_fillRegions[2].m_shape);
}
BENCHMARK(BM_DragHundredSidedPolygon)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// A polyline of ten thousand vertices painted with its paths kept from the
// paint before (goal: under 16 ms).
void BM_PaintLongPolyline(benchmark::State& state) {
    kp::ComPtr<CKpMath2DPolyline> polyline = CKpMath2DPolyline::create();
    QString text;
    // A spiral round the middle of the page, one vertex every few pixels.
    for (int i = 0; i < 10000; ++i) {
        const double a = i * 0.02, r = 20 + i * 0.045;
        text += QStringLiteral("%1 %2 ").arg(800 + r * std::cos(a), 0, 'f', 1).arg(500 + r * std::sin(a), 0, 'f', 1);
    }
    polyline->put_vecvertex(text);
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    auto* item = static_cast<IKpPrimitiveItem*>(polyline.get());
    item->PerformItemPaint(&painter, 0, 0, 1600, 1000);
    for (auto _ : state)
        item->PerformItemPaint(&painter, 0, 0, 1600, 1000);
    benchmark::DoNotOptimize(polyline->m_fillRegions[0].m_shape);
}
BENCHMARK(BM_PaintLongPolyline)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A whiteboard polygon of ten thousand points: PostParam, and reading it
// back from its stored text (goal: each under 50 ms).
QString tenThousandPoints() {
    QString text;
    for (int i = 0; i < 10000; ++i) {
        const double a = i * 2 * 3.141592653589793 / 10000, r = 300 + 40 * std::sin(a * 50);
        text += QStringLiteral("%1,%2 ").arg(400 + r * std::cos(a), 0, 'f', 2).arg(400 + r * std::sin(a), 0, 'f', 2);
    }
    return text;
}

void BM_WhiteboardPolygonPostParam(benchmark::State& state) {
    const QString points = tenThousandPoints();
    kp::ComPtr<IKpRenderProperty> render(CKpRenderProperty::create().get());
    for (auto _ : state) {
        kp::ComPtr<CKpMath2DIWBPolygon> polygon = CKpMath2DIWBPolygon::create();
        // The benchmark lives apart from the render-property module: the shape gets its own property here.
        polygon->m_shapeRender = kp::ComPtr<IKpRenderProperty>(CKpRenderProperty::create().get());
        polygon->PostParam(0, 0, 0, 0, points, QStringLiteral("1,0,0,1,0,0"), render.get());
        benchmark::DoNotOptimize(polygon->m_text);
    }
}
BENCHMARK(BM_WhiteboardPolygonPostParam)->Unit(benchmark::kMillisecond);

void BM_WhiteboardPolygonReload(benchmark::State& state) {
    kp::ComPtr<IKpRenderProperty> render(CKpRenderProperty::create().get());
    kp::ComPtr<CKpMath2DIWBPolygon> source = CKpMath2DIWBPolygon::create();
    source->m_shapeRender = kp::ComPtr<IKpRenderProperty>(CKpRenderProperty::create().get());
    source->PostParam(0, 0, 0, 0, tenThousandPoints(), QStringLiteral("1,0,0,1,0,0"), render.get());
    QString xml;
    kp::query<IKpStorage>(static_cast<IKpPrimitiveItem*>(source.get()))->ToString(SaveFileOption(saveBaseInformation), &xml);
    for (auto _ : state) {
        kp::ComPtr<CKpMath2DIWBPolygon> polygon = CKpMath2DIWBPolygon::create();
        polygon->m_shapeRender = kp::ComPtr<IKpRenderProperty>(CKpRenderProperty::create().get());
        kp::query<IKpStorage>(static_cast<IKpPrimitiveItem*>(polygon.get()))->FromString(xml, loadBaseInformation);
        benchmark::DoNotOptimize(polygon->m_shapePath);
    }
}
BENCHMARK(BM_WhiteboardPolygonReload)->Unit(benchmark::kMillisecond);

} // namespace
