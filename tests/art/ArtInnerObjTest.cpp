/*
 * Pins down how CArtInnerObj places a figure on a page and maps points between the two. Zoom,
 * rotation, offset and flips feed Transform, AntiTransform and the matrices, while the centre is
 * added separately by handles, object rectangle and bound points. Setter order matters: setRotateV
 * also turns the current offset, and a single flip changes the sign between the stored and the
 * reported angle. Further tests cover the archive form of the placement, copying, and the begin
 * and end pairs that lend out a QPainter and restore its state.
 */
#include "art/ArtInnerObj.h"
#include "art/ArtValues.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A figure with a 200 x 100 extent centred on its own origin.
class Box : public CArtInnerObj {
public:
    KpArtRect getMinRect() override { return {-100, -50, 100, 50}; }
    int32_t centreEvents = 0;
    // Counts centre moves before passing each event on, so the archive tests can see whether
    // loading goes through this virtual method.
    void setControlEvent(int32_t h, int32_t x, int32_t y) override {
        if (h == HandleCenter) ++centreEvents;
        CArtInnerObj::setControlEvent(h, x, y);
    }
};

// Takes the point by value, so the caller's original stays available for comparison.
KpArtPoint mapped(const CArtInnerObj& o, KpArtPoint p) {
    o.Transform(&p, 1);
    return p;
}

TEST(ArtInnerObj, FreshPlacementDefaults) {
    Box b;
    b.initObject();
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(b.getVersion(), 1);
    EXPECT_EQ(b.getRotateX(), 0);
    EXPECT_EQ(b.getRotateY(), 0);
    EXPECT_EQ(b.getXScale(), 1.0);
    EXPECT_FALSE(b.isHorzFlip());
    // The rotation centre is the middle of the extent; none without extent.
    class Offset : public CArtInnerObj {
        // Top lies below bottom here and the sum is odd: (10 + 30) / 2 = 20 and (41 + 20) / 2 =
        // 30.5, cut to 30.
        KpArtRect getMinRect() override { return {10, 41, 30, 20}; }
    } o;
    o.initObject();
    EXPECT_EQ(o.getRotateX(), 20);
    EXPECT_EQ(o.getRotateY(), 30);
    CArtInnerObj none;
    none.initObject();
    EXPECT_EQ(none.getRotateX(), 0);
    EXPECT_EQ(none.getRotateY(), 0);
}

TEST(ArtInnerObj, TransformsPointsWithZoomOffsetRotationAndFlips) {
    struct Case { int angle; double zoom, ox, oy; bool h, v; KpArtPoint in, out; };
    // Flips come last and cover the offset as well: 1 * 2 + 5 = 7 becomes -7, not -2 + 5 = 3. A
    // positive angle turns counter-clockwise on a screen whose y grows downwards, so (10, 0) at 90
    // degrees goes to (0, -10).
    const Case cases[] = {
        {0, 2, 5, 0, false, false, {1, 1}, {7, 2}},
        {0, 2, 5, 0, true, false, {1, 1}, {-7, 2}},
        {0, 2, 5, 0, false, true, {1, 1}, {7, -2}},
        {0, 2, 5, 0, true, true, {1, 1}, {-7, -2}},
        {90, 1, 0, 0, false, false, {10, 0}, {0, -10}},
        {180, 1, 0, 0, false, false, {10, 5}, {-9, -5}}, // the short pi leaves x just above -10: truncated
        {0, 1.5, 0, 0, false, false, {3, -3}, {4, -4}},   // 4.5 truncated toward zero
    };
    for (const auto& c : cases) {
        Box b;
        b.initObject();
        // The angle is set first because setRotateV would turn an offset already in place, and
        // after a single flip it would store the negated angle.
        b.setRotateV(c.angle);
        b.setOSX(c.ox);
        b.setOSY(c.oy);
        b.setScale(c.zoom);
        if (c.h) b.FilpMatrix(1);
        if (c.v) b.FilpMatrix(0);
        const KpArtPoint r = mapped(b, c.in);
        EXPECT_EQ(r.x, c.out.x) << "angle " << c.angle;
        EXPECT_EQ(r.y, c.out.y) << "angle " << c.angle;
    }
}

