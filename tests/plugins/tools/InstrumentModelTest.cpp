// The ruler's and the set squares' geometry and gestures without a window:
// the layout of each size, drawing along an edge, moving, turning by the
// handle (and the dropped small turns), the leg choice of the set squares,
// clicks and the transparent hole.
#include "plugins/tools/instruments/KpInstrumentModel.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cmath>

using namespace kp::gizmark;
using Model = KpInstrumentModel;
using Action = InstrumentAction;

namespace {

const QSize kScreen(1920, 1080);

QPoint at(QPointF p) { return QPoint(int(std::lround(p.x())), int(std::lround(p.y()))); }

// A press, moves to each point and the release at the last one.
Action stroke(Model& m, QPoint from, const QList<QPoint>& through) {
    m.press(from);
    for (const QPoint& p : through) m.move(p);
    return m.release(through.isEmpty() ? from : through.last());
}

// Turns by the handle in one move from the handle's middle by the angle (degrees) about the centre.
void turn(Model& m, double degrees) {
    const QPointF c = m.centre();
    const QPointF h = m.handle().boundingRect().center();
    QTransform t;
    t.translate(c.x(), c.y()).rotate(degrees).translate(-c.x(), -c.y());
    m.press(at(h));
    m.move(at(t.map(h)));
    m.release(at(t.map(h)));
}

bool horizontal(const Model& m) {
    return m.rotation().isIdentity() && m.corner(Model::TopLeft) == m.unrotatedCorner(Model::TopLeft) &&
           m.corner(Model::TopLeft).y() == m.corner(Model::TopRight).y();
}

} // namespace

TEST(InstrumentModel, EverySizeTurnsInsideItsSquareWindow) {
    for (InstrumentShape shape : {InstrumentShape::Ruler, InstrumentShape::Triangle3060, InstrumentShape::Triangle4545}) {
        Model m(shape, kScreen);
        EXPECT_EQ(m.sizeName(), QStringLiteral("Middle"));
        for (const InstrumentSize& s : instrumentSizes(shape)) {
            m.setSize(s.name);
            EXPECT_EQ(m.skin().size(), s.skin) << s.resource;
            EXPECT_EQ(m.side(), s.windowSide) << s.resource;
            const int c = s.windowSide / 2;
            EXPECT_EQ(m.centre(), QPointF(c, c));
            EXPECT_EQ(m.corner(Model::TopLeft), QPointF(c - s.skin.width() / 2, c - s.skin.height() / 2));
            EXPECT_EQ(m.corner(Model::BottomRight), QPointF(c + s.skin.width() / 2, c + s.skin.height() / 2));
            EXPECT_EQ(m.handle().boundingRect(),
                      QRectF(m.corner(Model::TopLeft) + QPointF(s.handle), QSizeF(30, 30)));
            // The skin's corners stay inside the window at every angle.
            const double reach = std::hypot(s.skin.width() / 2.0, s.skin.height() / 2.0);
            EXPECT_LE(reach, s.windowSide / 2.0 + 1) << s.resource;
            EXPECT_EQ(m.render().size(), QSize(s.windowSide, s.windowSide));
        }
    }
}

TEST(InstrumentModel, ARulerLineFollowsTheScaleEdgesLine) {
    Model ruler(InstrumentShape::Ruler, kScreen);
    const QPointF tl = ruler.corner(Model::TopLeft), tr = ruler.corner(Model::TopRight);
    // Within 20 px of the edge: drawing; beyond the ruler's right end the line goes on.
    ruler.press(at(tl + QPointF(50, 19)));
    EXPECT_EQ(ruler.mode(), 3);
    const Action band = ruler.move(at(tr + QPointF(80, 7)));
    EXPECT_EQ(band.kind, Action::RubberBand);
    EXPECT_EQ(band.start, QPointF(tl.x() + 50, tl.y()));
    const Action line = ruler.release(at(tr + QPointF(80, 7)));
    ASSERT_EQ(line.kind, Action::Line);
    EXPECT_EQ(line.start, QPointF(tl.x() + 50, tl.y()));
    EXPECT_EQ(line.end, QPointF(tr.x() + 80, tl.y()));
    // Across the ruler: a line of length 0 on the edge.
    const Action across = stroke(ruler, at(tl + QPointF(100, 5)), {at(tl + QPointF(100, 30)), at(tl + QPointF(100, 60))});
    ASSERT_EQ(across.kind, Action::Line);
    EXPECT_EQ(across.start, across.end);
    EXPECT_EQ(across.start, QPointF(tl.x() + 100, tl.y()));
    // 25 px off the edge: the ruler moves with the pointer; a drag opens no menu.
    ruler.press(at(tl + QPointF(200, 25)));
    EXPECT_EQ(ruler.mode(), 4);
    const Action moved = ruler.move(at(tl + QPointF(230, 15)));
    EXPECT_EQ(moved.kind, Action::Move);
    EXPECT_EQ(moved.offset, QPoint(30, -10));
    EXPECT_EQ(ruler.release(at(tl + QPointF(230, 15))).kind, Action::None);
    // A click (under 5 px in all) opens the menu, except in the drawing mode.
    EXPECT_EQ(stroke(ruler, at(tl + QPointF(200, 30)), {at(tl + QPointF(202, 31))}).kind, Action::Menu);
    EXPECT_EQ(stroke(ruler, at(tl + QPointF(200, 5)), {at(tl + QPointF(202, 5))}).kind, Action::None);
}

