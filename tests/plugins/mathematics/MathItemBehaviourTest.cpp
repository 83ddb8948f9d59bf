// What the maths items do as canvas items: transforms, picking, adjusters,
// creation by pen, the common properties, fill clicks, painting, content
// update, and the class table with its creation by type name.
#include "TestSquare.h"
#include "interfaces/ItemTestSupport.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSet>

#include <cmath>
#include <limits>

namespace {

// The square under a solid-only type name.
HRESULT makeSolidOnlySquare(const IID& iid, void** out) {
    kp::ComPtr<CKpTestSquare> square = CKpTestSquare::create();
    if (!square) return E_OUTOFMEMORY;
    square->m_typeName = QStringLiteral("KpShapeZhixianjiantou");
    return square->QueryInterface(iid, out);
}

} // namespace

[[maybe_unused]] static const bool kSolidOnlyRegistered =
    kp::numerion::RegisterMathClass(QStringLiteral("KpShapeZhixianjiantou"), &makeSolidOnlySquare);

namespace {

// An art-object item whose figure is the rectangle `rect` about handle -1
// with one control point at `point`.
struct IKpTestPlate : IKpItemProperties {};

} // namespace
KP_DECLARE_IID(IKpTestPlate, "9A4E1C27-55B0-4F1D-8C3E-2B7D90E61A45")

namespace {

class CKpTestPlate : public CIWBBaseObject<CKpTestPlate, IKpTestPlate> {
public:
    CKpTestPlate() { m_typeName = QStringLiteral("KpTestPlate"); }
    int32_t getControlCount() override { return 1; }
    KpArtRect getMinRect() override { return rect; }
    bool ptInObject(KpArtPoint p) override {
        return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
    }
    void getControlEvent(int32_t handle, int32_t* x, int32_t* y) override {
        if (handle == 0 && x && y) {
            *x = point.x;
            *y = point.y;
            return;
        }
        CArtInnerObj::getControlEvent(handle, x, y);
    }
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override {
        if (handle == 0) {
            point = {x, y};
            return;
        }
        CArtInnerObj::setControlEvent(handle, x, y);
    }
    HRESULT Clone(float, float, IKpPrimitiveItem**) override { return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem**) override { return E_NOTIMPL; }

