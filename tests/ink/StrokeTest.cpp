// Smooth strokes and the lasso as items: drawing point by point in both
// modes, commits by distance and at corners, taps, picking, painting into
// a picture, the pen and fill properties and their browsing.
#include "tests/ink/InkTestKit.h"

#include "platform/com/KpConnectionPoint.h"
#include "tests/support/KpTestApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using inktest::draw;
using inktest::line;
using inktest::RecordingPainter;

namespace {

// GoogleTest builds a new fixture object for each test, so no test sees points, pen settings or
// recorded repaints left by another. The two member initialisers run before SetUp, so both
// create() calls come ahead of ensureGuiApp().
class Strokes : public ::testing::Test {
protected:
    void SetUp() override { kptest::ensureGuiApp(); }

    kp::ComPtr<CKpSmoothStroke> stroke = CKpSmoothStroke::create();
    kp::ComPtr<RecordingPainter> painter = RecordingPainter::create();

    // The stroke draws without a painter too. Tests that look at repaints call this before
    // anything else, so the recorder sees the stroke from its first point.
    void attachPainter() {
        static_cast<IKpPrimitiveItem*>(stroke.get())
            ->put_DefaultCreatingPainter(static_cast<IKpCreatingPainter*>(painter.get()));
    }
    IKpCreator* create() { return static_cast<IKpCreator*>(stroke.get()); }
    IKpStrokeSmooth* smooth() { return static_cast<IKpStrokeSmooth*>(stroke.get()); }
    IKpPrimitiveItem* item() { return static_cast<IKpPrimitiveItem*>(stroke.get()); }
    QRectF bounds() {
        QRectF r;
        stroke->GetBoundRect(&r);
        return r;
    }
    // The result code of HitTest is dropped. Because v starts as VARIANT_FALSE, a call that fails
    // without writing its output counts as a miss.
    bool hit(float x, float y) {
        VARIANT_BOOL v = VARIANT_FALSE;
        static_cast<IKpPickOperation*>(stroke.get())->HitTest(x, y, &v);
        return v == VARIANT_TRUE;
    }
};

} // namespace

