// The circle and the ellipse: the radius label under scaling and rotation,
// the centre dot that keeps its shape, the tangent's share of the bounds,
// the category ruled by the hatch option, storage with its omitted
// defaults, the older canvas circle and ellipse, handle drags and damaged
// stored items.
#include "PlaneTestKit.h"
#include "interfaces/IKpPresentation.h"
#include "plugins/mathematics/plane/KpMath2DCircle.h"
#include "plugins/mathematics/plane/KpMath2DFigureParts.h"
#include "plugins/mathematics/plane/KpMath2DEllipse.h"
#include "plugins/mathematics/plane/KpMath2DTriangle.h"
#include "support/KpFakeApplication.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

using namespace planekit;

namespace {

// Fixture behind the tests below. Labels are painted as text, and Qt needs a GUI application
// object before it can use fonts, so SetUp asks for one ahead of each test body.
struct PlaneRound : ::testing::Test {
    void SetUp() override { kptest::ensureGuiApp(); }
};

// Compares edge by edge, in the order left, top, right, bottom, so that a failure names the edge
// that is off. The checks do not stop the test, and a failure is reported at these lines, not at
// the caller's.
void expectRect(const KpArtRect& r, int l, int t, int rt, int b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rt);
    EXPECT_EQ(r.bottom, b);
}

} // namespace

TEST_F(PlaneRound, RadiusLabelHasExactlyItsDecimalsAndGrowsWithTheItem) {
    auto c = make<CKpMath2DCircle>();
    // The pen goes down and up at one point, so the figure keeps its default size, which the label
    // shows as 50. A real drag would already have put a scale into the matrix.
    createByPen(c.get(), QPointF(100, 100), QPointF(100, 100));
    EXPECT_EQ(c->put_display(VARIANT_TRUE), S_OK);
    EXPECT_EQ(c->put_prec(2), S_OK);
    EXPECT_EQ(c->put_unit(QStringLiteral("cm")), E_FAIL); // already the unit
    EXPECT_EQ(c->RadiusLabel(), QStringLiteral("50.00cm"));
    // Negative and unchanged precisions change nothing.
    EXPECT_EQ(c->put_prec(-1), E_FAIL);
    EXPECT_EQ(c->put_prec(2), E_FAIL);
    EXPECT_EQ(c->m_prec, 2);
    // Doubles the item about (100, 100). The label must follow the scaling of the item: 50.00
    // times 2 gives 100.00, still with the two decimals set above.
    EXPECT_EQ(c->Scale(100, 100, 2, 2, 0), S_OK);
    EXPECT_EQ(c->RadiusLabel(), QStringLiteral("100.00cm"));
    // The painted label is red text beside the radius.
    const QRect red = redBox(paint(c.get()));
    EXPECT_FALSE(red.isEmpty());
}

TEST_F(PlaneRound, ARadiusOfNothingAndTheTangentsShareOfTheBounds) {
    auto c = make<CKpMath2DCircle>();
    c->setRadius(QPoint(0, 0));
    // The box is measured from the centre, with a margin of 5 on each side. A radius of 0
    // therefore gives -5 to 5, and the radius of 50 further down gives -55 to 55.
    expectRect(c->getMinRect(), -5, -5, 5, 5);
    paint(c.get());
    // The tangent of a circle of radius 0 has no length.
    double longest = 0;
    // The path is an array that ends with an ART_END entry, and its points are relative to the
    // centre, so longest becomes the greatest distance from the centre. A missing shape leaves it
    // at 0 and is accepted as well.
    for (const ArtVpath* p = c->m_fillRegions[CKpMath2DCircle::Tangent].m_shape; p && p->code != ART_END; ++p)
        longest = std::max(longest, std::hypot(p->x, p->y));
    EXPECT_LT(longest, 0.2);
    // With a radius of 0, a direction found by dividing by the length would turn into NaN or
    // infinity. All regions are checked, since such a value could reach more shapes than the
    // tangent.
    for (const FillRegion& r : c->m_fillRegions)
        EXPECT_TRUE(pathFinite(r.m_shape));

    c->setRadius(QPoint(50, 0));
    expectRect(c->getMinRect(), -55, -55, 55, 55);
    // The tangent stands at right angles to the radius, at its end. It widens three edges of the
    // box: 50 plus 20 plus the outline's own extent gives 71. The left edge stays at the circle's
    // own -55.
    EXPECT_EQ(c->put_isTang(VARIANT_TRUE), S_OK);
    // The tangent runs from (50, -50) to (50, 50); its outline's box grown by 20.
    expectRect(c->getMinRect(), -55, -71, 71, 71);
    // Switching the tangent off must bring the former box back, so the bounds have to be worked
    // out afresh and may not just grow.
    EXPECT_EQ(c->put_isTang(VARIANT_FALSE), S_OK);
    expectRect(c->getMinRect(), -55, -55, 55, 55);
}