    KpArtRect rect{0, 0, 100, 40};
    KpArtPoint point{50, 0};
};

QPoint handleOf(CArtInnerObj& art) {
    int32_t x = 0, y = 0;
    art.getControlEvent(CArtInnerObj::HandleCenter, &x, &y);
    return {x, y};
}

QRectF boundsOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

void advise(IUnknown* item, const IID& iid, IUnknown* sink) {
    auto container = kp::query<IConnectionPointContainer>(item);
    ASSERT_TRUE(container);
    kp::ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(iid, point.put()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
}

kp::ComPtr<CKpTestSquare> newSquare() {
    CKpTestSquare::s_regionCount = 3;
    kp::ComPtr<CKpTestSquare> square = CKpTestSquare::create();
    square->UpdateBoundPoints();
    return square;
}

// Paints the item on an image of 300 x 300 (so that its region paths exist).
QImage paint(IKpPrimitiveItem* item, bool thumbnail = false, HRESULT* answer = nullptr) {
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const HRESULT hr = thumbnail ? item->PaintThumbnailImage(&painter, 0, 0, 300, 300)
                                 : item->PerformItemPaint(&painter, 0, 0, 300, 300);
    painter.end();
    if (answer) *answer = hr;
    return image;
}

int countColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

TEST(MathItemTransforms, LockedItemsRefuseEveryTransformAndAdjusterPick) {
    auto square = newSquare();
    auto plate = CKpTestPlate::create();
    square->m_lockIn = VARIANT_TRUE;
    plate->m_lockIn = VARIANT_TRUE;
    plate->SetMoveHandle(200, 100);
    for (IKpTransform* t : {static_cast<IKpTransform*>(square.get()), static_cast<IKpTransform*>(plate.get())}) {
        EXPECT_EQ(t->BeginTransform(scaleTransform, 0), S_FALSE);
        EXPECT_EQ(t->Translate(5, 5, 1), S_FALSE);
        EXPECT_EQ(t->Scale(0, 0, 2, 2, 1), S_FALSE);
        EXPECT_EQ(t->Rotate(0, 0, 1, 1), S_FALSE);
        EXPECT_EQ(t->Flip(VARIANT_TRUE, VARIANT_TRUE, 0, 0, 1), S_FALSE);
        EXPECT_EQ(t->EndTransform(scaleTransform, 0), S_FALSE);
    }
    EXPECT_TRUE(square->m_matrix.isIdentity());
    EXPECT_EQ(handleOf(*plate), QPoint(200, 100));
    EXPECT_DOUBLE_EQ(plate->getScale(), 1.0);
    int32_t index = 7;
    EXPECT_EQ(square->Adjustments()->FindAdjuster(100, 60, &index), E_FAIL);
    EXPECT_EQ(index, -1);
    index = 7;
    EXPECT_EQ(plate->Adjustments()->FindAdjuster(250, 100, &index), E_FAIL);
    EXPECT_EQ(index, -1);
}

TEST(MathItemTransforms, DisciplineScaleRotateFlipAndBadFactors) {
    auto square = newSquare();
    IKpTransform* t = square.get();
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(t->GetTransformFlag(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);

    // Enlarging halves the pen-width factor; shrinking leaves it.
    EXPECT_EQ(t->Scale(0, 0, 2, 2, 0), S_OK);
    EXPECT_FLOAT_EQ(square->m_factor, 0.5f);
    EXPECT_FLOAT_EQ(square->m_strokeScale, 2.0f);
    EXPECT_EQ(t->Scale(0, 0, 0.5f, 0.5f, 0), S_OK);
    EXPECT_FLOAT_EQ(square->m_factor, 0.5f);
    EXPECT_FLOAT_EQ(square->m_strokeScale, 1.0f);
    // Rotation accumulates radians.
    EXPECT_EQ(t->Rotate(0, 0, float(M_PI / 2), 0), S_OK);
    EXPECT_FLOAT_EQ(square->m_rotateAngle, float(M_PI / 2));
    t->Rotate(0, 0, float(-M_PI / 2), 0);

    // Factors that are zero or not finite, and a product out of range, change nothing.
    const QTransform before = square->m_matrix;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float f : {0.0f, nan, std::numeric_limits<float>::infinity()})
        EXPECT_EQ(t->Scale(0, 0, f, 1, 0), E_INVALIDARG) << f;
    EXPECT_EQ(t->Scale(0, 0, 1e30f, 1e30f, 0), E_INVALIDARG);
    EXPECT_EQ(t->Scale(0, 0, 1e20f, 1, 0), S_OK);
    EXPECT_EQ(t->Scale(0, 0, 1e20f, 1, 0), E_INVALIDARG); // the product leaves the range
    EXPECT_EQ(square->m_matrix.m11(), double(1e20f));
    EXPECT_EQ(t->Rotate(0, 0, nan, 0), E_INVALIDARG);
    EXPECT_EQ(t->Translate(nan, 0, 0), E_INVALIDARG);
    square->m_matrix = before;

    // In place the bounds stay; about x = 300 the new left is 600 - old right.
    const QRectF b = boundsOf(square.get());
    EXPECT_EQ(t->Flip(VARIANT_TRUE, VARIANT_TRUE, 0, 0, 0), S_OK);
    EXPECT_EQ(boundsOf(square.get()), b);
    EXPECT_EQ(t->Flip(VARIANT_TRUE, VARIANT_FALSE, 300, 0, 0), S_OK);
    EXPECT_NEAR(boundsOf(square.get()).left(), 600 - b.right(), 1e-3);
    EXPECT_EQ(t->Flip(VARIANT_FALSE, VARIANT_FALSE, 0, 50, 0), S_OK);
    EXPECT_NEAR(boundsOf(square.get()).top(), 100 - b.bottom(), 1e-3);
}

TEST(MathItemTransforms, ArtObjectRotateFlipAndScaleAgainstTheMoveHandle) {
    auto plate = CKpTestPlate::create();
    IKpTransform* t = plate.get();
    plate->SetMoveHandle(200, 100);
    EXPECT_EQ(boundsOf(plate.get()), QRectF(200, 100, 100, 40));

    // A quarter turn: the art angle in whole degrees, the rotation centre
    // relative to handle -1.
    EXPECT_EQ(t->Rotate(300, 200, float(M_PI / 2), 0), S_OK);
    EXPECT_EQ(plate->getRotateV(), -90);
    int32_t rx = 0, ry = 0;
    plate->getControlEvent(CArtInnerObj::HandleRotateCenter, &rx, &ry);
    EXPECT_EQ(QPoint(rx, ry), QPoint(100, 100));
    float angle = 0;
    plate->get_RotateAngle(&angle);
    EXPECT_EQ(angle, -90.0f);
    t->Rotate(0, 0, float(-M_PI / 2), 0);
    EXPECT_EQ(plate->getRotateV(), 0);

    // (The turns moved the figure's offset: a new plate for the mirrors.)
    plate = CKpTestPlate::create();
    t = plate.get();
    plate->SetMoveHandle(200, 100);

    // Mirror about y = 200: the new top is 2 * 200 - the old bottom (140).
    EXPECT_EQ(t->Flip(VARIANT_FALSE, VARIANT_FALSE, 0, 200, 0), S_OK);
    EXPECT_EQ(handleOf(*plate), QPoint(200, 300));
    EXPECT_EQ(boundsOf(plate.get()), QRectF(200, 260, 100, 40));
    t->Flip(VARIANT_FALSE, VARIANT_FALSE, 1, 1, 0); // back, keeping the top-left corner
    EXPECT_EQ(boundsOf(plate.get()).topLeft(), QPointF(200, 260));
    plate->SetMoveHandle(200, 100);
    // Mirror about x = 400: the new left is 800 - 300.
    EXPECT_EQ(t->Flip(VARIANT_TRUE, VARIANT_FALSE, 400, 0, 0), S_OK);
    EXPECT_EQ(handleOf(*plate), QPoint(600, 100));
    EXPECT_EQ(boundsOf(plate.get()), QRectF(500, 100, 100, 40));
    t->Flip(VARIANT_TRUE, VARIANT_FALSE, 1, 1, 0);
    plate->SetMoveHandle(200, 100);

    // A single step scales handle -1's distance from the centre.
    EXPECT_EQ(t->Scale(0, 0, 2, 2, 0), S_OK);
    EXPECT_EQ(handleOf(*plate), QPoint(400, 200));
    EXPECT_DOUBLE_EQ(plate->getScale(), 2.0);

    // An interactive scaling about the top-left corner keeps that corner:
    // bounds (150, 80, 100, 40), anchor (100, 40); at zoom 2 the new
    // bounds about the handle are (100, 60, 200, 80), so handle -1 moves by
    // (150 + 200 - 300, 80 + 80 - 140) = (50, 20).
    plate = CKpTestPlate::create();
    t = plate.get();
    plate->rect = {-50, -20, 50, 20};
    plate->SetMoveHandle(200, 100);
    kptest::CallLog log;
    auto events = kptest::RecordingEventSink::create();
    events->log = &log;
    advise(static_cast<IKpPrimitiveItem*>(plate.get()), kp::iidOf<_IKpItemEvents>(), events.get());
    EXPECT_EQ(t->BeginTransform(scaleTransform, 0), S_OK);
    EXPECT_EQ(boundsOf(plate.get()), QRectF(150, 80, 100, 40));
    EXPECT_EQ(t->Scale(150, 80, 2, 2, 0), S_OK);
    EXPECT_EQ(handleOf(*plate), QPoint(250, 120));
    EXPECT_EQ(boundsOf(plate.get()), QRectF(150, 80, 200, 80));
    EXPECT_EQ(t->EndTransform(scaleTransform, 0), S_OK);
    EXPECT_EQ(log.entries(), QStringList{"event 4"});

    // A zoom out of range is refused before the zoom memory takes it, so a
    // following step starts from the zoom the item has.
    EXPECT_EQ(t->Scale(0, 0, 0.04f, 0.04f, 0), S_FALSE);
    EXPECT_DOUBLE_EQ(plate->m_zoomX, 2.0);
    EXPECT_EQ(t->Scale(0, 0, 4, 4, 0), S_OK);
    EXPECT_DOUBLE_EQ(plate->getScale(), 8.0);
    for (float f : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(t->Scale(0, 0, f, f, 0), E_INVALIDARG);
    EXPECT_EQ(t->Scale(0, 0, -1, -1, 0), S_FALSE);
    EXPECT_EQ(t->Scale(0, 0, 0, 0, 0), S_FALSE);
    EXPECT_DOUBLE_EQ(plate->getScale(), 8.0);
}

TEST(MathItemPicking, HitTestByLineAndAreaRegions) {
    CKpTestSquare::s_regionCount = 4;
    kp::ComPtr<CKpTestSquare> square = CKpTestSquare::create();
    CKpTestSquare::s_regionCount = 3;
    square->m_originX = 20;
    square->m_originY = 20;
    square->UpdateBoundPoints();
    VARIANT_BOOL hit = VARIANT_FALSE;
    // No region painted yet: no region path to hit.
    EXPECT_EQ(square->HitTest(70, 70, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_FALSE);
    for (int i = 0; i < 3; ++i)
        square->m_fillRegions[size_t(i)].m_active = false;
    paint(square.get());
    // Region 3 is the outline square 6..94 (inset 100 / 16), at origin 20:
    // its left side lies at x = 26, widened 5 either side.
    struct Case {
        float x, y;
        bool hit;
    };
    for (const Case& c : {Case{26, 70, true}, Case{30, 70, true}, Case{33, 70, false}, Case{70, 70, false},
                          Case{300, 70, false}}) {
        EXPECT_EQ(square->HitTest(c.x, c.y, &hit), S_OK);
        EXPECT_EQ(hit != VARIANT_FALSE, c.hit) << c.x << "," << c.y;
    }
    // A wide item pen widens by itself.
    QPen* pen = nullptr;
    auto render = kp::query<IKpRenderProperty>(static_cast<IKpPrimitiveItem*>(square.get()));
    ASSERT_TRUE(render);
    render->SetWidth(20);
    render->GetDrawPen(&pen);
    ASSERT_TRUE(pen && pen->widthF() >= 10);
    square->HitTest(34, 70, &hit);
    EXPECT_EQ(hit, VARIANT_TRUE);

    render->SetWidth(1);

    // An area region: its whole integer box, edges included.
    square->m_fillRegions[0].m_active = true;
    paint(square.get());
    for (const Case& c : {Case{70, 70, true}, Case{20, 20, true}, Case{120, 120, true}, Case{121, 70, false}}) {
        EXPECT_EQ(square->HitTest(c.x, c.y, &hit), S_OK);
        EXPECT_EQ(hit != VARIANT_FALSE, c.hit) << c.x << "," << c.y;
    }
    // The whole box of the bounds when the kind asks.
    square->m_wholeBox = true;
    square->m_fillRegions[0].m_active = false;
    square->HitTest(15, 15, &hit);
    EXPECT_EQ(hit, VARIANT_TRUE);

    QPainterPath lasso;
    lasso.addRect(100, 100, 50, 50);
    EXPECT_EQ(square->PickByRegion(&lasso, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    QPainterPath away;
    away.addRect(200, 200, 10, 10);
    square->PickByRegion(&away, &hit);
    EXPECT_EQ(hit, VARIANT_FALSE);
}

TEST(MathItemAdjusters, FindAndDragControlPoints) {
    auto square = newSquare();
    IKpAdjustments* a = square->Adjustments();
    int32_t count = 0;
    EXPECT_EQ(a->GetAdjusterCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    // The control point (100, 60) on the canvas through the item matrix.
    square->m_matrix = QTransform::fromTranslate(10, 0);
    int32_t index = 5;
    EXPECT_EQ(a->FindAdjuster(119, 60, &index), S_OK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(a->FindAdjuster(120, 60, &index), S_OK);
    EXPECT_EQ(index, -1);

    EXPECT_EQ(a->BeginAdjust(0, 110, 60, 0), S_OK);
    EXPECT_EQ(a->Adjust(0, 20, 5, 0), S_OK);
    EXPECT_EQ(a->Adjust(0, 10, 0, 0), S_OK);
    EXPECT_EQ(square->m_controlX[0], 130);
    EXPECT_EQ(square->m_controlY[0], 65);
    EXPECT_EQ(square->m_boundPoints.value(0), QPointF(136, 136)); // bounds follow the new side
    EXPECT_EQ(a->EndAdjust(0, 0, 0, 0), S_OK);
    EXPECT_EQ(a->Adjust(3, 1, 1, 0), E_INVALIDARG);

    // A matrix that cannot be inverted: the drag is refused, nothing moves.
    square->m_matrix = QTransform(0, 0, 0, 0, 5, 5);
    EXPECT_EQ(a->Adjust(0, 10, 10, 0), E_FAIL);
    EXPECT_EQ(square->m_controlX[0], 130);
    QString name;
    paint(square.get());
    EXPECT_EQ(square->QueryPropertyAt(5, 5, QString(), &name), E_FAIL);

    // The adjustments part counts with the item, and the item's
    // QueryInterface answers it (the canvas's selection drags through it).
    void* out = nullptr;
    EXPECT_EQ(static_cast<IKpPrimitiveItem*>(square.get())->QueryInterface(kp::iidOf<IKpAdjustments>(), &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(a));
    static_cast<IKpAdjustments*>(out)->Release();
    EXPECT_EQ(a->QueryInterface(kp::iidOf<IKpAdjustments>(), &out), S_OK);
    static_cast<IKpAdjustments*>(out)->Release();

    // Art objects: the point within 6 of handle -1 plus the control point's offset.
    auto plate = CKpTestPlate::create();
    plate->SetMoveHandle(200, 100);
    EXPECT_EQ(plate->Adjustments()->FindAdjuster(255, 105, &index), S_OK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(plate->Adjustments()->FindAdjuster(256, 100, &index), S_OK);
    EXPECT_EQ(index, -1);
    plate->Adjustments()->BeginAdjust(0, 250, 100, 0);
    plate->Adjustments()->Adjust(0, 10, 4, 0);
    EXPECT_EQ(plate->point.x, 60);
    EXPECT_EQ(plate->point.y, 4);
}

TEST(MathItemCreation, PenDragSizesTheFigureFromTheOrigin) {
    auto square = newSquare();
    IKpCreator* c = square.get();
    auto painter = kptest::RecordingPainter::create();
    static_cast<IKpPrimitiveItem*>(square.get())->put_DefaultCreatingPainter(painter.get());
    EXPECT_EQ(c->CreateStart(50, 50, 0, 0, 0), S_OK);
    EXPECT_EQ(square->m_createRect, QRectF(44, 44, 112, 112));
    // Under 0.001 in one direction: nothing changes.
    EXPECT_EQ(c->CreateDrag(250, 50.0005f, 0, 0, 0), S_OK);
    EXPECT_TRUE(square->m_matrix.isIdentity());
    EXPECT_TRUE(painter->updates.isEmpty());
    // To (250, 150): 2 wide, 1 high.
    EXPECT_EQ(c->CreateDrag(250, 150, 0, 0, 0), S_OK);
    EXPECT_DOUBLE_EQ(square->m_matrix.m11(), 2.0);
    EXPECT_DOUBLE_EQ(square->m_matrix.m22(), 1.0);
    EXPECT_FLOAT_EQ(square->m_factor, float(1 / std::sqrt(2.0)));
    EXPECT_EQ(painter->updates.size(), 1);
    int32_t rx = 0, ry = 0;
    square->getControlEvent(CArtInnerObj::HandleRotateCenter, &rx, &ry);

    // The end sizes only when both distances exceed 0.1.
    const QTransform dragged = square->m_matrix;
    EXPECT_EQ(c->CreateEnd(350, 50.05f, 0, 0, 0), S_OK);
    EXPECT_EQ(square->m_matrix, dragged);
    EXPECT_EQ(c->CreateEnd(350, 350, 0, 0, 0), S_OK);
    EXPECT_DOUBLE_EQ(square->m_matrix.m11(), 3.0);
    EXPECT_DOUBLE_EQ(square->m_matrix.m22(), 3.0);

    // Proportional kinds take the smaller factor.
    auto round = newSquare();
    round->m_keepsProportions = true;
    round->CreateStart(0, 0, 0, 0, 0);
    round->CreateDrag(300, 100, 0, 0, 0);
    EXPECT_DOUBLE_EQ(round->m_matrix.m11(), 1.0);
    EXPECT_DOUBLE_EQ(round->m_matrix.m22(), 1.0);

    // A figure without extent: no division by zero, the matrix stays usable.
    auto flat = newSquare();
    flat->m_noExtent = true;
    flat->CreateStart(0, 0, 0, 0, 0);
    flat->CreateDrag(300, 100, 0, 0, 0);
    flat->CreateEnd(300, 100, 0, 0, 0);
    for (double v : {flat->m_matrix.m11(), flat->m_matrix.m22(), flat->m_matrix.dx(), flat->m_matrix.dy()})
        EXPECT_TRUE(std::isfinite(v));

    // Art objects: zoom 0.4 at the start, the fitting zoom within 0.4 to 10.
    auto plate = CKpTestPlate::create();
    plate->CreateStart(100, 100, 0, 0, 0);
    EXPECT_DOUBLE_EQ(plate->getScale(), 0.4);
    plate->CreateDrag(300, 120, 0, 0, 0); // min(20 / 40, 200 / 100) = 0.5
    EXPECT_DOUBLE_EQ(plate->getScale(), 0.5);
    plate->CreateDrag(101, 101, 0, 0, 0); // under 0.4: ignored
    EXPECT_DOUBLE_EQ(plate->getScale(), 0.5);
    plate->CreateEnd(0, 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(plate->m_zoomX, 0.5);
    EXPECT_FALSE(plate->m_beingCreated);
    plate->rect = {0, 0, 0, 0};
    plate->CreateDrag(500, 500, 0, 0, 0); // no extent: nothing, no division by zero
    EXPECT_DOUBLE_EQ(plate->getScale(), 0.5);
}

class MathItemProperties : public ::testing::Test {
protected:
    void SetUp() override {
        square = newSquare();
        notify = kptest::RecordingNotifySink::create();
        notify->log = &log;
        events = kptest::RecordingEventSink::create();
        events->log = &log;
        advise(static_cast<IKpPrimitiveItem*>(square.get()), kp::iidOf<IPropertyNotifySink>(), notify.get());
        advise(static_cast<IKpPrimitiveItem*>(square.get()), kp::iidOf<_IKpItemEvents>(), events.get());
    }
    IKpItemProperties* props() { return square.get(); }
    kptest::CallLog log;
    kp::ComPtr<CKpTestSquare> square;
    kp::ComPtr<kptest::RecordingNotifySink> notify;
    kp::ComPtr<kptest::RecordingEventSink> events;
};

TEST_F(MathItemProperties, PositionPutsMoveByTheDifference) {
    EXPECT_EQ(props()->put_RectLeft(-6), E_FAIL); // the bounds' left already
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(props()->put_RectLeft(44), S_OK);
    EXPECT_NEAR(boundsOf(square.get()).left(), 44, 1e-4);
    float v = 0;
    props()->get_RectLeft(&v);
    EXPECT_FLOAT_EQ(v, 44);
    EXPECT_EQ(log.entries(), (QStringList{"OnRequestEdit 4000", "OnChanged 4000", "event 1"}));

    // Rotation turns by the difference, in the getter's unit, about the centre:
    // a translation done before is kept.
    log.clear();
    const QPointF centre = boundsOf(square.get()).center();
    EXPECT_EQ(props()->put_RotateAngle(float(M_PI)), S_OK);
    EXPECT_NEAR(boundsOf(square.get()).center().x(), centre.x(), 1e-3);
    props()->get_RotateAngle(&v);
    EXPECT_FLOAT_EQ(v, float(M_PI));
    EXPECT_EQ(props()->put_RotateAngle(float(M_PI)), E_FAIL);
}

TEST_F(MathItemProperties, RefusalsEqualFlagsAndTheScaleCentre) {
    // A refused edit: E_FAIL, nothing changes.
    notify->refuse = true;
    const QTransform before = square->m_matrix;
    EXPECT_EQ(props()->put_XScale(2), E_FAIL);
    EXPECT_EQ(props()->put_Visible(VARIANT_FALSE), E_FAIL);
    EXPECT_EQ(square->m_matrix, before);
    EXPECT_EQ(square->m_visible, VARIANT_TRUE);
    notify->refuse = false;

    // Equal flags: S_FALSE without a notice.
    log.clear();
    EXPECT_EQ(props()->put_Visible(VARIANT_TRUE), S_FALSE);
    EXPECT_EQ(props()->put_LockIn(VARIANT_FALSE), S_FALSE);
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(props()->put_LockIn(VARIANT_TRUE), S_OK);
    EXPECT_EQ(log.entries(), (QStringList{"OnRequestEdit 6001", "OnChanged 6001"}));
    props()->put_LockIn(VARIANT_FALSE);

    // A sink that moves the scaling centre moves where the item scales about.
    events->moveCentreTo = QPointF(-6, 106);
    log.clear();
    EXPECT_EQ(props()->put_XScale(2), S_OK);
    EXPECT_TRUE(log.entries().contains(QStringLiteral("event 3 -6,-6")));
    const QRectF b = boundsOf(square.get());
    EXPECT_NEAR(b.left(), -6, 1e-3);
    EXPECT_NEAR(b.width(), 224, 1e-3);
    events->moveCentreTo = QPointF(106, -6);
    EXPECT_EQ(props()->put_XScale(1), S_OK);
    EXPECT_NEAR(boundsOf(square.get()).left(), 50, 1e-3);

    // Scales that are not positive finite numbers, and scales the item's
    // size limits refuse (bounds beyond a million pixels, a matrix beyond
    // its limits): refused, with nothing changed and nothing told.
    const QRectF unscaled = boundsOf(square.get());
    const QTransform matrix = square->m_matrix;
    log.clear();
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      1e30f, 1e36f, 1e5f, std::numeric_limits<float>::max()}) {
        EXPECT_EQ(props()->put_YScale(bad), E_INVALIDARG) << bad;
        EXPECT_EQ(props()->put_XScale(bad), E_INVALIDARG) << bad;
    }
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(square->m_matrix, matrix);
    EXPECT_EQ(boundsOf(square.get()), unscaled);
    float x = 0, y = 0;
    props()->get_XScale(&x);
    props()->get_YScale(&y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);
    // Within the limits: taken.
    EXPECT_EQ(props()->put_XScale(1000.0f), S_OK);
    EXPECT_NEAR(boundsOf(square.get()).width(), unscaled.width() * 1000, 1);
}

TEST_F(MathItemProperties, PagesRangesAndArtObjectProperties) {
    CLSID page = kp::numerion::kGeoSegmentPropertyPage;
    EXPECT_EQ(square->MapPropertyToPage(4003, &page), HRESULT(0x80040200L));
    EXPECT_EQ(page, CLSID{});
    EXPECT_EQ(square->MapPropertyToPage(5299, &page), E_INVALIDARG);
    EXPECT_EQ(square->MapPropertyToPage(4003, nullptr), E_POINTER);
    double lo = 0;
    EXPECT_EQ(square->GetPropertyRange(4003, nullptr, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(square->GetPropertyRange(4003, &lo, nullptr, nullptr), E_FAIL);

    auto plate = CKpTestPlate::create();
    plate->SetMoveHandle(200, 100);
    page = kp::numerion::kGeoSegmentPropertyPage;
    EXPECT_EQ(plate->MapPropertyToPage(4003, &page), E_FAIL);
    EXPECT_EQ(page, kp::numerion::kGeoSegmentPropertyPage);
    EXPECT_EQ(plate->put_RectLeft(260), S_OK);
    EXPECT_EQ(handleOf(*plate), QPoint(260, 100));
    EXPECT_EQ(plate->put_RectLeft(260), E_FAIL);
    EXPECT_EQ(plate->put_RectTop(10), S_OK);
    EXPECT_EQ(boundsOf(plate.get()).topLeft(), QPointF(260, 10));
    EXPECT_EQ(plate->put_RotateAngle(30.7f), S_OK);
    float v = 0;
    plate->get_RotateAngle(&v);
    EXPECT_EQ(v, 30.0f);
    EXPECT_NEAR(plate->m_rotation, -30.7 * M_PI / 180, 1e-6);
    // A zoom outside 0.1 to 10 (which the art part would not take) is refused.
    for (float bad : {20.0f, 1e30f, 0.05f, 0.0f, -1.0f}) EXPECT_EQ(plate->put_XScale(bad), E_INVALIDARG) << bad;
    plate->get_YScale(&v);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(plate->put_YScale(3), S_OK);
    plate->get_XScale(&v);
    EXPECT_EQ(v, 3.0f);
    EXPECT_EQ(plate->put_XScale(std::numeric_limits<float>::quiet_NaN()), E_INVALIDARG);
    QString name;
    EXPECT_EQ(plate->QueryPropertyAt(260, 20, QString(), &name), E_FAIL);
}

// A sink that fails every call, and (when asked) disconnects itself during it.
class UnrulySink : public kp::ComObject<UnrulySink, _IKpItemEvents, kp::Via<IDispatch, _IKpItemEvents>> {
public:
    HRESULT GetTypeInfoCount(UINT* c) override {
        *c = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override {
        log->add(QStringLiteral("unruly %1").arg(id));
        if (point) {
            kp::ComPtr<IConnectionPoint> keep = point;
            point = nullptr;
            keep->Unadvise(cookie);
        }
        return E_FAIL;
    }
    kptest::CallLog* log = nullptr;
    kp::ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
};

TEST(MathItemEvents, FailingAndLeavingSinksDoNotStopTheOthers) {
    auto square = newSquare();
    kptest::CallLog log;
    auto* item = static_cast<IKpPrimitiveItem*>(square.get());
    auto container = kp::query<IConnectionPointContainer>(item);
    kp::ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(kp::iidOf<_IKpItemEvents>(), point.put()), S_OK);
    auto failing = UnrulySink::create();
    auto leaving = UnrulySink::create();
    auto last = kptest::RecordingEventSink::create();
    failing->log = leaving->log = last->log = &log;
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(static_cast<_IKpItemEvents*>(failing.get()), &cookie), S_OK);
    ASSERT_EQ(point->Advise(static_cast<_IKpItemEvents*>(leaving.get()), &leaving->cookie), S_OK);
    leaving->point = point;
    ASSERT_EQ(point->Advise(static_cast<_IKpItemEvents*>(last.get()), &cookie), S_OK);
    EXPECT_EQ(square->put_RectTop(30), S_OK);
    EXPECT_EQ(log.entries(), (QStringList{"unruly 1", "unruly 1", "event 1"}));
    log.clear();
    EXPECT_EQ(square->put_RectTop(40), S_OK);
    EXPECT_EQ(log.entries(), (QStringList{"unruly 1", "event 1"})); // the leaving sink is gone
    // Released with its sinks connected: no event during destruction.
    log.clear();
    point = nullptr;
    container = nullptr;
    square = nullptr;
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST(MathItemFillClicks, NamesBrushesAndTheSolidOnlyRule) {
    kp::ComPtr<IKpPrimitiveItem> item;
    ASSERT_EQ(kp::numerion::CreateMathItem(QStringLiteral("KpShapeZhixianjiantou"), kp::iidOf<IKpPrimitiveItem>(),
                                           item.putVoid()),
              S_OK);
    void* object = nullptr;
    item->GetCOMObj(&object);
    auto* square = static_cast<CKpTestSquare*>(object);
    square->m_fill = 1;
    IKpClickToChangeProperty* click = square;
    paint(item.get()); // the region shapes come from the painting

    QString name;
    EXPECT_EQ(click->QueryPropertyAt(50, 50, QString(), &name), S_OK);
    EXPECT_EQ(name, QStringLiteral("FillRegion0"));
    EXPECT_EQ(click->QueryPropertyAt(150, 50, QString(), &name), E_FAIL);

    const QBrush hatch = kp::makeHatchBrush(5, 0xFFFF0000u, 0xFF0000FFu);
    // Region 0 of a solid-only type takes a solid colour only; the fill state stays.
    EXPECT_EQ(click->ApplyProperty(QStringLiteral("FillRegion0 Fill=0"), QLatin1String(kp::numerion::kBrushHatch),
                                   QString(), &hatch),
              S_FALSE);
    EXPECT_EQ(square->m_fill, 1);
    EXPECT_EQ(square->m_areaColor->getFillType(), 0);
    // Names that name no region change nothing.
    for (const char* bad : {"", "FillRegion9", "FillRegion1 Fill=x", "FillRegion12 Fill=1", "FillRegion1 Fill=01"})
        EXPECT_EQ(click->ApplyProperty(QString::fromLatin1(bad), QLatin1String(kp::numerion::kBrushSolid), QString(),
                                       &hatch),
                  E_FAIL)
            << bad;
    EXPECT_EQ(click->ApplyProperty(QStringLiteral("FillRegion1"), QStringLiteral("BrushTypeOther"), QString(), &hatch),
              S_FALSE);
    EXPECT_EQ(square->m_fill, 1);

    // Region 1 takes the hatch, with the state its shown name carries.
    EXPECT_EQ(click->ApplyProperty(QStringLiteral("FillRegion1 Fill=0"), QLatin1String(kp::numerion::kBrushHatch),
                                   QString(), &hatch),
              S_OK);
    EXPECT_EQ(square->m_fill, 0);
    EXPECT_EQ(square->m_sharedColor->getFillType(), 2);
    EXPECT_EQ(square->m_sharedColor->getBrushType(), 5);
    QString shown, type;
    QBrush back;
    EXPECT_EQ(click->CopyProperty(QStringLiteral("FillRegion1"), &shown, &type, nullptr, &back), S_OK);
    EXPECT_EQ(shown, QStringLiteral("FillRegion1 Fill=0"));
    EXPECT_EQ(type, QLatin1String(kp::numerion::kBrushHatch));
    EXPECT_EQ(back.textureImage(), hatch.textureImage());

    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setColorAt(0, QColor(10, 20, 30));
    gradient.setColorAt(1, QColor(40, 50, 60));
    const QBrush linear(gradient);
    EXPECT_EQ(click->ApplyProperty(QStringLiteral("FillRegion2"), QLatin1String(kp::numerion::kBrushLinearGradient),
                                   QStringLiteral("2"), &linear),
              S_OK);
    EXPECT_EQ(square->m_sharedColor->getGradientType(), 2);
    EXPECT_EQ(click->CopyProperty(QStringLiteral("FillRegion2"), &shown, &type, nullptr, &back), S_OK);
    ASSERT_TRUE(back.gradient());
    EXPECT_EQ(back.gradient()->stops().last().second, QColor(40, 50, 60));

    // Region 0 of a solid-only type always answers its solid colour.
    const QBrush red(QColor(200, 0, 0));
    EXPECT_EQ(click->ApplyProperty(QStringLiteral("FillRegion0"), QLatin1String(kp::numerion::kBrushSolid), QString(),
                                   &red),
              S_OK);
    EXPECT_EQ(click->CopyProperty(QStringLiteral("FillRegion0"), &shown, &type, nullptr, &back), S_OK);
    EXPECT_EQ(type, QLatin1String(kp::numerion::kBrushSolid));
    EXPECT_EQ(back.color(), QColor(200, 0, 0));
    EXPECT_EQ(click->CopyProperty(QStringLiteral("FillRegion0 Fill=1"), &shown, &type, nullptr, &back), E_FAIL);
}

TEST(MathItemPainting, HiddenItemsShowInThumbnailsAndSelectedOnesShowHandles) {
    auto square = newSquare();
    square->m_areaColor->setr(0), square->m_areaColor->setg(0), square->m_areaColor->setb(255);
    const QRgb blue = qRgb(0, 0, 255);
    HRESULT hr = E_FAIL;
    EXPECT_GT(countColour(paint(square.get(), false, &hr), blue), 5000);
    EXPECT_EQ(hr, S_OK);
    square->put_Visible(VARIANT_FALSE);
    EXPECT_EQ(countColour(paint(square.get(), false, &hr), blue), 0);
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_GT(countColour(paint(square.get(), true, &hr), blue), 5000);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(square->m_visible, VARIANT_FALSE);
    square->put_Visible(VARIANT_TRUE);

    // Selected: a green 12 x 12 square on the control point (100, 60).
    const QRgb green = qRgb(0, 0x80, 0);
    EXPECT_EQ(countColour(paint(square.get()), green), 0);
    square->put_StateType(StateSelect);
    const QImage selected = paint(square.get());
    EXPECT_EQ(countColour(selected, green), 144);
    EXPECT_EQ(selected.pixel(94, 54), green);
    EXPECT_EQ(selected.pixel(105, 65), green);
    // The art surface does not outlive the painting.
    EXPECT_EQ(square->GetArtGraphics(), nullptr);

    auto plate = CKpTestPlate::create();
    plate->SetMoveHandle(100, 100);
    plate->put_StateType(StateSelect);
    const QImage shape = paint(plate.get());
    EXPECT_EQ(countColour(shape, green), 144);
    EXPECT_EQ(shape.pixel(144, 94), green); // handle -1 plus (50, 0)
}

TEST(MathItemContent, UpdateCopiesTheGeometryOfTheSameType) {
    auto square = newSquare();
    auto source = newSquare();
    source->m_controlX[0] = 150;
    source->m_originX = 30;
    source->setCenterPointX(7);
    EXPECT_EQ(square->ItemUpdateContent(nullptr), S_FALSE);
    auto plate = CKpTestPlate::create();
    EXPECT_EQ(square->ItemUpdateContent(plate.get()), S_FALSE);
    EXPECT_EQ(square->m_controlX[0], 100);
    // Same type name, another class: nothing is read.
    source->m_typeName = QStringLiteral("KpTestPlate");
    plate->m_typeName = QStringLiteral("KpTestSquare");
    EXPECT_EQ(square->ItemUpdateContent(plate.get()), S_OK);
    EXPECT_EQ(square->m_controlX[0], 100);
    source->m_typeName = QStringLiteral("KpTestSquare");

    EXPECT_EQ(square->ItemUpdateContent(source.get()), S_OK);
    EXPECT_EQ(square->m_controlX[0], 150);
    EXPECT_EQ(square->getCenterPointX(), 30);    // the source's origin
    EXPECT_EQ(source->getCenterPointX(), 7);     // restored on the source
    // The item takes the source's place too: its bounds are the source's.
    EXPECT_FLOAT_EQ(square->m_originX, 30.0f);
    EXPECT_EQ(square->m_boundPoints.value(0), QPointF(186, 156));
}

// A kind is its one declaration: the test square names its type name and,
// having no row in the class table, its interface id in its base clause; a
// plane figure names its type name only and takes its id from its row and
// its copies from the discipline base.
TEST(MathKinds, OneDeclarationGivesNameRegistrationInterfaceAndCopies) {
    using namespace kp::numerion;
    static_assert(std::u16string_view(CKpTestSquare::kTypeName) == u"KpTestSquare");
    constexpr IID squareIid = kp::guid("6E8B1D43-2C57-4A0E-9F61-3B7A5C0D2E94");
    ASSERT_TRUE(IsMathClassRegistered(QStringLiteral("KpTestSquare")));
    kp::ComPtr<IKpPrimitiveItem> square;
    ASSERT_EQ(CreateMathItem(QStringLiteral("KpTestSquare"), kp::iidOf<IKpPrimitiveItem>(), square.putVoid()), S_OK);
    ASSERT_TRUE(square);
    void* dual = nullptr;
    ASSERT_EQ(square->QueryInterface(squareIid, &dual), S_OK);
    static_cast<IUnknown*>(dual)->Release();
    QString type;
    square->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpTestSquare"));
    // Not a plane figure: no copies.
    IKpPrimitiveItem* copy = reinterpret_cast<IKpPrimitiveItem*>(&type);
    EXPECT_EQ(square->Clone(1, 1, &copy), E_NOTIMPL);
    EXPECT_EQ(copy, nullptr);

    int planeKinds = 0;
    for (const MathClassRow& row : MathClassTable()) {
        if (row.kind != MathKind::PlaneFigure || row.iid == GUID{}) continue;
        ++planeKinds;
        const QString name = QString::fromUtf16(row.typeName);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(IsMathClassRegistered(name));
        kp::ComPtr<IKpPrimitiveItem> item;
        ASSERT_EQ(CreateMathItem(name, kp::iidOf<IKpPrimitiveItem>(), item.putVoid()), S_OK);
        ASSERT_TRUE(item);
        // The kind answers its row's interface id.
        void* dual = nullptr;
        ASSERT_EQ(item->QueryInterface(row.iid, &dual), S_OK);
        static_cast<IUnknown*>(dual)->Release();
        for (const bool mirror : {false, true}) {
            kp::ComPtr<IKpPrimitiveItem> made;
            const HRESULT hr = mirror ? item->Mirror(Left, 10, 0, made.put()) : item->Clone(5, 7, made.put());
            ASSERT_EQ(hr, S_OK) << "mirror " << mirror;
            ASSERT_TRUE(made);
            QString madeType;
            made->get_Type(&madeType);
            EXPECT_EQ(madeType, name) << "mirror " << mirror;
            EXPECT_NE(made.get(), item.get());
        }
    }
    EXPECT_EQ(planeKinds, 18);
}

TEST(MathClasses, TableCreationByTypeNameAndTheLockCount) {
    using namespace kp::numerion;
    const auto table = MathClassTable();
    ASSERT_EQ(table.size(), 51u);
    QSet<QString> types;
    QSet<QString> clsids;
    int subclasses = 0, control = 0, plain = 0;
    for (const MathClassRow& row : table) {
        types.insert(QString::fromUtf16(row.typeName));
        EXPECT_EQ(QString::fromUtf16(row.className), QStringLiteral("C") + QString::fromUtf16(row.typeName));
        const MathClassRow& coclass = CoclassRowOf(row);
        EXPECT_NE(coclass.clsid, GUID{}) << QString::fromUtf16(row.typeName).toStdString();
        if (&coclass != &row) ++subclasses;
        else clsids.insert(kp::formatGuid(row.clsid));
        control += row.registration == MathRegistration::Control;
        plain += row.registration == MathRegistration::Plain;
    }
    EXPECT_EQ(types.size(), 51);
    EXPECT_EQ(clsids.size(), 43);
    EXPECT_EQ(subclasses, 8);
    EXPECT_EQ(control, 29);
    EXPECT_EQ(plain, 6);
    EXPECT_EQ(QString::fromUtf16(CoclassRowOf(*FindMathClass(u"KpMath2DNormalHexagon")).typeName),
              QStringLiteral("KpMath2DPolygon"));
    EXPECT_EQ(FamilyOf(*FindMathClass(u"KpMath2DIWBCircle")), MathFamily::ArtObject);
    EXPECT_EQ(FamilyOf(*FindMathClass(u"KpMath2DNewArc")), MathFamily::ArcTool);
    EXPECT_EQ(FamilyOf(*FindMathClass(u"KpMath3DCube")), MathFamily::Discipline);
    EXPECT_TRUE(IsSolidOnlyType(u"KpShapeZhixianjiantou"));
    EXPECT_FALSE(IsSolidOnlyType(u"KpMath2DPolygon"));

    // Registered kinds are made by type name; others are not.
    for (const char16_t* type : {u"KpTestSquare", u"KpShapeZhixianjiantou"}) {
        kp::ComPtr<IKpPrimitiveItem> item;
        ASSERT_EQ(CreateMathItem(QString::fromUtf16(type), kp::iidOf<IKpPrimitiveItem>(), item.putVoid()), S_OK);
        QString name;
        item->get_Type(&name);
        EXPECT_EQ(name, QString::fromUtf16(type));
    }
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateMathItem(QStringLiteral("KpMath2DNoSuchFigure"), kp::iidOf<IKpPrimitiveItem>(), &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CreateMathItem(QStringLiteral("KpTestSquare"), kp::iidOf<IKpPrimitiveItem>(), nullptr), E_INVALIDARG);
    EXPECT_FALSE(RegisterMathClass(QStringLiteral("KpTestSquare"), &CreateMathInterface<CKpTestSquare>));
    EXPECT_EQ(CreateMathInterface<CKpTestSquare>(kp::guid("11111111-2222-3333-4444-555555555555"), &out),
              E_NOINTERFACE);
    EXPECT_EQ(CreateMathObject<CKpTestSquare>(nullptr), E_INVALIDARG);

    // A thousand items made and released leave the lock count as it was.
    // (Each item holds one lock, and each of its value objects one more.)
    const LONG locks = MathModuleLockCount();
    for (int i = 0; i < 1000; ++i) {
        CKpTestSquare* square = nullptr;
        ASSERT_EQ(CreateMathObject(&square), S_OK);
        ASSERT_GT(MathModuleLockCount(), locks);
        square->Release();
    }
    EXPECT_EQ(MathModuleLockCount(), locks);
}

} // namespace

namespace {

// Items read without the art part's flip attributes are not mirrored; those
// that carry them keep them.
TEST(MathItemStorage, MissingFlipAttributesReadAsNotMirrored) {
    struct Case {
        const char* xml;
        bool horizontal, vertical;
    };
    for (const Case& c : {Case{"<KpTestSquare Discipline_xCreate=\"5\"/>", false, false},
                          Case{"<KpTestSquare ArtInner_HorzFlip=\"1\" ArtInner_VertFlip=\"0\"/>", true, false}}) {
        auto square = newSquare();
        kp::xml::Result result;
        kp::xml::Document doc = kp::xml::Document::fromXml(QString::fromLatin1(c.xml), &result);
        ASSERT_TRUE(result);
        square->ItemFromXmlElement(doc, doc.documentElement(), loadBaseInformation);
        EXPECT_EQ(square->isHorzFlip(), c.horizontal) << c.xml;
        EXPECT_EQ(square->isVertFlip(), c.vertical) << c.xml;

        auto plate = CKpTestPlate::create();
        plate->ItemFromXmlElement(doc, doc.documentElement(), loadBaseInformation);
        EXPECT_EQ(plate->isHorzFlip(), c.horizontal) << c.xml;
        EXPECT_EQ(plate->isVertFlip(), c.vertical) << c.xml;
    }
}

// The common properties by name through IDispatch, as the item list sets them.
TEST(MathItemDispatch, CommonPropertiesByName) {
    auto square = newSquare();
    auto dispatch = kp::query<IDispatch>(static_cast<IKpPrimitiveItem*>(square.get()));
    ASSERT_TRUE(dispatch);
    struct Case {
        const char16_t* name;
        DISPID id;
    };
    for (const Case& c : {Case{u"RectLeft", 4000}, Case{u"RectTop", 4001}, Case{u"RotateAngle", 4002},
                          Case{u"XScale", 4003}, Case{u"YScale", 4004}, Case{u"Visible", 6000},
                          Case{u"LockIn", 6001}, Case{u"InfiniteClone", 6002}}) {
        const QString name = QString::fromUtf16(c.name);
        DISPID id = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK) << name.toStdString();
        EXPECT_EQ(id, c.id);
    }
}

} // namespace