TEST(InstrumentModel, AFinishedLineIsCutToWholePixels) {
    Model ruler(InstrumentShape::Ruler, kScreen);
    turn(ruler, 17);
    ASSERT_FALSE(ruler.rotation().isIdentity());
    const QPointF tl = ruler.corner(Model::TopLeft), tr = ruler.corner(Model::TopRight);
    const QPointF along = (tr - tl) / std::hypot(tr.x() - tl.x(), tr.y() - tl.y());
    const Action line = stroke(ruler, at(tl + along * 40 + QPointF(along.y(), -along.x()) * -4), {at(tl + along * 300)});
    ASSERT_EQ(line.kind, Action::Line);
    for (QPointF p : {line.start, line.end}) {
        EXPECT_EQ(p.x(), std::trunc(p.x()));
        EXPECT_EQ(p.y(), std::trunc(p.y()));
    }
    // On the turned edge's line (within the cut).
    const double slope = (tr.y() - tl.y()) / (tr.x() - tl.x());
    EXPECT_NEAR(line.end.y() - tl.y(), slope * (line.end.x() - tl.x()), 1.5);
}

TEST(InstrumentModel, ASizeOrResetPutsATurnedInstrumentStraight) {
    Model ruler(InstrumentShape::Ruler, kScreen);
    turn(ruler, 30);
    EXPECT_FALSE(horizontal(ruler));
    EXPECT_TRUE(ruler.setSize(QStringLiteral("Big")));
    EXPECT_TRUE(horizontal(ruler));
    turn(ruler, -40);
    EXPECT_FALSE(ruler.setSize(QStringLiteral("Big"))) << "the current size changes nothing";
    EXPECT_FALSE(horizontal(ruler)) << "not even the turn";
    EXPECT_FALSE(ruler.setSize(QStringLiteral("Huge")));
    ruler.reset();
    EXPECT_TRUE(horizontal(ruler));
    EXPECT_EQ(ruler.sizeName(), QStringLiteral("Middle"));
}

TEST(InstrumentModel, TurnsOfUnderAFifthOfADegreeAreDropped) {
    Model ruler(InstrumentShape::Ruler, kScreen);
    const QPointF c = ruler.centre();
    const QPointF h = ruler.handle().boundingRect().center();
    ruler.press(at(h));
    // Far from the centre (the pointer may leave the window while pressed),
    // so that whole pixels give steps of about 0.1 degree each, 5 degrees in
    // all: every one dropped.
    const double radius = 1000;
    const double start = std::atan2(h.y() - c.y(), h.x() - c.x());
    for (int i = 0; i <= 50; ++i) {
        const double a = start + i * 0.1 * M_PI / 180;
        const Action step = ruler.move(QPoint(int(std::lround(c.x() + radius * std::cos(a))),
                                              int(std::lround(c.y() + radius * std::sin(a)))));
        EXPECT_NE(step.kind, Action::Repaint) << i;
    }
    ruler.release(at(h));
    EXPECT_TRUE(ruler.rotation().isIdentity());
    // One move of 10 degrees turns it, clockwise on the screen, with its corners and handle.
    turn(ruler, 10);
    EXPECT_NEAR(std::atan2(ruler.rotation().m12(), ruler.rotation().m11()) * 180 / M_PI, 10, 0.6);
    EXPECT_EQ(ruler.rotation().map(ruler.unrotatedCorner(Model::TopRight)), ruler.corner(Model::TopRight));
}

TEST(InstrumentModel, ReleasesAndMovesWithoutAPressDoNothing) {
    Model square(InstrumentShape::Triangle4545, kScreen);
    EXPECT_EQ(square.release(QPoint(200, 300)).kind, Action::None);
    EXPECT_EQ(square.move(QPoint(210, 300)).kind, Action::None);
    EXPECT_FALSE(square.buttonDown());
    // The hole and the empty corner take no press: nothing happens at all.
    const QPointF bl = square.corner(Model::BottomLeft);
    const QPoint hole = at(bl + QPointF(110, -110));
    ASSERT_FALSE(square.opaqueAt(hole));
    EXPECT_EQ(stroke(square, hole, {hole + QPoint(0, 60)}).kind, Action::None);
    const QPoint corner = at(square.corner(Model::TopRight) + QPointF(-5, 5));
    EXPECT_FALSE(square.opaqueAt(corner));
    EXPECT_EQ(stroke(square, corner, {corner + QPoint(40, 0)}).kind, Action::None);
}