TEST(ArtInnerObj, MatricesAgreeWithTheMappings) {
    // Bit 0 selects the horizontal flip and bit 1 the vertical one, giving all four combinations.
    for (int flips = 0; flips < 4; ++flips) {
        Box b;
        b.initObject();
        b.setRotateV(30);
        b.setScale(2);
        b.setOSX(7.5);
        b.setOSY(-3.25);
        if (flips & 1) b.FilpMatrix(1);
        if (flips & 2) b.FilpMatrix(0);
        double m[6], a[6];
        b.getMatrix(m);
        b.getAntiMatrix(a);
        for (KpArtPoint p : {KpArtPoint{40, 10}, KpArtPoint{-25, 33}}) {
            // Libart's matrix order: x takes entries 0, 2 and 4, y takes 1, 3 and 5.
            const double X = m[0] * p.x + m[2] * p.y + m[4];
            const double Y = m[1] * p.x + m[3] * p.y + m[5];
            const KpArtPoint t = mapped(b, p);
            // Transform truncates the exact product, so the cast has to do the same; rounding
            // would differ for some points.
            EXPECT_EQ(t.x, int(X)) << flips;
            EXPECT_EQ(t.y, int(Y)) << flips;
            // The anti matrix is the matrix of AntiTransform, flips included.
            KpArtPoint q = p;
            b.AntiTransform(&q, 1);
            EXPECT_EQ(q.x, int(a[0] * p.x + a[2] * p.y + a[4])) << flips;
            EXPECT_EQ(q.y, int(a[1] * p.x + a[3] * p.y + a[5])) << flips;
            if (flips == 0) { // without flips it inverts the matrix
                // X and Y are the untruncated products, which is what allows a tolerance as small
                // as 1e-9.
                EXPECT_NEAR(a[0] * X + a[2] * Y + a[4], p.x, 1e-9);
                EXPECT_NEAR(a[1] * X + a[3] * Y + a[5], p.y, 1e-9);
            }
        }
    }
}

TEST(ArtInnerObj, AntiTransformUndoesTransformThroughTheFlipConvention) {
    Box b;
    b.initObject();
    b.setRotateV(45);
    b.setScale(2);
    b.setOSX(10);
    b.FilpMatrix(1);
    // setControlEvent_A flips its input, maps back and flips again: a page
    // position taken from getControlEvent_A lands on the same object point.
    KpArtPoint p{30, 20};
    b.Transform(&p, 1);
    KpArtPoint q = p;
    q.x = -q.x; // undo the flip of the output, as setControlEvent_A does
    b.AntiTransform(&q, 1);
    // Each mapping truncates to whole units, so the round trip may be off by one.
    EXPECT_NEAR(-q.x, 30, 1);
    EXPECT_NEAR(q.y, 20, 1);
}

TEST(ArtInnerObj, ZeroZoomGivesDefinedValues) {
    Box b;
    b.initObject();
    // setXYScale accepts 0, while setScale would ignore it as out of range.
    b.setXYScale(0);
    KpArtPoint p{10, 10};
    b.Transform(&p, 1);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    KpArtPoint q[3] = {{10, 10}, {0, 0}, {-5, 0}};
    b.AntiTransform(q, 3);
    // Division by a zero zoom saturates by sign: 10 gives the largest int, -5 the smallest, and 0
    // stays 0. Converting an infinite double to int would be undefined.
    EXPECT_EQ(q[0].x, INT32_MAX);
    EXPECT_EQ(q[1].x, 0);
    EXPECT_EQ(q[1].y, 0);
    EXPECT_EQ(q[2].x, INT32_MIN);
    double m[6];
    b.getAntiMatrix(m);
    // The reciprocal of zero is held at the largest finite double, which keeps infinity out of the
    // matrix.
    EXPECT_EQ(m[0], 1.7976931348623157e308);
    b.setControlEvent(CArtInnerObj::HandleZoom, 50, 50);
    // A zoom handle drag cannot bring a figure back from zoom 0.
    EXPECT_EQ(b.getXScale(), 0);
}

