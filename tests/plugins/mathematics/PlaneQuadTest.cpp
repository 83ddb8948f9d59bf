// The outlined, fillable plane figures: the rectangle (square and rounded
// corners), the parallelogram, the rhombus, the trapezoid, the plane
// figure, the free quadrilateral and pentagon and the regular polygons:
// their corners and bounds, handle drags, the paths and when they are
// rebuilt, storage with omitted defaults, older canvas shapes, the item
// list's named properties, and damaged stored items.
#include "plugins/mathematics/plane/KpMath2DPolygonItems.h"
#include "plugins/mathematics/plane/KpMath2DQuadItems.h"
#include "plugins/mathematics/shell/KpMathItemBuilder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

namespace {

template <class T>
kp::ComPtr<T> make() {
    return T::create();
}

QString xmlOf(IKpPrimitiveItem* item) {
    QString xml;
    kp::query<IKpStorage>(item)->ToString(SaveFileOption(saveBaseInformation), &xml);
    return xml.remove(QRegularExpression(QStringLiteral(" NetID=\"[^\"]*\"")));
}

template <class T>
void readXml(T* item, const QString& xml, LoadFileOption option = loadBaseInformation) {
    kp::query<IKpStorage>(static_cast<IKpPrimitiveItem*>(item))->FromString(xml, option);
}

QImage paint(IKpPrimitiveItem* item, int size = 400) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    item->PerformItemPaint(&painter, 0, 0, float(size), float(size));
    return image;
}

// The nodes of an art path before its end.
QList<QPointF> nodes(const ArtVpath* p) {
    // A null path gives an empty list, and the node that carries ART_END is left out, so a closed
    // square has five nodes: four corners and the start again.
    QList<QPointF> out;
    for (; p && p->code != ART_END; ++p)
        out.append(QPointF(p->x, p->y));
    return out;
}

QPainterPath filled(const ArtVpath* p) {
    QPainterPath path;
    for (; p && p->code != ART_END; ++p) {
        if (p->code == ART_LINETO) path.lineTo(p->x, p->y);
        else path.moveTo(p->x, p->y);
    }
    return path;
}

// A null path passes as finite, so a region that has no shape does not fail the check; a single
// infinite or NaN coordinate does.
bool pathFinite(const ArtVpath* p) {
    for (; p && p->code != ART_END; ++p)
        if (!std::isfinite(p->x) || !std::isfinite(p->y)) return false;
    return true;
}

bool sameRect(const KpArtRect& r, int l, int t, int rr, int b) {
    return r.left == l && r.top == t && r.right == rr && r.bottom == b;
}
// Being a macro, it makes a failure report the line of the test that uses it. On a failure r is
// evaluated again for each side printed, so it must be free of side effects.
#define EXPECT_RECT(r, l, t, rr, b) \
    EXPECT_TRUE(sameRect((r), l, t, rr, b)) << (r).left << "," << (r).top << "," << (r).right << "," << (r).bottom

kp::ComPtr<IKpPoint> pointValue(float x, float y) {
    kp::ComPtr<IKpPoint> p;
    ValueManager().CreateValueInterface(p.putVoid(), kp::numerion::kValuePoint);
    p->put_X(x);
    p->put_Y(y);
    return p;
}

// Builds the paths (as a paint does) and answers record n's nodes.
template <class T>
QList<QPointF> recordNodes(T* item, size_t n) {
    // The paint must come first, as it builds the shape that is read next. The nodes are copied
    // out, so the list stays valid when a later paint rebuilds the path. n must be a valid index
    // of m_fillRegions.
    paint(static_cast<IKpPrimitiveItem*>(item));
    return nodes(item->m_fillRegions[n].m_shape);
}

QList<QPointF> asF(std::initializer_list<QPoint> points) {
    QList<QPointF> out;
    for (const QPoint& p : points)
        out.append(QPointF(p));
    return out;
}

} // namespace

// --- rectangle --------------------------------------------------------------------------------

TEST(PlaneRectangle, NewRectangleWritesItsSidesAndReadsBackTheSameXml) {
    auto r = make<CKpMath2DRectangle>();
    // The bounds reach 5 beyond the 70 x 70 figure on each side: 0 - 5 = -5 and 70 + 5 = 75.
    EXPECT_RECT(r->getMinRect(), -5, -5, 75, 75);
    const QString xml = xmlOf(r.get());
    for (const char* attribute : {"ArtObj_Width=\"1\"", "ArtObj_Mode=\"0\"", "ArtObj_Mw=\"70\"", "ArtObj_Mh=\"70\"",
                                  "ArtObj_Fill=\"0\"", "ArtObj_Type=\"0\"", "ArtObj_Mr=\"10\""})
        EXPECT_TRUE(xml.contains(QLatin1String(attribute))) << attribute << qPrintable(xml);
    // Opaque black is not written, so a text without LineColor has to read back as black for the
    // second item's XML to come out equal.
    EXPECT_FALSE(xml.contains(QLatin1String("LineColor"))) << qPrintable(xml);
    auto again = make<CKpMath2DRectangle>();
    readXml(again.get(), xml);
    EXPECT_EQ(xmlOf(again.get()).toStdString(), xml.toStdString());
    // A line colour that is not opaque black is written and read back.
    kp::plane::SetColor(r->m_lineColor, 200, 10, 10, 255);
    r->m_frame = 1;
    const QString coloured = xmlOf(r.get());
    EXPECT_TRUE(coloured.contains(QLatin1String("LineColor=\"255,200,10,10,\""))) << qPrintable(coloured);
    auto third = make<CKpMath2DRectangle>();
    readXml(third.get(), coloured);
    EXPECT_EQ(third->m_lineColor->getr(), 200);
    EXPECT_EQ(xmlOf(third.get()), coloured);
}