TEST(InstrumentModel, SetSquaresDrawAlongTheirLegs) {
    for (InstrumentShape shape : {InstrumentShape::Triangle3060, InstrumentShape::Triangle4545}) {
        Model square(shape, kScreen);
        const QPointF bl = square.corner(Model::BottomLeft);
        const Action bottom = stroke(square, at(bl + QPointF(60, -6)), {at(bl + QPointF(120, -12)), at(bl + QPointF(200, -3))});
        ASSERT_EQ(bottom.kind, Action::Line);
        EXPECT_EQ(bottom.start.y(), bottom.end.y()) << "horizontal";
        EXPECT_EQ(bottom.start, QPointF(bl.x() + 60, bl.y()));
        EXPECT_EQ(bottom.end, QPointF(bl.x() + 200, bl.y()));
        const Action left = stroke(square, at(bl + QPointF(6, -60)), {at(bl + QPointF(12, -120)), at(bl + QPointF(3, -150))});
        ASSERT_EQ(left.kind, Action::Line);
        EXPECT_EQ(left.start.x(), left.end.x()) << "vertical";
        EXPECT_EQ(left.end, QPointF(bl.x(), bl.y() - 150));
        // The hypotenuse draws nothing: it moves the square.
        const QPointF tl = square.corner(Model::TopLeft), br = square.corner(Model::BottomRight);
        const QPoint onHypotenuse = at((tl + br) / 2 + QPointF(-8, 8));
        ASSERT_TRUE(square.opaqueAt(onHypotenuse));
        EXPECT_EQ(stroke(square, onHypotenuse, {onHypotenuse + QPoint(20, 0)}).kind, Action::None);
        // After a turn the lines follow the turned legs.
        turn(square, 90);
        const QPointF turnedBl = square.corner(Model::BottomLeft), turnedBr = square.corner(Model::BottomRight);
        ASSERT_NEAR(turnedBl.x(), turnedBr.x(), 0.01) << "the bottom leg stands upright now";
        // The body now lies to the right of that leg.
        const Action turned = stroke(square, at(turnedBl + QPointF(6, 60)), {at(turnedBl + QPointF(3, 140))});
        ASSERT_EQ(turned.kind, Action::Line);
        EXPECT_NEAR(turned.start.x(), turned.end.x(), 1.0);
        EXPECT_NEAR(turned.end.y() - turned.start.y(), 80, 1.5);
    }
}

TEST(InstrumentModel, TheLegChoicePointPicksALegByTheFirstMove) {
    Model square(InstrumentShape::Triangle3060, QSize(1024, 768));
    ASSERT_TRUE(square.setSize(QStringLiteral("Big")));
    const QPoint v = at(square.legChoicePoint());
    EXPECT_EQ(v, QPoint(341, 512));
    ASSERT_TRUE(square.opaqueAt(v)) << "the large 30/60 square covers it";
    square.press(v);
    EXPECT_EQ(square.mode(), 6);
    EXPECT_EQ(square.move(v + QPoint(30, 5)).kind, Action::None) << "no rubber band on the choosing move";
    EXPECT_EQ(square.mode(), 5) << "below 45 degrees: the horizontal leg";
    const Action line = square.release(v + QPoint(30, 5));
    ASSERT_EQ(line.kind, Action::Line);
    EXPECT_EQ(line.start.y(), square.corner(Model::BottomLeft).y());
    square.press(v);
    square.move(v + QPoint(5, -30));
    EXPECT_EQ(square.mode(), 4) << "steeper: the vertical leg";
    square.release(v + QPoint(5, -30));
    EXPECT_EQ(stroke(square, v, {}).kind, Action::Menu) << "a click at V opens the menu";
    // On 1920 x 1080 the point lies farther from the centre than any skin pixel turns.
    for (InstrumentShape shape : {InstrumentShape::Triangle3060, InstrumentShape::Triangle4545}) {
        Model wide(shape, kScreen);
        EXPECT_EQ(wide.legChoicePoint(), QPointF(640, 720));
        for (const InstrumentSize& s : instrumentSizes(shape)) {
            wide.setSize(s.name);
            const QPointF d = wide.legChoicePoint() - wide.centre();
            EXPECT_GT(std::hypot(d.x(), d.y()), std::hypot(s.skin.width() / 2.0, s.skin.height() / 2.0));
        }
    }
}

TEST(InstrumentModel, AMissingSkinDrawsNothingAndTakesNoPress) {
    Model ruler(InstrumentShape::Ruler, kScreen, [](int, QImage* skin) {
        *skin = QImage();
        return 0;
    });
    EXPECT_TRUE(ruler.skin().isNull());
    EXPECT_EQ(ruler.side(), 1);
    const QImage picture = ruler.render();
    EXPECT_EQ(picture.size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(stroke(ruler, QPoint(0, 0), {QPoint(30, 0)}).kind, Action::None);
    Model unreadable(InstrumentShape::Triangle3060, kScreen, [](int, QImage* skin) {
        *skin = QImage(); // bytes that are no picture
        return 1;
    });
    EXPECT_EQ(unreadable.side(), 1);
    EXPECT_TRUE(unreadable.setSize(QStringLiteral("Small")));
    EXPECT_EQ(unreadable.side(), 1);
}
