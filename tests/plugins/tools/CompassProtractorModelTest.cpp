// The compasses' and the protractor's geometry and gestures without a
// window, on a 1920 x 1080 range: the compasses' layout, the opening limits,
// the head on the bisector, swings to arcs and whole circles, Flip, the leg
// lengths, the clicks that open no menu; the protractor's layout table,
// sweeps in either direction at any distance from the centre, circles and
// angles, moving by its flat part; the labels; and input that must not break
// them.
#include "plugins/tools/instruments/KpCompassesModel.h"
#include "plugins/tools/instruments/KpInstrumentModel.h"

#include "interfaces/IKpTools.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kp::gizmark;
using Action = InstrumentAction;

namespace {

// The compasses' tests work in coordinates of this range, so fixed positions such as a hinge at x
// = 960 follow from it. The protractor's positions are relative to its own window instead.
const QSize kRange(1920, 1080);
constexpr double kPi = 3.141592653589793;

// Pointer positions are whole pixels, so a computed point is rounded by up to half a pixel on each
// axis. That is why angles measured through gestures are compared with tolerances of a few tenths
// of a degree.
QPoint at(QPointF p) { return QPoint(int(std::lround(p.x())), int(std::lround(p.y()))); }

// p turned about c by the angle (degrees, clockwise on the screen).
QPointF turned(QPointF c, QPointF p, double degrees) {
    // With y growing downwards, the ordinary rotation formula turns clockwise: (0, -100) above the
    // centre turned by 90 becomes (100, 0), to its right. Negative degrees turn the other way.
    const double a = degrees * kPi / 180, dx = p.x() - c.x(), dy = p.y() - c.y();
    return QPointF(c.x() + std::cos(a) * dx - std::sin(a) * dy, c.y() + std::sin(a) * dx + std::cos(a) * dy);
}

// Moves the pressed pointer from `from` round the centre by the angle in
// steps of at most 10 degrees; answers the last pointer position.
template <class Model>
QPoint swing(Model& m, QPointF c, QPointF from, double degrees) {
    // Small steps matter because a single jump cannot tell 350 degrees from -10. A swing of 725
    // takes 73 steps of about 9.9 degrees, and a swing of 0 still sends one move.
    const int steps = std::max(1, int(std::ceil(std::fabs(degrees) / 10)));
    QPoint last = at(from);
    for (int i = 1; i <= steps; ++i) {
        // Each position is turned from the starting point and not from the previous step, so pixel
        // rounding does not add up and a full turn comes back to the starting pixel.
        last = at(turned(c, from, degrees * i / steps));
        m.move(last);
    }
    return last;
}

// Gives a press point well inside a part: the centre of the bounding rectangle, which for a
// rectangular grip stays its middle however the part is turned.
QPointF middle(const QPolygonF& area) { return area.boundingRect().center(); }

// The signed angle from a to b out of their cross and dot products, so neither needs unit length.
// Clockwise on the screen is positive: from (0, -1) to (1, 0) gives +90. Opposite vectors can give
// either 180 or -180, so such a check must drop the sign.
double degreesBetween(QPointF a, QPointF b) {
    return std::atan2(a.x() * b.y() - a.y() * b.x(), a.x() * b.x() + a.y() * b.y()) * 180 / kPi;
}

bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

} // namespace

