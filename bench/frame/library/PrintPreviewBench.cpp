// The print preview of 200 slides at 10 %. Goals: a scroll step (one row
// down by the wheel) repainted within 16 ms, the thumbnails being kept for
// the zoom; the first paint within 500 ms. Each slide paints its thumbnail
// as the lesson's slides do: its screen-sized picture scaled into the place.
#include "frame/library/print/KpPrintPreviewDialog.h"
#include "platform/com/KpObject.h"
#include "support/KpDocumentStubs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

namespace {

class PicturedSlide : public kp::ComObject<PicturedSlide, kptest::SlideStub> {
public:
    QImage picture;
    HRESULT DrawPrintViewThumbnail(QPainter* painter, float x, float y, float w, float h) override {
        painter->drawImage(QRectF(x, y, w, h), picture);
        return S_OK;
    }
};

class PicturedSlides : public kp::ComObject<PicturedSlides, kptest::SlidesStub> {
public:
    std::vector<kp::ComPtr<PicturedSlide>> slides;
    explicit PicturedSlides() {
        for (int i = 0; i < 200; ++i) {
            slides.push_back(PicturedSlide::create());
            QImage& p = slides.back()->picture;
            p = QImage(1024, 768, QImage::Format_ARGB32_Premultiplied);
            p.fill(QColor::fromHsv(i * 13 % 360, 180, 230));
            QPainter g(&p);
            g.setPen(QPen(Qt::black, 6));
            g.drawEllipse(QRect(200, 150, 600, 450));
        }
    }
    HRESULT get_SlideCount(LONG* c) override { *c = LONG(slides.size()); return S_OK; }
    HRESULT get_ActiveSlide(IKpSlide** s) override { return kp::ComPtr<IKpSlide>(slides.front().get()).copyTo(s); }
    HRESULT get_Slide(LONG i, IKpSlide** s) override {
        *s = nullptr;
        if (i < 0 || size_t(i) >= slides.size()) return E_FAIL;
        return kp::ComPtr<IKpSlide>(slides[size_t(i)].get()).copyTo(s);
    }
};

using Dialog = kp::print::KpPrintPreviewDialog;

std::unique_ptr<Dialog> previewAtTenPercent(PicturedSlides* slides) {
    auto dialog = std::make_unique<Dialog>(slides, QSize(1920, 1080));
    dialog->resize(1920, 1080);
    dialog->show();
    QCoreApplication::processEvents();
    dialog->applyZoom(4);
    return dialog;
}

void wheel(QWidget* target, int delta) {
    QWheelEvent event(QPointF(50, 50), target->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

// From a new preview to its first picture.
static void BM_PrintPreviewFirstPaint200(benchmark::State& state) {
    auto slides = PicturedSlides::create();
    for (auto _ : state) {
        auto dialog = previewAtTenPercent(slides.get());
        QImage shot(dialog->preview()->size(), QImage::Format_ARGB32_Premultiplied);
        dialog->preview()->render(&shot);
        benchmark::DoNotOptimize(shot.bits());
    }
}
BENCHMARK(BM_PrintPreviewFirstPaint200)->Unit(benchmark::kMillisecond)->Iterations(5);

// One row down and back, each repainted, once the page was painted.
static void BM_PrintPreviewScrollStep200(benchmark::State& state) {
    auto slides = PicturedSlides::create();
    auto dialog = previewAtTenPercent(slides.get());
    QWidget* preview = dialog->preview();
    QImage shot(preview->size(), QImage::Format_ARGB32_Premultiplied);
    preview->render(&shot);
    bool down = true;
    for (auto _ : state) {
        wheel(preview, down ? -120 : 120);
        down = !down;
        preview->render(&shot);
        benchmark::DoNotOptimize(shot.bits());
    }
    state.counters["kept"] = dialog->preview()->keptThumbnails();
    const QRect place = dialog->preview()->layout().slideRect(dialog->preview()->first(), dialog->preview()->first());
    if (place.isEmpty() || shot.pixel(place.center()) == qRgb(0x80, 0x80, 0x80))
        state.SkipWithError("the thumbnails were not painted");
    state.counters["shown"] = dialog->preview()->layout().columns() * dialog->preview()->layout().rowsPerPage();
}
BENCHMARK(BM_PrintPreviewScrollStep200)->Unit(benchmark::kMillisecond);
