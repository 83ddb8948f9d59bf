// The handwriting stroke item: made by class id only, painting its input
// stroke whatever the rectangle, refusing to paint without one or while
// invisible, and handing the stroke's repaints to its creating painter.
#include "resources/text/KpTInputHWStroke.h"

#include "interfaces/IKpCreatingPainter.h"
#include "resources/StoweryModule.h"
#include "tests/support/KpTestApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class RecordingPainter : public kp::ComObject<RecordingPainter, IKpCreatingPainter> {
public:
    HRESULT LocalPaint(IKpPrimitiveItem* item) override {
        localItems.push_back(item);
        return S_OK;
    }
    HRESULT PaintScreen(IKpPrimitiveItem* item, LONG wnd, float x, float y, float w, float h) override {
        screenItems.push_back(item);
        windows.push_back(wnd);
        rects.push_back(QRectF(x, y, w, h));
        return S_OK;
    }
    HRESULT UpdateScreen(LONG, float, float, float, float) override { return S_OK; }
    HRESULT SetContextImage(LONG*) override { return S_OK; }
    std::vector<IKpPrimitiveItem*> localItems, screenItems;
    std::vector<LONG> windows;
    std::vector<QRectF> rects;
};

// Forwards the stroke's repaints to the item that holds it, as the
// recognition module does.
class ForwardingOwner : public ITevInputStrokeOwner {
public:
    void RepaintStroke(TevInputStroke* s) override { s->Item()->PaintLocal(); }
    void RepaintStrokeRect(TevInputStroke* s, float x, float y, float w, float h) override {
        s->Item()->PaintScreenRect(x, y, w, h);
    }
};

IKpPrimitiveItem* prim(CKpTInputHWStroke* item) { return static_cast<IKpPrimitiveItem*>(item); }

void drawLine(TevInputStroke* s, float x0, float x1, float y) {
    s->PenDown(0, TevInputPoint(x0, y));
    for (float x = x0 + 1; x <= x1; x += 1) s->PenMove(0, {}, TevInputPoint(x, y));
    s->PenUp(0, TevInputPoint(x1, y));
}

int inkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 100;
    return n;
}

} // namespace

TEST(HwStrokeItem, IsMadeByClassIdAndNeverByName) {
    kptest::ensureGuiApp();
    IClassFactory* factory = nullptr;
    ASSERT_EQ(kp::stowery::stoweryObjects().getClassObject(CLSID_KpTInputHWStroke, kp::iidOf<IClassFactory>(),
                                                           reinterpret_cast<void**>(&factory)),
              S_OK);
    IKpTInputHWStroke* made = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, kp::iidOf<IKpTInputHWStroke>(), reinterpret_cast<void**>(&made)), S_OK);
    factory->Release();
    ASSERT_TRUE(made);
    EXPECT_TRUE(kp::query<IKpItemProperties>(made));
    made->Release();
    void* byName = nullptr;
    EXPECT_EQ(kp::stowery::createByName(u"Stowery.KpTInputHWStroke", &byName), E_FAIL);
    EXPECT_EQ(byName, nullptr);
}

TEST(HwStrokeItem, PaintsOnlyWithAnInputStrokeAndWhileVisible) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpTInputHWStroke> item = CKpTInputHWStroke::create();
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_EQ(prim(item.get())->PerformItemPaint(&painter, 0, 0, 200, 100), E_FAIL);
    EXPECT_THROW(item->GetInputStroke(), std::logic_error);
    EXPECT_THROW(item->GetItemRect(), std::logic_error);

    ForwardingOwner first, second;
    item->CreateInputStroke(&first);
    TevInputStroke* old = item->GetInputStroke();
    drawLine(old, 10, 60, 20);
    item->CreateInputStroke(&second);
    TevInputStroke* stroke = item->GetInputStroke();
    EXPECT_EQ(stroke->Owner(), &second) << "the second stroke is the one kept";
    EXPECT_EQ(stroke->Item(), item.get());
    EXPECT_TRUE(stroke->RawPoints().empty());
    stroke->RenderProperty().SetWidth(8);
    drawLine(stroke, 20, 180, 50);

    // A rectangle far off the stroke still paints all of it.
    EXPECT_EQ(prim(item.get())->PerformItemPaint(&painter, 1000, 1000, 5, 5), S_OK);
    painter.end();
    const int drawn = inkPixels(image);
    EXPECT_GT(drawn, 160 * 3);
    EXPECT_EQ(item->GetItemRect(), stroke->GetBounds());

    item->put_Visible(VARIANT_FALSE);
    QImage hidden(200, 100, QImage::Format_ARGB32);
    hidden.fill(Qt::white);
    QPainter p2(&hidden);
    EXPECT_EQ(prim(item.get())->PerformItemPaint(&p2, 0, 0, 200, 100), E_FAIL);
    p2.end();
    EXPECT_EQ(inkPixels(hidden), 0);
}

TEST(HwStrokeItem, CopiesCarryNoInputStroke) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpTInputHWStroke> item = CKpTInputHWStroke::create();
    item->CreateInputStroke(nullptr);
    drawLine(item->GetInputStroke(), 0, 50, 10);
    kp::ComPtr<IKpPrimitiveItem> clone, mirror;
    ASSERT_EQ(prim(item.get())->Clone(5, 5, clone.put()), S_OK);
    ASSERT_EQ(prim(item.get())->Mirror(Left, 0, 0, mirror.put()), S_OK);
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    for (IKpPrimitiveItem* copy : {clone.get(), mirror.get()}) {
        ASSERT_TRUE(copy);
        EXPECT_FALSE(static_cast<CKpTInputHWStroke*>(copy)->HasInputStroke());
        EXPECT_EQ(copy->PerformItemPaint(&painter, 0, 0, 10, 10), E_FAIL);
    }
}

TEST(HwStrokeItem, TheStrokesRepaintsReachTheCreatingPainter) {
    kptest::ensureGuiApp();
    kp::ComPtr<CKpTInputHWStroke> item = CKpTInputHWStroke::create();
    ForwardingOwner owner;
    item->CreateInputStroke(&owner);
    // Without a painter nothing happens.
    drawLine(item->GetInputStroke(), 0, 40, 10);

    kp::ComPtr<RecordingPainter> painter = RecordingPainter::create();
    prim(item.get())->put_DefaultCreatingPainter(painter.get());
    prim(item.get())->put_CanvasWnd(77);
    drawLine(item->GetInputStroke(), 0, 100, 10);
    EXPECT_EQ(painter->localItems.size(), 3u) << "each confirmed stretch goes into the canvas image once";
    EXPECT_EQ(painter->screenItems.size(), 100u);
    for (IKpPrimitiveItem* p : painter->localItems) EXPECT_EQ(p, prim(item.get()));
    for (LONG w : painter->windows) EXPECT_EQ(w, 77);

    // Picked on its ink only.
    VARIANT_BOOL picked = VARIANT_FALSE;
    static_cast<IKpPickOperation*>(item.get())->HitTest(50, 10, &picked);
    EXPECT_EQ(picked, VARIANT_TRUE);
    static_cast<IKpPickOperation*>(item.get())->HitTest(50, 40, &picked);
    EXPECT_EQ(picked, VARIANT_FALSE);
}