TEST(Compasses, LaidOutInTheMiddleOfTheRangeOpenedThirtyDegrees) {
    KpCompassesModel m(kRange);
    EXPECT_EQ(m.sizeName(), QStringLiteral("Middle"));
    EXPECT_TRUE(m.leftPencil());
    EXPECT_EQ(m.legSize(), QSize(21, 256));
    // The hinge lies one leg length above the middle of the range, at y = 284.
    EXPECT_EQ(m.hinge(), QPointF(960, 540 - 256));
    EXPECT_NEAR(m.opening(), 30, 1e-3);
    // The radius is the distance between the tips, the chord of two 256 pixel legs opened by 30
    // degrees: 2 * 256 * sin(15) is about 132.5.
    EXPECT_NEAR(m.radius(), 2 * 256 * std::sin(15 * kPi / 180), 1e-3);
    EXPECT_LT(m.leftTip().x(), 960);
    EXPECT_GT(m.rightTip().x(), 960);
    EXPECT_EQ(m.needleTip(), m.rightTip());
    EXPECT_EQ(m.render().size(), kRange);
    // The input shape is the three parts, nothing else of the screen.
    const QRegion shape = m.inputShape(QImage());
    EXPECT_TRUE(shape.contains(at(middle(m.grip(KpCompassesModel::HeadLower)))));
    EXPECT_TRUE(shape.contains(at(middle(m.grip(KpCompassesModel::LeftUpper)))));
    EXPECT_TRUE(shape.contains(at(middle(m.grip(KpCompassesModel::RightLower)))));
    // This point is 216 pixels below the hinge, where each leg, leaning 15 degrees, has its middle
    // about 58 pixels to the side, far more than half of its 21 pixel width.
    EXPECT_FALSE(shape.contains(QPoint(960, 500))) << "between the legs";
    EXPECT_FALSE(shape.contains(QPoint(10, 10)));
    EXPECT_LT(shape.boundingRect().width(), 300);
}

// A move that would pass a limit is dropped as a whole, not cut down to the limit. The checks
// therefore compare the tip before and after for equality.
TEST(Compasses, TheOpeningStaysBetweenHalfADegreeAndOneHundredSeventyEight) {
    KpCompassesModel m(kRange);
    const QPointF hinge = m.hinge();
    const QPointF grip = middle(m.grip(KpCompassesModel::LeftUpper));
    // Past 178 degrees in one move: the legs stay.
    m.press(at(grip));
    const QPointF tip = m.leftTip();
    // Clockwise opens the left leg, so this asks for 30 + 150 = 180 degrees, just over 178.
    m.move(at(turned(hinge, grip, 150)));
    EXPECT_EQ(m.leftTip(), tip);
    EXPECT_NEAR(m.opening(), 30, 0.5);
    // Back to the grip (refused too, but the reference moves); 100 degrees
    // more open is allowed; then closing by 129.8 is not.
    m.move(at(grip));
    // Taken in ten steps of 10 degrees, each within the limits, the opening goes from 30 to 130.
    QPoint p = swing(m, hinge, grip, 100);
    EXPECT_NEAR(m.opening(), 130, 0.6);
    const QPointF opened = m.leftTip();
    // Closing by 129.8 would leave about 0.2 degrees, below the half degree that must remain.
    m.move(at(turned(hinge, QPointF(p), -129.8)));
    EXPECT_EQ(m.leftTip(), opened);
    EXPECT_GE(m.opening(), 0.5f);
    EXPECT_LE(m.opening(), 178.0f);
    m.release(p);
    // The right leg is held to the same limits.
    const QPointF right = middle(m.grip(KpCompassesModel::RightUpper));
    m.press(at(right));
    const QPointF rightTip = m.rightTip();
    // The right leg opens counter-clockwise, hence the minus sign.
    m.move(at(turned(hinge, right, -60)));
    EXPECT_EQ(m.rightTip(), rightTip) << "130 + 60 is past the limit";
    m.release(at(right));
}

TEST(Compasses, OpeningByOneLegKeepsTheHeadOnTheBisector) {
    KpCompassesModel m(kRange);
    const QPointF hinge = m.hinge();
    const QPointF grip = middle(m.grip(KpCompassesModel::LeftUpper));
    m.press(at(grip));
    swing(m, hinge, grip, 60);
    EXPECT_NEAR(m.opening(), 90, 0.6);
    EXPECT_EQ(m.hinge(), hinge) << "opening does not move the hinge";
    // The head's axis points away from the middle between the legs.
    const QPointF headUp = m.headMatrix().map(hinge + QPointF(0, -100)) - hinge;
    const QPointF l = m.leftTip() - hinge, r = m.rightTip() - hinge;
    // The sum of the two unit vectors points midway between the legs. It would shrink to nothing
    // near 180 degrees of opening, but at 90 it is well defined.
    const QPointF bisector = l / std::hypot(l.x(), l.y()) + r / std::hypot(r.x(), r.y());
    EXPECT_NEAR(std::fabs(degreesBetween(headUp, bisector)), 180, 0.6);
    // Only one leg turned, by 60 degrees, so the bisector, and the head with it, turns by 30.
    EXPECT_NEAR(degreesBetween(QPointF(0, -1), headUp), 30, 0.6) << "half the change";
}

