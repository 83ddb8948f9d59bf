// The segment items and the geometric segment: storage with omitted
// defaults, creation by pen, arrow heads, the geometric segment's auxiliary
// lines, length label and handles, handle drags under a rotated and zoomed
// item matrix, copies and mirrors, and damaged stored items.
#include "interfaces/ItemTestSupport.h"
#include "plugins/mathematics/plane/KpMath2DGeoSegment.h"
#include "plugins/mathematics/plane/KpMath2DSegment.h"
#include "interfaces/IKpPresentation.h"
#include "support/KpFakeApplication.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace {

template <class T>
kp::ComPtr<T> make() {
    return T::create();
}

// The stored text without the item's own network id, which every item has afresh.
QString xmlOf(IKpPrimitiveItem* item) {
    QString xml;
    kp::query<IKpStorage>(item)->ToString(SaveFileOption(saveBaseInformation), &xml);
    // The pattern takes in the leading space and runs to the next quote, so the attribute goes as
    // a whole and the texts of two items can be compared directly.
    return xml.remove(QRegularExpression(QStringLiteral(" NetID=\"[^\"]*\"")));
}

// What FromString returns is dropped, so whether a text was taken shows in the item's state alone;
// the damaged texts below rely on that.
template <class T>
void readXml(T* item, const QString& xml) {
    kp::query<IKpStorage>(static_cast<IKpPrimitiveItem*>(item))->FromString(xml, loadBaseInformation);
}

// One press, one drag straight to the end and one release at the same place. CreateEnd repeats the
// drag's position, so the end point doesn't move between the last two calls.
void createByPen(IKpCreator* creator, QPointF press, QPointF release) {
    creator->CreateStart(float(press.x()), float(press.y()), 0, 1, 1);
    creator->CreateDrag(float(release.x()), float(release.y()), 0, 1, 1);
    creator->CreateEnd(float(release.x()), float(release.y()), 0, 1, 1);
}

// The points are kept as whole numbers relative to the item's origin. Adding the origin gives the
// place before the item matrix; tests with a matrix map this result once more.
QPointF absolute1(const CKpMath2DSegment& s) { return QPointF(s.point1()) + QPointF(s.m_originX, s.m_originY); }
QPointF absolute2(const CKpMath2DSegment& s) { return QPointF(s.point2()) + QPointF(s.m_originX, s.m_originY); }

// The image is thrown away. Callers want the painting to run through and then look at the item's
// fill regions.
void paint(IKpPrimitiveItem* item) {
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    item->PerformItemPaint(&painter, 0, 0, 400, 400);
}

// A null path counts as finite, so records without a shape pass. The walk stops at ART_END and
// doesn't look at the coordinates of that closing entry.
bool pathFinite(const ArtVpath* p) {
    for (; p && p->code != ART_END; ++p)
        if (!std::isfinite(p->x) || !std::isfinite(p->y)) return false;
    return true;
}

} // namespace

TEST(PlaneSegment, FreshSegmentWritesItsWidthAndStyleAndReadsBackTheSameXml) {
    auto s = make<CKpMath2DSegment>();
    const QString xml = xmlOf(s.get());
    EXPECT_TRUE(xml.contains(QStringLiteral("ArtObj_Width=\"1\""))) << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("ArtObj_Style=\"0\""))) << qPrintable(xml);
    EXPECT_FALSE(xml.contains(QStringLiteral("LineColor"))) << qPrintable(xml);
    auto again = make<CKpMath2DSegment>();
    readXml(again.get(), xml);
    // Compared as std::string so that a mismatch prints both texts in readable form.
    EXPECT_EQ(xmlOf(again.get()).toStdString(), xml.toStdString());

    // Another alpha is written and read back.
    s->m_color->seta(128);
    s->m_nameA = QStringLiteral("P");
    const QString coloured = xmlOf(s.get());
    EXPECT_NE(coloured, xml);
    auto third = make<CKpMath2DSegment>();
    readXml(third.get(), coloured);
    EXPECT_EQ(third->m_color->geta(), 128);
    EXPECT_EQ(third->m_nameA, QStringLiteral("P"));
    EXPECT_EQ(xmlOf(third.get()), coloured);
}