// Mode 0 needs a fully opaque, solid pen with round caps at both ends. Each later row changes one
// of these settings, which is enough to give mode 1. In mode 0 pieces are painted separately, and
// a translucent, dashed or flat-ended pen would show where they join.
TEST_F(Strokes, ModeFollowsThePen) {
    const struct {
        const char* name;
        int transparency, dash, startCap, endCap;
        LONG mode;
    } cases[] = {
        {"opaque solid round", 255, kp::kDashStyleSolid, kp::kLineCapRound, kp::kLineCapRound, 0},
        {"transparency 254", 254, kp::kDashStyleSolid, kp::kLineCapRound, kp::kLineCapRound, 1},
        {"dashed", 255, kp::kDashStyleDash, kp::kLineCapRound, kp::kLineCapRound, 1},
        {"flat start cap", 255, kp::kDashStyleSolid, kp::kLineCapFlat, kp::kLineCapRound, 1},
        {"square end cap", 255, kp::kDashStyleSolid, kp::kLineCapRound, kp::kLineCapSquare, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
        // The pen is set up before CreateStart, and the mode is read straight after it, before a
        // second point exists.
        s->SetDrawColorTransparency(c.transparency);
        s->SetDashStyle(c.dash);
        s->SetStartCap(c.startCap);
        s->SetEndCap(c.endCap);
        static_cast<IKpCreator*>(s.get())->CreateStart(0, 0, 0, 0.5f, 0);
        // Neither mode is -1, so an IsGlobalUpdate that leaves its output untouched fails the
        // comparison in each row.
        LONG global = -1;
        static_cast<IKpPrimitiveItem*>(s.get())->IsGlobalUpdate(&global);
        EXPECT_EQ(global, c.mode);
        EXPECT_EQ(s->m_wholePathMode, c.mode);
    }
}

// One tentative piece is four control points: start, two handles, end. With only two input points
// there is no curvature to fit, so the handles lie on the chord. From x = 10 to x = 16 a third is
// 2, which puts them at 12 and 14.
TEST_F(Strokes, FirstAddedPointGivesHandlesAtChordThirds) {
    create()->CreateStart(10, 10, 0, 0.5f, 0);
    create()->CreateDrag(16, 10, 10, 0.5f, 0);
    ASSERT_EQ(stroke->m_tentativePoints.size(), 4u);
    EXPECT_FLOAT_EQ(stroke->m_tentativePoints[1].x, 12);
    EXPECT_FLOAT_EQ(stroke->m_tentativePoints[2].x, 14);
    EXPECT_FLOAT_EQ(stroke->m_tentativePoints[1].y, 10);
}

// The travelled length, not the number of points, triggers this commit. The first drag covers 10
// units, so a second x of 20 gives exactly 20 and commits, while 19.99 stays just below. The limit
// itself counts as reached.
TEST_F(Strokes, CommitsAtExactlyTheSplitLength) {
    const struct {
        float secondX;
        bool committed;
    } cases[] = {{20.0f, true}, {19.99f, false}, {25.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondX);
        kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
        IKpCreator* cr = static_cast<IKpCreator*>(s.get());
        cr->CreateStart(0, 0, 0, 0.5f, 0);
        cr->CreateDrag(10, 0, 10, 0.5f, 0);
        cr->CreateDrag(c.secondX, 0, 20, 0.5f, 0);
        EXPECT_EQ(!s->m_committedPoints.empty(), c.committed);
        if (c.committed) {
            // The committed piece ends at the point before the newest one, here index 1 at x = 10.
            // The newest point stays in the tentative piece, which now starts at index 1 and
            // continues the tangent.
            EXPECT_EQ(s->m_splitIndex, 1);
            EXPECT_TRUE(s->m_continueTangent);
        } else {
            EXPECT_EQ(s->m_splitIndex, 0);
        }
    }
}

// The test looks at the direction from the end of the committed curve to the new point, against
// the arriving direction +x. From (19, 0), the point (18, 5) gives (-1, 5), which points backwards
// and is a corner; (23, 2) gives (4, 2), which points forwards. A point on (19, 0) itself has no
// direction and is no corner.
TEST_F(Strokes, CornersCommitWithoutTheTangentGentleTurnsDoNot) {
    const struct {
        const char* name;
        QPointF turn;
        bool corner;
    } cases[] = {
        {"turns back past a right angle", QPointF(18, 5), true},
        {"turns far back", QPointF(15, 2), true},
        {"gentle turn", QPointF(23, 2), false},
        {"exactly on the end of the committed curve", QPointF(19, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
        IKpCreator* cr = static_cast<IKpCreator*>(s.get());
        // 20 units of travel at (20, 0) commit the piece (0,0)-(19,0): the
        // committed curve ends at (19, 0), arriving along +x.
        cr->CreateStart(0, 0, 0, 0.5f, 0);
        cr->CreateDrag(19, 0, 10, 0.5f, 0);
        cr->CreateDrag(20, 0, 20, 0.5f, 0);
        ASSERT_EQ(s->m_committedPoints.size(), 4u);
        ASSERT_FLOAT_EQ(s->m_committedPoints.back().x, 19);
        // Travel is counted afresh after a commit. The longest turn here adds about 5.4 units to
        // the 1 unit from 19 to 20, well below 20, so a further commit in this loop can only come
        // from the corner rule.
        const int splitBefore = s->m_splitIndex;
        cr->CreateDrag(float(c.turn.x()), float(c.turn.y()), 40, 0.5f, 0);
        const bool committed = s->m_committedPoints.size() > 4u;
        EXPECT_EQ(committed, c.corner);
        if (c.corner) {
            // At a corner the next piece must be free to leave in a new direction. Keeping the old
            // tangent would round the corner off.
            EXPECT_FALSE(s->m_continueTangent);
            EXPECT_EQ(s->m_splitIndex, 2);  // the point before the new one
        } else {
            EXPECT_EQ(s->m_splitIndex, splitBefore);
        }
    }
}

// The segments to (10, 2) and (21, 0) are about 10.2 and 11.2 units long, so the third point
// passes the split length of 20 and commits. The fourth point then bends away, which makes a lost
// tangent visible.
TEST_F(Strokes, AfterACommitByDistanceTheNewPieceStartsAlongTheCommittedTangent) {
    IKpCreator* cr = create();
    cr->CreateStart(0, 0, 0, 0.5f, 0);
    cr->CreateDrag(10, 2, 10, 0.5f, 0);
    cr->CreateDrag(21, 0, 20, 0.5f, 0);
    cr->CreateDrag(30, 10, 30, 0.5f, 0);
    ASSERT_GE(stroke->m_committedPoints.size(), 4u);
    ASSERT_EQ(stroke->m_tentativePoints.size(), 4u);
    // The last two committed control points, h and e, give the direction in which the committed
    // curve arrives. The first handle of the tentative piece gives the direction in which the new
    // piece leaves e. More than one piece may be committed by now, so the test counts from the
    // back.
    const KpInkPoint& e = stroke->m_committedPoints.back();
    const KpInkPoint& h = stroke->m_committedPoints[stroke->m_committedPoints.size() - 2];
    const KpInkPoint& handle = stroke->m_tentativePoints[1];
    // handle - e is parallel to e - h.
    const float cross = (e.x - h.x) * (handle.y - e.y) - (e.y - h.y) * (handle.x - e.x);
    // The cross product of two directions is zero when they lie on one line. The tolerance allows
    // for float rounding in the fitted handles.
    EXPECT_NEAR(cross, 0.0f, 1e-3);
}

TEST_F(Strokes, DuplicatePointsChangeNothingAndRepaintNothing) {
    attachPainter();
    create()->CreateStart(5, 5, 0, 0.5f, 1);
    create()->CreateDrag(9, 5, 10, 0.5f, 1);
    // The count is taken after the first real drag, so only repaints caused by the repeated points
    // could change it.
    const qsizetype shownBefore = painter->shown.size();
    create()->CreateDrag(9, 5, 20, 0.5f, 1);
    // Floats near 9 are about 0.00000095 apart, so this literal rounds to 9.0f and is once more
    // the same point.
    create()->CreateDrag(9.0000001f, 5, 30, 0.5f, 1);
    LONG count = 0;
    smooth()->GetPointsCount(&count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(painter->shown.size(), shownBefore);
}

// A repeated point is dropped by CreateDrag, but CreateEnd must not leave a stroke with a single
// point, as that would have no curve to show. It adds the second point one unit right and down, so
// (40, 40) gets the partner (41, 41).
TEST_F(Strokes, ATapGivesTwoPointsAndIsShownAtOnce) {
    attachPainter();
    create()->CreateStart(40, 40, 0, 0.5f, 1);
    create()->CreateEnd(40, 40, 5, 0.5f, 1);
    LONG count = 0;
    smooth()->GetPointsCount(&count);
    ASSERT_EQ(count, 2);
    float x = 0, y = 0;
    smooth()->GetIndexPoint(1, &x, &y);
    EXPECT_FLOAT_EQ(x, 41);
    EXPECT_FLOAT_EQ(y, 41);
    ASSERT_EQ(painter->shown.size(), 1);  // length below 5: shown through PaintScreen
    QPainterPath* path = nullptr;
    smooth()->GetPointsGdiplusPath(&path);
    ASSERT_NE(path, nullptr);
    // A path made of one cubic has one move and three curve elements. The piece is only about 1.4
    // units long.
    EXPECT_EQ(path->elementCount(), 4);  // one short Bezier piece
    // Valid indexes run from 0 to count - 1, so with two points both 2 and -1 are refused.
    EXPECT_EQ(smooth()->GetIndexPoint(2, &x, &y), E_FAIL);
    EXPECT_EQ(smooth()->GetIndexPoint(-1, &x, &y), E_FAIL);
}

// The margin makes the repainted area a little larger than the ink while the stroke still changes.
// It has to be gone after CreateEnd, or the finished item would report bounds that are too large.
// The top goes from -5.5 to -2.5, and the right edge is 60 + 2.5.
TEST_F(Strokes, MarginsOnlyWhileDrawing) {
    create()->CreateStart(0, 0, 0, 0.5f, 0);
    create()->CreateDrag(50, 0, 10, 0.5f, 0);
    const QRectF drawing = bounds();
    create()->CreateEnd(60, 0, 20, 0.5f, 0);
    const QRectF done = bounds();
    // Width 5: half a width beyond the line, plus 3 on every side while drawing.
    EXPECT_NEAR(drawing.top(), -2.5 - 3, 1e-3);
    EXPECT_NEAR(done.top(), -2.5, 1e-3);
    EXPECT_NEAR(done.left(), -2.5, 1e-3);
    EXPECT_NEAR(done.right(), 62.5, 1e-3);
}

// In mode 0 a committed piece is painted into the painter's picture and leaves the live path, so
// the path stays short however long the stroke gets. In mode 1 nothing is painted ahead, and the
// live path has to carry the whole curve.
TEST_F(Strokes, LivePathHoldsOnlyTheTentativePieceInIncrementalMode) {
    const QList<QPointF> pts = line(QPointF(0, 0), QPointF(200, 0), 41);  // 5 units apart
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
        kp::ComPtr<RecordingPainter> p = RecordingPainter::create();
        static_cast<IKpPrimitiveItem*>(s.get())->put_DefaultCreatingPainter(p.get());
        if (mode == 1) s->SetDashStyle(kp::kDashStyleDash);
        // The first 40 points end at x = 195. The last one, (200, 0), is held back for the
        // CreateEnd below.
        draw(s.get(), pts.mid(0, 40), true, false);  // not ended
        ASSERT_EQ(s->m_wholePathMode, mode);
        // A chain of k joined pieces is one move and three elements per piece.
        auto elements = [](size_t controlPoints) { return 1 + 3 * int(controlPoints / 4); };
        // Four control points are stored per piece, so neighbouring pieces store their shared
        // point twice. Two pieces are 8 control points but 1 + 3 * 2 = 7 path elements.
        if (mode == 0) {
            EXPECT_EQ(s->m_outlinePath->elementCount(), elements(s->m_tentativePoints.size()));
            EXPECT_GT(p->localPaints, 0);  // committed pieces went into the painter's picture
        } else {
            EXPECT_EQ(s->m_outlinePath->elementCount(),
                      elements(s->m_committedPoints.size() + s->m_tentativePoints.size()));
            // More than one committed piece is needed here. Otherwise the element count would not
            // show that the live path joins several pieces.
            EXPECT_GT(s->m_committedPoints.size(), 4u);
            EXPECT_EQ(p->localPaints, 0);
            // The shown area covers the whole curve so far.
            EXPECT_LE(p->shown.last().left(), -2.5);
        }
        // Ending the stroke rebuilds the outline from all points and clears the working lists.
        // Code that runs after CreateEnd must therefore read m_outlinePath and not the committed
        // or tentative points.
        static_cast<IKpCreator*>(s.get())->CreateEnd(200, 0, 999, 0.5f, 1);
        EXPECT_TRUE(s->m_committedPoints.empty());
        EXPECT_TRUE(s->m_tentativePoints.empty());
        EXPECT_TRUE(s->m_arcLengths.empty());
        // The finished path spans the whole stroke in both modes.
        EXPECT_NEAR(s->m_outlinePath->boundingRect().right(), 200, 1e-3);
        EXPECT_NEAR(s->m_outlinePath->boundingRect().left(), 0, 1e-3);
    }
}

TEST_F(Strokes, WholePathLiveCurveEqualsTheCommittedAndTentativePiecesAtEveryPoint) {
    // A trace with straight runs, corners and tight turns, so that pieces
    // are committed by distance, at corners and split in between.
    QList<QPointF> pts = inktest::along({QPointF(0, 0), QPointF(80, 0), QPointF(80, 60), QPointF(10, 20),
                                         QPointF(120, 90)},
                                        3);
    for (int i = 0; i < 150; ++i) pts.append(QPointF(120 + 40 * std::sin(i * 0.15), 90 + 30 * std::cos(i * 0.23)));
    // The second round repaints at every third point only. Pieces can be committed between two
    // repaints, and the next repaint has to bring the live path up to date with all of them.
    for (bool repaintEveryPoint : {true, false}) {
        SCOPED_TRACE(repaintEveryPoint);
        kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
        s->SetDashStyle(kp::kDashStyleDash);
        IKpCreator* c = static_cast<IKpCreator*>(s.get());
        c->CreateStart(float(pts[0].x()), float(pts[0].y()), 0, 0.5f, 1);
        for (qsizetype i = 1; i < pts.size(); ++i) {
            const bool repaint = repaintEveryPoint || i % 3 == 0;
            c->CreateDrag(float(pts[i].x()), float(pts[i].y()), uint64_t(i), 0.5f, repaint);
            // The live path is compared only after a point that asked for a repaint. Between
            // repaints the test expects nothing of it.
            if (!repaint) continue;
            QPainterPath expected;
            std::vector<KpInkPoint> all = s->m_committedPoints;
            all.insert(all.end(), s->m_tentativePoints.begin(), s->m_tentativePoints.end());
            // The reference path is built from scratch out of the stored control points. Only the
            // first piece needs a moveTo, because each later piece starts where the one before it
            // ended. An extra move would break the outline into subpaths and change the element
            // count.
            for (size_t k = 0; k + 3 < all.size(); k += 4) {
                if (k == 0) expected.moveTo(all[0].x, all[0].y);
                expected.cubicTo(all[k + 1].x, all[k + 1].y, all[k + 2].x, all[k + 2].y, all[k + 3].x, all[k + 3].y);
            }
            const QPainterPath& live = *s->m_outlinePath;
            ASSERT_EQ(live.elementCount(), expected.elementCount()) << "point " << i;
            for (int e = 0; e < live.elementCount(); ++e) {
                ASSERT_FLOAT_EQ(float(live.elementAt(e).x), float(expected.elementAt(e).x)) << i << "/" << e;
                ASSERT_FLOAT_EQ(float(live.elementAt(e).y), float(expected.elementAt(e).y)) << i << "/" << e;
                ASSERT_EQ(live.elementAt(e).type, expected.elementAt(e).type) << i << "/" << e;
            }
        }
        // Guards the trace itself: more than 20 control points means at least six committed
        // pieces, so the comparison above has covered real joins.
        EXPECT_GT(s->m_committedPoints.size(), 20u);
    }
}

// Stroke a keeps the default pen and draws in mode 0, while a transparency of 128 puts b in mode
// 1. The mode may change how a stroke is shown while it is drawn, but never the finished outline.
TEST_F(Strokes, BothModesEndWithTheSameCurve) {
    QList<QPointF> pts;
    for (int i = 0; i < 120; ++i) pts.append(QPointF(100 + 60 * std::cos(i * 0.07), 100 + 40 * std::sin(i * 0.11)));
    kp::ComPtr<CKpSmoothStroke> a = CKpSmoothStroke::create(), b = CKpSmoothStroke::create();
    b->SetDrawColorTransparency(128);
    draw(a.get(), pts);
    draw(b.get(), pts);
    ASSERT_EQ(a->m_outlinePath->elementCount(), b->m_outlinePath->elementCount());
    for (int i = 0; i < a->m_outlinePath->elementCount(); ++i) {
        EXPECT_FLOAT_EQ(float(a->m_outlinePath->elementAt(i).x), float(b->m_outlinePath->elementAt(i).x));
        EXPECT_FLOAT_EQ(float(a->m_outlinePath->elementAt(i).y), float(b->m_outlinePath->elementAt(i).y));
    }
}

TEST_F(Strokes, FittedCurveStaysNearTheInput) {
    QList<QPointF> pts;
    for (int i = 0; i < 300; ++i) pts.append(QPointF(i * 1.5, 40 * std::sin(i * 0.05)));
    draw(stroke.get(), pts);
    // The curve is flattened into short straight lines, since the distance from a point to a line
    // segment is simple to compute.
    const QPolygonF flat = stroke->m_outlinePath->toFillPolygon();
    for (const QPointF& p : pts) {
        double best = 1e9;
        for (qsizetype i = 1; i < flat.size(); ++i) {
            const QPointF a = flat[i - 1], b = flat[i];
            const QPointF ab = b - a;
            const double len2 = QPointF::dotProduct(ab, ab);
            // t is the place of the nearest point along the segment, from 0 at a to 1 at b. For a
            // = (0, 0), b = (10, 0) and p = (4, 3) it is 40 / 100 = 0.4, so q is (4, 0) and the
            // distance is 3. Two equal neighbours would divide by zero, so t is 0 there.
            double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
            // Without the clamp, a point beyond an end would be measured to the endless line, and
            // the distance would come out too small.
            t = std::clamp(t, 0.0, 1.0);
            const QPointF q = a + ab * t;
            best = std::min(best, std::hypot(q.x() - p.x(), q.y() - p.y()));
        }
        EXPECT_LT(best, 2.0) << p.x() << "," << p.y();
    }
}

TEST_F(Strokes, CreationRefusesCoordinatesThatAreNotFinite) {
    const float bad[] = {std::nanf(""), INFINITY, -INFINITY};
    for (float v : bad) {
        kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
        IKpCreator* cr = static_cast<IKpCreator*>(s.get());
        EXPECT_EQ(cr->CreateStart(v, 1, 0, 0.5f, 0), E_INVALIDARG);
        // The refused CreateStart must not leave a half-begun stroke, so a drag still fails until
        // a valid start has been made.
        EXPECT_EQ(cr->CreateDrag(1, 1, 0, 0.5f, 0), E_FAIL);  // not begun
        EXPECT_EQ(cr->CreateStart(1, 1, 0, 0.5f, 0), S_OK);
        EXPECT_EQ(cr->CreateDrag(2, v, 0, 0.5f, 0), E_INVALIDARG);
        // Only the position decides whether a point is accepted. A pressure that is not a number
        // is replaced by 0.5 and the point is kept.
        EXPECT_EQ(cr->CreateDrag(5, 1, 0, std::nanf(""), 0), S_OK);  // pressure replaced
        // A refused end leaves the stroke open, which is why the valid CreateEnd after it still
        // succeeds.
        EXPECT_EQ(cr->CreateEnd(v, v, 0, 0.5f, 0), E_INVALIDARG);
        EXPECT_EQ(cr->CreateEnd(9, 1, 0, 0.5f, 0), S_OK);
        LONG count = 0;
        static_cast<IKpStroke*>(static_cast<IKpStrokeSmooth*>(s.get()))->GetPointsCount(&count);
        // The accepted points are (1, 1), (5, 1) and (9, 1). That explains both the count of 3 and
        // the outline width of 8.
        EXPECT_EQ(count, 3);
        EXPECT_FLOAT_EQ(s->m_points[1].pressure, 0.5f);
        EXPECT_NEAR(s->m_outlinePath->boundingRect().width(), 8, 1e-3);
    }
}

// With width 2 the line reaches 1 unit to each side of y = 100. The point at 99.2 is 0.8 away and
// hits, and the points at 97 and 103 are 3 away and miss.
TEST_F(Strokes, APointThreeAboveAThinLineIsNotOnIt) {
    stroke->SetWidth(2);
    draw(stroke.get(), line(QPointF(0, 100), QPointF(100, 100), 11));
    const struct {
        float x, y;
        bool on;
    } cases[] = {
        {50, 100, true},  {50, 99.2f, true},  {50, 97, false}, {50, 103, false},
        {0.5f, 100, true}, {-0.5f, 100, false},  // the thin pick pen has flat ends
        {-3, 100, false}, {50, 50, false},
    };
    for (const auto& c : cases) EXPECT_EQ(hit(c.x, c.y), c.on) << c.x << "," << c.y;
    // A wide stroke picks with its own width.
    kp::ComPtr<CKpSmoothStroke> wide = CKpSmoothStroke::create();
    wide->SetWidth(20);
    draw(wide.get(), line(QPointF(0, 100), QPointF(100, 100), 11));
    VARIANT_BOOL v = VARIANT_FALSE;
    // Width 20 reaches 10 units to each side, down to y = 110. So 108 is on the line and 111 is
    // just off it.
    static_cast<IKpPickOperation*>(wide.get())->HitTest(50, 108, &v);
    EXPECT_EQ(v, VARIANT_TRUE);
    static_cast<IKpPickOperation*>(wide.get())->HitTest(50, 111, &v);
    EXPECT_EQ(v, VARIANT_FALSE);
}

TEST_F(Strokes, PicksFollowTheItemMatrix) {
    draw(stroke.get(), line(QPointF(0, 0), QPointF(100, 0), 11));
    static_cast<IKpTransform*>(stroke.get())->Translate(0, 200, 0);
    EXPECT_FALSE(hit(50, 0));
    EXPECT_TRUE(hit(50, 200));
    QPainterPath region;
    region.addRect(40, 190, 10, 20);
    VARIANT_BOOL picked = VARIANT_FALSE;
    static_cast<IKpPickOperation*>(stroke.get())->PickByRegion(&region, &picked);
    EXPECT_EQ(picked, VARIANT_TRUE);
    // This rectangle covers the line's own coordinates at y = 0, where it would be found if the
    // region were compared without the item matrix.
    QPainterPath away;
    away.addRect(40, 0, 10, 10);
    static_cast<IKpPickOperation*>(stroke.get())->PickByRegion(&away, &picked);
    EXPECT_EQ(picked, VARIANT_FALSE);
}

TEST_F(Strokes, FilledFigureEightIsPickedInsideItsLoops) {
    // Two loops: the second closes by crossing the first stroke part again.
    const QList<QPointF> eight = inktest::along({QPointF(20, 80), QPointF(60, 40), QPointF(140, 160), QPointF(180, 120),
                                                 QPointF(140, 40), QPointF(60, 160), QPointF(20, 120), QPointF(90, 40)},
                                                4);
    draw(stroke.get(), eight);
    EXPECT_FALSE(hit(50, 124));  // inside the left loop, off the line: not filled yet
    EXPECT_EQ(smooth()->put_IsFill(VARIANT_TRUE), S_OK);
    // Setting the value it already has is answered with S_FALSE, which is a success code. Callers
    // that need to know whether something changed must compare with S_OK.
    EXPECT_EQ(smooth()->put_IsFill(VARIANT_TRUE), S_FALSE);
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // Painting is what builds m_fillAreas here, so the checks on the areas and the pixels have
        // to come after it.
        item()->PerformItemPaint(&p, 0, 0, 200, 200);  // builds the areas
    }
    ASSERT_TRUE(stroke->m_fillAreas);
    // At least one area per loop (the flattened curve may add small loops
    // at its sharp corners).
    EXPECT_GE(stroke->m_fillAreas->areas().size(), 2u);
    EXPECT_TRUE(hit(50, 124));
    EXPECT_TRUE(hit(150, 100));
    EXPECT_FALSE(hit(100, 10));
    EXPECT_FALSE(hit(190, 190));
    // The fill colour (default red) inside both loops.
    EXPECT_EQ(QColor(image.pixel(50, 124)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(150, 100)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(190, 190)), QColor(255, 255, 255));

    // Moved: the areas follow the matrix, also before the next paint.
    static_cast<IKpTransform*>(stroke.get())->Translate(300, 0, 0);
    EXPECT_FALSE(hit(50, 124));
    // The left loop's test point (50, 124) moves by 300 to (350, 124). The region below is a small
    // rectangle around the same place. It lies wholly inside the loop, so only the filled area can
    // be picked by it.
    EXPECT_TRUE(hit(350, 124));
    QPainterPath region;
    region.addRect(345, 120, 10, 8);
    VARIANT_BOOL picked = VARIANT_FALSE;
    static_cast<IKpPickOperation*>(stroke.get())->PickByRegion(&region, &picked);
    EXPECT_EQ(picked, VARIANT_TRUE);

    // Read back from its XML, a filled stroke is picked inside its loops at once.
    QString xml;
    static_cast<IKpStorage*>(stroke.get())->ToString(saveBaseInformation, &xml);
    kp::ComPtr<CKpSmoothStroke> back = CKpSmoothStroke::create();
    static_cast<IKpStorage*>(back.get())->FromString(xml, loadBaseInformation);
    VARIANT_BOOL inside = VARIANT_FALSE;
    static_cast<IKpPickOperation*>(back.get())->HitTest(350, 124, &inside);
    EXPECT_EQ(inside, VARIANT_TRUE);
}

// Width 6 covers 3 units on each side of y = 100. The rows tested are 98 and 102 inside and 95 and
// 105 outside, so no tested pixel lies on the edge, where rounding would decide its colour. The
// points at x = 10 and 190 are beyond the round caps.
TEST_F(Strokes, PaintedIntoAPictureAtChosenPixels) {
    stroke->SetDrawColorTransparency(255);
    stroke->SetDrawColor(0xFF0000FFu);  // blue
    stroke->SetWidth(6);
    draw(stroke.get(), line(QPointF(20, 100), QPointF(180, 100), 17));
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        EXPECT_EQ(item()->PerformItemPaint(&p, 0, 0, 200, 200), S_OK);
    }
    const QRgb blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    const struct {
        int x, y;
        QRgb color;
    } pixels[] = {{100, 100, blue}, {100, 98, blue}, {100, 102, blue}, {20, 100, blue}, {180, 100, blue},
                  {100, 95, white}, {100, 105, white}, {10, 100, white}, {190, 100, white}, {100, 20, white}};
    for (const auto& px : pixels) EXPECT_EQ(image.pixel(px.x, px.y), px.color) << px.x << "," << px.y;

    // Moved and hidden: painted where the matrix puts it, and not at all when invisible.
    static_cast<IKpTransform*>(stroke.get())->Translate(0, -50, 0);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        item()->PerformItemPaint(&p, 0, 0, 200, 200);
    }
    // The picture was refilled with white before this paint, so blue here and white at the old
    // place both come from the new matrix.
    EXPECT_EQ(image.pixel(100, 50), blue);
    EXPECT_EQ(image.pixel(100, 100), white);
    static_cast<IKpItemProperties*>(smooth())->put_Visible(VARIANT_FALSE);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // An invisible item reports S_FALSE, not an error, and leaves the picture as it was.
        EXPECT_EQ(item()->PerformItemPaint(&p, 0, 0, 200, 200), S_FALSE);
    }
    EXPECT_EQ(image.pixel(100, 50), white);
}