// The sweep is added up over the moves with its sign and is not reduced to one turn: 725 degrees
// stays 725 and still counts as a circle, while 359.5 remains an arc.
TEST(Compasses, ASwingOfExactlyOneTurnIsAWholeCircleAndLessIsAnArc) {
    struct Case {
        double degrees;
        bool circle;
        int kind; // 0 arc, 1 sector
    };
    for (const Case& c : {Case{360, true, 0}, Case{359.5, false, 0}, Case{-360, true, 0}, Case{90, false, 1},
                          Case{725, true, 1}, Case{-45, false, 0}}) {
        SCOPED_TRACE(c.degrees);
        KpCompassesModel m(kRange);
        if (c.kind == 1) m.command(ID_INSTRUMENT_SECTOR);
        const QPointF needle = m.needleTip(), pencil = m.pencilTip();
        const QPointF grip = middle(m.grip(KpCompassesModel::LeftLower));
        m.press(at(grip));
        // Mode 4 is the drawing gesture, the one whose release gives an Arc. With the pencil on
        // the left, the left leg's lower quarter starts it.
        EXPECT_EQ(m.mode(), 4);
        const QPoint last = swing(m, needle, grip, c.degrees);
        EXPECT_EQ(m.needleTip(), needle) << "the needle stays";
        EXPECT_NEAR(std::hypot(m.pencilTip().x() - needle.x(), m.pencilTip().y() - needle.y()), m.radius(), 1e-3);
        const Action done = m.release(last);
        ASSERT_EQ(done.kind, Action::Arc);
        const InstrumentArc& arc = done.arc;
        EXPECT_EQ(arc.circle, c.circle);
        EXPECT_NEAR(arc.sweep, c.degrees, 0.2);
        // The last pointer position is the press pixel itself, so the rounding of the steps
        // cancels out. This must hold closely, since a sweep just 2e-6 short of 360 is no longer a
        // circle.
        if (std::fabs(c.degrees) == 360) EXPECT_NEAR(std::fabs(arc.sweep), 360, 1e-4) << "back on the press point";
        EXPECT_EQ(arc.kind, c.kind == 1 ? SHAPE_SECTOR : SHAPE_RADIN);
        // The centre is cut to whole pixels, not rounded, while the radius keeps its fraction. A
        // needle at about (1026.26, 531.28) gives the centre (1026, 531).
        EXPECT_EQ(arc.centre, QPointF(std::trunc(needle.x()), std::trunc(needle.y())));
        EXPECT_FLOAT_EQ(arc.radius, m.radius());
        // The begin angle as the arc item keeps it: clockwise on the screen from the pencil at the press.
        EXPECT_NEAR(arc.begin, 360 - upAngle(needle, pencil), 1e-3);
        // For the compasses these two values follow the chosen kind and not whether the sweep
        // closed: a full turn drawn as a plain arc still has -1000 and no circle property. The
        // protractor gives -1 and true for its plain arc as well.
        EXPECT_EQ(arc.circleIndex, c.kind == 1 ? -1 : -1000);
        EXPECT_EQ(arc.circleProperty, c.kind == 1);
    }
    // The limit lies between 5e-7 and 2e-6 degrees short of a full turn, and the sign of the sweep
    // is ignored.
    EXPECT_TRUE(isWholeCircle(360 - 5e-7));
    EXPECT_FALSE(isWholeCircle(360 - 2e-6));
    EXPECT_TRUE(isWholeCircle(-361));
}