TEST(ArtInnerObj, ScaleAcceptsOnlyTheRange) {
    Box b;
    b.initObject();
    // Values outside 0.1 to 10 are dropped, not clamped, so the earlier zoom stays. Both limits
    // themselves are accepted.
    b.setScale(0.05);
    EXPECT_EQ(b.getXScale(), 1.0);
    b.setScale(11);
    EXPECT_EQ(b.getXScale(), 1.0);
    b.setScale(10);
    EXPECT_EQ(b.getXScale(), 10.0);
    EXPECT_EQ(b.getYScale(), 10.0);
    b.setScale(0.1);
    EXPECT_EQ(b.getYScale(), 0.1);
}

TEST(ArtInnerObj, HandlePositions) {
    Box b;
    b.initObject();
    b.setCenterPointX(300);
    b.setCenterPointY(200);
    b.setRotateX(10);
    b.setRotateY(-20);
    int x = 0, y = 0;
    b.getControlEvent(CArtInnerObj::HandleCenter, &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    b.getControlEvent(CArtInnerObj::HandleRotateCenter, &x, &y);
    // The rotation centre is stored relative to the figure's centre: 300 + 10 and 200 - 20.
    EXPECT_EQ(x, 310);
    EXPECT_EQ(y, 180);
    b.getControlEvent(CArtInnerObj::HandleRotate, &x, &y);
    // At angle 0 the handle sits 100 to the right of the rotation centre: 310 + 100.
    EXPECT_EQ(x, 410);
    EXPECT_EQ(y, 180);
    b.setRotateV(90); // 100 pixels above the rotation centre on the screen
    b.getControlEvent(CArtInnerObj::HandleRotate, &x, &y);
    EXPECT_EQ(x, 310);
    EXPECT_EQ(y, 80);
    b.getControlEvent(CArtInnerObj::HandleZoom, &x, &y);
    // One unit inside the extent's corner (100, 50). Neither the centre (300, 200) nor the 90
    // degree turn enters this position.
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 49);
}

TEST(ArtInnerObj, HandleDrags) {
    Box b;
    b.initObject();
    b.setControlEvent(CArtInnerObj::HandleCenter, 100, 100);
    EXPECT_EQ(b.getCenterPointX(), 100);
    b.setControlEvent(CArtInnerObj::HandleRotateCenter, 130, 90);
    // The page position is stored as a difference from the centre: 130 - 100 and 90 - 100.
    EXPECT_EQ(b.getRotateX(), 30);
    EXPECT_EQ(b.getRotateY(), -10);
    // Puts the pivot on the centre, so the drag angles below are measured about (100, 100).
    b.setControlEvent(CArtInnerObj::HandleRotateCenter, 100, 100);

    struct Drag { int from; double toDeg; int stored; };
    // The whole degree is shifted by full turns until it is nearest the previous angle: from 350,
    // a drag to 10 is stored as 370, and from 720, a drag to 45 as 765. The extra half degree
    // keeps the target clear of a whole number, where rounded coordinates could tip the truncation
    // either way.
    const Drag drags[] = {
        {350, 10.5, 370},  // past the full turn: never more than half a turn from the previous angle
        {10, 350.5, -10},
        {0, 90.5, 90},
        {90, 180.5, 180},
        {-30, 300.5, -60},
        {720, 45.5, 765},
    };
    for (const auto& d : drags) {
        b.setRotateV(d.from);
        const double a = d.toDeg * 3.14159265358 / 180;
        // A radius of 1000 keeps the error from rounding to whole pixels far below half a degree.
        const int x = 100 + int(std::lround(std::cos(a) * 1000));
        const int y = 100 - int(std::lround(std::sin(a) * 1000)); // counter-clockwise on the screen
        b.setControlEvent(CArtInnerObj::HandleRotate, x, y);
        EXPECT_EQ(b.getRotateV(), d.stored) << d.from << " -> " << d.toDeg;
    }
    // A drag onto the pivot gives no direction and changes nothing.
    b.setRotateV(40);
    b.setControlEvent(CArtInnerObj::HandleRotate, 100, 100);
    EXPECT_EQ(b.getRotateV(), 40);

    // The zoom handle drag changes zoom x only: |(x, y)| / |(right, bottom)|.
    b.setXYScale(1);
    b.setControlEvent(CArtInnerObj::HandleZoom, 200, 100);
    // Measured from the origin, not from the centre at (100, 100): |(200, 100)| is twice |(100,
    // 50)|.
    EXPECT_NEAR(b.getXScale(), 2.0, 1e-12);
    EXPECT_EQ(b.getYScale(), 1.0);
}