// The setters share one pattern: S_OK for a change, S_FALSE for the value already set,
// E_INVALIDARG for an unusable one. A refused value leaves the old one in place, so the width is
// still 8 after the two bad calls.
TEST_F(Strokes, PenAndFillProperties) {
    attachPainter();
    EXPECT_EQ(smooth()->put_width(5.0f), S_FALSE);  // the default
    EXPECT_EQ(smooth()->put_width(8.0f), S_OK);
    float w = 0;
    smooth()->get_width(&w);
    EXPECT_FLOAT_EQ(w, 8);
    EXPECT_EQ(smooth()->put_width(std::nanf("")), E_INVALIDARG);
    EXPECT_EQ(smooth()->put_width(-2.0f), E_INVALIDARG);
    smooth()->get_width(&w);
    EXPECT_FLOAT_EQ(w, 8);

    CKpCanvasColor* c = nullptr;
    ASSERT_EQ(CreateCanvasColor(&c), S_OK);
    kp::ComPtr<CKpCanvasColor> color(c);
    color->setArgb(0x8011AA22u);
    // A colour with alpha is split on the way in. 0x8011AA22 gives the transparency 0x80 and the
    // colour bits 0x11AA22. get_DrawColor puts both parts together again.
    EXPECT_EQ(smooth()->put_DrawColor(color.get()), S_OK);
    LONG transparency = 0;
    smooth()->get_DrawTransparency(&transparency);
    EXPECT_EQ(transparency, 0x80);
    EXPECT_EQ(stroke->m_drawColor & 0x00FFFFFFu, 0x0011AA22u);
    color->setArgb(0xFF334455u);
    EXPECT_EQ(smooth()->put_DrawRGBColor(color.get()), S_OK);  // alpha ignored
    smooth()->get_DrawTransparency(&transparency);
    EXPECT_EQ(transparency, 0x80);
    kp::ComPtr<IKpColor> got;
    smooth()->get_DrawColor(got.put());
    unsigned char a = 0, r = 0;
    got->get_Alpha(&a);
    got->get_Red(&r);
    EXPECT_EQ(a, 0x80);
    EXPECT_EQ(r, 0x33);
    EXPECT_EQ(smooth()->put_DrawTransparency(0x80), S_FALSE);
    EXPECT_EQ(smooth()->put_FillTransparency(10), S_OK);
    smooth()->get_FillTransparency(&transparency);
    EXPECT_EQ(transparency, 10);
    EXPECT_EQ(smooth()->put_IsFill(VARIANT_FALSE), S_FALSE);
    EXPECT_EQ(smooth()->put_DashStyle(kp::kDashStyleSolid), S_FALSE);
    EXPECT_EQ(smooth()->put_DashStyle(kp::kDashStyleDot), S_OK);
    int32_t dash = 0;
    smooth()->get_DashStyle(&dash);
    EXPECT_EQ(dash, kp::kDashStyleDot);
    EXPECT_EQ(smooth()->put_EndCap(kp::kLineCapFlat), S_OK);
    // No point has been drawn in this test, so the recorded updates can only come from the
    // property changes.
    EXPECT_FALSE(painter->updated.isEmpty());  // each change repaints
}