// The label shows the size of the sweep without its sign, padded with spaces to four characters.
// Cutting turns 359.99 into 359 and rounding turns it into 360; more than one turn is held at 360,
// and NaN gives 360 too instead of an undefined conversion.
TEST(Compasses, TheLabelIsCutAndStopsAt360WhileTheProtractorsIsRounded) {
    struct Case {
        double degrees;
        bool rounded;
        const char* label;
    };
    for (const Case& c : {Case{359.99, false, "359 "}, Case{359.99, true, "360 "}, Case{725, false, "360 "},
                          Case{-90.6, false, "90  "}, Case{-90.6, true, "91  "}, Case{0.4, true, "0   "},
                          Case{std::nan(""), false, "360 "}}) {
        EXPECT_EQ(sweepLabel(c.degrees, c.rounded), QString::fromLatin1(c.label)) << c.degrees;
    }
}

// Flip swaps which tip is the needle and which the pencil, and with them what the lower quarters
// do. It asks for a repaint, not for a new placement.
TEST(Compasses, AfterFlipTheOtherLegDrawsAndTheHeadStillTurnsAboutTheRightTip) {
    KpCompassesModel m(kRange);
    EXPECT_EQ(m.command(ID_INSTRUMENT_FLIP), KpInstrumentGestures::Effect::Repaint);
    EXPECT_FALSE(m.leftPencil());
    EXPECT_EQ(m.needleTip(), m.leftTip());
    // The right leg's lower quarter draws round the left tip now.
    const QPointF needle = m.leftTip();
    const QPointF grip = middle(m.grip(KpCompassesModel::RightLower));
    m.press(at(grip));
    const QPoint last = swing(m, needle, grip, 40);
    EXPECT_EQ(m.leftTip(), needle);
    const Action done = m.release(last);
    ASSERT_EQ(done.kind, Action::Arc);
    EXPECT_NEAR(done.arc.sweep, 40, 0.3);
    // The left leg's lower quarter opens the compasses instead of drawing.
    const QPointF hinge = m.hinge();
    const QPointF left = middle(m.grip(KpCompassesModel::LeftLower));
    const float opening = m.opening();
    m.press(at(left));
    // The turn is about the hinge, as for any opening gesture, and clockwise by 10 degrees widens
    // the left side by the same amount.
    m.move(at(turned(hinge, left, 10)));
    const Action opened = m.release(at(turned(hinge, left, 10)));
    EXPECT_NE(opened.kind, Action::Arc);
    EXPECT_NEAR(m.opening(), opening + 10, 0.6);
    // Turning by the head's upper half pivots on the right tip.
    const QPointF right = m.rightTip(), leftTip = m.leftTip();
    // The right tip carries the pencil after the flip, so the pivot here is not the needle. Code
    // that takes needleTip() for the head's pivot would fail this part.
    const QPointF head = middle(m.grip(KpCompassesModel::HeadUpper));
    m.press(at(head));
    m.move(at(turned(right, head, 25)));
    m.release(at(turned(right, head, 25)));
    EXPECT_EQ(m.rightTip(), right);
    EXPECT_NE(m.leftTip(), leftTip);
    // The whole pair turns as a rigid body, so the distance between the tips must stay the radius.
    EXPECT_NEAR(std::hypot(m.leftTip().x() - right.x(), m.leftTip().y() - right.y()), m.radius(), 1e-2);
}