TEST(ArtInnerObj, TurningTurnsTheOffsetAboutTheRotationCentre) {
    Box b;
    b.initObject();
    b.setRotateX(10);
    b.setRotateY(0);
    b.setOSX(20);
    b.setOSY(0);
    b.setRotateV(-90); // theta = (0 - (-90)) degrees
    // The offset's arm from the rotation centre is (20, 0) - (10, 0) = (10, 0). A quarter turn
    // makes it (0, 10), and adding the centre again gives (10, 10).
    EXPECT_NEAR(b.getOSX(), 10, 1e-6);
    EXPECT_NEAR(b.getOSY(), 10, 1e-6);
    // With exactly one flip the stored angle is negated.
    Box f;
    f.initObject();
    f.FilpMatrix(1);
    f.setRotateV(30);
    // The getter negates once more, so callers read back the 30 they set.
    EXPECT_EQ(f.getStoredAngle(), -30);
    EXPECT_EQ(f.getRotateV(), 30);
}

TEST(ArtInnerObj, SetControlEventAFlipsAndMapsShapeHandles) {
    class Shape : public Box {
    public:
        int lastX = 0, lastY = 0;
        // Records the coordinates as they arrive after setControlEvent_A has converted them, for
        // handles from 0 upwards.
        void setControlEvent(int32_t h, int32_t x, int32_t y) override {
            if (h >= 0) {
                lastX = x;
                lastY = y;
            }
            Box::setControlEvent(h, x, y);
        }
    } s;
    s.initObject();
    s.setScale(2);
    s.setControlEvent_A(0, 40, 20);
    EXPECT_EQ(s.lastX, 20);
    EXPECT_EQ(s.lastY, 10);
    s.FilpMatrix(1);
    s.setControlEvent_A(0, -40, 20); // the page point of object (20, 10) under the flip
    EXPECT_EQ(s.lastX, 20);
    EXPECT_EQ(s.lastY, 10);
    s.setControlEvent_A(CArtInnerObj::HandleCenter, 7, 9);
    // The centre handle gets the flip but not the inverse mapping: 7 becomes -7, and 9 is not
    // halved by the zoom of 2.
    EXPECT_EQ(s.getCenterPointX(), -7);
    EXPECT_EQ(s.getCenterPointY(), 9);
}

TEST(ArtInnerObj, ObjectRectIsTheBoxOfTheMappedExtent) {
    Box b;
    b.initObject();
    b.setControlEvent(CArtInnerObj::HandleCenter, 500, 400);
    KpArtRect r = b.GetObjectRECT();
    EXPECT_EQ(r.left, 400);
    EXPECT_EQ(r.top, 350);
    EXPECT_EQ(r.right, 600);
    EXPECT_EQ(r.bottom, 450);
    b.setRotateV(90);
    r = b.GetObjectRECT();
    // A quarter turn swaps the sides, so the box is 100 wide and 200 high about (500, 400). The
    // tolerance covers the approximate pi and truncation.
    EXPECT_NEAR(r.left, 450, 1);
    EXPECT_NEAR(r.right, 550, 1);
    EXPECT_NEAR(r.top, 300, 1);
    EXPECT_NEAR(r.bottom, 500, 1);
}