namespace {

// A property-notify sink that refuses or allows edits and records changes.
class EditSink : public kp::ComObject<EditSink, IPropertyNotifySink> {
public:
    HRESULT OnChanged(DISPID id) override {
        changed.append(id);
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID id) override {
        // The request is recorded before the answer is given, so asked also holds refused edits,
        // while changed holds only those that were carried out.
        asked.append(id);
        return refuse ? S_FALSE : S_OK;
    }
    bool refuse = false;
    QList<DISPID> asked, changed;
};

} // namespace

// The sink is asked before the value is touched and told after it has changed. A refusal stops in
// between: the setter returns E_FAIL and OnChanged is not called.
TEST_F(Strokes, ARefusedEditChangesNothing) {
    kp::ComPtr<EditSink> sink = EditSink::create();
    DWORD cookie = 0;
    ASSERT_EQ(stroke->m_propertyNotify.Advise(static_cast<IPropertyNotifySink*>(sink.get()), &cookie), S_OK);
    sink->refuse = true;
    EXPECT_EQ(smooth()->put_width(12.0f), E_FAIL);
    EXPECT_EQ(smooth()->put_DrawTransparency(100), E_FAIL);
    float w = 0;
    smooth()->get_width(&w);
    EXPECT_FLOAT_EQ(w, 5);
    sink->refuse = false;
    EXPECT_EQ(smooth()->put_DrawTransparency(100), S_OK);
    EXPECT_EQ(smooth()->put_FillTransparency(100), S_OK);
    // The two refused edits appear here as 5001 and the first 5002. Both transparencies are
    // announced under the ids of their colours, 5002 for drawing and 5005 for filling, and not
    // under ids of their own.
    EXPECT_EQ(sink->asked, (QList<DISPID>{5001, 5002, 5002, 5005}));
    EXPECT_EQ(sink->changed, (QList<DISPID>{5002, 5005}));
    stroke->m_propertyNotify.Unadvise(cookie);
}

