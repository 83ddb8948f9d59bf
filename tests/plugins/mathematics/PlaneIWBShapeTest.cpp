// The plain whiteboard shapes: PostParam placing each outline and writing
// its points text, the readers (points, and the ellipse and circle box with
// its matrix), the fill of the closed shapes, the point test on the painted
// outline, the creator's zoom limits, the placement copy and bad input.
#include "plugins/mathematics/plane/KpMath2DIWBShapes.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace {

// Gives a black line of width 2 and an opaque green fill. The result is empty if no render
// property can be made, so callers must check it before use.
kp::ComPtr<IKpRenderProperty> greenFill() {
    kp::ComPtr<IKpRenderProperty> render = kp::plane::NewRenderProperty();
    if (!render) return {};
    render->SetDrawColor(0xFF000000u);
    render->SetWidth(2);
    render->SetFillColor(0xFF00C000u);
    return render;
}

QString xmlOf(IKpPrimitiveItem* item) {
    QString xml;
    kp::query<IKpStorage>(item)->ToString(SaveFileOption(saveBaseInformation), &xml);
    // The NetID attribute is cut out so that the stored texts of two separate items can be
    // compared for equality.
    return xml.remove(QRegularExpression(QStringLiteral(" NetID=\"[^\"]*\"")));
}

// The reader's own answer (FromString answers S_OK whatever it read).
template <class T>
HRESULT readXml(T* item, const QString& xml) {
    kp::xml::Result result;
    const kp::xml::Document document = kp::xml::Document::fromXml(xml, &result);
    // Text that is not valid XML gives E_INVALIDARG, which keeps a mistake in the test's own text
    // apart from the E_FAIL of a reader that refuses the content.
    if (!result) return E_INVALIDARG;
    return kp::query<IKpStorage>(static_cast<IKpPrimitiveItem*>(item))
        ->FromXmlElement(document, document.documentElement(), loadBaseInformation);
}

QImage paint(IKpPrimitiveItem* item) {
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    item->PerformItemPaint(&painter, 0, 0, 300, 300);
    return image;
}

// Asks the item for its centre handle, the point that the placement moves, and gives it in whole
// numbers.
QPoint reference(CArtInnerObj* art) {
    int32_t x = 0, y = 0;
    art->getControlEvent(CArtInnerObj::HandleCenter, &x, &y);
    return QPoint(x, y);
}

// The limits leave room for blending. The fill's green of 0xC0, or 192, passes; the white
// background fails by its red and blue, and the black line by its lack of green.
bool green(const QColor& c) { return c.green() > 150 && c.red() < 80 && c.blue() < 80; }

} // namespace

TEST(PlaneIWBShape, PostParamPlacesTheOutlineAndWritesItsPointsText) {
    auto render = greenFill();
    ASSERT_TRUE(render) << "the render-property module is built beside the tests";
    const QString identity = QStringLiteral("1,0,0,1,0,0");
    auto segment = CKpMath2DIWBSegment::create();
    // A segment takes two end points. The first becomes the reference, and the text is relative to
    // it: (110, 70) less (10, 20) is (100, 50).
    ASSERT_EQ(segment->PostParam(10, 20, 110, 70, QString(), identity, render.get()), S_OK);
    EXPECT_EQ(reference(segment.get()), QPoint(10, 20));
    EXPECT_EQ(segment->m_text, QStringLiteral("0,0 100,50"));
    const QString xml = xmlOf(segment.get());
    EXPECT_TRUE(xml.contains(QLatin1String("ArtObj_Points=\"0,0 100,50\""))) << qPrintable(xml);

    auto polygon = CKpMath2DIWBPolygon::create();
    // Shapes made of points take them from the text, and the four coordinates are left at 0. The
    // last two numbers of the matrix are the move, so the reference lands on (30, 40) while the
    // text keeps the points as given.
    ASSERT_EQ(polygon->PostParam(0, 0, 0, 0, QStringLiteral("0,0 100,0 50,80"), QStringLiteral("1,0,0,1,30,40"),
                                 render.get()),
              S_OK);
    EXPECT_EQ(reference(polygon.get()), QPoint(30, 40));
    EXPECT_EQ(polygon->m_text, QStringLiteral("0,0 100,0 50,80"));

    auto circle = CKpMath2DIWBCircle::create();
    // Here the numbers are a corner, a width and a height. The circle uses the width for both
    // directions, so its box is 50 by 50, yet the height of 80 is still written to the text.
    ASSERT_EQ(circle->PostParam(0, 0, 50, 80, QString(), identity, render.get()), S_OK);
    EXPECT_EQ(circle->m_text, QStringLiteral("0.000000 0.000000 50.000000 80.000000 1,0,0,1,0,0"));
    const KpArtRect box = circle->getMinRect();
    EXPECT_TRUE(box.left == 0 && box.top == 0 && box.right == 50 && box.bottom == 50);
    auto again = CKpMath2DIWBCircle::create();
    EXPECT_EQ(readXml(again.get(), xmlOf(circle.get())), S_OK);
    EXPECT_EQ(again->m_shapePath.boundingRect(), circle->m_shapePath.boundingRect());
    EXPECT_EQ(xmlOf(again.get()).toStdString(), xmlOf(circle.get()).toStdString());

    // A matrix text with blanks or decimal commas is written in its plain form.
    const struct {
        const char* matrix;
        const char* written;
    } matrices[] = {{"1, 0, 0, 1, 0, 0", "1,0,0,1,0,0"}, {"2,0,0,0,0,0,2,0,5,0,5,0,", "2,0,0,2,5,5"}};
    // In the second text commas serve both as decimal sign and as separator. Its twelve pieces are
    // joined in pairs: 2,0 is 2, 0,0 is 0 and 5,0 is 5, which makes the six numbers 2,0,0,2,5,5.
    for (const auto& m : matrices) {
        auto ellipse = CKpMath2DIWBEllipse::create();
        ASSERT_EQ(ellipse->PostParam(0, 0, 40, 20, QString(), QString::fromLatin1(m.matrix), render.get()), S_OK);
        EXPECT_TRUE(ellipse->m_text.endsWith(QLatin1String(m.written))) << qPrintable(ellipse->m_text);
        auto read = CKpMath2DIWBEllipse::create();
        EXPECT_EQ(readXml(read.get(), xmlOf(ellipse.get())), S_OK) << m.matrix;
        EXPECT_EQ(read->m_shapePath.boundingRect(), ellipse->m_shapePath.boundingRect()) << m.matrix;
    }
}

