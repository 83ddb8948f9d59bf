// A maths item painted again unchanged onto a raster image places the layer
// it kept: the kept painting looks as the direct one did, at rest and moved
// by whole pixels; any change of the item (its shape, a label, a colour, the
// selection, its own move or turn) or of the view (zoom, turn, a move within
// a pixel) shows the new state; printers and PDF files are painted directly.
#include "tests/plugins/mathematics/PlaneTestKit.h"
#include "interfaces/IKpItemProperties.h"
#include "plugins/mathematics/plane/KpMath2DCircle.h"
#include "plugins/mathematics/plane/KpMath2DGeoTriangle.h"
#include "plugins/mathematics/solids/items/KpMath3DSolids.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPdfWriter>

#include <functional>

using namespace planekit;

namespace {

// A layer is placed over the page where the direct painting blended each
// part onto it: edges where antialiased parts overlap, and the labels' glyph
// edges, may round a few levels of 255 apart; nothing more.
constexpr int kRounding = 3;

struct KeptPainting : ::testing::Test {
    void SetUp() override { kptest::ensureGuiApp(); }
};

// The item painted with antialiasing onto a white image through `view`.
QImage paintThrough(IKpPrimitiveItem* item, const QTransform& view, QSize size = QSize(360, 300)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setWorldTransform(view);
    item->PerformItemPaint(&painter, 0, 0, float(size.width()), float(size.height()));
    return image;
}

// The largest difference of any channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

int pixelsDiffering(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The kept layer of a discipline item (empty when none is kept).
template <class T>
const kp::numerion::PaintedLayer& layerOf(IKpPrimitiveItem* item) {
    void* object = nullptr;
    item->GetCOMObj(&object);
    return static_cast<T*>(object)->m_paintedLayer;
}

kp::ComPtr<IKpPrimitiveItem> labelledCircle() {
    kp::ComPtr<CKpMath2DCircle> c = CKpMath2DCircle::create();
    createByPen(c.get(), QPointF(120, 110), QPointF(170, 150));
    c->put_display(VARIANT_TRUE);
    c->put_prec(2);
    return kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(c.get()));
}

kp::ComPtr<IKpPrimitiveItem> labelledTriangle() {
    kp::ComPtr<CKpMath2DGeoTriangle> t = CKpMath2DGeoTriangle::create();
    createByPen(t.get(), QPointF(60, 60), QPointF(200, 170));
    return kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(t.get()));
}

template <class T>
kp::ComPtr<IKpPrimitiveItem> solid() {
    kp::ComPtr<T> object = T::create();
    kp::ComPtr<IKpPrimitiveItem> item(static_cast<IKpPrimitiveItem*>(object.get()));
    auto* art = dynamic_cast<CArtInnerObj*>(item.get());
    if (art) {
        art->setControlEvent(CArtInnerObj::HandleCenter, 150, 150);
        art->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    }
    return item;
}

template <class T>
T* as(IKpPrimitiveItem* item) {
    void* object = nullptr;
    item->GetCOMObj(&object);
    return static_cast<T*>(object);
}

kp::ComPtr<IKpColor> colour(uint8_t r, uint8_t g, uint8_t b) {
    kp::ComPtr<IKpColor> c;
    ValueManager().CreateValueInterface(c.putVoid(), kp::numerion::kValueColor);
    c->put_Red(r);
    c->put_Green(g);
    c->put_Blue(b);
    c->put_Alpha(255);
    return c;
}

struct Figure {
    const char* name;
    std::function<kp::ComPtr<IKpPrimitiveItem>()> make;
    std::function<const kp::numerion::PaintedLayer&(IKpPrimitiveItem*)> layer;
};

std::vector<Figure> figures() {
    return {
        {"labelled circle", labelledCircle, layerOf<CKpMath2DCircle>},
        {"labelled triangle", labelledTriangle, layerOf<CKpMath2DGeoTriangle>},
        {"cube", [] { return solid<CKpMath3DCube>(); }, layerOf<CKpMath3DCube>},
        {"sphere", [] { return solid<CKpMath3DSphere>(); }, layerOf<CKpMath3DSphere>},
        {"cone", [] { return solid<CKpMath3DCone>(); }, layerOf<CKpMath3DCone>},
    };
}

} // namespace

// At rest and while the view moves by whole pixels (a pan), the third paint
// comes from the kept layer and shows what the first, direct paint showed.
TEST_F(KeptPainting, AKeptPaintingLooksAsTheDirectOneAtRestAndPanned) {
    const QTransform views[] = {QTransform(), QTransform::fromTranslate(17, -9),
                                QTransform::fromScale(1.5, 1.5) * QTransform::fromTranslate(-20.25, 10.5)};
    for (const Figure& f : figures()) {
        for (const QTransform& view : views) {
            SCOPED_TRACE(std::string(f.name) + " moved by " + std::to_string(view.dx()));
            kp::ComPtr<IKpPrimitiveItem> item = f.make();
            const QImage direct = paintThrough(item.get(), view);
            EXPECT_TRUE(f.layer(item.get()).image().isNull()) << "a first paint keeps nothing";
            paintThrough(item.get(), view);
            ASSERT_FALSE(f.layer(item.get()).image().isNull()) << "the second paint keeps a layer";
            const QImage kept = paintThrough(item.get(), view);
            EXPECT_LE(largestDifference(direct, kept), kRounding);
            // Moved by whole pixels, the same layer is placed there.
            const QTransform panned = view * QTransform::fromTranslate(-31, 12);
            const QImage layerBefore = f.layer(item.get()).image();
            const QImage pan = paintThrough(item.get(), panned);
            EXPECT_EQ(f.layer(item.get()).image().constBits(), layerBefore.constBits()) << "a pan paints nothing anew";
            kp::ComPtr<IKpPrimitiveItem> fresh = f.make();
            EXPECT_LE(largestDifference(pan, paintThrough(fresh.get(), panned)), kRounding);
            // The memory of the kept layer is given back with the item.
            const qint64 held = kp::numerion::PaintedLayer::KeptBytes();
            EXPECT_GE(held, layerBefore.sizeInBytes());
            item = kp::ComPtr<IKpPrimitiveItem>();
            EXPECT_EQ(kp::numerion::PaintedLayer::KeptBytes(), held - layerBefore.sizeInBytes());
        }
    }
}

