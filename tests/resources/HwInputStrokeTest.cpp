// The handwriting ink of a text box: pieces confirmed while the pen moves,
// the corner when it turns back, the whole outline after pen-up, its bounds
// and its painting.
#include "resources/text/KpHwInputStroke.h"

#include "ink/strokes/KpCurveFit.h"
#include "tests/support/KpTestApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Records what the stroke asks of its recognition module.
class RecordingOwner : public ITevInputStrokeOwner {
public:
    void RepaintStroke(TevInputStroke* stroke) override {
        confirmedAt.push_back(stroke->RawPoints().back().x);
        outlineElementsAtConfirm.push_back(stroke->OutlinePath().elementCount());
    }
    void RepaintStrokeRect(TevInputStroke*, float x, float y, float w, float h) override {
        shown.push_back(QRectF(x, y, w, h));
    }
    std::vector<float> confirmedAt;
    std::vector<int> outlineElementsAtConfirm;
    std::vector<QRectF> shown;
};

// The unit direction from a to b.
QPointF direction(const KpInkPoint& a, const KpInkPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    return l > 0 ? QPointF(dx / l, dy / l) : QPointF();
}

bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }

} // namespace

TEST(HwInputStroke, AStraightStrokeIsConfirmedEveryThirtyPixelsContinuingItsDirection) {
    RecordingOwner owner;
    TevInputStroke stroke(&owner);
    stroke.PenDown(0, TevInputPoint(0, 50));
    EXPECT_EQ(stroke.Mode(), 0);
    std::vector<int> splits;
    for (int x = 1; x <= 100; ++x) {
        const size_t before = owner.confirmedAt.size();
        stroke.PenMove(0, TevInputPoint(float(x - 1), 50), TevInputPoint(float(x), 50));
        if (owner.confirmedAt.size() == before) continue;
        splits.push_back(stroke.SplitIndex());
        // The new piece starts at the last-but-one point, in the direction
        // in which the confirmed curve ends.
        EXPECT_EQ(stroke.SplitIndex(), int(stroke.RawPoints().size()) - 2);
        EXPECT_TRUE(stroke.Continuity());
        const auto& confirmed = stroke.ConfirmedControls();
        const auto& tail = stroke.TailControls();
        ASSERT_GE(confirmed.size(), 4u);
        ASSERT_GE(tail.size(), 4u);
        EXPECT_FLOAT_EQ(tail[0].x, stroke.RawPoints()[size_t(stroke.SplitIndex())].x);
        const QPointF end = direction(confirmed[confirmed.size() - 2], confirmed.back());
        const QPointF start = direction(tail[0], tail[1]);
        EXPECT_NEAR(end.x(), start.x(), 1e-5);
        EXPECT_NEAR(end.y(), start.y(), 1e-5);
        // While incremental, the outline holds only the tail.
        EXPECT_EQ(stroke.OutlinePath().elementCount(), int(tail.size() / 4) * 3 + 1);
    }
    EXPECT_EQ(owner.confirmedAt, (std::vector<float>{30, 59, 88}));
    EXPECT_EQ(splits, (std::vector<int>{29, 58, 87}));
    // Every move showed a rectangle of the canvas.
    EXPECT_EQ(owner.shown.size(), 100u);

    stroke.PenUp(0, TevInputPoint(100, 50));
    EXPECT_TRUE(stroke.ConfirmedControls().empty());
    EXPECT_TRUE(stroke.TailControls().empty());
    EXPECT_TRUE(stroke.CumulativeLengths().empty());
    EXPECT_EQ(stroke.RawPoints().size(), 102u) << "the pen-up point is appended even on the last point";
    const QRectF outline = stroke.OutlinePath().boundingRect();
    EXPECT_NEAR(outline.left(), 0.0, 1e-4);
    EXPECT_NEAR(outline.right(), 100.0, 1e-4);
    EXPECT_NEAR(outline.center().y(), 50.0, 1e-4);
    // Four pieces, one path: each begins where the one before ends.
    EXPECT_EQ(stroke.OutlinePath().elementCount(), 4 * 3 + 1);
}

TEST(HwInputStroke, TurningBackConfirmsWithoutContinuityLeavingACorner) {
    RecordingOwner owner;
    TevInputStroke stroke(&owner);
    stroke.PenDown(0, TevInputPoint(0, 0));
    for (int x = 1; x <= 30; ++x) stroke.PenMove(0, {}, TevInputPoint(float(x), 0));
    ASSERT_EQ(owner.confirmedAt.size(), 1u);
    ASSERT_TRUE(stroke.Continuity());
    // Back towards the start, within 30 pixels of the split: a corner.
    stroke.PenMove(0, {}, TevInputPoint(27, 1));
    EXPECT_EQ(owner.confirmedAt.size(), 2u);
    EXPECT_FALSE(stroke.Continuity());
    EXPECT_EQ(stroke.SplitIndex(), int(stroke.RawPoints().size()) - 2);
    const auto& confirmed = stroke.ConfirmedControls();
    const auto& tail = stroke.TailControls();
    const QPointF end = direction(confirmed[confirmed.size() - 2], confirmed.back());
    const QPointF start = direction(tail[0], tail[1]);
    EXPECT_LT(end.x() * start.x() + end.y() * start.y(), 0.0) << "the new piece leaves against the old direction";

    // Going on at a right angle is no turn back: the piece runs on.
    TevInputStroke square(&owner);
    square.PenDown(0, TevInputPoint(0, 0));
    for (int x = 1; x <= 30; ++x) square.PenMove(0, {}, TevInputPoint(float(x), 0));
    const size_t confirmations = owner.confirmedAt.size();
    square.PenMove(0, {}, TevInputPoint(29, 1));
    EXPECT_EQ(owner.confirmedAt.size(), confirmations);
    EXPECT_TRUE(square.Continuity());
}