TEST(Compasses, ALegLengthEvenTheCurrentOneStartsAgainAndMovingTakesEverything) {
    KpCompassesModel m(kRange);
    const QPointF hinge = m.hinge(), left = m.leftTip(), right = m.rightTip();
    const QPointF head = middle(m.grip(KpCompassesModel::HeadLower));
    m.press(at(head));
    EXPECT_EQ(m.mode(), 1);
    // Two moves in a row show that the offset counts from the press: the result is (-200, 100),
    // not the sum of both offsets, (-170, 140).
    m.move(at(head + QPointF(30, 40)));
    m.move(at(head + QPointF(-200, 100)));
    m.release(at(head + QPointF(-200, 100)));
    EXPECT_EQ(m.hinge(), hinge + QPointF(-200, 100));
    EXPECT_EQ(m.leftTip(), left + QPointF(-200, 100));
    EXPECT_EQ(m.rightTip(), right + QPointF(-200, 100));
    m.command(ID_INSTRUMENT_SECTOR);
    // The medium length is already in use, yet the command lays the compasses out afresh and so
    // undoes the move. The protractor differs: choosing its current size has no effect.
    EXPECT_EQ(m.command(ID_INSTRUMENT_FOOT_MEDIUM), KpInstrumentGestures::Effect::Place);
    EXPECT_EQ(m.hinge(), hinge);
    EXPECT_EQ(m.leftTip(), left);
    EXPECT_NEAR(m.opening(), 30, 1e-3);
    EXPECT_EQ(m.kind(), 1) << "the shape stays";
    EXPECT_EQ(m.command(ID_INSTRUMENT_LONG), KpInstrumentGestures::Effect::Place);
    EXPECT_EQ(m.sizeName(), QStringLiteral("Big"));
    EXPECT_EQ(m.legSize(), QSize(24, 285));
    EXPECT_TRUE(m.menuChecked(ID_INSTRUMENT_LONG));
    EXPECT_TRUE(m.menuChecked(ID_INSTRUMENT_SECTOR));
    EXPECT_FALSE(m.menuChecked(ID_INSTRUMENT_ARC));
    m.command(ID_INSTRUMENT_FLIP);
    // Reset goes further than a leg length command: it also restores the middle size and undoes
    // the flip.
    EXPECT_EQ(m.command(ID_INSTRUMENT_RESET), KpInstrumentGestures::Effect::Place);
    EXPECT_EQ(m.sizeName(), QStringLiteral("Middle"));
    EXPECT_TRUE(m.leftPencil());
}

TEST(Compasses, AClickOnTheLeftLegsLowerQuarterOpensNoMenu) {
    KpCompassesModel m(kRange);
    const QPoint lower = at(middle(m.grip(KpCompassesModel::LeftLower)));
    m.press(lower);
    // This quarter is the drawing grip, so a release after one pixel neither draws an arc nor
    // opens the menu.
    EXPECT_EQ(m.release(lower + QPoint(1, 1)).kind, Action::Repaint);
    const QPoint head = at(middle(m.grip(KpCompassesModel::HeadLower)));
    m.press(head);
    // A release two pixels away still counts as a click, and the menu is placed at the release
    // point, not at the press.
    const Action click = m.release(head + QPoint(2, 0));
    EXPECT_EQ(click.kind, Action::Menu);
    EXPECT_EQ(click.at, head + QPoint(2, 0));
    const QPoint right = at(middle(m.grip(KpCompassesModel::RightLower)));
    m.press(right);
    EXPECT_EQ(m.release(right).kind, Action::Menu);
    EXPECT_EQ(m.menuRemovals(), (QList<int>{0, 3, 5}));
}

// Covers the states in which an angle or a length has no meaning: no press, a pointer on the
// pivot, no pictures and no range. Results must stay finite, because a NaN in a tip would carry
// over into each later turn.
TEST(Compasses, BadInputAddsNothingAndGivesNoNaN) {
    KpCompassesModel m(kRange);
    const QPointF left = m.leftTip();
    // Moves with the button up and a release without a press.
    m.move(QPoint(100, 100));
    m.move(QPoint(900, 400));
    EXPECT_EQ(m.leftTip(), left);
    EXPECT_EQ(m.release(QPoint(900, 400)).kind, Action::None);
    // A leg dragged onto the hinge and round it.
    const QPointF grip = middle(m.grip(KpCompassesModel::LeftUpper));
    // With the pointer exactly on the hinge there is no direction to measure an angle from. The
    // one pixel step away and back passes through that state twice.
    m.press(at(grip));
    m.move(at(m.hinge()));
    m.move(at(m.hinge() + QPointF(0, 1)));
    m.move(at(m.hinge()));
    m.release(at(m.hinge()));
    EXPECT_TRUE(finite(m.leftTip()));
    EXPECT_TRUE(std::isfinite(m.opening()));
    EXPECT_GE(m.opening(), 0.5f);
    // Many turns: a whole circle, a finite sweep.
    const QPointF lower = middle(m.grip(KpCompassesModel::LeftLower));
    m.press(at(lower));
    // Twenty turns, sent as 720 moves of 10 degrees.
    const QPoint last = swing(m, m.needleTip(), lower, 3600 * 2);
    const Action done = m.release(last);
    ASSERT_EQ(done.kind, Action::Arc);
    EXPECT_TRUE(done.arc.circle);
    EXPECT_TRUE(std::isfinite(done.arc.sweep));
    // Without pictures: nothing to grip or draw, no crash.
    KpCompassesModel bare(kRange, [](int, QImage*) { return 0; });
    // The picture loader passed in leaves its image untouched and returns 0, so the legs have no
    // size and no grip can be hit. Rendering still answers a picture of the whole range.
    EXPECT_EQ(bare.legSize(), QSize(0, 0));
    bare.press(QPoint(960, 540));
    bare.move(QPoint(990, 560));
    EXPECT_NE(bare.release(QPoint(990, 560)).kind, Action::Arc);
    EXPECT_TRUE(std::isfinite(bare.radius()));
    EXPECT_EQ(bare.render().size(), kRange);
    // An empty range.
    KpCompassesModel none(QSize(0, 0));
    // An empty range gives a picture of one pixel, so the caller does not get a null image.
    EXPECT_EQ(none.render().size(), QSize(1, 1));
}