// Every output starts with a value that the call would not produce, such as "untouched" or -1.
// This shows that a failing call leaves the caller's variables alone, besides returning E_FAIL.
TEST_F(Strokes, PropertyBrowsingTable) {
    IPerPropertyBrowsing2* browsing = static_cast<IPerPropertyBrowsing2*>(stroke.get());
    const struct {
        DISPID id;
        const char* name;  // nullptr: no display name
        bool colour;
    } table[] = {
        {5001, "Width", false},        {5002, "Draw color", true},     {5003, nullptr, true},
        {5004, nullptr, false},        {5005, "Fill color", true},     {5006, nullptr, true},
        {5007, nullptr, false},        {5008, "Draw texture", false},  {5009, "Fill texture ", false},
        {5010, "Dash style", false},   {5011, "Starting point", false}, {5012, "End point", false},
        {5013, "Filled", false},       {4000, nullptr, false},         {6000, nullptr, false},
    };
    kp::win::SetThreadLocale(1033);
    for (const auto& row : table) {
        SCOPED_TRACE(row.id);
        QString name = QStringLiteral("untouched");
        const HRESULT hr = browsing->GetPropertyDisplayName(row.id, &name);
        if (row.name) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(name, QString::fromLatin1(row.name));
        } else {
            EXPECT_EQ(hr, E_FAIL);
            EXPECT_EQ(name, QStringLiteral("untouched"));
        }
        // The address 0x1 only marks the pointer as unwritten and must not be used as an object.
        // For colour rows the ASSERT on v1 leaves the test before Release could be called on it.
        IUnknown* first = reinterpret_cast<IUnknown*>(0x1);
        IUnknown* second = nullptr;
        const HRESULT v1 = browsing->CreatePropertyValue(row.id, &first);
        if (row.colour) {
            ASSERT_EQ(v1, S_OK);
            ASSERT_EQ(browsing->CreatePropertyValue(row.id, &second), S_OK);
            // Each call makes a new colour object, so a caller may change one without affecting
            // another. The caller owns a reference to each and has to release both.
            EXPECT_NE(first, second);
            EXPECT_TRUE(kp::query<IKpColor>(first));
            first->Release();
            second->Release();
        } else {
            EXPECT_EQ(v1, E_FAIL);
            EXPECT_EQ(first, reinterpret_cast<IUnknown*>(0x1));
        }
        double lo = -1, hi = -1;
        float step = -1;
        const HRESULT range = browsing->GetPropertyRange(row.id, &lo, &hi, &step);
        if (row.id == 5001) {
            EXPECT_EQ(range, S_OK);
            EXPECT_EQ(lo, 1.0);
            EXPECT_EQ(hi, 30.0);
            EXPECT_EQ(step, 1.0f);
        } else {
            EXPECT_EQ(range, E_FAIL);
            EXPECT_EQ(lo, -1);
        }
    }
    double hi = 0;
    // Each output of GetPropertyRange is optional, and a caller may ask for the upper limit alone.
    // Only a call with no output at all is an error.
    EXPECT_EQ(browsing->GetPropertyRange(5001, nullptr, &hi, nullptr), S_OK);
    EXPECT_EQ(hi, 30.0);
    EXPECT_EQ(browsing->GetPropertyRange(5001, nullptr, nullptr, nullptr), E_POINTER);
    // The lasso answers the same table.
    kp::ComPtr<CKpSelectStroke> lasso = CKpSelectStroke::create();
    QString name;
    EXPECT_EQ(static_cast<IPerPropertyBrowsing2*>(lasso.get())->GetPropertyDisplayName(5010, &name), S_OK);
    EXPECT_EQ(name, QStringLiteral("Dash style"));
    // Names follow the thread's language; a language without texts gets English.
    kp::win::SetThreadLocale(1031);
    browsing->GetPropertyDisplayName(5001, &name);
    EXPECT_EQ(name, QStringLiteral("Breite"));
    kp::win::SetThreadLocale(1041);
    browsing->GetPropertyDisplayName(5001, &name);
    EXPECT_EQ(name, QStringLiteral("Width"));
    // The locale belongs to the thread and outlives this test, so it is set back to English. The
    // item name checked next also needs it.
    kp::win::SetThreadLocale(1033);
    item()->get_Name(&name);
    EXPECT_EQ(name, QStringLiteral("Smooth pen"));
    item()->get_Type(&name);
    EXPECT_EQ(name, QStringLiteral("KpSmoothStroke"));
}