TEST(PlaneSegment, SettingTheWidthItHasFailsAndLeavesTheItemClean) {
    auto s = make<CKpMath2DSegment>();
    // Cleared by hand, so that a set flag further down can come from put_width alone.
    s->m_requiresSave = false;
    // 1 is the width a fresh segment has, so the call has to give up before it touches the save
    // flag or m_intelligent.
    EXPECT_EQ(s->put_width(1), E_FAIL);
    EXPECT_FALSE(s->m_requiresSave);
    EXPECT_FALSE(s->m_intelligent);
    EXPECT_EQ(s->put_width(3), S_OK);
    EXPECT_TRUE(s->m_requiresSave);
    EXPECT_TRUE(s->m_intelligent);
    // The new width reaches the records without a paint in between, also record 4, the head at
    // point 2, which a plain segment leaves unfilled.
    EXPECT_EQ(s->m_fillRegions[0].m_outlineWidth, 3);
    EXPECT_EQ(s->m_fillRegions[4].m_outlineWidth, 3);
}

TEST(PlaneSegment, PenCreationGivesTheDefaultSegmentForShortDragsAndFollowsLongOnes) {
    struct Case {
        const char* name;
        QPointF press, release;
        // A drag too short to count gives a segment laid about the press: press (200, 150) yields
        // (250, 200) and (150, 100), which is 50 to either side on both axes. The 19 px drag gives
        // the same points, so its release point has no say.
        QPointF p1, p2;
    };
    const Case cases[] = {
        {"click", {200, 150}, {200, 150}, {250, 200}, {150, 100}},
        {"19 px drag", {200, 150}, {219, 169}, {250, 200}, {150, 100}},
        {"long drag", {100, 100}, {300, 160}, {100, 100}, {300, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both classes go through the same cases, since the geometric segment has to follow the
        // same rule for short drags.
        for (bool geo : {false, true}) {
            if (!geo) {
                auto s = make<CKpMath2DSegment>();
                createByPen(s.get(), c.press, c.release);
                EXPECT_EQ(absolute1(*s), c.p1);
                EXPECT_EQ(absolute2(*s), c.p2);
                EXPECT_EQ(s->m_finished, 1);
                // A finished item ignores the mouse.
                s->mouseMove(KpArtPoint{1, 1}, 0);
                EXPECT_EQ(absolute2(*s), c.p2);
                // Handle 0 sits on point 1 and handle 1 on point 2. The two lists hold whole
                // canvas coordinates with the origin already added, unlike the points themselves.
                ASSERT_EQ(s->m_controlX.size(), 2);
                EXPECT_EQ(s->m_controlX[0], int(c.p1.x()));
                EXPECT_EQ(s->m_controlY[1], int(c.p2.y()));
            } else {
                auto g = make<CKpMath2DGeoSegment>();
                createByPen(g.get(), c.press, c.release);
                const QPointF o(g->m_originX, g->m_originY);
                EXPECT_EQ(QPointF(g->pt(CKpMath2DGeoSegment::P1)) + o, c.p1);
                EXPECT_EQ(QPointF(g->pt(CKpMath2DGeoSegment::P2)) + o, c.p2);
            }
        }
    }
}

TEST(PlaneSegment, ArrowWingsAreHalfTheLengthUpToTwentyAndFiniteForAPoint) {
    const struct {
        // The wing is min(length / 2, 20). Length 30 gives 15, 100 is held at 20, and 41 lies just
        // past the limit: half of it would be 20.5.
        double length, wing;
    } cases[] = {{30, 15}, {100, 20}, {0, 0}, {41, 20}};
    for (const auto& c : cases) {
        QPointF left, right;
        const QPointF tip(10, 10);
        // The offset (0.6, -0.8) has length 1, so the other end lies exactly c.length from the tip
        // in a slanting direction, and neither axis is favoured.
        CKpMath2DSegment::ArrowWings(tip, tip + QPointF(c.length * 0.6, -c.length * 0.8), &left, &right);
        EXPECT_NEAR(std::hypot(left.x() - tip.x(), left.y() - tip.y()), c.wing, 1e-9) << c.length;
        EXPECT_NEAR(std::hypot(right.x() - tip.x(), right.y() - tip.y()), c.wing, 1e-9) << c.length;
    }
    // A segment of length 0 builds finite paths for every record.
    auto s = make<CKpMath2DSegment>();
    s->MakeArrowClass(2);
    // Both points coincide, so the line has no direction. Dividing by its length would put NaN or
    // infinity into the heads, which are switched on here by arrow class 2.
    s->setPoints(QPoint(5, 5), QPoint(5, 5));
    paint(s.get());
    for (const FillRegion& r : s->m_fillRegions)
        EXPECT_TRUE(pathFinite(r.m_shape));
}

TEST(PlaneSegment, ArrowClassesShowTheirHeadsAndThePlainOneItsDots) {
    const struct {
        const char16_t* type;
        // The dots and the heads exclude each other: records 1 and 2 are the dots, 3 and 4 the
        // heads at point 1 and point 2. The class with one arrow has its head at point 1.
        bool dots, head1, head2;
    } cases[] = {{u"KpMath2DSegment", true, false, false},
                 {u"KpMath2DSegmentWith1Arrow", false, true, false},
                 {u"KpMath2DSegmentWith2Arrow", false, true, true}};
    for (const auto& c : cases) {
        const QString type = QString::fromUtf16(c.type);
        SCOPED_TRACE(qPrintable(type));
        kp::ComPtr<IKpPrimitiveItem> item;
        ASSERT_EQ(kp::numerion::CreateMathItem(type, kp::iidOf<IKpPrimitiveItem>(), item.putVoid()), S_OK);
        QString actual;
        item->get_Type(&actual);
        EXPECT_EQ(actual, type);
        void* object = nullptr;
        // The object comes back as an untyped pointer. The cast holds because all three type names
        // in the table build a CKpMath2DSegment.
        item->GetCOMObj(&object);
        auto* s = static_cast<CKpMath2DSegment*>(object);
        paint(item.get());
        EXPECT_EQ(s->m_fillRegions[1].m_filled, c.dots);
        EXPECT_EQ(s->m_fillRegions[2].m_filled, c.dots);
        EXPECT_EQ(s->m_fillRegions[3].m_filled, c.head1);
        EXPECT_EQ(s->m_fillRegions[4].m_filled, c.head2);
        // The head at point 1 has its tip there.
        bool tipAtPoint1 = false;
        // One vertex within half a unit of point 1 on both axes is enough. The check runs for the
        // plain segment too, so record 3 has a path there even though it isn't filled.
        for (const ArtVpath* p = s->m_fillRegions[3].m_shape; p && p->code != ART_END; ++p)
            tipAtPoint1 = tipAtPoint1 || (std::fabs(p->x - s->point1().x()) < 0.5 && std::fabs(p->y - s->point1().y()) < 0.5);
        EXPECT_TRUE(tipAtPoint1);
        // A clone keeps the arrows and reads as the segment class.
        kp::ComPtr<IKpPrimitiveItem> copy;
        ASSERT_EQ(item->Clone(5, 5, copy.put()), S_OK);
        void* copied = nullptr;
        copy->GetCOMObj(&copied);
        // The arrows of a copy have to be read from m_arrowType, because its type name no longer
        // tells them apart.
        EXPECT_EQ(static_cast<CKpMath2DSegment*>(copied)->m_arrowType, s->m_arrowType);
        QString copyType;
        copy->get_Type(&copyType);
        EXPECT_EQ(copyType, QStringLiteral("KpMath2DSegment")) << "a copy answers the plain segment's type";
        paint(copy.get());
        auto* c2 = static_cast<CKpMath2DSegment*>(copied);
        EXPECT_EQ(c2->m_fillRegions[3].m_filled, c.head1) << "the copy draws the heads of its arrow type";
        EXPECT_EQ(c2->m_fillRegions[4].m_filled, c.head2);
    }
}

TEST(PlaneGeoSegment, LengthLabelFollowsScreenMetricsUnitAndPrecision) {
    // 1024 px over 320 mm makes the 100 px segment 100 * 320 / 1024 = 31.25 mm long, whatever
    // screen the test runs on.
    kp::plane::OverrideDeviceMetrics({1024, 320});
    auto g = make<CKpMath2DGeoSegment>();
    g->setPt(CKpMath2DGeoSegment::P1, QPoint(-50, 0));
    g->setPt(CKpMath2DGeoSegment::P2, QPoint(50, 0));
    const struct {
        // Unit 1 is dm, 2 is cm and 3 is mm. The precision is the number of decimals and is held
        // in range: -1 counts as 0 and gives "3cm", 100000 counts as 4 and gives "3.1250cm".
        int unit, prec;
        const char* text;
    } cases[] = {{2, 1, "3.1cm"}, {3, 0, "31mm"}, {1, 2, "0.31dm"}, {2, -1, "3cm"}, {2, 100000, "3.1250cm"}, {7, 1, "0.0"}, {-1, 1, "0.0"}};
    for (const auto& c : cases) {
        g->m_unit = c.unit;
        g->m_prec = c.prec;
        const QString label = g->LengthLabel();
        // For a unit outside 0 to 3 the test asks just that no unit name appears; the table's text
        // isn't compared there.
        if (c.unit >= 0 && c.unit <= 3) EXPECT_EQ(label, QString::fromLatin1(c.text)) << c.unit << " " << c.prec;
        else EXPECT_FALSE(label.contains(QRegularExpression(QStringLiteral("[a-z]")))) << qPrintable(label);
    }
    // The override doesn't belong to g and would outlive it, so it is reset here, or later tests
    // would measure with this screen.
    kp::plane::OverrideDeviceMetrics({0, 0});
}

TEST(PlaneGeoSegment, PerpendicularLiesLeftOfTheDirectionAndStaysBelowTheCanvasTop) {
    struct Case {
        const char* name;
        QPointF press, release;
        // With y growing downwards, left of the direction (dx, dy) is (dy, -dx): going right that
        // is up, going down it is to the right.
        int expect; // 0: P4 above the midpoint, 1: on its right
    };
    const Case cases[] = {{"to the right", {100, 300}, {300, 300}, 0}, {"down", {300, 100}, {300, 300}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = make<CKpMath2DGeoSegment>();
        createByPen(g.get(), c.press, c.release);
        const QPoint p4 = g->pt(CKpMath2DGeoSegment::P4), p41 = g->pt(CKpMath2DGeoSegment::P41);
        // P42 is the foot of the perpendicular, at the middle of the segment. The checks compare
        // points of one item with each other, so the origin cancels out. For "to the right" the
        // foot is at (200, 300) on the canvas and P4 at (200, 200).
        const QPoint foot = g->pt(CKpMath2DGeoSegment::P42);
        if (c.expect == 0) {
            EXPECT_EQ(p4, foot + QPoint(0, -100));
            EXPECT_EQ(p41, foot + QPoint(0, 100));
        } else {
            EXPECT_EQ(p4, foot + QPoint(100, 0));
            EXPECT_EQ(p41, foot + QPoint(-100, 0));
        }
        // P3 is placed 80 below P1 whatever the direction. For the segment going down it therefore
        // lies on the segment's own line, at (300, 180).
        EXPECT_EQ(g->pt(CKpMath2DGeoSegment::P3), g->pt(CKpMath2DGeoSegment::P1) + QPoint(0, 80));
    }
    // Near the top of the canvas P4 is held at the top.
    auto g = make<CKpMath2DGeoSegment>();
    createByPen(g.get(), QPointF(100, 30), QPointF(300, 30));
    // The foot is at y = 30, so 100 above it would be -70. The limit applies to the canvas
    // position, hence the origin is added before comparing with 0.
    EXPECT_EQ(g->pt(CKpMath2DGeoSegment::P4).y() + int(g->m_originY), 0);
    // Coinciding end points keep the previous auxiliary points.
    auto same = make<CKpMath2DGeoSegment>();
    const QPoint before = same->pt(CKpMath2DGeoSegment::P4);
    same->m_presses = 1;
    same->setPt(CKpMath2DGeoSegment::P1, QPoint(3, 3));
    // With equal ends there is no direction to set the perpendicular against, so the press that
    // follows has to leave P4 where it was.
    same->setPt(CKpMath2DGeoSegment::P2, QPoint(3, 3));
    same->mouseDown(KpArtPoint{0, 0}, 0);
    EXPECT_EQ(same->pt(CKpMath2DGeoSegment::P4), before);
    const QPoint end = same->pt(CKpMath2DGeoSegment::P2);
    // The second way to equal ends: handle 0, which moves P1, is dropped on P2. The position is
    // given relative to the origin, like the points.
    same->setControlEvent(0, end.x(), end.y());
    EXPECT_EQ(same->pt(CKpMath2DGeoSegment::P4), before);
}

TEST(PlaneGeoSegment, HandlesFollowTheShownLinesAndTheirSlopes) {
    auto g = make<CKpMath2DGeoSegment>();
    // The two end points have handles in every state. The parallel line adds three (2 to 4, with
    // P3 at 2 and P32 at 4) and the perpendicular three more (from 5, which is P4).
    EXPECT_EQ(g->getControlCount(), 2);
    g->m_drawPx = 1;
    EXPECT_EQ(g->getControlCount(), 5);
    g->m_drawCz = 1;
    EXPECT_EQ(g->getControlCount(), 8);

    using G = CKpMath2DGeoSegment;
    struct Case {
        const char* name;
        QPoint p1, p2;
        int handle;  // 2: P3, 5: P4
        QPoint pointer;
        QPoint expect;
    };
    // Other ends: P31 = P2 + (0, 80), P41 as placed.
    const Case cases[] = {
        {"steep: y free", {0, 0}, {10, 100}, 2, {500, 20}, {-6, 20}},
        {"flat: x free", {0, 0}, {100, 10}, 2, {20, 500}, {20, 82}},
        {"vertical: only y", {0, 0}, {0, 100}, 2, {500, 40}, {0, 40}},
        {"horizontal perpendicular: only y", {0, 0}, {100, 0}, 5, {500, 40}, {50, 40}},
    };
    // An end of an auxiliary line slides along that line; the slope decides which pointer
    // coordinate counts. Steep: P3 (0, 80) and P31 (10, 180) rise 10 per unit, so y = 20 gives x =
    // (20 - 80) / 10 = -6. Flat: P31 is (100, 90), so x = 20 gives y = 80 + 2 = 82.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->setPt(G::P1, c.p1);
        g->setPt(G::P2, c.p2);
        g->setPt(G::P3, c.p1 + QPoint(0, 80));
        g->setPt(G::P31, c.p2 + QPoint(0, 80));
        // Whole-number division, so the foot has whole coordinates like the other points.
        const QPoint foot((c.p1.x() + c.p2.x()) / 2, (c.p1.y() + c.p2.y()) / 2);
        g->setPt(G::P42, foot);
        g->setPt(G::P4, foot + QPoint(0, -50));
        g->setPt(G::P41, foot + QPoint(0, 50));
        // In the last case the segment is horizontal, so its perpendicular is the upright line x =
        // 50. The pointer's x of 500 is ignored and P4 becomes (50, 40). Such a line has no finite
        // slope and must not be divided by.
        g->setControlEvent(c.handle, c.pointer.x(), c.pointer.y());
        EXPECT_EQ(g->pt(c.handle == 2 ? G::P3 : G::P4), c.expect);
        // The handle lists follow.
        EXPECT_EQ(g->m_controlX[c.handle], c.expect.x() + int(g->m_originX));
    }
    // Dragging P1 turns the parallel line about P32 keeping the distances.
    g->setPt(G::P1, QPoint(-50, 0));
    g->setPt(G::P2, QPoint(50, 0));
    g->setPt(G::P3, QPoint(-40, 80));
    g->setPt(G::P31, QPoint(60, 80));
    g->setPt(G::P32, QPoint(0, 80));
    // P1 goes to (50, -100) while P2 stays at (50, 0), so the line now runs straight down. P3 was
    // 40 and P31 60 from P32 (0, 80). Laid along the new direction this gives y = 80 - 40 = 40 and
    // y = 80 + 60 = 140, both at x = 0.
    g->setControlEvent(0, 50, -100);
    EXPECT_EQ(g->pt(G::P3), QPoint(0, 40));
    EXPECT_EQ(g->pt(G::P31), QPoint(0, 140));
    // The control point moves both ends of its line.
    g->setControlEvent(4, 10, 90);
    EXPECT_EQ(g->pt(G::P32), QPoint(10, 90));
    // P32 went from (0, 80) to (10, 90), and the same shift of (10, 10) takes P3 from (0, 40) to
    // (10, 50); the slope stays.
    EXPECT_EQ(g->pt(G::P3), QPoint(10, 50));
}

TEST(PlaneGeoSegment, OutsideCodeSetsBothPointsAndTheLengthFollowsTheOption) {
    struct Case {
        const char* name;
        bool present;
        const char* value;
        // The value of m_drawCd around the two put calls. A missing switch turns it off, "1" turns
        // it on and "x" leaves it alone, which is why "x" is tried from both 1 and 0.
        int before, after;
    };
    const Case cases[] = {{"absent", false, "", 1, 0}, {"on", true, "1", 0, 1}, {"other", true, "x", 1, 1},
                          {"other keeps off", true, "x", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = kptest::FakeApplication::create();
        if (c.present) app->switches.insert(QStringLiteral("BO_MathMatics_GeoTriagle"), QString::fromLatin1(c.value));
        kp::plane::SetHostApplication(app.get());
        auto g = make<CKpMath2DGeoSegment>();
        // Set before the points are put, as those calls are what apply the switch.
        g->m_drawCd = c.before;
        kp::ComPtr<IKpPoint> p;
        ValueManager().CreateValueInterface(p.putVoid(), kp::numerion::kValuePoint);
        p->put_X(100);
        p->put_Y(200);
        EXPECT_EQ(g->put_p0(p.get()), S_OK);
        // The same point object is refilled for the second end. P1 still being at (100, 200) below
        // shows that put_p0 took the coordinates and not the object.
        p->put_X(300);
        p->put_Y(200);
        EXPECT_EQ(g->put_p1(p.get()), S_OK);
        EXPECT_EQ(g->m_finished, 1);
        EXPECT_EQ(g->m_drawCd, c.after);
        EXPECT_TRUE(g->m_intelligent);
        const QPointF o(g->m_originX, g->m_originY);
        EXPECT_EQ(QPointF(g->pt(CKpMath2DGeoSegment::P1)) + o, QPointF(100, 200));
        EXPECT_EQ(QPointF(g->pt(CKpMath2DGeoSegment::P2)) + o, QPointF(300, 200));
        // Taken back before app goes out of scope, so that neither the next case nor a later test
        // works with this host.
        kp::plane::SetHostApplication(nullptr);
    }
}

TEST(PlaneSegment, HandleDragOnARotatedZoomedItemMovesThePointUnderThePointer) {
    auto s = make<CKpMath2DSegment>();
    createByPen(s.get(), QPointF(200, 200), QPointF(300, 250));
    // QTransform applies the last call first: a point is scaled, then turned by 30 degrees, then
    // moved. The end (300, 250) becomes (600, 375) and lands near (382, 645).
    s->m_matrix = QTransform().translate(50, 20).rotate(30).scale(2, 1.5);
    const QPointF handle = s->m_matrix.map(absolute2(*s));
    IKpAdjustments* adjust = s->Adjustments();
    // Starts at a value that neither a hit nor a miss gives, so the call is seen to write it.
    int32_t index = -2;
    // The pointer is given in canvas coordinates, after the matrix. The reach is tested on each
    // axis by itself: 9 and 9 away is a hit although the distance is about 12.7, while 10 on one
    // axis is a miss.
    adjust->FindAdjuster(float(handle.x()) + 9, float(handle.y()) - 9, &index);
    EXPECT_EQ(index, 1);
    adjust->FindAdjuster(float(handle.x()) + 10, float(handle.y()), &index);
    EXPECT_EQ(index, -1);
    adjust->BeginAdjust(0, float(handle.x()), float(handle.y()), 0);
    // The offset is meant on the canvas too and must be taken back through the rotation and scale
    // before it is added to the point.
    ASSERT_EQ(adjust->Adjust(1, 40, -30, 0), S_OK);
    adjust->EndAdjust(0, 0, 0, 0);
    const QPointF now = s->m_matrix.map(absolute2(*s));
    // The points are whole numbers before the matrix, and a rounding of one unit there grows to as
    // much as 2 px here, hence the wide tolerance.
    EXPECT_NEAR(now.x(), handle.x() + 40, 3.0);
    EXPECT_NEAR(now.y(), handle.y() - 30, 3.0);
}

TEST(PlaneSegment, MirrorTopFlipsAboutAHorizontalLineAndRefreshNeedsAPainter) {
    auto s = make<CKpMath2DSegment>();
    createByPen(s.get(), QPointF(100, 100), QPointF(200, 150));
    EXPECT_EQ(s->Refresh(), E_FAIL);
    auto painter = kptest::RecordingPainter::create();
    s->put_DefaultCreatingPainter(painter.get());
    EXPECT_EQ(s->Refresh(), S_OK);
    EXPECT_EQ(painter->updates.size(), 1);

    kp::ComPtr<IKpPrimitiveItem> mirrored;
    ASSERT_EQ(s->Mirror(Top, 0, 300, mirrored.put()), S_OK);
    QTransform m;
    mirrored->GetItemMatrix(&m);
    // The flip sits in the item matrix: a negative m22 with a positive m11 turns y over and leaves
    // x as it is.
    EXPECT_LT(m.m22(), 0);
    EXPECT_GT(m.m11(), 0);
    // Point 1 (100, 100) lands at y = 2 * 300 - 100 about the line y = 300.
    void* object = nullptr;
    mirrored->GetCOMObj(&object);
    const QPointF p = m.map(absolute1(*static_cast<CKpMath2DSegment*>(object)));
    EXPECT_NEAR(p.x(), 100, 1.0);
    EXPECT_NEAR(p.y(), 500, 1.0);
    EXPECT_EQ(s->Mirror(Top, 0, 300, nullptr), E_FAIL);
}

TEST(PlaneSegment, DamagedStoredItemsKeepTheirDefaults) {
    const char* const texts[] = {
        R"(<KpMath2DSegment ArtObj_Width="" ArtObj_Style="abc" ArtObj_PointWidth="99999999999" ArtObj_ArrowType="-7"/>)",
        R"(<KpMath2DSegment artobject="!!!notbase64" Discipline_xControl0="x"/>)",
        R"(<KpMath2DSegment artobject="AAAA"/>)",
        R"(<KpSegment/>)",
        R"(<KpSegment Adjusters="1,2,"/>)",
        R"(<KpMath2DGeoSegment ArtObj_Prec="100000" ArtObj_Unit="7" ArtObj_Drawpx="1" ArtObj_Drawcz="zz"/>)",
        R"(<KpMath2DGeoSegment ArtObj_Prec="-1" ArtObj_Unit="-1" artobject="QUJD"/>)",
    };
    // Each text is read by both classes, so an item also meets attributes and element names that
    // belong to the other one.
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto s = make<CKpMath2DSegment>();
        readXml(s.get(), QString::fromUtf8(text));
        paint(s.get());
        for (const FillRegion& r : s->m_fillRegions)
            EXPECT_TRUE(pathFinite(r.m_shape));
        auto g = make<CKpMath2DGeoSegment>();
        readXml(g.get(), QString::fromUtf8(text));
        paint(g.get());
        // The handle lists are rebuilt to the count that the flags ask for after reading, even
        // when other attributes of the same text are unusable.
        EXPECT_EQ(g->m_controlX.size(), g->getControlCount());
        (void)g->LengthLabel();
    }
    // A width that is no number reads as the missing value.
    auto s = make<CKpMath2DSegment>();
    readXml(s.get(), QString::fromUtf8(texts[0]));
    EXPECT_EQ(s->m_width, -1);
}

TEST(PlaneGeoSegment, StoredItemReadsBackWithItsAuxiliaryPointsAndHandles) {
    auto g = make<CKpMath2DGeoSegment>();
    createByPen(g.get(), QPointF(100, 200), QPointF(300, 260));
    g->m_drawPx = g->m_drawCz = 1;
    // An odd place that doesn't follow from the end points, so a P32 that was recalculated on
    // reading instead of stored would be noticed.
    g->setPt(CKpMath2DGeoSegment::P32, QPoint(7, 91));
    g->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    const QString xml = xmlOf(g.get());
    EXPECT_TRUE(xml.contains(QStringLiteral("ArtObj_Pointp32"))) << qPrintable(xml);
    auto again = make<CKpMath2DGeoSegment>();
    readXml(again.get(), xml);
    EXPECT_EQ(again->pt(CKpMath2DGeoSegment::P32), QPoint(7, 91));
    EXPECT_EQ(again->m_controlX.size(), 8);
    EXPECT_EQ(xmlOf(again.get()).toStdString(), xml.toStdString());
    QString name;
    again->get_Name(&name);
    EXPECT_EQ(name, QStringLiteral("Geometric line segments"));
    ULONG module = 0, branch = 0;
    again->GetEditModuleInfo(&module, &branch, nullptr);
    EXPECT_EQ(module, 17u);
    EXPECT_EQ(branch, 51u);
}

// What the item list's AddSegment does for the shape pen and the
// instruments: the geometric segment's "p0", "p1", "color" and "width" set
// by name through its dispatch interface.
TEST(PlaneGeoSegment, NamedPropertiesBuildAFinishedSegmentAsTheItemListDoes) {
    kp::ComPtr<IKpPrimitiveItem> item;
    ASSERT_EQ(kp::numerion::CreateMathItem(QStringLiteral("KpMath2DGeoSegment"), kp::iidOf<IKpPrimitiveItem>(),
                                           item.putVoid()),
              S_OK);
    kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(item.get());
    ASSERT_TRUE(dispatch);
    auto idOf = [&](const QString& name) {
        DISPID id = DISPID_UNKNOWN;
        // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a
        // lambda that returns an id.
        EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK) << qPrintable(name);
        return id;
    };
    auto point = [](float x, float y) {
        kp::ComPtr<IKpPoint> p;
        ValueManager().CreateValueInterface(p.putVoid(), kp::numerion::kValuePoint);
        p->put_X(x);
        p->put_Y(y);
        // p lets go of the point when the lambda returns, so the variant has to hold a reference
        // of its own until the property is put.
        return KpVariant(static_cast<IUnknown*>(p.get()));
    };
    kp::ComPtr<IKpColor> red;
    ValueManager().CreateValueInterface(red.putVoid(), kp::numerion::kValueColor);
    red->put_Red(255);
    red->put_Alpha(255);
    EXPECT_EQ(kp::putProperty(dispatch.get(), idOf(QStringLiteral("p0")), point(40, 60)), S_OK);
    EXPECT_EQ(kp::putProperty(dispatch.get(), idOf(QStringLiteral("p1")), point(240, 110)), S_OK);
    EXPECT_EQ(kp::putProperty(dispatch.get(), idOf(QStringLiteral("color")), KpVariant(static_cast<IUnknown*>(red.get()))), S_OK);
    EXPECT_EQ(kp::putProperty(dispatch.get(), idOf(QStringLiteral("width")), KpVariant::fromI4(4)), S_OK);
    void* object = nullptr;
    item->GetCOMObj(&object);
    auto* g = static_cast<CKpMath2DGeoSegment*>(object);
    const QPointF o(g->m_originX, g->m_originY);
    EXPECT_EQ(QPointF(g->pt(CKpMath2DGeoSegment::P1)) + o, QPointF(40, 60));
    EXPECT_EQ(QPointF(g->pt(CKpMath2DGeoSegment::P2)) + o, QPointF(240, 110));
    EXPECT_EQ(g->m_colors[0]->getr(), 255);
    EXPECT_EQ(g->m_width, 4);
    // Setting both points by name finishes the item without any pen call, so CreateEnd isn't
    // needed on this path.
    EXPECT_EQ(g->m_finished, 1);
}

// An older canvas segment: its two adjuster points through the item matrix
// and its line from the render property, a dash style above 3 read as 3.
TEST(PlaneSegment, OlderCanvasSegmentTakesItsAdjustersAndRenderProperty) {
    auto source = make<CKpMath2DSegment>();
    kp::ComPtr<IKpRenderProperty> render = kp::query<IKpRenderProperty>(static_cast<IKpPrimitiveItem*>(source.get()));
    ASSERT_TRUE(render);
    render->SetWidth(6);
    // 7 lies above the highest style, 3, so the read below shows the limit at work and not a plain
    // copy of the value.
    render->SetDashStyle(7);
    QString xml = xmlOf(source.get());
    const qsizetype open = xml.indexOf(QStringLiteral("<RenderProperty"));
    ASSERT_GT(open, 0);
    // Just the render element up to the next tag, kept for the failure message; the older text
    // below is cut from xml anew.
    const QString renderXml = xml.mid(open, xml.indexOf(QLatin1Char('<'), open + 1) - open);
    // The render part is borrowed from a freshly written item and wrapped in the older element.
    // The cut relies on RenderProperty standing before ActionSettings. The four numbers are x and
    // y of point 1, then of point 2, with a trailing comma.
    const QString older = QStringLiteral("<KpSegment Adjusters=\"10,20,110,220,\">") +
                          xml.mid(open, xml.indexOf(QStringLiteral("<ActionSettings")) - open) +
                          QStringLiteral("</KpSegment>");
    auto s = make<CKpMath2DSegment>();
    readXml(s.get(), older);
    EXPECT_EQ(absolute1(*s), QPointF(10, 20)) << qPrintable(older);
    EXPECT_EQ(absolute2(*s), QPointF(110, 220));
    EXPECT_EQ(s->m_width, 6) << qPrintable(renderXml);
    EXPECT_EQ(s->m_style, 3);
    EXPECT_EQ(s->m_arrowType, 0);
}

namespace {

// The box of the dark pixels of the image inside the area.
QRect darkBox(const QImage& image, const QRect& area) {
    // Starts as a null rectangle, which adds nothing when united, so an area without dark pixels
    // returns an empty box. Callers have to check for that before they use its size.
    QRect box;
    // bottom() and right() of a QRect are the last row and column inside it, so both loops include
    // them.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 140 && c.green() < 140 && c.blue() < 140) box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

// A segment stretched one way only keeps its end dots round: the top half
// of the dot at its upper end is half as high as the dot is wide, before
// and after the stretch, and the dot keeps its size.
TEST(PlaneSegment, EndDotsStayRoundWhenTheFigureIsStretched) {
    auto s = make<CKpMath2DSegment>();
    auto creator = kp::query<IKpCreator>(static_cast<IKpPrimitiveItem*>(s.get()));
    creator->CreateStart(200, 100, 0, 1, 1);
    creator->CreateDrag(200, 300, 0, 1, 1);
    creator->CreateEnd(200, 300, 0, 1, 1);
    // Paints the item afresh on each call and measures rows 80 to 99, which end just above the
    // upper end at y = 100. The line and the lower dot stay out of the box.
    auto dotOf = [&] {
        QImage image(800, 400, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The painter lives in a block of its own so that it is finished before the pixels are
            // read.
            QPainter painter(&image);
            static_cast<IKpPrimitiveItem*>(s.get())->PerformItemPaint(&painter, 0, 0, 800, 400);
        }
        // Only the dot lies above the upper end (the line runs down from it).
        return darkBox(image, QRect(140, 80, 120, 20));
    };
    const QRect before = dotOf();
    ASSERT_FALSE(before.isEmpty());
    // The upper half of a disc of radius r is 2r wide and r high. The tolerance allows for soft
    // edge pixels that darkBox leaves out.
    EXPECT_NEAR(before.width(), 2 * before.height(), 3) << before.width() << "x" << before.height();
    auto transform = kp::query<IKpTransform>(static_cast<IKpPrimitiveItem*>(s.get()));
    // Stretches by 3 in x and 1 in y about the upper end itself, so that end stays at (200, 100)
    // and the same area can be measured again. A dot stretched along with the figure would come
    // out three times as wide.
    ASSERT_EQ(transform->Scale(200, 100, 3, 1, 0), S_OK);
    const QRect after = dotOf();
    ASSERT_FALSE(after.isEmpty());
    EXPECT_NEAR(after.width(), 2 * after.height(), 3) << after.width() << "x" << after.height();
    EXPECT_NEAR(after.width(), before.width(), 2);
    EXPECT_NEAR(after.center().x(), 200, 2);
}