// The window is the space the protractor turns in, and its centre is the pivot, cut to whole
// pixels: half of 429 is taken as 214.
TEST(Protractor, EverySizeHasItsWindowCentreRadiusAndHandle) {
    struct Case {
        const char* name;
        QSize window;
        QPointF centre;
        float radius;
    };
    KpInstrumentModel m(InstrumentShape::Protractor, kRange);
    EXPECT_EQ(m.sizeName(), QStringLiteral("Middle"));
    EXPECT_EQ(m.kind(), 0);
    const QList<InstrumentSize>& sizes = instrumentSizes(InstrumentShape::Protractor);
    const Case cases[] = {{"Big", {576, 584}, {288, 292}, 286},
                          {"Middle", {429, 436}, {214, 218}, 213},
                          {"Small", {324, 330}, {162, 165}, 160}};
    // The cases and instrumentSizes() are read with the same index, so the table must keep the
    // order Big, Middle, Small.
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        m.setSize(QString::fromLatin1(c.name));
        EXPECT_EQ(m.skin().size(), sizes.at(i).skin);
        EXPECT_EQ(m.windowSize(), c.window);
        EXPECT_EQ(m.render().size(), c.window);
        EXPECT_EQ(m.centre(), c.centre);
        EXPECT_EQ(m.radius(), c.radius);
        const QPointF tl = m.corner(KpInstrumentModel::TopLeft);
        // The centre is the middle of the skin's bottom edge, so an unturned skin fills the upper
        // half of the window and the lower half is room for turning. The width is halved as an
        // integer.
        EXPECT_EQ(tl, c.centre - QPointF(sizes.at(i).skin.width() / 2, sizes.at(i).skin.height()));
        EXPECT_EQ(m.handle().boundingRect(), QRectF(tl + QPointF(sizes.at(i).handle), QSizeF(30, 30)));
        // The band follows the window's inscribed ellipse, half its width either side.
        const double half = sizes.at(i).band / 2.0;
        // The ellipse touches the window's top edge at y = 0, so along the middle line the band
        // reaches down to half its width: two pixels less is inside, three more is outside.
        EXPECT_TRUE(m.scaleBand().contains(QPointF(c.centre.x(), half - 2)));
        EXPECT_FALSE(m.scaleBand().contains(QPointF(c.centre.x(), half + 3)));
        EXPECT_FALSE(m.scaleBand().contains(QPointF(c.centre.x(), c.window.height() - 10))) << "only the curved edge";
    }
}

