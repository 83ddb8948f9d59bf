// The creating painter over a presentation host: painting an item into the
// slide's content picture, painting an area onto the canvas with the items
// being drawn, and asking the slide to redraw.
#include "canvas/items/KpCreatingPainter.h"
#include "interfaces/ProbeItem.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// Plays the presentation: it hands out a content picture and a list of items, and records what the
// painter asks of it. Clearing hasSlide makes the picture null and drops redraw requests.
class FakeHost : public KpCreatingPainterHost {
public:
    QImage* ActiveSlideContentImage() override { return hasSlide ? &content : nullptr; }
    QString ActiveSlideType() override { return slideType; }
    void InvalidateActiveSlideRect(const QRectF& rect) override {
        if (hasSlide) invalidated << rect;
    }
    QRect CanvasClientRect() override { return QRect(0, 0, 200, 100); }
    QList<IKpPrimitiveItem*> DrawItems() override { return drawItems; }
    QRecursiveMutex* DrawItemLock() override { return &lock; }
    void PaintOverlay(QPainter& painter) override {
        ++overlays;
        // This corner lies outside the area painted in the test below, so that test goes by the
        // counter and not by green pixels.
        painter.fillRect(QRect(190, 90, 10, 10), Qt::green);
    }
    void PaintToCanvas(const QImage& picture, const QPoint& at) override {
        painted = picture;
        paintedAt = at;
    }

    bool hasSlide = true;
    QString slideType = QStringLiteral("Normal");
    QImage content{200, 100, QImage::Format_ARGB32};
    // Plain pointers that hold no reference; the tests keep the items alive in their own locals.
    QList<IKpPrimitiveItem*> drawItems;
    QRecursiveMutex lock;
    QList<QRectF> invalidated;
    int overlays = 0;
    QImage painted;
    QPoint paintedAt;
};

kp::ComPtr<CKpProbeItem> makeItem(float x, float y, float w, float h) {
    auto item = CKpProbeItem::create();
    static_cast<IKpPrimitiveItem*>(item.get())->Initialization(x, y, w, h);
    static_cast<IKpRenderProperty*>(item.get())->SetWidth(2);
    return item;
}
IKpPrimitiveItem* primitive(const kp::ComPtr<CKpProbeItem>& item) { return static_cast<IKpPrimitiveItem*>(item.get()); }

class KpCreatingPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A QImage made from a size has undefined pixels, so it must be cleared before alpha
        // values mean anything.
        host.content.fill(Qt::transparent);
        painter = CKpCreatingPainter::create();
        ASSERT_TRUE(painter);
        painter->SetPresentation(&host);
    }
    // Declared before the painter and therefore destroyed after it, so the painter never outlives
    // the host it points to.
    FakeHost host;
    kp::ComPtr<CKpCreatingPainter> painter;
};

TEST_F(KpCreatingPainterTest, LocalPaintDrawsIntoTheContentPicture) {
    auto item = makeItem(10, 10, 50, 30);
    ASSERT_EQ(painter->LocalPaint(primitive(item)), S_OK);
    EXPECT_EQ(item->paintCount, 1);
    // The item covers x 10 to 60 and y 10 to 40: the first pixel is on its left edge, the second
    // well inside.
    EXPECT_EQ(qAlpha(host.content.pixel(10, 20)), 255) << "the outline was drawn";
    EXPECT_EQ(qAlpha(host.content.pixel(30, 25)), 0) << "the inside stays empty";

    // With height 0 there is nothing to draw; the answer is S_FALSE and the item's paint is not
    // called.
    auto flat = makeItem(10, 10, 50, 0);
    EXPECT_EQ(painter->LocalPaint(primitive(flat)), S_FALSE);
    EXPECT_EQ(flat->paintCount, 0);
    host.hasSlide = false;
    EXPECT_EQ(painter->LocalPaint(primitive(item)), S_FALSE);
    EXPECT_EQ(painter->LocalPaint(nullptr), S_FALSE);
}