TEST(ArtInnerObj, CentreBoxAndMatrixCache) {
    // The box is half open: for a centre of 50 it accepts x from 44 to 55 and refuses 56.
    EXPECT_TRUE(CArtInnerObj::ptInCenterPoint({44, 50}, 50, 50));
    EXPECT_FALSE(CArtInnerObj::ptInCenterPoint({56, 50}, 50, 50));
    EXPECT_TRUE(CArtInnerObj::ptInCenterPoint({55, 55}, 50, 50));
    EXPECT_FALSE(CArtInnerObj::ptInCenterPoint({50, 43}, 50, 50));
    Box b;
    const double m[6] = {1, 2, 3, 4, 5, 6};
    // True means the matrix differs from the remembered one, which it then replaces; the same
    // values a second time give false. Calling it twice for one change therefore loses the change.
    EXPECT_TRUE(b.isMatrix(m));
    EXPECT_FALSE(b.isMatrix(m));
    const double n[6] = {1, 2, 3, 4, 5, 7};
    EXPECT_TRUE(b.isMatrix(n));
}

TEST(ArtInnerObj, PlacementArchiveIsSixtyBytesAndKeepsAllButZoomY) {
    Box a;
    a.initObject();
    a.setControlEvent(CArtInnerObj::HandleCenter, 123, -45);
    a.setRotateX(7);
    a.setRotateY(-8);
    // Set before the offsets, which it would turn, and before the flip, which would make it store
    // -33.
    a.setRotateV(33);
    a.setOSX(1.25);
    a.setOSY(-2.5);
    a.setXScale(3.5);
    a.setYScale(4.5);
    a.FilpMatrix(1);
    a.setVisible(false);
    QByteArray bytes;
    KpArchive out(&bytes);
    a.serializeClass(out);
    // Seven ints, three doubles and two ints: 28 + 24 + 8 = 60. Zoom y is not among them.
    ASSERT_EQ(bytes.size(), 60);
    // Field order: visible, version, centre, rotation centre, angle, offsets, zoom x, flips.
    int32_t ints[7];
    std::memcpy(ints, bytes.constData(), sizeof ints);
    EXPECT_EQ(ints[0], 0);
    EXPECT_EQ(ints[1], 1);
    EXPECT_EQ(ints[2], 123);
    EXPECT_EQ(ints[3], -45);
    EXPECT_EQ(ints[4], 7);
    EXPECT_EQ(ints[5], -8);
    EXPECT_EQ(ints[6], 33); // the stored angle; users see it negated under the flip set afterwards
    double dbl[3];
    // The doubles start at 28, right after the ints, and the flips at 28 + 24 = 52. Copying bytes
    // avoids reading a double from a position that is not a multiple of 8.
    std::memcpy(dbl, bytes.constData() + 28, sizeof dbl);
    EXPECT_EQ(dbl[2], 3.5);
    int32_t flips[2];
    std::memcpy(flips, bytes.constData() + 52, sizeof flips);
    EXPECT_EQ(flips[0], 1);
    EXPECT_EQ(flips[1], 0);

    Box b;
    b.initObject();
    // A value of its own, to show that loading leaves zoom y as it was instead of resetting it or
    // copying zoom x.
    b.setYScale(9);
    KpArchive in(bytes);
    b.serializeClass(in);
    EXPECT_TRUE(in.ok());
    // Loading passes the centre through the virtual setControlEvent once, so derived classes learn
    // of the move.
    EXPECT_EQ(b.centreEvents, 1);
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(b.getCenterPointX(), 123);
    EXPECT_EQ(b.getCenterPointY(), -45);
    EXPECT_EQ(b.getRotateX(), 7);
    EXPECT_EQ(b.getRotateY(), -8);
    // The stored angle is restored as written; going through setRotateV under the loaded flip
    // would change its sign.
    EXPECT_EQ(b.getStoredAngle(), 33);
    EXPECT_EQ(b.getRotateV(), -33);
    // The offset returns unchanged, so loading the angle must not turn it.
    EXPECT_EQ(b.getOSX(), 1.25);
    EXPECT_EQ(b.getOSY(), -2.5);
    EXPECT_EQ(b.getXScale(), 3.5);
    EXPECT_EQ(b.getYScale(), 9);
    EXPECT_TRUE(b.isHorzFlip());
    EXPECT_FALSE(b.isVertFlip());
}

