// The triangle and the measured triangle: the circumscribed and inscribed
// circles and their share of the bounds, degenerate triangles, dashed
// circles, the older canvas triangle, the measured triangle's labels, its
// kinds' handles and shape rules, scaling, storage and damaged stored items.
#include "PlaneTestKit.h"
#include "plugins/mathematics/plane/KpMath2DFigureParts.h"
#include "plugins/mathematics/plane/KpMath2DGeoTriangle.h"
#include "plugins/mathematics/plane/KpMath2DTriangle.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

using namespace planekit;

namespace {

// Makes triangle items, changes them through property puts, handle drags or stored XML, and checks
// the fields, paths and label texts that result. Both item classes hold their vertices relative to
// an origin, while the handles in m_controlX and m_controlY are canvas positions, so comparing the
// two means adding the origin cut to whole numbers by TruncClamp. The paths in m_fillRegions are
// looked at after a paint, so a put is followed by a new paint before its circles or dashes are
// checked. Vertices, angles and labels are read straight after the put. The fixture holds no
// state; it has the GUI application ready before a test body makes or paints an item.
struct PlaneTriangle : ::testing::Test {
    void SetUp() override { kptest::ensureGuiApp(); }
};

// The integer box of a path's points.
QRect boxOf(const ArtVpath* p) {
    // The limits start inside out, so the first point sets all four of them. A null path or one
    // with no points leaves them that way, which the return below turns into an empty rectangle.
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    for (; p && p->code != ART_END; ++p) {
        l = std::min(l, p->x), r = std::max(r, p->x), t = std::min(t, p->y), b = std::max(b, p->y);
    }
    // toAlignedRect rounds outward to whole pixels, so a box can come out wider than the path
    // itself. The callers allow for this with a tolerance of 1 on centres and 2 on widths.
    return l > r ? QRect() : QRectF(QPointF(l, t), QPointF(r, b)).toAlignedRect();
}

// The texts are read as UTF-8 because the expected angle labels contain a degree sign.
QStringList strings(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

} // namespace

TEST_F(PlaneTriangle, TheDefaultTrianglesCirclesSitWhereTheyShould) {
    // A right triangle with legs of 120. Its circumscribed circle is centred on the middle of the
    // longest side, (60, -60), with radius 60 * sqrt(2) = 84.85, cut to 84. The inscribed radius
    // is (120 + 120 - 169.71) / 2 = 35.15, cut to 35. Truncation goes toward zero, so -35.15
    // becomes -35 and not -36.
    const QPoint v[3] = {{0, 0}, {0, -120}, {120, 0}};
    const kp::plane::TriangleCircles c = kp::plane::CirclesOf(v);
    ASSERT_TRUE(c.circumExists);
    ASSERT_TRUE(c.inExists);
    EXPECT_EQ(kp::plane::TruncClamp(c.circumCentre.x()), 60);
    EXPECT_EQ(kp::plane::TruncClamp(c.circumCentre.y()), -60);
    EXPECT_EQ(kp::plane::TruncClamp(c.circumRadius), 84);
    EXPECT_EQ(kp::plane::TruncClamp(c.inCentre.x()), 35);
    EXPECT_EQ(kp::plane::TruncClamp(c.inCentre.y()), -35);
    EXPECT_EQ(kp::plane::TruncClamp(c.inRadius), 35);
    // The painted circles have those boxes.
    auto t = make<CKpMath2DTriangle>();
    // The value 3 asks for both circles; 1 is the circumscribed one alone, 2 the inscribed one
    // alone and 0 neither.
    t->put_circle(3);
    paint(t.get());
    const QRect circum = boxOf(t->m_fillRegions[CKpMath2DTriangle::Circumcircle].m_shape);
    EXPECT_NEAR(circum.center().x(), 60, 1);
    EXPECT_NEAR(circum.width(), 2 * 84, 2);
    const QRect in = boxOf(t->m_fillRegions[CKpMath2DTriangle::Incircle].m_shape);
    EXPECT_NEAR(in.center().y(), -35, 1);
    EXPECT_NEAR(in.width(), 2 * 35, 2);
}

TEST_F(PlaneTriangle, DegenerateTrianglesDrawTheirOutlineAndNoCircle) {
    // The fourth case lies on one line, but its sides are 1, 4 and 5 times sqrt(145), so rounding
    // can leave a tiny area where the exact one is zero. The last case is a real triangle, not a
    // flat one: its coordinates differ by up to 2e9, which fits an int, but the squares of such
    // differences do not, and here too no circle is expected.
    const struct {
        const char* name;
        QPoint v[3];
    } cases[] = {{"collinear", {{0, 0}, {50, 50}, {100, 100}}},
                 {"coincident", {{7, 7}, {7, 7}, {7, 7}}},
                 {"two coincide", {{0, 0}, {0, 0}, {90, 10}}},
                 {"collinear with sides that are not whole", {{0, 0}, {1, 12}, {5, 60}}},
                 {"1e9 apart", {{-1000000000, 0}, {0, -1000000000}, {1000000000, 0}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = make<CKpMath2DTriangle>();
        for (int i = 0; i < 3; ++i)
            t->setVertex(i, c.v[i]);
        t->put_circle(3);
        // Line mode 0 is solid; a different mode puts the line pattern code through the same
        // vertices.
        t->put_linemode(1);
        paint(t.get());
        for (const FillRegion& r : t->m_fillRegions)
            EXPECT_TRUE(pathFinite(r.m_shape));
        // A circle that cannot be drawn leaves a null shape, not an empty path, even though
        // put_circle(3) asked for both. The outline must still be there.
        EXPECT_EQ(t->m_fillRegions[CKpMath2DTriangle::Circumcircle].m_shape, nullptr);
        EXPECT_EQ(t->m_fillRegions[CKpMath2DTriangle::Incircle].m_shape, nullptr);
        EXPECT_NE(t->m_fillRegions[CKpMath2DTriangle::Outline].m_shape, nullptr);
        // The measured triangle writes no NaN for the same vertices.
        auto g = make<CKpMath2DGeoTriangle>();
        for (int i = 0; i < 3; ++i)
            g->setVertex(i, c.v[i]);
        paint(g.get());
        for (const QString& label : g->AngleLabels() + g->SideLabels())
            EXPECT_FALSE(label.contains(QLatin1String("nan"), Qt::CaseInsensitive)) << qPrintable(label);
    }
    // A straight angle whose cosine comes out a little below -1 reads 180.
    auto straight = make<CKpMath2DGeoTriangle>();
    // Vertex 0 stays at (0, 0), so the squared sides are 26, 104 and 234. The cosine at vertex 1
    // is (26 + 104 - 234) / (2 * sqrt(26) * sqrt(104)) = -104 / 104 = -1. Rounding can push that
    // just past -1, where acos gives NaN, so the value has to be limited before the angle is
    // taken.
    straight->setVertex(1, QPoint(1, 5));
    straight->setVertex(2, QPoint(3, 15));
    EXPECT_EQ(straight->AngleLabels(), strings({"0.0°", "180.0°", "0.0°"}));
}

TEST_F(PlaneTriangle, OnlyTheCircumscribedCircleWidensTheBounds) {
    auto t = make<CKpMath2DTriangle>();
    // Vertices (0, 0), (0, -120), (120, 0): 20 beyond them.
    const KpArtRect plain = t->getMinRect();
    EXPECT_EQ(plain.left, -20);
    EXPECT_EQ(plain.top, -140);
    EXPECT_EQ(plain.right, 140);
    EXPECT_EQ(plain.bottom, 20);
    // The inscribed circle lies inside the triangle and so cannot reach past the vertices; the
    // bounds have to stay as they were without it.
    t->put_circle(2);
    const KpArtRect inscribed = t->getMinRect();
    EXPECT_EQ(inscribed.left, plain.left);
    EXPECT_EQ(inscribed.bottom, plain.bottom);
    t->put_circle(1);
    // The circle about (60, -60) with radius 84 reaches x = -24 and y = 24.
    const KpArtRect circum = t->getMinRect();
    // The circle's own extent is 60 - 84 = -24, then the same margin of 20 as for the vertices,
    // and 1 more. On the right it is 60 + 84 = 144 in place of the vertex at 120.
    EXPECT_EQ(circum.left, -24 - 20 - 1);
    EXPECT_EQ(circum.bottom, 24 + 20 + 1);
    EXPECT_EQ(circum.right, 144 + 20 + 1);
}

TEST_F(PlaneTriangle, ADashedLineDashesBothCirclesAndOtherCircleValuesLeaveTheFlags) {
    auto t = make<CKpMath2DTriangle>();
    t->put_circle(3);
    paint(t.get());
    // The solid circles give the baseline counts. A dashed circle breaks into many separate
    // subpaths, so more than ten times the baseline shows dashing without fixing the exact number
    // of dashes.
    const int solid3 = subpaths(t->m_fillRegions[CKpMath2DTriangle::Circumcircle].m_shape);
    const int solid4 = subpaths(t->m_fillRegions[CKpMath2DTriangle::Incircle].m_shape);
    t->put_linemode(2);
    paint(t.get());
    EXPECT_GT(subpaths(t->m_fillRegions[CKpMath2DTriangle::Circumcircle].m_shape), solid3 * 10);
    EXPECT_GT(subpaths(t->m_fillRegions[CKpMath2DTriangle::Incircle].m_shape), solid4 * 10);
    EXPECT_TRUE(t->m_fillRegions[CKpMath2DTriangle::Circumcircle].m_active);
    t->put_circle(2);
    paint(t.get());
    EXPECT_FALSE(t->m_fillRegions[CKpMath2DTriangle::Circumcircle].m_active);
    EXPECT_TRUE(t->m_fillRegions[CKpMath2DTriangle::Incircle].m_active);
    // 7 is not one of the known values, so the flags stay as put_circle(2) left them. Its lowest
    // bits are both set, so code that tested bits instead of whole values would switch the
    // circumscribed circle back on here.
    t->put_circle(7);
    paint(t.get());
    EXPECT_FALSE(t->m_fillRegions[CKpMath2DTriangle::Circumcircle].m_active);
    EXPECT_TRUE(t->m_fillRegions[CKpMath2DTriangle::Incircle].m_active);
    // A fresh triangle shows neither circle.
    auto fresh = make<CKpMath2DTriangle>();
    paint(fresh.get());
    EXPECT_FALSE(fresh->m_fillRegions[CKpMath2DTriangle::Circumcircle].m_active);
    EXPECT_FALSE(fresh->m_fillRegions[CKpMath2DTriangle::Incircle].m_active);
}

TEST_F(PlaneTriangle, TheOlderCanvasTriangleSwapsItsFirstTwoAdjusters) {
    auto t = make<CKpMath2DTriangle>();
    // The list holds x,y pairs in canvas coordinates. The first pair (10, 20) becomes vertex 1 and
    // the second (30, 40) vertex 0, while the third keeps its place.
    readXml(t.get(), QStringLiteral("<KpTriangle Adjusters=\"10,20,30,40,50,60,\" NeedFill=\"1\"/>"));
    const QPoint o(kp::plane::TruncClamp(t->m_originX), kp::plane::TruncClamp(t->m_originY));
    EXPECT_EQ(t->vertex(0) + o, QPoint(30, 40));
    EXPECT_EQ(t->vertex(1) + o, QPoint(10, 20));
    EXPECT_EQ(t->vertex(2) + o, QPoint(50, 60));
    EXPECT_EQ(t->m_fill, 1);
    // Handles follow vertex order after the swap: handle 1 sits on vertex 1, whose canvas x is the
    // 10 of the first stored pair.
    EXPECT_EQ(t->m_controlX[1], 10);
    // Fewer than three adjusters keep the default vertices.
    auto short_ = make<CKpMath2DTriangle>();
    // Two pairs are not enough for a triangle, so none of them is used; vertex 1 is neither (10,
    // 20) nor relative to it but still the default.
    readXml(short_.get(), QStringLiteral("<KpTriangle Adjusters=\"10,20,30,40,\"/>"));
    EXPECT_EQ(short_->vertex(1), QPoint(0, -120));
}

TEST_F(PlaneTriangle, StoredTrianglesReadBackTheSameAndHostileValuesKeepDefaults) {
    auto t = make<CKpMath2DTriangle>();
    createByPen(t.get(), QPointF(100, 200), QPointF(100, 200));
    // Moves vertex 2 away from its default (120, 0), so that a reader that ignores the stored
    // vertices cannot pass.
    t->setControlEvent(2, 140, 30);
    t->UpdateBoundPoints();
    t->put_circle(3);
    t->put_IsFill(VARIANT_TRUE);
    const QString xml = xmlOf(t.get());
    EXPECT_TRUE(xml.contains(QStringLiteral("ArtObj_DisplayCircle=\"3\""))) << qPrintable(xml);
    auto again = make<CKpMath2DTriangle>();
    readXml(again.get(), xml);
    EXPECT_EQ(again->vertex(2), QPoint(140, 30));
    EXPECT_EQ(again->m_circle, 3);
    // Writing the item that was read must give the same text again. This also covers the
    // attributes that have no check of their own here.
    EXPECT_EQ(xmlOf(again.get()).toStdString(), xml.toStdString());

    auto g = make<CKpMath2DGeoTriangle>();
    createByPen(g.get(), QPointF(100, 200), QPointF(100, 200));
    g->put_itype(2);
    g->put_junit(1);
    g->put_bunit(QStringLiteral("dm"));
    const QString geo = xmlOf(g.get());
    auto other = make<CKpMath2DGeoTriangle>();
    readXml(other.get(), geo);
    EXPECT_EQ(other->m_kind, 2);
    EXPECT_EQ(other->m_angleUnit, 1);
    EXPECT_EQ(other->m_sideUnit, QStringLiteral("dm"));
    // The handle count belongs to the kind: the isosceles kind has two. A reader that restores the
    // kind but not its handles would fail here.
    EXPECT_EQ(other->getControlCount(), 2);
    EXPECT_EQ(xmlOf(other.get()).toStdString(), geo.toStdString());

    // These texts carry values out of range, numbers that are not numbers and too few adjusters.
    // Each one is read by both classes, so each class also meets element names that are not its
    // own.
    const char* const hostile[] = {
        R"(<KpMath2DTriangle ArtObj_DisplayCircle="7" ArtObj_Mode="12" ArtObj_Width="x"/>)",
        R"(<KpMath2DGeoTriangle ArtObj_Type="9" ArtObj_Unit1="-3" ArtObj_Mode="12" ArtObj_Prec="100000"/>)",
        R"(<KpTriangle Adjusters="1,2,"><RenderProperty Width="zz"/></KpTriangle>)",
        R"(<KpMath2DTriangle artobject="QUJD"/>)",
    };
    for (const char* text : hostile) {
        SCOPED_TRACE(text);
        auto a = make<CKpMath2DTriangle>();
        readXml(a.get(), QString::fromUtf8(text));
        // Switches both circles on after the read, so that their paths are computed from whatever
        // vertices the stored text left behind.
        a->put_circle(3);
        paint(a.get());
        EXPECT_GE(a->m_circle, 0);
        EXPECT_LE(a->m_lineMode, 3);
        for (const FillRegion& r : a->m_fillRegions)
            EXPECT_TRUE(pathFinite(r.m_shape));
        auto b = make<CKpMath2DGeoTriangle>();
        readXml(b.get(), QString::fromUtf8(text));
        paint(b.get());
        EXPECT_LE(b->m_kind, 3);
        EXPECT_LE(b->m_angleUnit, 1);
        // The handle positions must match the count of the kind in use, or code that walks the
        // handles by that count would run past the list.
        EXPECT_EQ(b->m_controlX.size(), b->getControlCount());
    }
    // Read again without the put_circle call, so the values that come from reading alone are
    // visible: circle 7 and line mode 12 both end as 0 and are not cut to the nearest allowed
    // value.
    auto a = make<CKpMath2DTriangle>();
    readXml(a.get(), QString::fromUtf8(hostile[0]));
    EXPECT_EQ(a->m_circle, 0);
    EXPECT_EQ(a->m_lineMode, 0);
    auto b = make<CKpMath2DGeoTriangle>();
    readXml(b.get(), QString::fromUtf8(hostile[1]));
    EXPECT_EQ(b->m_kind, 0);
    EXPECT_EQ(b->m_angleUnit, 0);
    auto c = make<CKpMath2DTriangle>();
    readXml(c.get(), QString::fromUtf8(hostile[2]));
    EXPECT_EQ(c->m_lineWidth, 1);
}

TEST_F(PlaneTriangle, TheMeasuredTriangleLabelsItsSidesAndAngles) {
    auto g = make<CKpMath2DGeoTriangle>();
    // The base is 240 long and the apex lies 120 from its middle, so each other side is 120 *
    // sqrt(2) = 169.7.
    EXPECT_EQ(g->SideLabels(), strings({"169.7cm", "169.7cm", "240.0cm"}));
    EXPECT_EQ(g->AngleLabels(), strings({"45.0°", "90.0°", "45.0°"}));
    // The text size goes with the sides: 8.49 is a twentieth of 169.7, and after scaling by 2 the
    // expected 16.97 is a twentieth of 339.4.
    EXPECT_NEAR(g->LabelPixelSize(), 8.49, 0.005);
    // Scaled by 2: the sides and the text double, the angles stay.
    ASSERT_EQ(g->Scale(0, 0, 2, 2, 0), S_OK);
    EXPECT_EQ(g->SideLabels(), strings({"339.4cm", "339.4cm", "480.0cm"}));
    EXPECT_EQ(g->AngleLabels(), strings({"45.0°", "90.0°", "45.0°"}));
    EXPECT_NEAR(g->LabelPixelSize(), 16.97, 0.005);
    // Radians with two decimals; an angle unit that names no text gets none.
    auto r = make<CKpMath2DGeoTriangle>();
    r->put_junit(1);
    // Two decimals of pi / 2 = 1.5708 give 1.57. With the unit -3 the number stays in radians and
    // just the unit text is dropped.
    r->put_jprec(2);
    EXPECT_EQ(r->AngleLabels().at(1), QStringLiteral("1.57Radian"));
    r->put_junit(-3);
    EXPECT_EQ(r->AngleLabels().at(1), QStringLiteral("1.57"));
    // The labels are painted, and hidden when switched off.
    auto shown = make<CKpMath2DGeoTriangle>();
    createByPen(shown.get(), QPointF(80, 200), QPointF(80, 200));
    // Red pixels stand for the labels. With both label switches off none may be left, which also
    // means that the outline adds no red of its own.
    EXPECT_FALSE(redBox(paint(shown.get())).isEmpty());
    shown->put_displaydistant(VARIANT_FALSE);
    shown->put_displayangle(VARIANT_FALSE);
    EXPECT_TRUE(redBox(paint(shown.get())).isEmpty());
}

TEST_F(PlaneTriangle, EachKindKeepsItsShapeUnderItsHandles) {
    // Equilateral: the base stays, the apex rises; one handle; all 60.
    auto e = make<CKpMath2DGeoTriangle>();
    ASSERT_EQ(e->put_itype(1), S_OK);
    EXPECT_EQ(e->vertex(0), QPoint(0, 0));
    EXPECT_EQ(e->vertex(2), QPoint(240, 0));
    // The height is 240 * sqrt(3) / 2 = 207.8, cut to 207.
    EXPECT_EQ(e->vertex(1), QPoint(120, -207));
    EXPECT_EQ(e->getControlCount(), 1);
    EXPECT_EQ(e->m_controlX.size(), 1);
    // The angles cannot come from the whole-number vertices: an apex at (120, -207) would give
    // about 59.9 degrees at the base and sides of 239.3 and 240. The equilateral kind must label
    // 60.0 and three equal sides regardless of that truncation.
    EXPECT_EQ(e->AngleLabels(), strings({"60.0°", "60.0°", "60.0°"}));
    const QStringList sides = e->SideLabels();
    EXPECT_EQ(sides.at(1), sides.at(0));
    EXPECT_EQ(sides.at(2), sides.at(0));
    // Dragging the apex turns the base; the shape rule lays it flat again.
    e->setControlEvent(0, 0, -240);
    EXPECT_NE(e->vertex(2).y(), e->vertex(0).y());
    EXPECT_NEAR(std::hypot(e->vertex(2).x(), e->vertex(2).y()), 240, 1);
    // The drag itself leaves the base tilted; it is this put that applies the shape rule and
    // brings vertex 2 level with vertex 0.
    ASSERT_EQ(e->put_bprec(2), S_OK);
    EXPECT_EQ(e->vertex(2).y(), e->vertex(0).y());
    // An apex on the base vertex gives no direction: vertex 2 stays.
    const QPoint before = e->vertex(2);
    e->setControlEvent(0, 0, 0);
    EXPECT_EQ(e->vertex(2), before);

    // Isosceles: the apex follows the base's middle.
    auto i = make<CKpMath2DGeoTriangle>();
    ASSERT_EQ(i->put_itype(2), S_OK);
    const int y2 = i->vertex(2).y();
    // Handle 1 moves vertex 2 in this kind, so handle and vertex numbers differ. The y of 77 is
    // dropped and the apex goes to half the base, 301 / 2 = 150 after truncation.
    i->setControlEvent(1, 301, 77);
    EXPECT_EQ(i->vertex(2), QPoint(301, y2));
    EXPECT_EQ(i->vertex(1).x(), 150);
    EXPECT_EQ(i->m_controlX[1], 301 + kp::plane::TruncClamp(i->m_originX));

    // Right: handle 0 on x = 0, handle 1 on y = 0, the angle at vertex 0 is 90.
    auto r = make<CKpMath2DGeoTriangle>();
    ASSERT_EQ(r->put_itype(3), S_OK);
    r->setControlEvent(0, 55, -90);
    EXPECT_EQ(r->vertex(1), QPoint(0, -90));
    r->setControlEvent(1, 130, 40);
    EXPECT_EQ(r->vertex(2), QPoint(130, 0));
    EXPECT_EQ(r->AngleLabels().at(0), QStringLiteral("90.0°"));
    // The three angles still add up.
    double a[3];
    // Angles gives unrounded degrees, so the sum can be held to 1e-9, far tighter than the
    // one-decimal labels would allow.
    r->Angles(a);
    EXPECT_NEAR(a[0] + a[1] + a[2], 180, 1e-9);

    // A kind the item does not know moves nothing.
    auto u = make<CKpMath2DGeoTriangle>();
    // The result of this put is not checked; what matters is that later drags neither move a
    // vertex nor fail on a kind without rules.
    u->put_itype(9);
    const QPoint apex = u->vertex(1);
    u->setControlEvent(0, 5, 5);
    u->setControlEvent(2, 5, 5);
    EXPECT_EQ(u->vertex(1), apex);
    EXPECT_EQ(u->vertex(0), QPoint(0, 0));
}

TEST_F(PlaneTriangle, OutsideCodeSetsTheVerticesByName) {
    for (bool geo : {false, true}) {
        SCOPED_TRACE(geo);
        kp::ComPtr<IKpPrimitiveItem> item;
        ASSERT_EQ(kp::numerion::CreateMathItem(geo ? QStringLiteral("KpMath2DGeoTriangle") : QStringLiteral("KpMath2DTriangle"),
                                               kp::iidOf<IKpPrimitiveItem>(), item.putVoid()),
                  S_OK);
        kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(item.get());
        // Looks the name up first and then puts through the id it got, as a script would, so both
        // the name table and the put behind it are covered.
        auto put = [&](const char* name, const KpVariant& value) {
            const QString n = QString::fromLatin1(name);
            DISPID id = DISPID_UNKNOWN;
            EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
            return kp::putProperty(dispatch.get(), id, value);
        };
        auto at = [](float x, float y) { return KpVariant(static_cast<IUnknown*>(point(x, y).get())); };
        EXPECT_EQ(put("p0", at(100, 300)), S_OK);
        EXPECT_EQ(put("p1", at(160, 200)), S_OK);
        EXPECT_EQ(put("p2", at(250, 300)), S_OK);
        EXPECT_EQ(put("linewidth", KpVariant::fromI4(2)), S_OK);
        void* object = nullptr;
        // GetCOMObj returns an untyped pointer. The casts below fit only because geo also chose
        // the class that was created, and item must stay alive while the object is used.
        item->GetCOMObj(&object);
        QList<int32_t> handlesX;
        QPoint v1;
        if (geo) {
            auto* g = static_cast<CKpMath2DGeoTriangle*>(object);
            v1 = g->vertex(1);
            handlesX = g->m_controlX;
            EXPECT_EQ(g->m_lineWidth, 2);
        } else {
            auto* t = static_cast<CKpMath2DTriangle*>(object);
            v1 = t->vertex(1);
            handlesX = t->m_controlX;
            EXPECT_EQ(t->m_lineWidth, 2);
        }
        // p0 acts as the origin: p1 at (160, 200) less p0 at (100, 300) gives (60, -100).
        EXPECT_EQ(v1, QPoint(60, -100));
        // The handles sit on the vertices on the canvas.
        EXPECT_TRUE(handlesX.contains(160));
        EXPECT_TRUE(handlesX.contains(250));
        EXPECT_TRUE(handlesX.contains(100));
    }
}

TEST_F(PlaneTriangle, AMirroredTriangleIsFlippedAboutTheLine) {
    auto t = make<CKpMath2DTriangle>();
    createByPen(t.get(), QPointF(100, 200), QPointF(100, 200));
    kp::ComPtr<IKpPrimitiveItem> mirrored;
    // Mirroring about y = 300 sends y to 600 - y, which is the value checked for vertex 0 below.
    ASSERT_EQ(t->Mirror(Top, 0, 300, mirrored.put()), S_OK);
    void* object = nullptr;
    mirrored->GetCOMObj(&object);
    auto* m = static_cast<CKpMath2DTriangle*>(object);
    // Vertex 1 lies above vertex 0 before and below it after.
    const QPointF o(m->m_originX, m->m_originY);
    // Positions are compared on the canvas, as vertex plus origin through the matrix, so the check
    // does not depend on which of the three the mirroring changed.
    const QPointF a = m->m_matrix.map(QPointF(m->vertex(0)) + o), b = m->m_matrix.map(QPointF(m->vertex(1)) + o);
    const QPointF a0 = t->m_matrix.map(QPointF(t->vertex(0)) + QPointF(t->m_originX, t->m_originY));
    EXPECT_GT(b.y(), a.y());
    EXPECT_NEAR(a.y(), 600 - a0.y(), 1.5);
    kp::ComPtr<IKpPrimitiveItem> clone;
    ASSERT_EQ(t->Clone(10, 10, clone.put()), S_OK);
    QString type;
    clone->get_Type(&type);
    EXPECT_EQ(type, QStringLiteral("KpMath2DTriangle"));
}

// What the property browser is told: labels, the offered choices and the
// values they put, and new point and colour values.
TEST_F(PlaneTriangle, ThePropertyBrowserGetsLabelsChoicesAndValues) {
    auto g = make<CKpMath2DGeoTriangle>();
    QString label;
    EXPECT_EQ(g->GetPropertyDisplayName(CKpMath2DGeoTriangle::DispIType, &label), S_OK);
    EXPECT_EQ(label, QStringLiteral("Triangle type"));
    EXPECT_EQ(g->GetPropertyDisplayName(CKpMath2DGeoTriangle::DispP0, &label), E_FAIL);
    EXPECT_EQ(g->GetPropertyDisplayName(9999, &label), E_FAIL);
    // Each row gives one cookie and the value it must turn into. The cookie is the position in the
    // list, counted from 0, so the count itself is the first one refused. The side unit differs
    // from the others: its value is the text, not the number.
    const struct {
        DISPID dispid;
        int count;
        const char* first;
        const char* last;
        DWORD cookie;
        KpVariant value;
    } choices[] = {
        {CKpMath2DGeoTriangle::DispLineMode, 4, "Solid", "Dash dot", 3, KpVariant::fromI4(3)},
        {CKpMath2DGeoTriangle::DispIType, 4, "Arbitrary triangle", "Right triangle", 2, KpVariant::fromI4(2)},
        {CKpMath2DGeoTriangle::DispBUnit, 3, "m", "cm", 1, KpVariant(QStringLiteral("dm"))},
        {CKpMath2DGeoTriangle::DispJUnit, 2, "Degree", "Radian", 1, KpVariant::fromI4(1)},
        {CKpMath2DGeoTriangle::DispJPrec, 5, "Unit", "Ten-thousandth", 4, KpVariant::fromI4(4)},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.dispid);
        // This local name hides the strings helper from the top of the test inside the loop.
        CALPOLESTR strings;
        CADWORD cookies;
        ASSERT_EQ(g->GetPredefinedStrings(c.dispid, &strings, &cookies), S_OK);
        ASSERT_EQ(strings.elems.size(), c.count);
        EXPECT_EQ(cookies.elems.size(), c.count);
        EXPECT_EQ(strings.elems.first(), QString::fromUtf8(c.first));
        EXPECT_EQ(strings.elems.last(), QString::fromUtf8(c.last));
        KpVariant value;
        ASSERT_EQ(g->GetPredefinedValue(c.dispid, c.cookie, &value), S_OK);
        EXPECT_TRUE(value == c.value);
        EXPECT_EQ(g->GetPredefinedValue(c.dispid, DWORD(c.count), &value), E_INVALIDARG);
    }
    CALPOLESTR strings;
    CADWORD cookies;
    // The fill switch has no list of choices, which is reported as E_NOTIMPL and not as an empty
    // list.
    EXPECT_EQ(g->GetPredefinedStrings(CKpMath2DGeoTriangle::DispIsFill, &strings, &cookies), E_NOTIMPL);
    auto t = make<CKpMath2DTriangle>();
    ASSERT_EQ(t->GetPredefinedStrings(CKpMath2DTriangle::DispCircle, &strings, &cookies), S_OK);
    // The position in the list equals the value for put_circle, where 2 shows the inscribed circle
    // alone.
    EXPECT_EQ(strings.elems.at(2), QStringLiteral("Show inscribed circle"));
    EXPECT_EQ(t->GetPropertyDisplayName(CKpMath2DTriangle::DispP2, &label), S_OK);
    EXPECT_EQ(label, QStringLiteral("Control point3"));
    // New values: a point for a vertex, a colour for the fill, nothing for a number.
    kp::ComPtr<IUnknown> made;
    ASSERT_EQ(t->CreatePropertyValue(CKpMath2DTriangle::DispP1, made.put()), S_OK);
    EXPECT_TRUE(kp::query<IKpPoint>(made.get()));
    kp::ComPtr<IUnknown> colour;
    ASSERT_EQ(t->CreatePropertyValue(CKpMath2DTriangle::DispColor, colour.put()), S_OK);
    EXPECT_TRUE(kp::query<IKpColor>(colour.get()));
    kp::ComPtr<IUnknown> none;
    EXPECT_EQ(t->CreatePropertyValue(CKpMath2DTriangle::DispLineWidth, none.put()), E_FAIL);
    // On failure the out pointer stays null, so a caller can test it as well as the result.
    EXPECT_FALSE(none);
}

// A handle dragged with the pointer ends on its kind's line: the right
// triangle's apex handle on the vertical through the centre point.
TEST_F(PlaneTriangle, ADraggedHandleStaysOnItsKindsLine) {
    auto r = make<CKpMath2DGeoTriangle>();
    createByPen(r.get(), QPointF(200, 300), QPointF(200, 300));
    ASSERT_EQ(r->put_itype(3), S_OK);
    // The pointer works in coordinates after the matrix, so the handle is mapped before it is
    // pressed; the press then lands exactly on it.
    const QPointF handle = r->m_matrix.map(QPointF(r->m_controlX[0], r->m_controlY[0]));
    IKpAdjustments* adjust = r->Adjustments();
    adjust->BeginAdjust(0, float(handle.x()), float(handle.y()), 0);
    // The drag is given as a distance, 40 to the right and 30 up. The sideways part must be lost,
    // because this kind keeps vertex 1 on x = 0.
    ASSERT_EQ(adjust->Adjust(0, 40, -30, 0), S_OK);
    adjust->EndAdjust(0, 0, 0, 0);
    EXPECT_EQ(r->vertex(1).x(), 0);
    EXPECT_EQ(r->m_controlX[0], kp::plane::TruncClamp(r->m_originX)) << "the handle sits on the vertex";
    EXPECT_EQ(r->m_controlY[0], r->vertex(1).y() + kp::plane::TruncClamp(r->m_originY));
}

// The art archive (the legacy "artobject" form and the content update)
// carries each figure's own fields there and back.
TEST_F(PlaneTriangle, TheArtArchiveCarriesEachFiguresFields) {
    auto t = make<CKpMath2DTriangle>();
    t->setVertex(2, QPoint(77, 11));
    // The fields are set directly, so no put runs its notifications or shape rules and only the
    // copying is tested.
    t->m_lineWidth = 4;
    t->m_fill = 1;
    // The four colour bytes all differ, so a dropped or swapped channel would show.
    kp::plane::SetArgb(t->m_fillColor, 0x40102030u);
    auto t2 = make<CKpMath2DTriangle>();
    ASSERT_EQ(t2->ItemUpdateContent(t.get()), S_OK);
    EXPECT_EQ(t2->vertex(2), QPoint(77, 11));
    EXPECT_EQ(t2->m_lineWidth, 4);
    EXPECT_EQ(t2->m_fill, 1);
    EXPECT_EQ(kp::plane::ArgbOf(t2->m_fillColor), 0x40102030u);

    auto g = make<CKpMath2DGeoTriangle>();
    g->put_itype(2);
    g->put_bunit(QStringLiteral("mm"));
    g->put_jprec(3);
    // Switches the angle labels off, which is not how a new item starts, so the zero read below
    // must have come through the archive.
    g->put_displayangle(VARIANT_FALSE);
    auto g2 = make<CKpMath2DGeoTriangle>();
    ASSERT_EQ(g2->ItemUpdateContent(g.get()), S_OK);
    EXPECT_EQ(g2->m_kind, 2);
    EXPECT_EQ(g2->m_sideUnit, QStringLiteral("mm"));
    EXPECT_EQ(g2->m_anglePrec, 3);
    EXPECT_EQ(g2->m_showAngles, 0);
    // Compared with the source item and not with fixed numbers, since the isosceles rule may have
    // placed the apex itself.
    EXPECT_EQ(g2->vertex(1), g->vertex(1));
}