TEST_F(PlaneRound, TheHatchOptionDecidesTheCategoryOfTheTangentAndTheTrianglesCircles) {
    struct Case {
        const char* name;
        bool host, present;
        const char* value;
        PROPCAT expected;
    };
    // The category is 0 when there is an application whose option is absent or "0". With no
    // application, or with other option text such as "yes", the property stays in its usual
    // category -5.
    const Case cases[] = {{"no application", false, false, "", -5},
                          {"option absent", true, false, "", 0},
                          {"option 0", true, true, "0", 0},
                          {"option 1", true, true, "1", -5},
                          {"other text", true, true, "yes", -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = kptest::FakeApplication::create();
        if (c.present) app->switches.insert(QStringLiteral("BO_MathMatics_ExtendHatch"), QString::fromLatin1(c.value));
        // The switch is already in place when the application becomes the host, and the figures
        // are made after that, so both see the option whether they read it on creation or on the
        // call.
        kp::plane::SetHostApplication(c.host ? app.get() : nullptr);
        auto circle = make<CKpMath2DCircle>();
        auto triangle = make<CKpMath2DTriangle>();
        // 99 is not an expected category, so a call that answers S_OK without writing its result
        // is caught. The value is set again before the triangle is asked, or the circle's answer
        // could stand in for it.
        PROPCAT category = 99;
        EXPECT_EQ(circle->MapPropertyToCategory(5211, &category), S_OK);
        EXPECT_EQ(category, c.expected);
        category = 99;
        EXPECT_EQ(triangle->MapPropertyToCategory(5209, &category), S_OK);
        EXPECT_EQ(category, c.expected);
        // Other properties fall into minus their thousands.
        EXPECT_EQ(circle->MapPropertyToCategory(5212, &category), S_OK);
        // Whole-number division gives the category: 5212 / 1000 is 5, hence -5, and 4001 / 1000 is
        // 4, hence -4. The host option has no say in these, so the same values are expected in
        // each case.
        EXPECT_EQ(category, -5);
        EXPECT_EQ(circle->MapPropertyToCategory(4001, &category), S_OK);
        EXPECT_EQ(category, -4);
        // The host is shared state that outlives the loop body, while app ends with it. It is
        // cleared here for the next case and for later tests. The checks above are EXPECT, not
        // ASSERT, so a failure cannot leave the loop before this line.
        kp::plane::SetHostApplication(nullptr);
    }
}

TEST_F(PlaneRound, ATurnedCircleTurnsItsLabelButKeepsItsCentreDotRound) {
    auto c = make<CKpMath2DCircle>();
    createByPen(c.get(), QPointF(200, 200), QPointF(200, 200));
    c->put_display(VARIANT_TRUE);
    c->put_unit(QStringLiteral("mm"));
    const QRect upright = redBox(paint(c.get()));
    ASSERT_FALSE(upright.isEmpty());
    // The upright label is wider than it is tall. This is the baseline for the check after the
    // quarter turn, where the two measures must change places.
    EXPECT_GT(upright.width(), upright.height());
    // The origin is in item coordinates and the matrix takes it to the canvas. Using the mapped
    // centre as the fixed point keeps the circle in place through the turn and the scaling.
    const QPointF centre = c->m_matrix.map(QPointF(c->m_originX, c->m_originY));
    ASSERT_EQ(c->Rotate(float(centre.x()), float(centre.y()), float(kp::kPi / 2), 0), S_OK);
    // The ratios differ on purpose. A dot of fixed shape in item coordinates would come out as an
    // ellipse twice as long one way as the other, so the dot's path has to make up for the matrix.
    ASSERT_EQ(c->Scale(float(centre.x()), float(centre.y()), 1.5f, 0.75f, 0), S_OK);
    const QRect turned = redBox(paint(c.get()));
    ASSERT_FALSE(turned.isEmpty());
    EXPECT_GT(turned.height(), turned.width()) << "the label turns with the item";
    // Every point of the dot lies 2 pixels from the turned centre on the canvas.
    const QPointF placed = c->m_matrix.map(QPointF(c->m_originX, c->m_originY));
    const ArtVpath* dot = c->m_fillRegions[CKpMath2DCircle::CentreDot].m_shape;
    ASSERT_TRUE(dot);
    int points = 0;
    // Points are counted along the way, because an empty path would pass the distance check
    // without testing anything. More than 4 are required, so that a mere square does not count as
    // round.
    for (const ArtVpath* p = dot; p->code != ART_END; ++p, ++points) {
        // The path is stored relative to the centre, so the origin is added before the matrix is
        // applied. Without it the distance to the mapped centre would be wrong for a figure that
        // is not at the origin.
        const QPointF q = c->m_matrix.map(QPointF(p->x + c->m_originX, p->y + c->m_originY));
        EXPECT_NEAR(std::hypot(q.x() - placed.x(), q.y() - placed.y()), 2.0, 0.1);
    }
    EXPECT_GT(points, 4);
    // Without its dot the circle builds no dot path.
    EXPECT_EQ(c->put_circlecenter(VARIANT_FALSE), S_OK);
    paint(c.get());
    EXPECT_EQ(c->m_fillRegions[CKpMath2DCircle::CentreDot].m_shape, nullptr);
}

TEST_F(PlaneRound, ADraggedOutCircleStaysRoundAndAnEllipseTakesBothRatios) {
    auto c = make<CKpMath2DCircle>();
    // The drag is 300 across and 100 down. Over a box of 110 the ratios are about 2.73 and 0.91,
    // and the circle takes the smaller for both axes, while the ellipse below uses each for its
    // own axis.
    createByPen(c.get(), QPointF(100, 100), QPointF(400, 200));
    EXPECT_DOUBLE_EQ(c->m_matrix.m11(), c->m_matrix.m22());
    // The smaller ratio: 100 pixels down over the 110 of the figure's box.
    EXPECT_NEAR(c->m_matrix.m11(), 100.0 / 110, 1e-6);
    auto e = make<CKpMath2DEllipse>();
    createByPen(e.get(), QPointF(100, 100), QPointF(400, 200));
    EXPECT_NE(e->m_matrix.m11(), e->m_matrix.m22());
    // The scaling lies in the matrix, not in the figure.
    EXPECT_EQ(c->radius(), QPoint(50, 0));
    EXPECT_EQ(e->m_w, 100);
}

TEST_F(PlaneRound, StoredCirclesLeaveOutTheirDefaultsAndReadBackTheSame) {
    auto c = make<CKpMath2DCircle>();
    createByPen(c.get(), QPointF(150, 120), QPointF(150, 120));
    const QString fresh = xmlOf(c.get());
    // display off and the centre dot on are written; the tangent off is not.
    EXPECT_TRUE(fresh.contains(QStringLiteral("ArtObj_Display=\"0\""))) << qPrintable(fresh);
    EXPECT_TRUE(fresh.contains(QStringLiteral("ArtObj_Center=\"1\""))) << qPrintable(fresh);
    EXPECT_FALSE(fresh.contains(QStringLiteral("ArtObj_DisTang"))) << qPrintable(fresh);
    // The line colour has not been touched yet, so it is left out. Once setr changes it further
    // down, the same name must appear in the text.
    EXPECT_FALSE(fresh.contains(QStringLiteral("LineColor"))) << qPrintable(fresh);
    c->put_isTang(VARIANT_TRUE);
    c->put_display(VARIANT_TRUE);
    c->put_prec(3);
    c->m_lineColor->setr(200);
    // Handle 0 sets the end of the radius relative to the centre. (30, 40) again has the length 50
    // but another direction, so a store that kept the length alone would fail the comparison after
    // reading.
    c->setControlEvent(0, 30, 40);
    // The handle was moved directly, without a drag through the adjustments, so the bound points
    // are brought up to date here before the item is stored.
    c->UpdateBoundPoints();
    const QString changed = xmlOf(c.get());
    EXPECT_TRUE(changed.contains(QStringLiteral("ArtObj_DisTang=\"1\""))) << qPrintable(changed);
    // For the display the omitted default is on, the reverse of the tangent. The reader has to
    // supply the 1 itself, which the check of m_display below confirms.
    EXPECT_FALSE(changed.contains(QStringLiteral("ArtObj_Display"))) << qPrintable(changed);
    EXPECT_TRUE(changed.contains(QStringLiteral("LineColor"))) << qPrintable(changed);
    auto again = make<CKpMath2DCircle>();
    readXml(again.get(), changed);
    EXPECT_TRUE(again->m_tangent);
    EXPECT_EQ(again->m_display, 1);
    EXPECT_EQ(again->m_prec, 3);
    EXPECT_EQ(again->radius(), QPoint(30, 40));
    EXPECT_EQ(again->m_lineColor->getr(), 200);
    // Saving the item that was read must give the same text, which also covers fields not checked
    // one by one. The std::string form lets a failure print both texts legibly.
    EXPECT_EQ(xmlOf(again.get()).toStdString(), changed.toStdString());

    auto e = make<CKpMath2DEllipse>();
    createByPen(e.get(), QPointF(150, 120), QPointF(150, 120));
    // Handle 0 gives the horizontal semi-axis through its x, and handle 1 the vertical one through
    // its y. The sign is part of the stored state: -70 must come back as -70, not as 70.
    e->setControlEvent(0, -70, 0);
    e->setControlEvent(1, 0, 30);
    e->UpdateBoundPoints();
    const QString ellipse = xmlOf(e.get());
    EXPECT_TRUE(ellipse.contains(QStringLiteral("ArtObj_Mw=\"-70\""))) << qPrintable(ellipse);
    auto other = make<CKpMath2DEllipse>();
    readXml(other.get(), ellipse);
    EXPECT_EQ(other->m_w, -70);
    EXPECT_EQ(other->m_h, 30);
    EXPECT_EQ(xmlOf(other.get()).toStdString(), ellipse.toStdString());
}

// What the item list's AddCircle and AddEllipse do: named properties
// through the dispatch interface.
TEST_F(PlaneRound, NamedPropertiesBuildTheFiguresAsTheItemListDoes) {
    // Looks the name up first and then sets the value by the id found. A failed lookup is reported
    // with the name, yet the call goes on with DISPID_UNKNOWN, so the caller's S_OK check sees the
    // result too.
    auto put = [](IKpPrimitiveItem* item, const char* name, const KpVariant& value) {
        kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(item);
        const QString n = QString::fromLatin1(name);
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
        return kp::putProperty(dispatch.get(), id, value);
    };
    // The point's ComPtr is a temporary that is gone when the lambda returns, so the variant has
    // to hold the object by itself from then on. The cast hands it over as a plain IUnknown.
    auto at = [](float x, float y) { return KpVariant(static_cast<IUnknown*>(point(x, y).get())); };
    auto c = make<CKpMath2DCircle>();
    EXPECT_EQ(put(c.get(), "CenterPoint", at(200, 150)), S_OK);
    // r is given as a point on the canvas, not as a length, so the centre must be set first: (260,
    // 150) less (200, 150) leaves the radius (60, 0). The handle then stands at 200 + 60 = 260.
    EXPECT_EQ(put(c.get(), "r", at(260, 150)), S_OK);
    EXPECT_EQ(put(c.get(), "circlecenter", KpVariant::fromBool(VARIANT_FALSE)), S_OK);
    EXPECT_EQ(put(c.get(), "linewidth", KpVariant::fromI4(3)), S_OK);
    EXPECT_EQ(QPointF(c->m_originX, c->m_originY), QPointF(200, 150));
    EXPECT_EQ(c->radius(), QPoint(60, 0));
    EXPECT_FALSE(c->m_circleCenter);
    EXPECT_EQ(c->m_lineWidth, 3);
    EXPECT_EQ(c->m_controlX[0], 260);
    // The centre answer is the centre in item coordinates.
    kp::ComPtr<IKpPoint> centre;
    ASSERT_EQ(c->get_CenterPoint(centre.put()), S_OK);
    // Both start at -1, so that a getter that writes nothing cannot pass for the expected (0, 0).
    float x = -1, y = -1;
    centre->get_X(&x);
    centre->get_Y(&y);
    EXPECT_EQ(QPointF(x, y), QPointF(0, 0));

    auto e = make<CKpMath2DEllipse>();
    EXPECT_EQ(put(e.get(), "p0", at(300, 200)), S_OK);
    EXPECT_EQ(put(e.get(), "w", KpVariant::fromI4(80)), S_OK);
    EXPECT_EQ(put(e.get(), "h", KpVariant::fromI4(40)), S_OK);
    // Setting the value already held is refused with E_FAIL, as with the precision and the unit of
    // the circle. The refusal also shows that the put by name has stored 80.
    EXPECT_EQ(e->put_w(80), E_FAIL);
    EXPECT_EQ(QPointF(e->m_originX, e->m_originY), QPointF(300, 200));
    // The handles follow from the centre and the semi-axes: 300 + 80 = 380 across and 200 + 40 =
    // 240 down.
    EXPECT_EQ(e->m_controlX[0], 380);
    EXPECT_EQ(e->m_controlY[1], 240);
    kp::ComPtr<IKpPoint> p0;
    ASSERT_EQ(e->get_p0(p0.put()), S_OK);
    p0->get_X(&x);
    p0->get_Y(&y);
    EXPECT_EQ(QPointF(x, y), QPointF(0, 0));
}

TEST_F(PlaneRound, AFlatEllipseAndAHandleDraggedPastTheCentre) {
    auto e = make<CKpMath2DEllipse>();
    // Moving handle 0 onto the centre makes the horizontal semi-axis 0 and the ellipse a vertical
    // line. The margin of 5 still gives the box a width, and the shapes must stay finite.
    e->setControlEvent(0, 0, 0);
    e->setControlEvent(1, 0, 50);
    expectRect(e->getMinRect(), -5, -55, 5, 55);
    paint(e.get());
    for (const FillRegion& r : e->m_fillRegions)
        EXPECT_TRUE(pathFinite(r.m_shape));

    auto f = make<CKpMath2DEllipse>();
    createByPen(f.get(), QPointF(200, 200), QPointF(200, 200));
    const QPointF handle = f->m_matrix.map(QPointF(f->m_controlX[0], f->m_controlY[0]));
    const QPointF centre = f->m_matrix.map(QPointF(f->m_originX, f->m_originY));
    IKpAdjustments* adjust = f->Adjustments();
    int32_t index = -1;
    adjust->FindAdjuster(float(handle.x()), float(handle.y()), &index);
    // The drag below uses handle 0, so the test stops here if the search finds another one or
    // leaves the -1 in place.
    ASSERT_EQ(index, 0);
    adjust->BeginAdjust(0, float(handle.x()), float(handle.y()), 0);
    const double drop = centre.x() - 30;
    // Adjust takes the distance moved since BeginAdjust, not a position. The target lies 30 pixels
    // left of the centre, so the handle's own x is subtracted from it.
    ASSERT_EQ(adjust->Adjust(0, float(drop - handle.x()), 0, 0), S_OK);
    adjust->EndAdjust(0, 0, 0, 0);
    EXPECT_LT(f->m_w, 0);
    const QPointF now = f->m_matrix.map(QPointF(f->m_controlX[0], f->m_controlY[0]));
    EXPECT_NEAR(now.x(), drop, 1.5);
    EXPECT_LT(now.x(), centre.x());
    // The same ellipse as with a positive semi-axis.
    paint(f.get());
    const KpArtRect r = f->getMinRect();
    EXPECT_EQ(r.right, -r.left);
}

TEST_F(PlaneRound, OlderCanvasCircleAndEllipseTakeTheirBoxes) {
    // A circle in the box (0, 50)-(100, 150), moved by (20, 10).
    auto source = make<CKpMath2DCircle>();
    // The corners run from bottom right over top right and top left to bottom left. The older
    // format describes the circle by this box and the matrix.
    source->m_boundPoints = {QPointF(100, 150), QPointF(100, 50), QPointF(0, 50), QPointF(0, 150)};
    source->m_matrix = QTransform::fromTranslate(20, 10);
    QString xml = xmlOf(source.get());
    xml.replace(QStringLiteral("KpMath2DCircle"), QStringLiteral("KpCircle"));
    // Works on the text that the line above has renamed; before that there is no such element
    // start to find. The two added attributes are the ones that must arrive as m_fill and
    // m_display.
    xml.replace(QStringLiteral("<KpCircle "), QStringLiteral("<KpCircle NeedFill=\"1\" ShowInformation=\"1\" "));
    auto c = make<CKpMath2DCircle>();
    readXml(c.get(), xml);
    // The box's middle (50, 100) moved by (20, 10) is (70, 110), and half its side of 100 is the
    // radius 50. As the move is now part of the origin, the matrix must be left as identity.
    EXPECT_EQ(QPointF(c->m_originX, c->m_originY), QPointF(70, 110)) << qPrintable(xml);
    EXPECT_EQ(c->radius(), QPoint(50, 0));
    EXPECT_EQ(c->m_fill, 1);
    EXPECT_EQ(c->m_display, 1);
    EXPECT_TRUE(c->m_matrix.isIdentity()) << "the move is not applied twice";

    // An ellipse in a 200 x 100 box turned by 30 degrees about its centre.
    const double angle = kp::kPi / 6;
    auto old = make<CKpMath2DEllipse>();
    old->m_boundPoints = {QPointF(200, 100), QPointF(200, 0), QPointF(0, 0), QPointF(0, 100)};
    // Qt applies the leftmost factor first: the box's middle (100, 50) goes to the origin, the box
    // is turned there, and the result is moved to (300, 250). Another order would turn it about a
    // different point.
    old->m_matrix = QTransform::fromTranslate(-100, -50) * QTransform().rotate(30) * QTransform::fromTranslate(300, 250);
    // The angle is kept beside the matrix and is in radians, whereas QTransform::rotate takes
    // degrees. Both have to describe the same turn.
    old->m_rotateAngle = float(angle);
    QString text = xmlOf(old.get());
    text.replace(QStringLiteral("KpMath2DEllipse"), QStringLiteral("KpEllipse"));
    auto e = make<CKpMath2DEllipse>();
    readXml(e.get(), text);
    EXPECT_EQ(e->m_w, 100) << qPrintable(text);
    EXPECT_EQ(e->m_h, 50);
    EXPECT_EQ(QPointF(e->m_originX, e->m_originY), QPointF(300, 250));
    float turned = 0;
    e->get_RotateAngle(&turned);
    EXPECT_NEAR(turned, angle, 1e-6);
    // The end of the horizontal axis lies along the turned box's side.
    const QPointF end = e->m_matrix.map(QPointF(e->m_controlX[0], e->m_controlY[0]));
    // With 30 degrees the end is expected near (386.6, 300), as 100 times the cosine is 86.6 and
    // 100 times the sine is 50. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(end.x(), 300 + 100 * std::cos(angle), 1.0);
    EXPECT_NEAR(end.y(), 250 + 100 * std::sin(angle), 1.0);
}

TEST_F(PlaneRound, DamagedStoredFiguresKeepTheirDefaults) {
    // Covers text in place of numbers, values beyond the integer range, broken base64, a box that
    // is absent or cut short, and nan. Two checks at the end pick entries by index, so new texts
    // belong after the existing ones.
    const char* const texts[] = {
        R"(<KpMath2DCircle ArtObj_Width="abc" ArtObj_Mode="12" ArtObj_Prec="99999999999"/>)",
        R"(<KpMath2DCircle artobject="!!!notbase64" ArtObj_Point="x"/>)",
        R"(<KpCircle/>)",
        R"(<KpCircle Bound="1,2,"><RenderProperty Garbage="%%%"/></KpCircle>)",
        R"(<KpMath2DEllipse ArtObj_Mw="-2147483648" ArtObj_Mh="99999999999" ArtObj_Mode="-7"/>)",
        R"(<KpEllipse Bound="nan,nan,1e40,3,"/>)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Both figures read each text, so each also meets element names that belong to the other.
        // Whatever the reader makes of it, painting must work and give finite shapes.
        auto c = make<CKpMath2DCircle>();
        readXml(c.get(), QString::fromUtf8(text));
        c->put_display(VARIANT_TRUE);
        paint(c.get());
        for (const FillRegion& r : c->m_fillRegions)
            EXPECT_TRUE(pathFinite(r.m_shape));
        EXPECT_FALSE(c->RadiusLabel().contains(QLatin1String("nan")));
        auto e = make<CKpMath2DEllipse>();
        readXml(e.get(), QString::fromUtf8(text));
        paint(e.get());
        for (const FillRegion& r : e->m_fillRegions)
            EXPECT_TRUE(pathFinite(r.m_shape));
    }
    // A line style outside 0..3 reads as solid; a render property without a
    // line leaves the defaults.
    auto c = make<CKpMath2DCircle>();
    readXml(c.get(), QString::fromUtf8(texts[0]));
    EXPECT_EQ(c->m_lineMode, 0);
    auto old = make<CKpMath2DCircle>();
    readXml(old.get(), QString::fromUtf8(texts[3]));
    EXPECT_EQ(old->m_lineWidth, 1);
    // The default fill is read as alpha, red, green, blue: 0x8F of 255 for the opacity and full
    // blue.
    EXPECT_EQ(kp::plane::ArgbOf(old->m_fillColor), 0x8F0000FFu);
    EXPECT_EQ(old->radius(), QPoint(50, 0));
}

TEST_F(PlaneRound, FillClicksReachTheDiscAndTheInterior) {
    auto c = make<CKpMath2DCircle>();
    // The answer is 0 while the field holds 1 afterwards, so a caller must not take the answer for
    // the state that m_fill has after the call.
    EXPECT_EQ(c->GetRegionFillState(1), 0);
    EXPECT_EQ(c->m_fill, 1);
    c->SetRegionFillState(1, 0);
    EXPECT_EQ(c->m_fill, 0);
    // Region 0 belongs to the line and region 1 to the disc, as the slot colours below show.
    // Setting region 0 must therefore leave the fill alone.
    c->SetRegionFillState(0, 1);
    EXPECT_EQ(c->m_fill, 0);
    paint(c.get());
    EXPECT_EQ(c->m_pickSlots[1].m_color, c->m_fillColor);
    EXPECT_EQ(c->m_pickSlots[0].m_color, c->m_lineColor);
    // Bounds that rebuild the shapes (the tangent's) leave the slots on the new ones.
    c->put_isTang(VARIANT_TRUE);
    c->setControlEvent(0, 70, 0);
    c->getMinRect();
    // A slot points to a shape and does not follow a rebuild by itself. Had the bounds replaced
    // the disc without renewing the slot, the search on the next line would work on a shape that
    // no longer belongs to the circle.
    EXPECT_EQ(c->m_pickSlots[1].m_shape, c->m_fillRegions[CKpMath2DCircle::Disc].m_shape);
    EXPECT_EQ(c->FindPickSlot(c->m_originX + 40, c->m_originY), 1);
    auto e = make<CKpMath2DEllipse>();
    EXPECT_EQ(e->GetRegionFillState(1), 0);
    EXPECT_EQ(e->m_fill, 1);
    EXPECT_EQ(e->put_IsFill(VARIANT_TRUE), E_FAIL);
}

// At 200% zoom the figure and its label are twice as large on the page.
TEST_F(PlaneRound, AtTwiceTheZoomTheFigureAndItsLabelAreTwiceAsLarge) {
    auto c = make<CKpMath2DCircle>();
    createByPen(c.get(), QPointF(100, 100), QPointF(100, 100));
    c->put_display(VARIANT_TRUE);
    auto inkBox = [](const QImage& image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) box = box.united(QRect(x, y, 1, 1));
        return box;
    };
    const QImage normal = paint(c.get());
    QImage zoomed(800, 800, QImage::Format_ARGB32);
    zoomed.fill(Qt::white);
    {
        QPainter painter(&zoomed);
        // The zoom lies in the painter alone; the area passed to the item stays 400 by 400 in page
        // units, which fills the image of 800. The item has to draw its label under that transform
        // too.
        painter.scale(2, 2);
        c->PerformItemPaint(&painter, 0, 0, 400, 400);
    }
    const QRect a = inkBox(normal), b = inkBox(zoomed);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NEAR(b.width(), 2.0 * a.width(), 4);
    EXPECT_NEAR(b.center().x(), 2.0 * a.center().x(), 3);
    const QRect la = redBox(normal), lb = redBox(zoomed);
    ASSERT_FALSE(la.isEmpty());
    EXPECT_NEAR(lb.width(), 2.0 * la.width(), 4);
}