TEST(PlaneIWBShape, BadInputAddsNothing) {
    auto render = greenFill();
    ASSERT_TRUE(render);
    auto segment = CKpMath2DIWBSegment::create();
    // Without a render property the call must fail before it stores anything, so both the text and
    // the outline are still empty.
    EXPECT_EQ(segment->PostParam(1, 2, 3, 4, QString(), QString(), nullptr), E_FAIL);
    EXPECT_TRUE(segment->m_text.isEmpty());
    EXPECT_TRUE(segment->m_shapePath.isEmpty());
    auto polyline = CKpMath2DIWBPolyline::create();
    // Nothing, blanks, words, a wrong separator and a coordinate far out of range are all refused.
    // The same polyline is used throughout, so an outline left behind by one attempt would show in
    // the next check.
    for (const char* points : {"", "   ", "garbage", "1;2 3;4", "1e12,5 6,7"}) {
        EXPECT_EQ(polyline->PostParam(0, 0, 0, 0, QString::fromLatin1(points), QString(), render.get()), E_FAIL) << points;
        EXPECT_TRUE(polyline->m_shapePath.isEmpty()) << points;
    }
    EXPECT_EQ(segment->PostParam(0, 0, 1e9f, 5, QString(), QString(), render.get()), E_FAIL);
    // An ellipse text of four numbers fails to read.
    auto ellipse = CKpMath2DIWBEllipse::create();
    // The stored ellipse needs its matrix after the four numbers of the box. Without it the reader
    // refuses the text and sets no outline.
    EXPECT_EQ(readXml(ellipse.get(), QStringLiteral("<KpMath2DIWBEllipse ArtObj_Points=\"1 2 3 4\"/>")), E_FAIL);
    EXPECT_TRUE(ellipse->m_shapePath.isEmpty());
    // Other readers keep an empty outline for garbage.
    auto rectangle = CKpMath2DIWBRectangle::create();
    EXPECT_EQ(readXml(rectangle.get(), QStringLiteral("<KpMath2DIWBRectangle ArtObj_Points=\"x,y\"/>")), S_OK);
    EXPECT_TRUE(rectangle->m_shapePath.isEmpty());
    // An item with an empty outline can still end up on a page, so painting it has to work.
    paint(rectangle.get());
}