TEST(HwInputStroke, TinyMovesAreDroppedAndATapLeavesAShortSegmentShownAtOnce) {
    RecordingOwner owner;
    TevInputStroke stroke(&owner);
    stroke.PenDown(0, TevInputPoint(10, 10));
    stroke.PenMove(0, {}, TevInputPoint(10.0000001f, 10));
    EXPECT_EQ(stroke.RawPoints().size(), 1u);
    EXPECT_TRUE(owner.shown.empty()) << "a dropped point repaints nothing";
    stroke.PenUp(0, TevInputPoint(10, 10));
    ASSERT_EQ(stroke.RawPoints().size(), 2u);
    EXPECT_FLOAT_EQ(stroke.RawPoints()[1].x, 11.0f);
    EXPECT_FLOAT_EQ(stroke.RawPoints()[1].y, 11.0f);
    EXPECT_EQ(owner.shown.size(), 1u) << "a stroke of 5 pixels or less is shown at pen-up";
    EXPECT_EQ(stroke.OutlinePath().elementCount(), 4);

    // A pen-up on the last point of a longer stroke is appended as it is.
    TevInputStroke line(&owner);
    line.PenDown(0, TevInputPoint(0, 0));
    line.PenMove(0, {}, TevInputPoint(20, 0));
    line.PenUp(0, TevInputPoint(20, 0));
    EXPECT_EQ(line.RawPoints().size(), 3u);
    EXPECT_FLOAT_EQ(line.RawPoints()[2].x, 20.0f);
}

TEST(HwInputStroke, BoundsHoldThePenWidthAndThreeMore) {
    TevInputStroke stroke;
    stroke.RenderProperty().SetWidth(10.0f);
    stroke.PenDown(0, TevInputPoint(0, 50));
    for (int x = 1; x <= 100; ++x) stroke.PenMove(0, {}, TevInputPoint(float(x), 50));
    stroke.PenUp(0, TevInputPoint(100, 50));
    const QRectF b = stroke.GetBounds();
    // Round caps reach half the width past each end.
    EXPECT_NEAR(b.left(), -5.0 - 3.0, 0.05);
    EXPECT_NEAR(b.right(), 105.0 + 3.0, 0.05);
    EXPECT_NEAR(b.top(), 45.0 - 3.0, 0.05);
    EXPECT_NEAR(b.bottom(), 55.0 + 3.0, 0.05);

    // Before any outline the points are joined by lines.
    TevInputStroke fresh;
    fresh.PenDown(0, TevInputPoint(5, 5));
    const QRectF dot = fresh.GetBounds();
    EXPECT_NEAR(dot.center().x(), 5.0, 1e-6);
    EXPECT_NEAR(dot.center().y(), 5.0, 1e-6);
    EXPECT_GE(dot.width(), 6.0);
}

TEST(HwInputStroke, AnyOtherPenRedrawsTheWholeCurveWithoutPaintingIntoTheCanvas) {
    RecordingOwner owner;
    TevInputStroke stroke(&owner);
    stroke.RenderProperty().SetDashStyle(1);
    stroke.PenDown(0, TevInputPoint(0, 0));
    EXPECT_EQ(stroke.Mode(), 1);
    for (int x = 1; x <= 70; ++x) stroke.PenMove(0, {}, TevInputPoint(float(x), 0));
    EXPECT_TRUE(owner.confirmedAt.empty());
    EXPECT_EQ(stroke.ConfirmedControls().size(), 8u);
    // The outline holds the confirmed pieces and the tail.
    EXPECT_NEAR(stroke.OutlinePath().boundingRect().left(), 0.0, 1e-4);
    EXPECT_NEAR(stroke.OutlinePath().boundingRect().right(), 70.0, 1e-4);
}