TEST_F(PlaneRound, TheArtArchiveCarriesTheCirclesAndEllipsesFields) {
    auto c = make<CKpMath2DCircle>();
    c->setRadius(QPoint(33, 44));
    c->put_prec(3);
    c->put_unit(QStringLiteral("dm"));
    c->put_display(VARIANT_TRUE);
    auto c2 = make<CKpMath2DCircle>();
    // The target starts with its defaults and each value checked below was set on the source to
    // something chosen for this test, so the values have to come across with the copy.
    ASSERT_EQ(c2->ItemUpdateContent(c.get()), S_OK);
    EXPECT_EQ(c2->radius(), QPoint(33, 44));
    EXPECT_EQ(c2->m_prec, 3);
    EXPECT_EQ(c2->m_unit, QStringLiteral("dm"));
    EXPECT_EQ(c2->m_display, 1);
    auto e = make<CKpMath2DEllipse>();
    e->setControlEvent(0, -30, 0);
    e->setControlEvent(1, 0, 70);
    e->put_linemode(2);
    auto e2 = make<CKpMath2DEllipse>();
    ASSERT_EQ(e2->ItemUpdateContent(e.get()), S_OK);
    EXPECT_EQ(e2->m_w, -30);
    EXPECT_EQ(e2->m_h, 70);
    EXPECT_EQ(e2->m_lineMode, 2);
}