// After paints that kept a layer, a change of the item or of the view shows
// the new state: the same as a fresh item with the change painted directly,
// and not the kept picture.
TEST_F(KeptPainting, AChangeAfterAKeptPaintShowsTheNewState) {
    struct Change {
        const char* name;
        std::function<kp::ComPtr<IKpPrimitiveItem>()> make;
        std::function<void(IKpPrimitiveItem*)> change;
        QTransform view; // the view the changed item is painted through
    };
    auto none = [](IKpPrimitiveItem*) {};
    auto props = [](IKpPrimitiveItem* item) { return kp::query<IKpItemProperties>(item); };
    const std::vector<Change> changes = {
        {"label precision", labelledCircle, [](IKpPrimitiveItem* i) { as<CKpMath2DCircle>(i)->put_prec(0); }},
        {"label unit", labelledCircle, [](IKpPrimitiveItem* i) { as<CKpMath2DCircle>(i)->put_unit(QStringLiteral("mm")); }},
        {"radius", labelledCircle, [](IKpPrimitiveItem* i) { as<CKpMath2DCircle>(i)->put_r(point(200, 120).get()); }},
        {"fill colour of a filled disc",
         [] {
             kp::ComPtr<IKpPrimitiveItem> i = labelledCircle();
             as<CKpMath2DCircle>(i.get())->put_IsFill(VARIANT_TRUE);
             return i;
         },
         [](IKpPrimitiveItem* i) { as<CKpMath2DCircle>(i)->put_color(colour(20, 200, 40).get()); }},
        {"angle labels hidden", labelledTriangle,
         [](IKpPrimitiveItem* i) { as<CKpMath2DGeoTriangle>(i)->put_displayangle(VARIANT_FALSE); }},
        {"triangle corner dragged", labelledTriangle,
         [](IKpPrimitiveItem* i) { dynamic_cast<CArtInnerObj*>(i)->setControlEvent(1, 40, 30); }},
        {"selected (handles)", labelledTriangle, [](IKpPrimitiveItem* i) { i->put_StateType(StateSelect); }},
        {"item moved", labelledCircle, [&](IKpPrimitiveItem* i) { props(i)->put_RectLeft(40); }},
        {"item turned", labelledTriangle, [&](IKpPrimitiveItem* i) { props(i)->put_RotateAngle(30); }},
        {"solid scaled", [] { return solid<CKpMath3DCube>(); }, [&](IKpPrimitiveItem* i) { props(i)->put_XScale(1.4f); }},
        {"solid's edge handle", [] { return solid<CKpMath3DColumn>(); },
         [](IKpPrimitiveItem* i) { dynamic_cast<CArtInnerObj*>(i)->setControlEvent(0, 70, 10); }},
        {"view zoomed", labelledTriangle, none, QTransform::fromScale(1.25, 1.25)},
        {"view turned", [] { return solid<CKpMath3DSphere>(); }, none,
         QTransform().translate(150, 150).rotate(20).translate(-150, -150)},
        {"view moved within a pixel", labelledCircle, none, QTransform::fromTranslate(0.5, 0.25)},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        kp::ComPtr<IKpPrimitiveItem> item = c.make();
        for (int i = 0; i < 3; ++i) paintThrough(item.get(), QTransform());
        const QImage before = paintThrough(item.get(), QTransform());
        c.change(item.get());
        const QImage after = paintThrough(item.get(), c.view);
        kp::ComPtr<IKpPrimitiveItem> fresh = c.make();
        c.change(fresh.get());
        const QImage expected = paintThrough(fresh.get(), c.view);
        EXPECT_GT(pixelsDiffering(before, expected), 20) << "the change shows";
        EXPECT_LE(largestDifference(after, expected), kRounding);
        // Painted on unchanged, the new state is kept and shown.
        paintThrough(item.get(), c.view);
        EXPECT_LE(largestDifference(paintThrough(item.get(), c.view), expected), kRounding);
    }
}

// A PDF page keeps the figure's vectors: nothing is kept for it, and a
// painting kept for the screen does not stand in for the page.
TEST_F(KeptPainting, APdfPageIsAlwaysPaintedAsVectors) {
    kp::ComPtr<IKpPrimitiveItem> item = labelledCircle();
    for (int i = 0; i < 3; ++i) paintThrough(item.get(), QTransform());
    ASSERT_FALSE(layerOf<CKpMath2DCircle>(item.get()).image().isNull());
    auto pdfOf = [&](IKpPrimitiveItem* it) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(72);
        QPainter painter(&pdf);
        for (int i = 0; i < 3; ++i) it->PerformItemPaint(&painter, 0, 0, 400, 400);
        painter.end();
        return bytes;
    };
    const QByteArray pdf = pdfOf(item.get());
    EXPECT_FALSE(pdf.contains("/Subtype /Image")) << "no picture of the figure in the page";
}