TEST_F(Strokes, PropertiesThroughDispatch) {
    IDispatch* dispatch = static_cast<IDispatch*>(static_cast<IKpStrokeSmooth*>(stroke.get()));
    KpVariant width(7.0f);
    EXPECT_EQ(kp::putProperty(dispatch, kp::DISPID_StrokeWidth, width), S_OK);
    float w = 0;
    smooth()->get_width(&w);
    EXPECT_FLOAT_EQ(w, 7);
    KpVariant got;
    EXPECT_EQ(kp::getProperty(dispatch, kp::DISPID_StrokeDashStyle, &got), S_OK);
    // A result that cannot be read as an integer becomes -1, so it fails the comparison like a
    // wrong value.
    EXPECT_EQ(got.toInt32().value_or(-1), kp::kDashStyleSolid);
}

TEST(Lasso, TapOrEnclosure) {
    kptest::ensureGuiApp();
    const struct {
        const char* name;
        QList<QPointF> points;
        int tap;
    } cases[] = {
        {"dot", {QPointF(50, 50), QPointF(50, 50)}, 1},
        {"small scribble", {QPointF(50, 50), QPointF(53, 52), QPointF(51, 55), QPointF(54, 54)}, 1},
        {"just too wide", {QPointF(50, 50), QPointF(55, 50), QPointF(58, 50)}, 0},
        {"loop", {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100), QPointF(0, 5)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ComPtr<CKpSelectStroke> lasso = CKpSelectStroke::create();
        lasso->SetWidth(2);
        lasso->SetDashStyle(kp::kDashStyleDash);
        lasso->SetDrawColor(0xFFFF0000u);
        // The lasso has its margin of 3 before the first point, and finishing it removes the
        // margin, as with a stroke.
        EXPECT_EQ(lasso->m_marginX, 3.0f);
        draw(lasso.get(), c.points);
        EXPECT_EQ(lasso->m_isTap, c.tap);
        EXPECT_EQ(lasso->m_wholePathMode, 1);
        EXPECT_EQ(lasso->m_marginX, 0.0f);
    }
    // The region of a loop encloses what lies inside it.
    kp::ComPtr<CKpSelectStroke> lasso = CKpSelectStroke::create();
    // The last point is (0, 5), so the drawn line stays open by 5 units. The region must close
    // this gap itself to have an inside.
    draw(lasso.get(), {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100), QPointF(0, 5)});
    const QPainterPath region = lasso->SelectionRegion();
    EXPECT_TRUE(region.contains(QPointF(50, 50)));
    EXPECT_FALSE(region.contains(QPointF(150, 50)));
    // The lasso paints itself closed.
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        static_cast<IKpPrimitiveItem*>(lasso.get())->PerformItemPaint(&p, 0, 0, 120, 120);
    }
    EXPECT_NE(image.pixel(0, 2), qRgb(255, 255, 255));  // the closing line from the last to the first point
    // The inside stays white, so the lasso paints only its outline although it encloses an area.
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 255, 255));
    // The lasso answers neither pixel erasing nor attached files.
    EXPECT_FALSE(kp::query<IKpAttachFileInfo>(static_cast<IKpPrimitiveItem*>(lasso.get())));
    EXPECT_TRUE(kp::query<IKpRenderProperty>(static_cast<IKpPrimitiveItem*>(lasso.get())));
    EXPECT_TRUE(kp::query<IKpStroke>(static_cast<IKpPrimitiveItem*>(lasso.get())));
}