// The property browser's labels of the round figures and the triangles are
// the English captions, the circle's centre included.
TEST_F(PlaneRound, EveryBrowsedPropertyHasAnEnglishLabel) {
    const struct {
        const char* what;
        std::span<const kp::plane::FigureProperty> table;
    } kinds[] = {{"circle", CKpMath2DCircle::BrowsedProperties()},
                 {"ellipse", CKpMath2DEllipse::BrowsedProperties()},
                 {"triangle", CKpMath2DTriangle::BrowsedProperties()}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.what);
        for (const kp::plane::FigureProperty& p : k.table) {
            ASSERT_TRUE(p.label) << p.dispid;
            const QString label = QString::fromUtf8(p.label);
            EXPECT_FALSE(label.isEmpty()) << p.dispid;
            // Plain English captions stay within ASCII, so a character from 0x80 up points to a
            // label left in another script or with typographic signs.
            for (QChar ch : label) EXPECT_LT(ch.unicode(), 0x80) << p.dispid << " " << label.toStdString();
        }
    }
    auto circle = CKpMath2DCircle::create();
    QString name;
    ASSERT_EQ(circle->GetPropertyDisplayName(CKpMath2DCircle::DispCenterPoint, &name), S_OK);
    EXPECT_EQ(name, QStringLiteral("Center point"));
}