TEST(ArtInnerObj, ShortArchiveLeavesThePlacementAndReportsEndOfFile) {
    Box a;
    a.initObject();
    a.setControlEvent(CArtInnerObj::HandleCenter, 5, 6);
    QByteArray bytes;
    KpArchive out(&bytes);
    a.serializeClass(out);
    Box b;
    b.initObject();
    b.setControlEvent(CArtInnerObj::HandleCenter, 77, 88);
    // Clears the count of the centre move just made, so that any later event must come from a
    // load.
    b.centreEvents = 0;
    // A length of 59 lacks a single byte of the last field, yet the centre must not move. The
    // centre may therefore be applied only after the whole record has been read.
    for (int len : {0, 4, 59}) {
        KpArchive in(bytes.left(len));
        b.serializeClass(in);
        EXPECT_EQ(in.error(), KpArchive::Error::EndOfFile) << len;
        EXPECT_EQ(b.getCenterPointX(), 77);
        EXPECT_EQ(b.centreEvents, 0);
    }
}

TEST(ArtInnerObj, CopyKeepsEveryField) {
    Box a;
    a.initObject();
    a.setControlEvent(CArtInnerObj::HandleCenter, 5, 6);
    a.setRotateV(12);
    a.setXYScale(2.5);
    a.FilpMatrix(0);
    a.setExtraValue(42);
    Box b(a);
    EXPECT_EQ(b.getCenterPointY(), 6);
    // The stored angle is copied directly; replaying setRotateV on a copy that already has its one
    // flip would give -12.
    EXPECT_EQ(b.getStoredAngle(), 12);
    EXPECT_EQ(b.getYScale(), 2.5);
    EXPECT_TRUE(b.isVertFlip());
    EXPECT_EQ(b.getExtraValue(), 42);
}

TEST(BoundPoint, FollowsItsArtObject) {
    Box b;
    b.initObject();
    b.setControlEvent(CArtInnerObj::HandleCenter, 100, 100);
    IPoint p;
    p.initObject();
    // Set while unbound, so 3 and 4 become the object coordinates that the binding then maps: 100
    // + 3 on the page, and 100 + 3 * 2 after the zoom.
    p.setx(3);
    p.sety(4);
    p.bindArtObject(&b);
    EXPECT_EQ(p.getx(), 103);
    EXPECT_EQ(p.gety(), 104);
    b.setScale(2);
    EXPECT_EQ(p.getx(), 106);
    p.setx(120); // back through the inverse mapping: (120 - 100) / 2
    EXPECT_EQ(p.getx(), 120);
    p.bindArtObject(nullptr);
    // Unbinding reveals the stored object coordinate: the 10 that setting page x 120 left behind.
    EXPECT_EQ(p.getx(), 10);
    EXPECT_EQ(p.gety(), 4);
}

// Both names of the figure's painter pair: the plug-in's and the class's own.
struct PainterNames {
    const char* what;
    // Member pointers let one test body run both pairs, so the two spellings must behave alike.
    QPainter* (CArtInnerObj::*begin)(QPaintDevice*);
    void (CArtInnerObj::*end)(QPainter*);
};
const PainterNames kPainterNames[] = {
    {"BeginArtPainter", &CArtInnerObj::BeginArtPainter, &CArtInnerObj::EndArtPainter},
    {"GetArtHDC", &CArtInnerObj::GetArtHDC, &CArtInnerObj::ReleaseArtHDC},
};