TEST(PlaneRectangle, HandlesSetTheSidesOnlyForPointsRightAndBelowTheCorner) {
    struct Case {
        const char* name;
        int handle, x, y, w, h;
    };
    // The points are relative to the corner. Handle 0 takes x as the width only while y is not
    // negative, and handle 1 takes y as the height only while x is not negative: x = 0 passes, x =
    // -3 leaves 70. Handle 5 changes nothing.
    const Case cases[] = {{"handle 0 sets the width", 0, 120, 30, 120, 70},
                          {"handle 0 above the corner", 0, 120, -1, 70, 70},
                          {"handle 1 left of the corner", 1, -3, 40, 70, 70},
                          {"handle 1 sets the height", 1, 0, 40, 70, 40},
                          {"another handle", 5, 10, 10, 70, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = make<CKpMath2DRectangle>();
        // The corner moves to (100, 200) first, so that a mix-up of the two coordinate systems
        // would show: a drag to x = 120 must give a width of 120, while the handle list holds 100
        // + 120 = 220.
        r->setControlEvent(CArtInnerObj::HandleCenter, 100, 200);
        r->setControlEvent(c.handle, c.x, c.y);
        EXPECT_EQ(r->m_mw, c.w);
        EXPECT_EQ(r->m_mh, c.h);
        r->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
        EXPECT_EQ(r->m_controlX[0], 100 + c.w);
        EXPECT_EQ(r->m_controlY[0], 200);
        EXPECT_EQ(r->m_controlY[1], 200 + c.h);
    }
}

TEST(PlaneRectangle, RoundedCornersPutTheirControlPointsHalfARadiusFromTheCorner) {
    auto r = make<CKpMath2DRectangle>();
    r->m_frame = 1;
    // The flattened corner runs from (0, 60) towards (10, 70) bulging to the corner (0, 70).
    const QList<QPointF> path = recordNodes(r.get(), 1);
    ASSERT_GT(path.size(), 8);
    EXPECT_EQ(path.first(), QPointF(0, 10));
    EXPECT_EQ(path[1], QPointF(0, 60));
    const qsizetype end = path.indexOf(QPointF(10, 70));
    // An index above 2 means that at least one node lies between (0, 60) at index 1 and (10, 70),
    // so the corner is not one straight cut.
    ASSERT_GT(end, 2);
    // The curve's middle is the Bezier point at t = 1/2 of (0,60) (0,65) (5,70) (10,70).
    const QPointF middle(0.125 * 0 + 0.375 * 0 + 0.375 * 5 + 0.125 * 10, 0.125 * 60 + 0.375 * 65 + 0.375 * 70 + 0.125 * 70);
    double nearest = 1e9;
    for (qsizetype i = 1; i <= end; ++i)
        nearest = std::min(nearest, std::hypot(path[i].x() - middle.x(), path[i].y() - middle.y()));
    EXPECT_LT(nearest, 0.6);
    // An odd radius halves with truncation: control points 3 from the corner.
    r->m_radius = 7;
    const QList<QPointF> odd = recordNodes(r.get(), 1);
    const QPointF oddMiddle(0.375 * 3 + 0.125 * 7, 0.125 * 63 + 0.375 * 67 + 0.375 * 70 + 0.125 * 70);
    nearest = 1e9;
    for (const QPointF& p : odd)
        nearest = std::min(nearest, std::hypot(p.x() - oddMiddle.x(), p.y() - oddMiddle.y()));
    EXPECT_LT(nearest, 0.6);
    // Another frame type draws square corners.
    r->m_frame = 7;
    EXPECT_EQ(recordNodes(r.get(), 1), asF({{0, 0}, {0, 70}, {70, 70}, {70, 0}, {0, 0}}));
}

TEST(PlaneRectangle, OnlyShapeChangesRebuildThePaths) {
    auto r = make<CKpMath2DRectangle>();
    paint(r.get());
    // The paint leaves the geometry settled. The fill flag and the colour set next must leave it
    // so, since neither of them alters a path.
    EXPECT_FALSE(r->IsGeometryChanged());
    EXPECT_EQ(r->put_IsFill<CKpMath2DRectangle::DispIsFill>(VARIANT_TRUE), S_OK);
    kp::ComPtr<IKpColor> red;
    ValueManager().CreateValueInterface(red.putVoid(), kp::numerion::kValueColor);
    red->put_Red(255);
    EXPECT_EQ(r->put_color<CKpMath2DRectangle::DispColor>(red.get()), S_OK);
    EXPECT_FALSE(r->IsGeometryChanged());
    // The fields are written directly, without the setters, so IsGeometryChanged has to notice
    // them by comparing with what it last saw. Asking also settles the change: the first call
    // answers true and the second false, so a caller who gets true must rebuild the paths, or the
    // change is lost.
    for (auto change : std::initializer_list<std::function<void(CKpMath2DRectangle&)>>{
             [](auto& x) { x.m_mw = 90; }, [](auto& x) { x.m_mh = 90; }, [](auto& x) { x.m_radius = 3; },
             [](auto& x) { x.m_frame = 1; }, [](auto& x) { x.m_lineWidth = 4; }, [](auto& x) { x.m_lineMode = 2; }}) {
        change(*r);
        EXPECT_TRUE(r->IsGeometryChanged());
        EXPECT_FALSE(r->IsGeometryChanged());
    }
    // The same width answers E_FAIL and notifies nothing.
    r->m_requiresSave = false;
    EXPECT_EQ(r->put_w(r->m_mw), E_FAIL);
    EXPECT_FALSE(r->m_requiresSave);
}

TEST(PlaneRectangle, FillShowsInTranslucentBlueAndFollowsTheInteriorClick) {
    auto r = make<CKpMath2DRectangle>();
    r->setControlEvent(CArtInnerObj::HandleCenter, 100, 100);
    EXPECT_EQ(paint(r.get()).pixel(135, 135), qRgb(255, 255, 255));
    // Only region 1 carries the fill flag.
    r->SetRegionFillState(0, 1);
    EXPECT_EQ(r->m_fill, 0);
    EXPECT_EQ(r->GetRegionFillState(0), 1);
    EXPECT_EQ(r->GetRegionFillState(3), 3);
    r->SetRegionFillState(1, 1);
    const QColor inside = paint(r.get()).pixelColor(135, 135);
    EXPECT_GT(inside.blue(), 200);
    // A fill without red at alpha 143 leaves 255 - 143 = 112 of the white's red, between the
    // limits 90 and 140.
    EXPECT_LT(inside.red(), 140);
    EXPECT_GT(inside.red(), 90); // alpha 143 over white
    // The outline and the interior are the two clickable paths.
    EXPECT_EQ(r->FindPickSlot(135, 135), 1);
    EXPECT_EQ(r->FindPickSlot(100, 135), 0);
}

TEST(PlaneRectangle, OlderCanvasRectangleTakesItsAdjustersOnlyWithBaseInformation) {
    // Corners A0 (10, 20), A1 (10, 60), A2 (110, 60), A3 (110, 20): 100 x 40 about (60, 40).
    const QString older = QStringLiteral("<KpRectangle Adjusters=\"10,20,10,60,110,60,110,20,\" NeedFill=\"1\"/>");
    auto r = make<CKpMath2DRectangle>();
    readXml(r.get(), older);
    // The sides come from the corner distances, 110 - 10 = 100 and 60 - 20 = 40, and the origin is
    // the first corner, not the middle of the figure.
    EXPECT_EQ(r->m_mw, 100);
    EXPECT_EQ(r->m_mh, 40);
    EXPECT_EQ(r->m_originX, 10);
    EXPECT_EQ(r->m_originY, 20);
    EXPECT_EQ(r->m_fill, 1);
    auto plain = make<CKpMath2DRectangle>();
    readXml(plain.get(), older, LoadFileOption(0));
    EXPECT_EQ(plain->m_mw, 70);
    EXPECT_EQ(plain->m_mh, 70);
    EXPECT_EQ(plain->m_fill, 0);
}

// What the item list's AddRectangle does: RectLeft, RectTop, w and h by
// name; the rectangle's corner lands on the place given.
TEST(PlaneRectangle, NamedPropertiesPlaceTheCornerWhereTheItemListAsks) {
    kp::ComPtr<IKpPrimitiveItem> item;
    ASSERT_EQ(kp::numerion::CreateMathItem(QStringLiteral("KpMath2DRectangle"), kp::iidOf<IKpPrimitiveItem>(),
                                           item.putVoid()),
              S_OK);
    kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(item.get());
    ASSERT_TRUE(dispatch);
    auto put = [&](const char* name, const KpVariant& value) {
        const QString n = QString::fromLatin1(name);
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
        return kp::putProperty(dispatch.get(), id, value);
    };
    EXPECT_EQ(put("RectLeft", KpVariant::fromR4(200)), S_OK);
    EXPECT_EQ(put("RectTop", KpVariant::fromR4(150)), S_OK);
    EXPECT_EQ(put("w", KpVariant::fromI4(120)), S_OK);
    EXPECT_EQ(put("h", KpVariant::fromI4(50)), S_OK);
    void* object = nullptr;
    item->GetCOMObj(&object);
    // GetCOMObj hands out an untyped pointer, so the cast holds only while the type name above
    // makes this very class.
    auto* r = static_cast<CKpMath2DRectangle*>(object);
    QTransform m;
    item->GetItemMatrix(&m);
    // The place asked for is on the canvas, while m_originX and m_originY lie within the item, so
    // the origin goes through the item matrix before it is compared; the tolerance of 1 leaves
    // room for rounding.
    const QPointF corner = m.map(QPointF(r->m_originX, r->m_originY));
    EXPECT_NEAR(corner.x(), 200, 1.0);
    EXPECT_NEAR(corner.y(), 150, 1.0);
    EXPECT_EQ(r->m_mw, 120);
    EXPECT_EQ(r->m_mh, 50);
    // A later height keeps the corner where it is.
    EXPECT_EQ(put("h", KpVariant::fromI4(80)), S_OK);
    EXPECT_EQ(m.map(QPointF(r->m_originX, r->m_originY)), corner);
}

// --- parallelogram -------------------------------------------------------------------------------

TEST(PlaneParallelogram, CornersBoundsHandlesAndTilt) {
    auto p = make<CKpMath2DParallelogram>();
    // Mw and Mh are half sides about the origin, and d shifts the top to the right and the bottom
    // to the left. With 70 and 20 the top runs from -70 + 20 = -50 to 70 + 20 = 90 and the bottom
    // from -70 - 20 = -90 to 70 - 20 = 50. The bounds add 5 to the widest x, 90.
    EXPECT_EQ(p->Corners(), (QList<QPoint>{{-50, -70}, {-90, 70}, {50, 70}, {90, -70}}));
    EXPECT_RECT(p->getMinRect(), -95, -75, 95, 75);
    // Handle 2 is the top-left corner at x = -Mw + d, so x = -100 gives d = -100 + 70 = -30; y is
    // not used.
    p->setControlEvent(2, -100, 555);
    EXPECT_EQ(p->m_d, -30);
    // x = 70 would make d = 70 + 70 = 140, twice Mw, and is refused, as put_d(140) is further
    // down.
    p->setControlEvent(2, 70, 0); // x equal to Mw
    EXPECT_EQ(p->m_d, -30);
    p->setControlEvent(0, 0, 9);
    p->setControlEvent(1, 9, 0);
    EXPECT_EQ(p->m_mw, 70);
    EXPECT_EQ(p->m_mh, 70);
    p->setControlEvent(1, 5, 40);
    EXPECT_EQ(p->m_mh, 40);
    // handle 1 sits at the middle of the bottom side.
    EXPECT_EQ(p->m_controlX[1], 30);
    EXPECT_EQ(p->m_controlY[1], 40);
    // A tilt of twice the half length keeps d, but notifies.
    p->m_requiresSave = false;
    EXPECT_EQ(p->put_d(140), S_OK);
    EXPECT_EQ(p->m_d, -30);
    EXPECT_TRUE(p->m_requiresSave);
    EXPECT_EQ(p->put_d(-30), E_FAIL);
}

TEST(PlaneParallelogram, WritesItsTiltAndReadsOnlyItsOwnElement) {
    auto p = make<CKpMath2DParallelogram>();
    const QString xml = xmlOf(p.get());
    for (const char* attribute : {"ArtObj_Width=\"1\"", "ArtObj_Mode=\"0\"", "ArtObj_Fill=\"0\"", "ArtObj_Drew=\"20\"",
                                  "ArtObj_Mw=\"70\"", "ArtObj_Mh=\"70\""})
        EXPECT_TRUE(xml.contains(QLatin1String(attribute))) << attribute << qPrintable(xml);
    EXPECT_FALSE(xml.contains(QLatin1String("LineColor")));
    p->m_d = -11;
    auto again = make<CKpMath2DParallelogram>();
    readXml(again.get(), xmlOf(p.get()));
    EXPECT_EQ(again->m_d, -11);
    auto other = make<CKpMath2DParallelogram>();
    // The text still holds a tilt of -11 and only the element's name differs; this reader passes
    // it over, and the tilt of a new item, 20, stays.
    QString renamed = xmlOf(p.get());
    renamed.replace(QLatin1String("KpMath2DParallelogram"), QLatin1String("KpMath2DRhombus"));
    readXml(other.get(), renamed);
    EXPECT_EQ(other->m_d, 20);
}

// --- rhombus and trapezoid --------------------------------------------------------------------------

TEST(PlaneRhombusTrapezoid, CornersBoundsAndHandleDrags) {
    auto r = make<CKpMath2DRhombus>();
    EXPECT_EQ(r->Corners(), (QList<QPoint>{{30, 0}, {60, 30}, {30, 60}, {0, 30}}));
    EXPECT_RECT(r->getMinRect(), -5, -5, 65, 65);
    // Handle 1 sets only the right side. With right at -20 and left at 0 the middle is (0 - 20) /
    // 2 = -10, and the corners keep their places in the list although the right one now lies left
    // of the left one.
    r->setControlEvent(1, -20, 77);
    EXPECT_EQ(r->Corners(), (QList<QPoint>{{-10, 0}, {-20, 30}, {-10, 60}, {0, 30}}));
    r->m_left = 0, r->m_right = 61;
    EXPECT_EQ(r->Corners()[0], QPoint(30, 0));

    auto t = make<CKpMath2DTrapezoid>();
    // m_left and m_right are half lengths here, not edges: m_left = 30 gives a top from -30 to 30
    // and m_right = 60 a bottom from -60 to 60, both about x = 0.
    EXPECT_EQ(t->Corners(), (QList<QPoint>{{-30, -30}, {30, -30}, {60, 30}, {-60, 30}}));
    EXPECT_RECT(t->getMinRect(), -65, -35, 65, 35);
    // A negative x is refused as a half length. The second drag takes x = 45 and ignores its y, so
    // the top stays at -30.
    t->setControlEvent(1, -5, -30);
    EXPECT_EQ(t->m_left, 30);
    t->setControlEvent(1, 45, 0);
    EXPECT_EQ(t->m_left, 45);
    EXPECT_EQ(t->m_top, -30);
    // Handle -1 moves neither figure; it refreshes the handle lists.
    for (CArtInnerObj* art : {static_cast<CArtInnerObj*>(r.get()), static_cast<CArtInnerObj*>(t.get())}) {
        art->setControlEvent(CArtInnerObj::HandleCenter, 300, 300);
    }
    EXPECT_EQ(r->m_originX, 0);
    EXPECT_EQ(t->m_originY, 0);
    EXPECT_EQ(t->m_controlX[1], 45);
    int32_t x = 0, y = 0;
    t->getControlEvent(3, &x, &y);
    EXPECT_EQ(QPoint(x, y), QPoint(0, 30));
}

TEST(PlaneRhombusTrapezoid, DefaultTrapezoidWritesItsValuesAfterTheColoursAndFillsBlue) {
    auto t = make<CKpMath2DTrapezoid>();
    const QString xml = xmlOf(t.get());
    const qsizetype colours = xml.indexOf(QLatin1String("<ArtObj_LineColor"));
    ASSERT_GT(colours, 0) << qPrintable(xml);
    EXPECT_LT(xml.indexOf(QLatin1String("<ArtObj_FillColor")), colours);
    for (const char* attribute : {"ArtObj_Width=\"1\"", "ArtObj_Mode=\"0\"", "ArtObj_Fill=\"0\"", "ArtObj_Left=\"30\"",
                                  "ArtObj_Top=\"-30\"", "ArtObj_Right=\"60\"", "ArtObj_Bottom=\"30\""})
        EXPECT_TRUE(xml.contains(QLatin1String(attribute))) << attribute << qPrintable(xml);
    // The reader takes any element name; the stored width reaches the outline.
    QString wide = xml;
    wide.replace(QLatin1String("ArtObj_Width=\"1\""), QLatin1String("ArtObj_Width=\"5\""));
    wide.replace(QLatin1String("KpMath2DTrapezoid"), QLatin1String("Whatever"));
    auto again = make<CKpMath2DTrapezoid>();
    readXml(again.get(), wide);
    EXPECT_EQ(again->m_lineWidth, 5);
    // No paint has run yet, so the width must reach region 0 while the text is being read.
    EXPECT_EQ(again->m_fillRegions[0].m_outlineWidth, 5);
    EXPECT_EQ(again->put_IsFill<CKpMath2DTrapezoid::DispIsFill>(VARIANT_FALSE), E_FAIL);
    EXPECT_EQ(again->put_IsFill<CKpMath2DTrapezoid::DispIsFill>(VARIANT_TRUE), S_OK);
    again->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    again->m_originX = again->m_originY = 100;
    const QColor inside = paint(again.get()).pixelColor(100, 100);
    EXPECT_GT(inside.blue(), 200);
    EXPECT_LT(inside.red(), 140);
}

// --- plane figure ---------------------------------------------------------------------------------

TEST(PlaneFigure, CornerHandlesSlideWholeSidesAndTheMiddleOneStretches) {
    struct Case {
        const char* name;
        int handle;
        QPoint to;
        QPoint p[5];
    };
    // The points are top-left, top-right, middle of the right side, bottom-right and bottom-left.
    // Handle 0 at (80, -20) moves both top points by (30, -20), and the middle is worked out again
    // as ((330 + 250) / 2, (-20 + 100) / 2) = (290, 40). Handle 2 takes only x: 25 more moves the
    // whole right side by 25.
    const Case cases[] = {
        {"top-left", 0, {80, -20}, {{80, -20}, {330, -20}, {290, 40}, {250, 100}, {0, 100}}},
        {"middle, y ignored", 2, {300, 999}, {{50, 0}, {325, 0}, {300, 50}, {275, 100}, {0, 100}}},
        {"bottom-left", 4, {10, 120}, {{50, 0}, {300, 0}, {280, 60}, {260, 120}, {10, 120}}},
        {"move handle", -1, {10, 120}, {{50, 0}, {300, 0}, {275, 50}, {250, 100}, {0, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = make<CKpMath2DPlane>();
        f->setControlEvent(c.handle, c.to.x(), c.to.y());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(f->pt(i), c.p[i]) << i;
        EXPECT_EQ(f->m_originX, 0);
    }
    auto f = make<CKpMath2DPlane>();
    EXPECT_RECT(f->getMinRect(), -5, -5, 305, 105);
    // The middle point is not a corner of the path, which goes from the second point straight to
    // the fourth and closes at the first.
    EXPECT_EQ(recordNodes(f.get(), 1), asF({{50, 0}, {300, 0}, {250, 100}, {0, 100}, {50, 0}}));
    f->setPt(1, QPoint(301, 0));
    // The drag puts handle 3 where it already is, which still works out the middle again: (301 +
    // 250) / 2 = 275.5 is cut to 275.
    f->setControlEvent(3, 250, 100);
    EXPECT_EQ(f->pt(2), QPoint(275, 50));
    f->UpdateBoundPoints();
    // Stored with its five points and read back the same.
    const QString xml = xmlOf(f.get());
    // The names count from 1 here, so ArtObj_Point5 is pt(4); those of the quadrilateral count
    // from 0 and end at ArtObj_Point3.
    EXPECT_TRUE(xml.contains(QLatin1String("<ArtObj_Point5"))) << qPrintable(xml);
    auto again = make<CKpMath2DPlane>();
    readXml(again.get(), xml);
    EXPECT_EQ(again->pt(1), QPoint(301, 0));
    EXPECT_EQ(xmlOf(again.get()).toStdString(), xml.toStdString());
}

// --- free quadrilateral and pentagon -------------------------------------------------------------------

TEST(PlaneFreePolygon, BoundsAndTheSameInteriorForEitherOrder) {
    auto q = make<CKpMath2DQuadrangle>();
    EXPECT_RECT(q->getMinRect(), -5, -105, 105, 5);
    auto p = make<CKpMath2DPentagon>();
    EXPECT_RECT(p->getMinRect(), -5, -125, 125, 45);
    const QPoint corners[4] = {{0, 0}, {20, -100}, {80, -100}, {100, 0}};
    QPainterPath interiors[2];
    for (int order = 0; order < 2; ++order) {
        auto item = make<CKpMath2DQuadrangle>();
        for (int i = 0; i < 4; ++i)
            item->setVertex(i, corners[order == 0 ? i : 3 - i]);
        // recordNodes runs first and paints, so m_shape is built by the time it is read; an empty
        // result is handed on as a null path. The copy has to be made here, as item ends with this
        // round.
        interiors[order] = filled(recordNodes(item.get(), 1).isEmpty() ? nullptr : item->m_fillRegions[1].m_shape);
        EXPECT_EQ(recordNodes(item.get(), 1).size(), 5);
    }
    // The probes sit close to the slanted sides: at y = -10 the left side is at x = 2, so (5, -10)
    // is inside; at y = -5 the right side is at x = 99, so (95, -5) is too. The last two lie
    // outside.
    for (const QPointF probe : {QPointF(50, -50), QPointF(5, -10), QPointF(95, -5), QPointF(-5, -50), QPointF(50, -101)})
        EXPECT_EQ(interiors[0].contains(probe), interiors[1].contains(probe)) << probe.x() << "," << probe.y();
    // Two empty paths would agree on every probe, so one point has to be known to lie inside.
    EXPECT_TRUE(interiors[0].contains(QPointF(50, -50)));
    EXPECT_EQ(p->put_IsFill<CKpMath2DPentagon::DispIsFill>(VARIANT_TRUE), S_OK);
    EXPECT_EQ(p->put_IsFill<CKpMath2DPentagon::DispIsFill>(VARIANT_TRUE), E_FAIL);
    EXPECT_EQ(p->m_fill, 1);
}

TEST(PlaneFreePolygon, WritesItsPointsAndReadsTheOlderShapes) {
    auto q = make<CKpMath2DQuadrangle>();
    const QString xml = xmlOf(q.get());
    for (const char* part : {"<ArtObj_Color", "<ArtObj_Point0", "<ArtObj_Point3", "ArtObj_Width=\"1\"",
                             "ArtObj_Mode=\"0\"", "ArtObj_Fill=\"0\""})
        EXPECT_TRUE(xml.contains(QLatin1String(part))) << part << qPrintable(xml);
    EXPECT_FALSE(xml.contains(QLatin1String("<ArtObj_Point4")));
    // An older rhombus with four adjusters and a render property.
    auto source = make<CKpMath2DQuadrangle>();
    // The render property is set on a live item and cut out of its XML, so the older shape below
    // carries it in the form that the writer really produces.
    kp::ComPtr<IKpRenderProperty> render = kp::query<IKpRenderProperty>(static_cast<IKpPrimitiveItem*>(source.get()));
    ASSERT_TRUE(render);
    render->SetWidth(4);
    render->SetFillColor(0x80FF0000u);
    const QString sourceXml = xmlOf(source.get());
    const qsizetype open = sourceXml.indexOf(QStringLiteral("<RenderProperty"));
    ASSERT_GT(open, 0);
    QString renderXml = sourceXml.mid(open, sourceXml.indexOf(QStringLiteral("<ActionSettings")) - open);
    struct Case {
        const char* name;
        int dash, mode;
        LoadFileOption option;
    };
    // Dashes 4 and -1 both end as mode 3, while 1 stays 1. In the last row the dash is 1 as well,
    // but nothing is converted and the mode is 0.
    const Case cases[] = {{"dash 4", 4, 3, loadBaseInformation}, {"dash -1", -1, 3, loadBaseInformation},
                          {"dash 1", 1, 1, loadBaseInformation}, {"without base information", 1, 0, LoadFileOption(0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        render->SetDashStyle(c.dash);
        // The dash style was just changed, so the XML has to be taken anew for each row. The cut
        // relies on ActionSettings following RenderProperty in the text.
        const QString now = xmlOf(source.get());
        const qsizetype at = now.indexOf(QStringLiteral("<RenderProperty"));
        renderXml = now.mid(at, now.indexOf(QStringLiteral("<ActionSettings")) - at);
        const QString older = QStringLiteral("<KpRhombus Adjusters=\"10,10,60,0,110,10,60,20,\" NeedFill=\"1\">") +
                              renderXml + QStringLiteral("</KpRhombus>");
        auto r = make<CKpMath2DQuadrangle>();
        readXml(r.get(), older, c.option);
        if (c.option == loadBaseInformation) {
            EXPECT_EQ(r->vertex(0), QPoint(10, 10));
            EXPECT_EQ(r->vertex(2), QPoint(110, 10));
            EXPECT_EQ(r->vertex(3), QPoint(60, 20));
            EXPECT_EQ(r->m_fill, 1);
            EXPECT_EQ(r->m_lineWidth, 4);
            EXPECT_EQ(r->m_fillColor->getr(), 255);
        } else {
            EXPECT_EQ(r->vertex(1), QPoint(20, -100));
            EXPECT_EQ(r->m_fill, 0);
        }
        EXPECT_EQ(r->m_lineMode, c.mode);
    }
}

// --- regular polygon --------------------------------------------------------------------------------

TEST(PlaneRegularPolygon, NewPolygonsStandOnTheirLowestSide) {
    auto p = make<CKpMath2DPolygon>();
    EXPECT_EQ(p->first(), QPoint(100, 0));
    // The bounds are those of the circle around the corners: the leftmost corner of this pentagon
    // is only at 100 * cos(144 degrees) = -81, yet the left bound is -105.
    EXPECT_RECT(p->getMinRect(), -105, -105, 105, 105);
    EXPECT_EQ(p->Corners().size(), 5);
    EXPECT_EQ(p->Corners()[0], QPoint(100, 0));
    // The first corner is the right end of the bottom side, at 90 - 180 / sides degrees on a
    // circle of radius 100, with y growing downwards. For 3 sides that is 30 degrees: (86.6, 50),
    // rounded to (87, 50); for 6 it is 60 degrees: (50, 87).
    const struct {
        const char* type;
        int sides;
        QPoint first;
    } cases[] = {{"KpMath2DNormalTrilateral", 3, {87, 50}},  {"KpMath2DNormalQuadrilateral", 4, {71, 71}},
                 {"KpMath2DNormalPentagon", 5, {59, 81}},    {"KpMath2DNormalHexagon", 6, {50, 87}},
                 {"KpMath2DNormalHeptagon", 7, {43, 90}},    {"KpMath2DNormalOctagon", 8, {38, 92}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        kp::ComPtr<IKpPrimitiveItem> item;
        ASSERT_EQ(kp::numerion::CreateMathItem(QString::fromLatin1(c.type), kp::iidOf<IKpPrimitiveItem>(), item.putVoid()),
                  S_OK);
        void* object = nullptr;
        item->GetCOMObj(&object);
        auto* polygon = static_cast<CKpMath2DPolygon*>(object);
        EXPECT_EQ(polygon->m_sides, c.sides);
        EXPECT_EQ(polygon->first(), c.first);
        QString type;
        item->get_Type(&type);
        EXPECT_EQ(type, QString::fromLatin1(c.type));
        kp::ComPtr<IKpPrimitiveItem> copy;
        // These kinds share one class, so the type name belongs to the single item and has to be
        // carried over to the copy.
        ASSERT_EQ(item->Clone(5, 5, copy.put()), S_OK);
        copy->get_Type(&type);
        EXPECT_EQ(type, QString::fromLatin1(c.type));
    }
    // The triangle's apex stands straight above the centre.
    auto triangle = make<CKpMath2DPolygon>();
    triangle->MakeNormalClass(QStringLiteral("KpMath2DNormalTrilateral"), 3);
    bool apex = false;
    for (const QPoint& v : triangle->Corners())
        apex = apex || (std::abs(v.x()) <= 1 && v.y() <= -99);
    EXPECT_TRUE(apex);
}

TEST(PlaneRegularPolygon, CirclesSidesAndTheTurningHandle) {
    auto p = make<CKpMath2DPolygon>();
    p->m_sides = 6;
    // Circle 2 switches on region 3 and leaves region 2 off. Region 3 holds the inscribed circle,
    // whose radius for this hexagon is 100 * cos(30 degrees) = 86.6.
    p->m_circle = 2;
    paint(p.get());
    EXPECT_FALSE(p->m_fillRegions[2].m_active);
    EXPECT_TRUE(p->m_fillRegions[3].m_active);
    EXPECT_EQ(int(p->Inradius()), 86);
    double far = 0;
    for (const QPointF& n : nodes(p->m_fillRegions[3].m_shape))
        far = std::max(far, std::hypot(n.x(), n.y()));
    EXPECT_NEAR(far, 86, 1.0);
    // ln outside 3 to 100 is not taken but answers S_OK; the same value E_FAIL.
    EXPECT_EQ(p->put_ln(2), S_OK);
    EXPECT_EQ(p->put_ln(101), S_OK);
    EXPECT_EQ(p->m_sides, 6);
    EXPECT_EQ(p->put_ln(6), E_FAIL);
    // Handle 0 dragged to the other side turns the polygon by 180 degrees.
    const QList<QPoint> before = p->Corners();
    p->setControlEvent(0, -100, 0);
    const QList<QPoint> after = p->Corners();
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(after[i].x(), -before[i].x(), 1) << i;
        EXPECT_NEAR(after[i].y(), -before[i].y(), 1) << i;
    }
    EXPECT_RECT(p->getMinRect(), -105, -105, 105, 105);
}

TEST(PlaneRegularPolygon, StorageKeepsTheSidesWithinOneToAHundred) {
    auto p = make<CKpMath2DPolygon>();
    const QString xml = xmlOf(p.get());
    for (const char* attribute : {"ArtObj_Ln=\"5\"", "ArtObj_DisplayCircle=\"0\"", "ArtObj_Width=\"1\"",
                                  "ArtObj_Mode=\"0\"", "ArtObj_Fill=\"0\""})
        EXPECT_TRUE(xml.contains(QLatin1String(attribute))) << attribute << qPrintable(xml);
    auto again = make<CKpMath2DPolygon>();
    readXml(again.get(), xml);
    EXPECT_EQ(xmlOf(again.get()).toStdString(), xml.toStdString());
    // A stored count is clamped to 1 to 100, a wider range than put_ln takes, and a missing one
    // counts as 1, not as the 5 of a new polygon.
    const struct {
        const char* ln;
        int sides;
    } cases[] = {{nullptr, 1}, {"0", 1}, {"-5", 1}, {"2147483647", 100}, {"7", 7}};
    for (const auto& c : cases) {
        QString text = xml;
        text.replace(QLatin1String("ArtObj_Ln=\"5\""), c.ln ? QStringLiteral("ArtObj_Ln=\"%1\"").arg(c.ln) : QString());
        auto read = make<CKpMath2DPolygon>();
        readXml(read.get(), text);
        EXPECT_EQ(read->m_sides, c.sides) << (c.ln ? c.ln : "missing");
        paint(read.get());
        EXPECT_TRUE(pathFinite(read->m_fillRegions[0].m_shape));
    }
    // No "ArtObj_Ln": the vertex path holds the first vertex only.
    QString one = xml;
    one.remove(QLatin1String("ArtObj_Ln=\"5\""));
    auto single = make<CKpMath2DPolygon>();
    readXml(single.get(), one);
    EXPECT_EQ(recordNodes(single.get(), 1), asF({{100, 0}, {100, 0}}));
}

// --- all kinds ------------------------------------------------------------------------------------------

TEST(PlaneFilledFigures, DamagedStoredItemsKeepTheirDefaultsAndPaint) {
    // Each text goes to all eight kinds, so a figure also meets elements that belong to others.
    // The checks after the loop pick texts 0, 3 and 5 by index, so a new text has to go at the
    // end.
    const char* const texts[] = {
        R"(<KpMath2DRectangle ArtObj_Mw="1000000000" ArtObj_Mh="-1000000000" ArtObj_Mr="1000000000" ArtObj_Type="1"/>)",
        R"(<KpMath2DRectangle ArtObj_Width="abc" artobject="!!!"/>)",
        R"(<KpRectangle Adjusters="1,2,"/>)",
        R"(<KpRhombus Adjusters="5,5,"/>)",
        R"(<KpMath2DQuadrangle><ArtObj_Point0 x="7" y="7"/><ArtObj_Point1 x="7" y="7"/><ArtObj_Point2 x="7" y="7"/><ArtObj_Point3 x="7" y="7"/></KpMath2DQuadrangle>)",
        R"(<KpMath2DPolygon ArtObj_Ln="2147483647"><ArtObj_Point x="1000000000" y="1000000000"/></KpMath2DPolygon>)",
        R"(<KpMath2DTrapezoid ArtObj_Left="1000000000" ArtObj_Right="-1000000000" ArtObj_Top="x"/>)",
        R"(<KpMath2DParallelogram ArtObj_Mw="1000000000" ArtObj_Drew="-1000000000"/>)",
        R"(<KpMath2DPlane><ArtObj_Point1 x="1000000000"/></KpMath2DPlane>)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto check = [&](auto item) {
            readXml(item.get(), QString::fromUtf8(text));
            paint(item.get());
            for (const FillRegion& r : item->m_fillRegions)
                EXPECT_TRUE(pathFinite(r.m_shape));
            // Whatever was read, the handle list must have as many entries as getControlCount
            // says, since handles are looked up by index.
            EXPECT_EQ(item->m_controlX.size(), item->getControlCount());
        };
        check(make<CKpMath2DRectangle>());
        check(make<CKpMath2DParallelogram>());
        check(make<CKpMath2DRhombus>());
        check(make<CKpMath2DTrapezoid>());
        check(make<CKpMath2DPlane>());
        check(make<CKpMath2DQuadrangle>());
        check(make<CKpMath2DPentagon>());
        check(make<CKpMath2DPolygon>());
    }
    // Sizes beyond any figure are refused: the defaults stay.
    auto r = make<CKpMath2DRectangle>();
    readXml(r.get(), QString::fromUtf8(texts[0]));
    EXPECT_EQ(r->m_mw, 70);
    EXPECT_EQ(r->m_radius, 10);
    auto p = make<CKpMath2DPolygon>();
    readXml(p.get(), QString::fromUtf8(texts[5]));
    // The far point is refused and the old one stays, but the number of sides is clamped to 100
    // and not refused.
    EXPECT_EQ(p->first(), QPoint(100, 0));
    EXPECT_EQ(p->m_sides, 100);
    auto few = make<CKpMath2DQuadrangle>();
    readXml(few.get(), QString::fromUtf8(texts[3]));
    EXPECT_EQ(few->vertex(1), QPoint(20, -100));
}

TEST(PlaneFilledFigures, EveryKindIsMadeByItsTypeNameWithItsCopyAndMirror) {
    const char* const types[] = {"KpMath2DRectangle", "KpRectangle",  "KpMath2DParallelogram", "KpMath2DRhombus",
                                 "KpMath2DTrapezoid", "KpMath2DPlane", "KpMath2DQuadrangle",   "KpMath2DPentagon",
                                 "KpMath2DPolygon"};
    for (const char* name : types) {
        SCOPED_TRACE(name);
        const char16_t* type = kp::numerion::MathTypeOfName(QString::fromLatin1(name));
        ASSERT_NE(type, nullptr);
        kp::ComPtr<IKpPrimitiveItem> item;
        ASSERT_EQ(kp::numerion::CreateMathItem(QString::fromUtf16(type), kp::iidOf<IKpPrimitiveItem>(), item.putVoid()),
                  S_OK);
        kp::ComPtr<IKpPrimitiveItem> mirrored;
        ASSERT_EQ(item->Mirror(Left, 300, 0, mirrored.put()), S_OK);
        QTransform m;
        mirrored->GetItemMatrix(&m);
        EXPECT_LT(m.m11(), 0);
        QString made, copied;
        item->get_Type(&made);
        mirrored->get_Type(&copied);
        EXPECT_EQ(copied, made);
        EXPECT_EQ(xmlOf(mirrored.get()).contains(QLatin1String("TransformMatrix")), true);
    }
}

// At 200% zoom a filled figure covers the doubled place.
TEST(PlaneFilledFigures, PaintAtDoubleZoomCoversTheDoubledPlace) {
    auto t = make<CKpMath2DTrapezoid>();
    t->m_originX = t->m_originY = 80;
    t->m_fill = 1;
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter lives in a block of its own, so that painting has ended before the pixels
        // are read.
        QPainter painter(&image);
        painter.scale(2, 2);
        // The area is given in the figure's units: 400 pixels at scale 2 are 200.
        static_cast<IKpPrimitiveItem*>(t.get())->PerformItemPaint(&painter, 0, 0, 200, 200);
    }
    // The trapezoid spans x -60..60 and y -30..30 about (80, 80).
    EXPECT_GT(image.pixelColor(160, 160).blue(), 200);
    EXPECT_LT(image.pixelColor(160, 160).red(), 140);
    // About the centre the right side runs from (30, -30) to (60, 30). At y = 25 it is at x =
    // 57.5, so 55 is inside; at y = -25 it is at 32.5, so 40 is outside.
    EXPECT_LT(image.pixelColor(160 + 2 * 55, 160 + 2 * 25).red(), 140); // near the bottom-right corner
    EXPECT_EQ(image.pixel(160 + 2 * 40, 160 - 2 * 25), qRgb(255, 255, 255)); // beside the slanted top-right side
}