TEST(Protractor, HalfATurnClockwiseIsPlus180AndTheArcKeepsRadiusAndCentre) {
    for (double sweep : {180.0, -180.0}) {
        for (double reach : {200.0, 420.0}) {
            SCOPED_TRACE(sweep);
            SCOPED_TRACE(reach);
            KpInstrumentModel m(InstrumentShape::Protractor, kRange);
            const QPointF c = m.centre();
            // On the scale, 10 degrees above the straight edge at one end.
            const double side = sweep > 0 ? 170 : 10;
            // These angles count counter-clockwise from the right, so y takes a minus sign. For
            // the middle size the press is 205 pixels from the centre, inside the scale band.
            const QPointF press = c + QPointF(std::cos(side * kPi / 180), -std::sin(side * kPi / 180)) * (m.radius() - 8);
            m.press(at(press));
            ASSERT_EQ(m.mode(), 4);
            const QPointF start = m.drawingStart();
            // The press was 8 pixels inside the circle, but drawing starts on the circle itself,
            // at the same angle.
            EXPECT_NEAR(std::hypot(start.x() - c.x(), start.y() - c.y()), m.radius(), 1.5);
            // The pointer wanders off the protractor; only its angle counts.
            const QPointF far = c + (QPointF(press) - c) * (reach / (m.radius() - 8));
            // The pointer slides along its own ray to 200 or 420 pixels from the centre, which
            // adds no sweep beyond the rounding.
            m.move(at(far));
            const QPoint last = swing(m, c, far, sweep);
            const Action done = m.release(last);
            ASSERT_EQ(done.kind, Action::Arc);
            EXPECT_NEAR(done.arc.sweep, sweep, 0.3);
            EXPECT_EQ(done.arc.kind, SHAPE_RADIN);
            EXPECT_FALSE(done.arc.circle);
            EXPECT_EQ(done.arc.radius, m.radius());
            EXPECT_EQ(done.arc.centre, QPointF(214, 218));
            EXPECT_NEAR(done.arc.begin, 360 - upAngle(c, start), 1e-3);
        }
    }
}

// An angle never becomes a circle, not even at -400 degrees, while the same reach makes a circle
// of a sector. Choosing the kind changes nothing on the screen, so the command has no effect to
// report.
TEST(Protractor, AWholeTurnIsACircleAndTheAngleKindGivesTheArms) {
    struct Case {
        int32_t command;
        double sweep;
        int32_t kind;
        bool circle;
    };
    for (const Case& k : {Case{ID_INSTRUMENT_ARC, 360, SHAPE_RADIN, true}, Case{ID_INSTRUMENT_SECTOR, 400, SHAPE_SECTOR, true},
                          Case{ID_INSTRUMENT_SECTOR, 120, SHAPE_SECTOR, false}, Case{ID_INSTRUMENT_ANGLE, 60, SHAPE_ANGLE, false},
                          Case{ID_INSTRUMENT_ANGLE, -400, SHAPE_ANGLE, false}}) {
        SCOPED_TRACE(k.sweep);
        KpInstrumentModel m(InstrumentShape::Protractor, kRange);
        EXPECT_EQ(m.command(k.command), KpInstrumentGestures::Effect::None);
        EXPECT_TRUE(m.menuChecked(k.command));
        const QPointF c = m.centre();
        const QPointF press = c + QPointF(0, -(m.radius() - 10));
        m.press(at(press));
        ASSERT_EQ(m.mode(), 4);
        const Action done = m.release(swing(m, c, press, k.sweep));
        ASSERT_EQ(done.kind, Action::Arc);
        const InstrumentArc& arc = done.arc;
        EXPECT_EQ(arc.kind, k.kind);
        EXPECT_EQ(arc.circle, k.circle);
        EXPECT_EQ(arc.circleIndex, -1);
        EXPECT_TRUE(arc.circleProperty);
        if (k.kind == SHAPE_ANGLE) {
            // The counter-clockwise start itself; the arms' ends on the circle
            // at the start and turned by the sweep.
            EXPECT_NEAR(arc.begin, 90, 0.5);
            EXPECT_NEAR(arc.arm1.x(), m.drawingStart().x(), 1.5);
            EXPECT_NEAR(arc.arm1.y(), m.drawingStart().y(), 1.5);
            // Both arms come from the model's own result and not from pixels, so the third point
            // can be compared far more closely than the first.
            const QPointF end = turned(arc.centre, arc.arm1, arc.sweep);
            EXPECT_NEAR(arc.arm3.x(), end.x(), 1e-2);
            EXPECT_NEAR(arc.arm3.y(), end.y(), 1e-2);
        } else {
            // The same start, straight above the centre, is 270 here because arcs and sectors
            // count clockwise from the right: 360 - 90.
            EXPECT_NEAR(arc.begin, 270, 0.5);
        }
    }
}