TEST(HwInputStroke, RenderPropertyDefaultsAndSetters) {
    TevRenderProperty p;
    EXPECT_EQ(p.GetColor(), 0xFFFF0000u);
    EXPECT_FLOAT_EQ(p.GetWidth(), 2.0f);
    EXPECT_EQ(p.GetDashStyle(), 0);
    EXPECT_EQ(p.GetStartCap(), 2);
    EXPECT_EQ(p.GetEndCap(), 2);
    EXPECT_EQ(p.GetFillTransparency(), 255);
    EXPECT_EQ(p.FillBrush()->color().rgba(), 0xFF0000FFu);
    p.SetColor(0x00123456);
    EXPECT_EQ(p.GetColor(), 0xFF123456u);
    EXPECT_EQ(p.Pen()->color().rgba(), 0xFF123456u);
    p.SetWidth(5.4f);
    EXPECT_DOUBLE_EQ(p.Pen()->widthF(), double(5.4f));
    EXPECT_EQ(p.Pen()->capStyle(), Qt::RoundCap);
    EXPECT_EQ(p.Pen()->joinStyle(), Qt::RoundJoin);
}

TEST(HwInputStroke, InputPointArithmeticKeepsTimeUnsigned) {
    const TevInputPoint a(3, 4, -2, 0.5f);  // a tick count past 2^31
    EXPECT_FLOAT_EQ(a.Length(), 5.0f);
    const TevInputPoint half = a / 2.0f;
    EXPECT_EQ(uint32_t(half.time), 0x7FFFFFFFu);
    EXPECT_FLOAT_EQ(half.x, 1.5f);
    EXPECT_EQ((TevInputPoint(0, 0, 100) / 25.0f).time, 4) << "divided, not multiplied by a rounded 1/25";
    TevInputPoint n = a;
    n.Normalize();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    TevInputPoint zero(0, 0);
    zero.SetLength(5);
    EXPECT_EQ(zero.x, 0.0f);
    const TevInputPoint mid = TevInputPoint::Lerp(TevInputPoint(0, 0, 0), TevInputPoint(10, 20, 100), 0.25f);
    EXPECT_FLOAT_EQ(mid.y, 5.0f);
    EXPECT_EQ(mid.time, 25);
    EXPECT_FLOAT_EQ(a.Dot(TevInputPoint(1, 1)), 7.0f);
}

TEST(HwInputStroke, AZeroNewtonDenominatorKeepsTheParameter) {
    // All control points on the point itself: the derivatives vanish.
    const KpInkPoint q[4] = {{5, 5, 0, 0.5f}, {5, 5, 0, 0.5f}, {5, 5, 0, 0.5f}, {5, 5, 0, 0.5f}};
    EXPECT_FLOAT_EQ(kp::ink::NewtonRaphsonRootFind(q, KpInkPoint(5, 5, 0, 0.5f), 0.37f), 0.37f);
}

TEST(HwInputStroke, DrawPaintsTheOutlineAtPointFiftyFiveOfThePenWidth) {
    kptest::ensureGuiApp();
    TevInputStroke stroke;
    stroke.RenderProperty().SetWidth(20.0f);
    stroke.PenDown(0, TevInputPoint(10, 50));
    for (int x = 11; x <= 190; ++x) stroke.PenMove(0, {}, TevInputPoint(float(x), 50));
    stroke.PenUp(0, TevInputPoint(190, 50));
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::green);  // the painter's own state comes back
    stroke.Draw(painter);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    painter.end();
    // 20 x 0.55 = 11 pixels wide: red 4 pixels off the line, white 8 off.
    EXPECT_TRUE(isRed(image.pixel(100, 54)));
    EXPECT_TRUE(isRed(image.pixel(100, 46)));
    EXPECT_FALSE(isRed(image.pixel(100, 58)));
    EXPECT_FALSE(isRed(image.pixel(100, 42)));
}

TEST(HwInputStroke, PointsOffTheNumbersAreDropped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    RecordingOwner owner;
    TevInputStroke stroke(&owner);
    stroke.PenDown(0, TevInputPoint(0, 0));
    stroke.PenMove(0, {}, TevInputPoint(nan, 3));
    stroke.PenMove(0, {}, TevInputPoint(inf, 3));
    stroke.PenMove(0, {}, TevInputPoint(10, 0));
    stroke.PenMove(0, {}, TevInputPoint(1e30f, 1e30f));
    stroke.PenUp(0, TevInputPoint(nan, nan));
    for (const KpInkPoint& p : stroke.RawPoints()) {
        EXPECT_TRUE(std::isfinite(p.x));
        EXPECT_TRUE(std::isfinite(p.y));
    }
    // (0, 0), (10, 0) and the pen-up taken where the pen last was.
    ASSERT_EQ(stroke.RawPoints().size(), 3u);
    EXPECT_FLOAT_EQ(stroke.RawPoints()[2].x, 10.0f);
    EXPECT_LT(stroke.GetBounds().width(), 30.0);

    // All points equal: one point and the tap's short segment.
    TevInputStroke still(&owner);
    still.PenDown(0, TevInputPoint(7, 7));
    for (int i = 0; i < 20; ++i) still.PenMove(0, {}, TevInputPoint(7, 7));
    still.PenUp(0, TevInputPoint(7, 7));
    EXPECT_EQ(still.RawPoints().size(), 2u);
}