TEST(ArtInnerObj, ArtPainterOnADeviceDrawsWithTheFigureTransformAndEnds) {
    const float matrix[6] = {2, 0, 0, 2, 5, 7};
    for (const PainterNames& names : kPainterNames) {
        SCOPED_TRACE(names.what);
        Box b;
        b.initObject();
        EXPECT_EQ((b.*names.begin)(nullptr), nullptr) << "no graphics and no device";
        // The null graphics makes the begin call open a painter on the device passed to it; the
        // matrix order is m11, m12, m21, m22, dx, dy.
        b.GetArt()->InitArt2D(nullptr, matrix, 64, 64);
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter* painter = (b.*names.begin)(&image);
        ASSERT_NE(painter, nullptr);
        EXPECT_TRUE(painter->isActive());
        EXPECT_EQ(painter->worldTransform(), QTransform(2, 0, 0, 2, 5, 7));
        painter->fillRect(QRectF(0, 0, 1, 1), Qt::black);  // lands on (5,7)-(7,9)
        (b.*names.end)(painter);
        // The end call must finish the painter it opened, since a QImage must not be destroyed
        // while a painter is active on it.
        EXPECT_FALSE(image.paintingActive());
        EXPECT_EQ(image.pixel(6, 8), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
    }
}

TEST(ArtInnerObj, ArtPainterOfBoundGraphicsGivesItsStateBack) {
    const float matrix[6] = {1, 0, 0, 1, 10, 20};
    for (const PainterNames& names : kPainterNames) {
        SCOPED_TRACE(names.what);
        QImage image(32, 32, QImage::Format_ARGB32);
        QPainter graphics(&image);
        graphics.setWorldTransform(QTransform::fromScale(3, 3));
        Box b;
        b.initObject();
        b.GetArt()->InitArt2D(&graphics, matrix, 32, 32);
        QImage other(8, 8, QImage::Format_ARGB32);
        QPainter* painter = (b.*names.begin)(&other);
        EXPECT_EQ(painter, &graphics) << "the bound graphics wins over the device";
        EXPECT_FALSE(other.paintingActive());
        // The figure's matrix replaces the scale of 3 and is not combined with it.
        EXPECT_EQ(graphics.worldTransform(), QTransform(1, 0, 0, 1, 10, 20));
        (b.*names.end)(painter);
        EXPECT_EQ(graphics.worldTransform(), QTransform::fromScale(3, 3));
        // The bound painter belongs to the caller: its state is restored, but it is not ended.
        EXPECT_TRUE(graphics.isActive());
    }
}

TEST(ArtInnerObj, GraphicsPainterSavesAndRestoresTheState) {
    QPainter idle;
    // A painter that was never begun on a device has no state to save, so it is refused just like
    // null.
    EXPECT_EQ(CArtInnerObj::BeginGraphicsPainter(&idle), nullptr);
    EXPECT_EQ(CArtInnerObj::BeginGraphicsPainter(nullptr), nullptr);
    QImage image(16, 16, QImage::Format_ARGB32);
    QPainter graphics(&image);
    graphics.setWorldTransform(QTransform::fromTranslate(4, 4));
    graphics.setPen(QColor(Qt::red));
    QPainter* painter = CArtInnerObj::BeginGraphicsPainter(&graphics);
    ASSERT_EQ(painter, &graphics);
    // Unlike the art painter, this pair keeps the current transform and just brackets the caller's
    // changes.
    EXPECT_EQ(painter->worldTransform(), QTransform::fromTranslate(4, 4));
    painter->setPen(QColor(Qt::blue));
    painter->setWorldTransform(QTransform());
    // A mismatched end must not use up the saved state, or the matching end below would have
    // nothing left to restore.
    CArtInnerObj::EndGraphicsPainter(&graphics, nullptr);  // not its painter: nothing restored
    EXPECT_EQ(graphics.pen().color(), QColor(Qt::blue));
    CArtInnerObj::EndGraphicsPainter(&graphics, painter);
    EXPECT_EQ(graphics.pen().color(), QColor(Qt::red));
    EXPECT_EQ(graphics.worldTransform(), QTransform::fromTranslate(4, 4));
}

} // namespace