TEST(Protractor, TheFlatPartMovesTheHandleTurnsAndClicksOpenTheMenu) {
    KpInstrumentModel m(InstrumentShape::Protractor, kRange);
    const QPointF c = m.centre();
    // This point lies inside the half disc, 20 pixels above the straight edge and away from the
    // scale and the handle, so the press starts mode 3, moving.
    m.press(at(c + QPointF(-60, -20)));
    EXPECT_EQ(m.mode(), 3);
    const Action moved = m.move(at(c + QPointF(-20, 10)));
    EXPECT_EQ(moved.kind, Action::Move);
    // The model reports how far to move from the press point, (-20 + 60, 10 + 20), and its
    // coordinates stay relative to the window. The centre read at the start therefore still serves
    // for the presses below.
    EXPECT_EQ(moved.offset, QPoint(40, 30));
    EXPECT_EQ(m.release(at(c + QPointF(-20, 10))).kind, Action::Repaint);
    // A click on the flat part: the menu, without "Foot length" and "Flip".
    m.press(at(c + QPointF(-60, -20)));
    EXPECT_EQ(m.release(at(c + QPointF(-59, -20))).kind, Action::Menu);
    EXPECT_EQ(m.menuRemovals(), (QList<int>{3, 5}));
    // A click on the scale opens nothing.
    m.press(at(c + QPointF(0, -(m.radius() - 6))));
    EXPECT_EQ(m.release(at(c + QPointF(0, -(m.radius() - 6)))).kind, Action::Repaint);
    // The handle turns it, band and all.
    const QPointF h = m.handle().boundingRect().center();
    m.press(at(h));
    EXPECT_EQ(m.mode(), 2);
    // The turn follows the pointer's angle about the centre, here 30 degrees counter-clockwise.
    m.move(at(turned(c, h, -30)));
    m.release(at(turned(c, h, -30)));
    EXPECT_FALSE(m.rotation().isIdentity());
    EXPECT_TRUE(m.scaleBand().contains(turned(c, c + QPointF(0, -(m.radius() - 10)), -30)));
    EXPECT_EQ(m.command(ID_INSTRUMENT_RESET), KpInstrumentGestures::Effect::Place);
    EXPECT_TRUE(m.rotation().isIdentity());
    EXPECT_EQ(m.command(ID_INSTRUMENT_MEDIUM), KpInstrumentGestures::Effect::None) << "the current size";
    // A different size needs a new window size, so it is answered with Place.
    EXPECT_EQ(m.command(ID_INSTRUMENT_LARGE), KpInstrumentGestures::Effect::Place);
}

// A press on the centre has no direction, so the starting point on the circle cannot be found by
// scaling the vector to the radius; it must still come out finite.
TEST(Protractor, APressOnItsCentreOrWithoutSkinGivesNoNaN) {
    KpInstrumentModel m(InstrumentShape::Protractor, kRange);
    m.press(at(m.centre()));
    EXPECT_TRUE(finite(m.drawingStart()));
    m.move(at(m.centre() + QPointF(3, 0)));
    m.release(at(m.centre()));
    KpInstrumentModel bare(InstrumentShape::Protractor, kRange, [](int, QImage*) { return 0; });
    // With an empty skin just this small window remains, and a press inside it takes hold of
    // nothing, so the move and the release below answer None.
    EXPECT_EQ(bare.windowSize(), QSize(3, 6));
    bare.press(QPoint(1, 1));
    EXPECT_EQ(bare.move(QPoint(2, 3)).kind, Action::None);
    EXPECT_EQ(bare.release(QPoint(2, 3)).kind, Action::None);
}