// The brush calls work in steps: QueryPropertyAt tells which category lies under a point,
// ApplyProperty writes to that category, and CopyProperty reads it back. Which brush kinds are
// taken depends on the item's type name.
TEST_F(Strokes, PropertyBrushOnTheStroke) {
    draw(stroke.get(), line(QPointF(0, 50), QPointF(100, 50), 11));
    IKpClickToChangeProperty* brush = static_cast<IKpClickToChangeProperty*>(stroke.get());
    QString category;
    EXPECT_EQ(brush->QueryPropertyAt(50, 50, QStringLiteral("BrushTypeSolidColor"), &category), S_OK);
    EXPECT_EQ(category, QStringLiteral("Stroke"));
    EXPECT_EQ(brush->QueryPropertyAt(50, 50, QStringLiteral("BrushTypeTextureFill"), &category), S_FALSE);
    EXPECT_EQ(brush->QueryPropertyAt(50, 80, QStringLiteral("BrushTypeSolidColor"), &category), E_FAIL);

    const QBrush green(QColor(0, 200, 0, 90));
    EXPECT_EQ(brush->ApplyProperty(QStringLiteral("Fill"), QStringLiteral("BrushTypeSolidColor"), {}, &green), E_FAIL);
    EXPECT_EQ(brush->ApplyProperty(QStringLiteral("Stroke"), QStringLiteral("BrushTypeSolidColor"), {}, &green), S_OK);
    // The brush colour (0, 200, 0) becomes 0x00C800. Its alpha of 90 is dropped, and the stroke
    // stays opaque.
    EXPECT_EQ(stroke->m_drawColor & 0x00FFFFFFu, 0x0000C800u);
    EXPECT_EQ(stroke->m_drawColorTransparency, 255);  // a smooth stroke keeps its transparency
    const QBrush hatch(Qt::red, Qt::CrossPattern);
    brush->ApplyProperty(QStringLiteral("Stroke"), QStringLiteral("BrushTypeSolidColor"), {}, &hatch);
    EXPECT_EQ(stroke->m_drawColor & 0x00FFFFFFu, 0u);  // no solid colour: black

    stroke->SetDrawColor(0xFF123456u);
    // texture starts as "x" to show that copying a solid colour clears it and does not merely
    // leave it unset.
    QString outCategory, kind, texture = QStringLiteral("x");
    QBrush copied;
    EXPECT_EQ(brush->CopyProperty(QStringLiteral("Stroke"), &outCategory, &kind, &texture, &copied), S_OK);
    EXPECT_EQ(kind, QStringLiteral("BrushTypeSolidColor"));
    EXPECT_TRUE(texture.isEmpty());
    EXPECT_EQ(copied.color().rgba(), 0xFF123456u);

    // The pen stroke's type takes no brush even where the point is on it.
    stroke->m_typeName = QStringLiteral("KpBrushStroke");
    // The type name alone switches the answer. The point still lies on the same line, and the
    // member was overwritten without drawing anything again.
    EXPECT_EQ(brush->QueryPropertyAt(50, 50, QStringLiteral("BrushTypeSolidColor"), &category), E_FAIL);
    EXPECT_EQ(brush->CopyProperty(QStringLiteral("Stroke"), &outCategory, &kind, &texture, &copied), E_FAIL);
    // A textured stroke's type takes textures.
    stroke->m_typeName = QStringLiteral("KpStrokeTexture");
    EXPECT_EQ(brush->QueryPropertyAt(50, 50, QStringLiteral("BrushTypeTextureFill"), &category), S_OK);
    // A textured stroke that has no texture yet answers S_FALSE. After ApplyProperty has stored a
    // path, the same call gives S_OK and returns that path.
    EXPECT_EQ(brush->CopyProperty(QStringLiteral("Stroke"), &outCategory, &kind, &texture, &copied), S_FALSE);
    EXPECT_EQ(brush->ApplyProperty(QStringLiteral("Stroke"), QStringLiteral("BrushTypeTextureFill"),
                                   QStringLiteral("/nowhere/wood.png"), nullptr),
              S_OK);
    EXPECT_EQ(brush->CopyProperty(QStringLiteral("Stroke"), &outCategory, &kind, &texture, &copied), S_OK);
    EXPECT_EQ(kind, QStringLiteral("BrushTypeTextureFill"));
    EXPECT_EQ(texture, QStringLiteral("/nowhere/wood.png"));
}