TEST(PlaneIWBShape, OnlyTheClosedShapesAreFilledAndThePointTestUsesTheClosedOutline) {
    kptest::ensureGuiApp();
    auto render = greenFill();
    ASSERT_TRUE(render);
    const QString at = QStringLiteral("1,0,0,1,0,0");
    const QString square = QStringLiteral("50,50 150,50 150,150 50,150");
    struct Case {
        const char* name;
        kp::ComPtr<IKpPrimitiveItem> item;
        bool filled;
    };
    auto polyline = CKpMath2DIWBPolyline::create();
    // The polyline and the polygon get the same four points, so a difference in the fill can come
    // from the type alone.
    polyline->PostParam(0, 0, 0, 0, square, at, render.get());
    auto polygon = CKpMath2DIWBPolygon::create();
    polygon->PostParam(0, 0, 0, 0, square, at, render.get());
    auto rectangle = CKpMath2DIWBRectangle::create();
    rectangle->PostParam(50, 50, 100, 100, QString(), at, render.get());
    auto ellipse = CKpMath2DIWBEllipse::create();
    ellipse->PostParam(50, 50, 100, 100, QString(), at, render.get());
    auto circle = CKpMath2DIWBCircle::create();
    // The height of 7 has no effect on a circle: with the width of 100 it fills the box from 50 to
    // 150 and reaches the sampled pixel.
    circle->PostParam(50, 50, 100, 7, QString(), at, render.get());
    auto segment = CKpMath2DIWBSegment::create();
    segment->PostParam(50, 50, 150, 150, QString(), at, render.get());
    const Case cases[] = {{"polyline", kp::ComPtr<IKpPrimitiveItem>(polyline.get()), false},
                          {"segment", kp::ComPtr<IKpPrimitiveItem>(segment.get()), false},
                          {"polygon", kp::ComPtr<IKpPrimitiveItem>(polygon.get()), true},
                          {"rectangle", kp::ComPtr<IKpPrimitiveItem>(rectangle.get()), true},
                          {"ellipse", kp::ComPtr<IKpPrimitiveItem>(ellipse.get()), true},
                          {"circle", kp::ComPtr<IKpPrimitiveItem>(circle.get()), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // (110, 90) lies about 14 pixels from the common middle (100, 100), inside each closed
        // shape. It is as far from the segment's diagonal, so the black line does not cover it.
        EXPECT_EQ(green(paint(c.item.get()).pixelColor(110, 90)), c.filled);
    }
    // The polyline contains its inside, not its line.
    VARIANT_BOOL hit = VARIANT_FALSE;
    // Relies on the loop above having painted the polyline, because the point test works on the
    // painted outline. (100, 100) is inside the square and away from its line.
    polyline->HitTest(100, 100, &hit);
    EXPECT_EQ(hit, VARIANT_TRUE);
    polyline->HitTest(20, 20, &hit);
    EXPECT_EQ(hit, VARIANT_FALSE);
    // A shape never painted contains nothing.
    auto fresh = CKpMath2DIWBPolygon::create();
    fresh->PostParam(0, 0, 0, 0, square, at, render.get());
    fresh->HitTest(100, 100, &hit);
    EXPECT_EQ(hit, VARIANT_FALSE);
}

TEST(PlaneIWBShape, CreatorZoomLimitsAndThePlacementCopy) {
    auto render = greenFill();
    ASSERT_TRUE(render);
    auto rectangle = CKpMath2DIWBRectangle::create();
    rectangle->PostParam(0, 0, 100, 50, QString(), QStringLiteral("1,0,0,1,0,0"), render.get());
    rectangle->CreateStart(100, 100, 0, 1, 1);
    // Starting sets the scale to 0.4 before any drag, whatever the size of the shape.
    EXPECT_DOUBLE_EQ(rectangle->getScale(), 0.4);
    rectangle->CreateDrag(200, 160, 0, 1, 1); // factor min(60 / 50, 100 / 100) = 1
    EXPECT_NEAR(rectangle->getScale(), 1.0, 1e-6);
    // The first point asks for a factor of 0.1 (10 / 100 and 5 / 50), the second for 999 (99900 /
    // 100). Both are outside the limits and are ignored: the scale stays at the last accepted 1.0
    // and is not moved to the nearest limit.
    for (const QPointF& to : {QPointF(110, 105), QPointF(100000, 100000)}) {
        rectangle->CreateDrag(float(to.x()), float(to.y()), 0, 1, 1);
        EXPECT_NEAR(rectangle->getScale(), 1.0, 1e-6) << to.x();
    }
    // A level segment has no height: the creator sizes it by its width alone.
    auto level = CKpMath2DIWBSegment::create();
    ASSERT_EQ(level->PostParam(10, 20, 110, 20, QString(), QStringLiteral("1,0,0,1,0,0"), render.get()), S_OK);
    level->CreateStart(0, 0, 0, 1, 1);
    // The width alone gives 200 / 100 = 2. The 999 down must not matter, since a ratio over the
    // height would divide by 0.
    level->CreateDrag(200, 999, 0, 1, 1);
    EXPECT_NEAR(level->getScale(), 2.0, 1e-6);
    // The placement of another shape of the same type, nothing of another type.
    auto other = CKpMath2DIWBRectangle::create();
    other->PostParam(300, 200, 10, 10, QString(), QStringLiteral("1,0,0,1,0,0"), render.get());
    const QString before = rectangle->m_text;
    // The copy takes over where the other shape stands, not what it looks like: the reference
    // moves to (300, 200) and the points text stays as it was.
    EXPECT_EQ(rectangle->ItemUpdateContent(static_cast<IKpPrimitiveItem*>(other.get())), S_OK);
    EXPECT_EQ(reference(rectangle.get()), QPoint(300, 200));
    EXPECT_EQ(rectangle->m_text, before);
    auto segment = CKpMath2DIWBSegment::create();
    // A shape of another type and a null item are both answered with S_FALSE, and the reference
    // must still be the one taken over before.
    EXPECT_EQ(rectangle->ItemUpdateContent(static_cast<IKpPrimitiveItem*>(segment.get())), S_FALSE);
    EXPECT_EQ(rectangle->ItemUpdateContent(nullptr), S_FALSE);
    EXPECT_EQ(reference(rectangle.get()), QPoint(300, 200));
}

namespace {

QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

// Made, saved, read into a fresh shape of its type and saved again.
template <class T>
void expectStableThroughSaves(const char* what, float x1, float y1, float x2, float y2, const QString& points,
                              const QString& matrix, IKpRenderProperty* render) {
    // The helper runs for many shapes and matrices, so the trace names the one that failed. An
    // ASSERT in here leaves the helper alone, and the calling test goes on with the next shape.
    SCOPED_TRACE(what);
    auto made = T::create();
    ASSERT_EQ(made->PostParam(x1, y1, x2, y2, points, matrix, render), S_OK);
    const QString first = xmlOf(made.get());
    const QRectF box = boxOf(made.get());
    auto reopened = T::create();
    ASSERT_EQ(readXml(reopened.get(), first), S_OK);
    EXPECT_EQ(xmlOf(reopened.get()), first);
    // Equal texts do not prove equal places, as a rounding on the way to the text would be the
    // same in both saves. The box of the shape as first made is therefore compared with that of
    // the reopened one.
    EXPECT_EQ(boxOf(reopened.get()), box) << "made at " << box.x() << "," << box.y() << " " << box.width() << "x"
                                          << box.height();
    EXPECT_EQ(reference(reopened.get()), reference(made.get()));
}

} // namespace

// Imported shapes stand at fractions of a pixel (the import scales the
// board's coordinates): each one shows after a save and a reopen where and
// as large as it was made, and its stored text stays the same.
TEST(PlaneIWBShape, FractionalShapesKeepTheirPlaceAndSizeThroughSaveAndReopen) {
    auto render = greenFill();
    ASSERT_TRUE(render);
    const QString identity = QStringLiteral("1,0,0,1,0,0");
    // 0.96 squared plus 0.28 squared is 1, so this matrix turns without resizing. The move by 3.3
    // and -7.7 adds fractions of its own to those of the coordinates.
    const QString turned = QStringLiteral("0.96,0.28,-0.28,0.96,3.3,-7.7");
    for (const QString& matrix : {identity, turned}) {
        SCOPED_TRACE(matrix.toStdString());
        // Rounded separately, 12.6 and 371.6 give 13 and 372, hence a right edge of 385, while the
        // true edge of 384.2 lies nearer to 384. Such a shift of one pixel is what the comparison
        // of the boxes would show.
        expectStableThroughSaves<CKpMath2DIWBRectangle>("rectangle", 12.6f, 12.6f, 371.6f, 200.3f, QString(), matrix,
                                                        render.get());
        // The halves in 12.5, 30.5 and 20.5 sit right on the rounding limit, and on a small shape
        // a pixel lost or gained weighs more.
        expectStableThroughSaves<CKpMath2DIWBRectangle>("small rectangle", 12.4f, 12.5f, 30.5f, 20.5f, QString(),
                                                        matrix, render.get());
        expectStableThroughSaves<CKpMath2DIWBSegment>("segment", 12.6f, 12.6f, 384.2f, 100.7f, QString(), matrix,
                                                      render.get());
        expectStableThroughSaves<CKpMath2DIWBPolyline>(
            "polyline", 0, 0, 0, 0, QStringLiteral("12.6,12.6 384.2,50.5 200.5,300.7"), matrix, render.get());
        expectStableThroughSaves<CKpMath2DIWBPolygon>(
            "polygon", 0, 0, 0, 0, QStringLiteral("12.5,12.5 384.5,12.5 200.5,300.5"), matrix, render.get());
        // The height is 0 here because the circle takes its size from the width.
        expectStableThroughSaves<CKpMath2DIWBCircle>("circle", 12.6f, 12.6f, 100.3f, 0, QString(), matrix,
                                                     render.get());
        expectStableThroughSaves<CKpMath2DIWBEllipse>("ellipse", 12.6f, 12.6f, 100.3f, 50.7f, QString(), matrix,
                                                      render.get());
    }
}