TEST_F(KpCreatingPainterTest, PaintScreenPaintsTheAreaWithTheItemsBeingDrawn) {
    auto item = makeItem(10, 10, 50, 30);
    auto global = makeItem(100, 10, 20, 20);
    auto far = makeItem(150, 60, 10, 10);
    EXPECT_EQ(painter->PaintScreen(primitive(item), 0, 0, 0, 130, 50), E_FAIL) << "nothing is being drawn";

    host.drawItems = {primitive(item), primitive(global), primitive(far)};
    // The corner 5.7, 5.2 is cut down to 5, 5. The width 125 then reaches x 130, short of the far
    // item at 150, and the height 300 is limited to 100 - 5 = 95.
    ASSERT_EQ(painter->PaintScreen(primitive(item), 0, 5.7f, 5.2f, 125, 300), S_OK);
    EXPECT_EQ(item->paintCount, 1);
    EXPECT_EQ(global->paintCount, 1) << "a global item inside the area";
    EXPECT_EQ(far->paintCount, 0) << "outside the area";
    EXPECT_EQ(host.overlays, 1);
    EXPECT_EQ(host.paintedAt, QPoint(5, 5));
    EXPECT_EQ(host.painted.size(), QSize(125, 95)) << "cut to the window";
    // Pixels are counted from the picture's corner, so 20, 20 is canvas point 25, 25 inside the
    // item, and 5, 15 below is canvas point 10, 20 on its left edge.
    EXPECT_EQ(host.painted.pixel(20, 20), qRgb(0, 0, 0)) << "transparent pixels become opaque black";
    EXPECT_EQ(qRed(host.painted.pixel(5, 15)), 255) << "the red outline of the item at x 10";

    EXPECT_EQ(painter->PaintScreen(primitive(item), 0, 500, 500, 10, 10), S_FALSE) << "outside the window";
    // NaN has no defined conversion to a pixel position, so it has to be turned away as nothing to
    // paint.
    EXPECT_EQ(painter->PaintScreen(primitive(item), 0, std::nanf(""), 0, 10, 10), S_FALSE);
    // The item list is still filled, so S_FALSE here comes from the absent slide; an empty list
    // gave E_FAIL above.
    host.hasSlide = false;
    EXPECT_EQ(painter->PaintScreen(primitive(item), 0, 0, 0, 10, 10), S_FALSE);
}

TEST_F(KpCreatingPainterTest, UpdateScreenAsksTheActiveSlide) {
    EXPECT_EQ(painter->UpdateScreen(5, 1, 2, 3, 4), S_OK);
    ASSERT_EQ(host.invalidated.size(), 1);
    // The first argument, 5, plays no part in the rectangle; the other four are x, y, width and
    // height.
    EXPECT_EQ(host.invalidated[0], QRectF(1, 2, 3, 4));
    host.hasSlide = false;
    EXPECT_EQ(painter->UpdateScreen(5, 1, 2, 3, 4), S_OK);
    EXPECT_EQ(host.invalidated.size(), 1);
    // Without a host the call still succeeds, so callers need not check for one.
    painter->SetPresentation(nullptr);
    EXPECT_EQ(painter->UpdateScreen(5, 1, 2, 3, 4), S_OK);

    // Items repaint through it after a transform.
    painter->SetPresentation(&host);
    // Must be set again, or the host would drop the request the transform makes.
    host.hasSlide = true;
    auto item = makeItem(10, 10, 10, 10);
    primitive(item)->put_DefaultCreatingPainter(painter.get());
    static_cast<IKpTransform*>(item.get())->Translate(10, 0, 1);
    ASSERT_EQ(host.invalidated.size(), 2);
    // One request covers the old and the new place: x 10 to 20 joined with 20 to 30 gives x 10,
    // width 20.
    EXPECT_EQ(host.invalidated[1], QRectF(10, 10, 20, 10));
}

} // namespace