namespace {

class RecordingPlayer : public kp::ComObject<RecordingPlayer, IKpCommandsPlayer> {
public:
    HRESULT put_CommandsPlayBackInfo(LONG*, int32_t) override { return S_OK; }
    // The player only notes the pause and returns at once, so the replay runs without real waiting
    // and its timing can be compared exactly.
    HRESULT WaitTime(ULONG ms) override {
        waits.append(ms);
        return S_OK;
    }
    QList<ULONG> waits;
};

} // namespace

TEST_F(Strokes, ReplayDrawsThePointsAgainWithTheirTiming) {
    attachPainter();
    IKpCreator* c = create();
    c->CreateStart(0, 0, 100, 0.5f, 0);
    c->CreateDrag(10, 0, 130, 0.5f, 0);
    c->CreateEnd(20, 5, 180, 0.5f, 0);
    const QPainterPath before = *stroke->m_outlinePath;
    kp::ComPtr<RecordingPlayer> player = RecordingPlayer::create();
    IKpItemPlayer* replay = static_cast<IKpItemPlayer*>(stroke.get());
    EXPECT_EQ(replay->PlayBack(player.get()), S_OK);
    // Each wait is the difference between the times of two neighbouring points: 130 - 100 = 30 and
    // 180 - 130 = 50.
    EXPECT_EQ(player->waits, (QList<ULONG>{30, 50}));
    EXPECT_EQ(*stroke->m_outlinePath, before);
    EXPECT_FALSE(painter->shown.isEmpty());  // drawn again with repainting
    // Times running backwards (a damaged record) make no endless pause.
    stroke->m_points[1].time = 50;
    player->waits.clear();
    replay->PlayBack(player.get());
    // With the middle time set to 50 the first difference is 50 - 100, which is below zero and
    // counts as 0. The second is 180 - 50 = 130.
    EXPECT_EQ(player->waits, (QList<ULONG>{0, 130}));
    // Fewer than two points: nothing to replay.
    kp::ComPtr<CKpSmoothStroke> empty = CKpSmoothStroke::create();
    EXPECT_EQ(static_cast<IKpItemPlayer*>(empty.get())->PlayBack(player.get()), E_FAIL);
}

TEST_F(Strokes, ThumbnailOfAStrokeBeingDrawnShowsTheWholeCurve) {
    attachPainter();
    stroke->SetDrawColor(0xFF000000u);
    draw(stroke.get(), line(QPointF(10, 50), QPointF(190, 50), 37), true, false);  // still drawing
    ASSERT_EQ(stroke->m_wholePathMode, 0);
    auto paint = [&](bool thumbnail) {
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        if (thumbnail) item()->PaintThumbnailImage(&p, 0, 0, 200, 100);
        else item()->PerformItemPaint(&p, 0, 0, 200, 100);
        return image;
    };
    // The canvas paint of a drawing stroke shows its tentative piece only:
    // the committed pieces are already in the painter's picture.
    const QImage live = paint(false);
    EXPECT_EQ(live.pixel(20, 50), qRgb(255, 255, 255));
    // The input points are 5 units apart, and a commit never goes past the point before the
    // newest. The last stretch, from 185 to 190, is therefore still tentative and visible here,
    // while x = 20 was committed long ago.
    EXPECT_EQ(live.pixel(185, 50), qRgb(0, 0, 0));
    const QImage thumb = paint(true);
    EXPECT_EQ(thumb.pixel(20, 50), qRgb(0, 0, 0));
    EXPECT_EQ(thumb.pixel(100, 50), qRgb(0, 0, 0));
    EXPECT_EQ(thumb.pixel(185, 50), qRgb(0, 0, 0));
}

// A larger allowed error lets one Bezier piece cover more input points, so the number of pieces
// may only grow as the error shrinks. Neighbouring settings may give equal counts, except between
// 1.1 and 0.1, where the finer curve must have more.
TEST_F(Strokes, FitErrorDecidesHowManyPiecesTheCurveHas) {
    QList<QPointF> pts;
    for (int i = 0; i < 80; ++i) pts.append(QPointF(i * 2.0, 30 * std::sin(i * 0.25)));
    auto piecesWith = [&](float error) {
        kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
        EXPECT_EQ(static_cast<IKpStrokeSmooth*>(s.get())->put_FitError(error), S_OK);
        draw(s.get(), pts);
        // An outline of one chain has one move and three elements per piece, so 76 elements would
        // mean (76 - 1) / 3 = 25 pieces.
        return (s->m_outlinePath->elementCount() - 1) / 3;
    };
    const int coarse = piecesWith(8.0f), normal = piecesWith(1.1f), fine = piecesWith(0.1f), none = piecesWith(0.0f);
    EXPECT_LE(coarse, normal);
    EXPECT_LT(normal, fine);
    EXPECT_LE(fine, none);
    // The 80 points make 79 segments. Splitting stops at single segments, so even an error of 0
    // comes to an end.
    EXPECT_LE(none, 79);  // at most one piece per segment
    // An error that is not a number is accepted with S_OK and must still give a curve with at
    // least one piece.
    EXPECT_GT(piecesWith(std::nanf("")), 0);
}
