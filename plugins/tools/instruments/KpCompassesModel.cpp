/*
 * Keeps the geometry of the compasses and turns presses, moves and releases into changes of it.
 * layout() sets a starting place whose hinge stays fixed in m_laidHinge; after that each turn is
 * multiplied into the matrices of the parts it moves and applied in step to their grips, the hinge
 * and the tips. press() picks a mode from the grip hit, move() acts on that mode, and release()
 * ends it with a menu, a finished arc or a repaint. render(), inputShape() and paintedBounds()
 * read the same matrices, so picture, shape and bounds agree.
 */
#include "plugins/tools/instruments/KpCompassesModel.h"

#include "helpers/KpHelperGeometry.h"
#include "interfaces/IKpTools.h"
#include "plugins/tools/shell/KpToolRoutines.h"

#include <QBitmap>
#include <QPainter>

#include <cmath>

namespace kp::gizmark {

namespace {

constexpr double kPi = 3.141592653589793;
// Pixels of pointer path; release() takes a shorter gesture for a click.
constexpr float kClickDistance = 5.0f;
constexpr float kWidest = 178, kNarrowest = 0.5f; // degrees between the legs
// Pixels from the top of the head picture down to the hinge. The grips, headOutline() and render()
// share it, so that the head is gripped where it is drawn.
constexpr int kHeadAboveHinge = 79;
constexpr int kHeadPicture = 234;

// The gesture modes.
constexpr int kMoving = 1, kTurning = 2, kLeftUpper = 3, kLeftLower = 4, kRightUpper = 5, kRightLower = 6;

// Pencil and needle pictures of each leg length.
struct Legs {
    const char16_t* name;
    int pencil, needle;
};
// The names must match those in instrumentSizes(), because command() copies a name from there and
// loadPictures() looks it up here.
constexpr Legs kLegs[] = {{u"Big", 235, 236}, {u"Middle", 239, 240}, {u"Small", 237, 238}};

// Qt puts each added step in front of the earlier ones, so a point is first moved by -c, then
// rotated, then moved back. Positive degrees turn clockwise on the screen, as y runs downwards.
QTransform turnAbout(QPointF c, double degrees) {
    QTransform t;
    t.translate(c.x(), c.y()).rotate(degrees).translate(-c.x(), -c.y());
    return t;
}

QPolygonF rectangle(double x, double y, double w, double h) { return QPolygonF(QRectF(x, y, w, h)); }

} // namespace

KpCompassesModel::KpCompassesModel(QSize range, InstrumentSkinLoader loader)
    : m_loader(loader ? std::move(loader) : InstrumentSkinLoader(&LoadSkin)), m_range(range) {
    layout();
}

// Leg length and pencil side survive, but position and opening start afresh. A gesture in progress
// loses its mode, so its later moves change nothing.
void KpCompassesModel::setRange(QSize range) {
    m_range = range;
    layout();
}

void KpCompassesModel::loadPictures() {
    // A loader result of 0 or a null picture becomes a null QImage of size 0: the part takes up no
    // room and render() leaves it out.
    auto load = [this](int number) {
        QImage picture;
        if (m_loader(number, &picture) == 0 || picture.isNull()) return QImage();
        return picture;
    };
    m_headPicture = load(kHeadPicture);
    // A length missing from the table falls back to the middle pictures.
    const Legs* legs = &kLegs[1];
    for (const Legs& l : kLegs)
        if (m_legLength == QStringView(l.name)) legs = &l;
    if (m_leftPencil) {
        m_legPicture[0] = load(legs->pencil);
        m_legPicture[1] = load(legs->needle);
    } else {
        // The needle on the left and the pencil on the right, mirrored left to right.
        m_legPicture[0] = load(legs->needle).mirrored(true, false);
        m_legPicture[1] = load(legs->pencil).mirrored(true, false);
    }
}

void KpCompassesModel::layout() {
    m_mode = -1;
    m_opening = 30;
    m_radius = 0;
    m_sweep = 0;
    loadPictures();
    const int lw = m_legPicture[0].width(), lh = m_legPicture[0].height();
    const int gw = m_headPicture.width(), gh = m_headPicture.height();
    const int cx = m_range.width() / 2, cy = m_range.height() / 2;
    // Both legs are first laid hanging straight down from the hinge, with their tips together at
    // the centre of the range; the swings below part them.
    m_leftTip = m_rightTip = QPointF(cx, cy);
    m_hinge = m_laidHinge = QPointF(cx, cy - lh);
    m_left = m_right = m_head = QTransform();
    const double hx = m_hinge.x(), hy = m_hinge.y();
    m_grips[HeadUpper] = rectangle(hx - gw / 2, hy - kHeadAboveHinge, gw, gh / 2);
    m_grips[HeadLower] = rectangle(hx - gw / 2, hy - kHeadAboveHinge + gh / 2, gw, gh / 2);
    // Whole-number shares of the leg: a height of 256 gives 192 to the upper grip and 64 to the
    // lower one.
    m_grips[LeftUpper] = rectangle(hx - lw, hy, lw, lh * 3 / 4);
    m_grips[LeftLower] = rectangle(hx - lw, hy + lh * 3 / 4, lw, lh / 4);
    m_grips[RightUpper] = rectangle(hx, hy, lw, lh * 3 / 4);
    m_grips[RightLower] = rectangle(hx, hy + lh * 3 / 4, lw, lh / 4);
    // Half the opening each way: clockwise positive on the screen, so the
    // left leg swings left and the right leg right.
    const QTransform left = turnAbout(m_hinge, m_opening / 2), right = turnAbout(m_hinge, -m_opening / 2);
    m_left = left;
    m_right = right;
    m_grips[LeftUpper] = left.map(m_grips[LeftUpper]);
    m_grips[LeftLower] = left.map(m_grips[LeftLower]);
    m_grips[RightUpper] = right.map(m_grips[RightUpper]);
    m_grips[RightLower] = right.map(m_grips[RightLower]);
    m_leftTip = left.map(m_leftTip);
    m_rightTip = right.map(m_rightTip);
    // With legs 256 high and 15 degrees each way this is 2 * 256 * sin(15), about 132.5.
    m_radius = KpHelperGeometry::Distance(m_leftTip, m_rightTip);
}

// Opening and radius are derived from the hinge and the tips instead of being summed up step by
// step, so they cannot drift away from the geometry.
void KpCompassesModel::measure() {
    m_opening = VertexAngle(float(m_hinge.x()), float(m_hinge.y()), float(m_leftTip.x()), float(m_leftTip.y()),
                            float(m_rightTip.x()), float(m_rightTip.y())) * float(180 / kPi);
    m_radius = KpHelperGeometry::Distance(m_leftTip, m_rightTip);
}

QPolygonF KpCompassesModel::leftOutline() const {
    const QSize leg = legSize();
    // The matrix already holds every shift and turn since layout(), so it must be given the
    // laid-out hinge; m_hinge would have them applied twice.
    return m_left.map(rectangle(m_laidHinge.x() - leg.width(), m_laidHinge.y(), leg.width(), leg.height()));
}

QPolygonF KpCompassesModel::rightOutline() const {
    const QSize leg = legSize();
    return m_right.map(rectangle(m_laidHinge.x(), m_laidHinge.y(), leg.width(), leg.height()));
}

QPolygonF KpCompassesModel::headOutline() const {
    const int gw = m_headPicture.width(), gh = m_headPicture.height();
    return m_head.map(rectangle(m_laidHinge.x() - gw / 2, m_laidHinge.y() - kHeadAboveHinge, gw, gh));
}

QImage KpCompassesModel::render() const {
    QImage picture(qMax(m_range.width(), 1), qMax(m_range.height(), 1), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize leg = legSize();
    const double hx = m_laidHinge.x(), hy = m_laidHinge.y();
    if (!m_legPicture[0].isNull()) {
        painter.setTransform(m_left);
        painter.drawImage(QRectF(hx - leg.width(), hy, leg.width(), leg.height()), m_legPicture[0]);
    }
    if (!m_legPicture[1].isNull()) {
        painter.setTransform(m_right);
        painter.drawImage(QRectF(hx, hy, leg.width(), leg.height()), m_legPicture[1]);
    }
    // Drawn after the legs, so that the head covers their upper ends at the hinge.
    if (!m_headPicture.isNull()) {
        const int gw = m_headPicture.width(), gh = m_headPicture.height();
        painter.setTransform(m_head);
        painter.drawImage(QRectF(hx - gw / 2, hy - kHeadAboveHinge, gw, gh), m_headPicture);
    }
    if (m_down && drawing())
        paintSweep(&painter, needleTip(), m_radius, m_start, m_sweep * 180 / kPi, m_kind == 1 ? SHAPE_SECTOR : SHAPE_RADIN,
                   m_ink, false);
    return picture;
}

QRegion KpCompassesModel::inputShape(const QImage& picture) const {
    // The three parts as they stand, from their rectangles: no scan of the screen.
    QRegion shape;
    for (const QPolygonF& part : {leftOutline(), rightOutline(), headOutline()}) shape += QRegion(part.toPolygon());
    if (m_down && drawing() && !picture.isNull()) {
        // The window shows only what its shape holds: while the pencil swings
        // the preview's own pixels join it (the pointer is held by the
        // compasses then anyway).
        const QPointF c = needleTip();
        const QRect preview = (QRectF(c.x() - m_radius - 2, c.y() - m_radius - 2, 2 * m_radius + 4, 2 * m_radius + 4) |
                               QRectF(c, QSizeF(40, 15)))
                                  .toAlignedRect()
                                  .intersected(picture.rect());
        // The copy starts at (0, 0), so its region has to be moved back to where the preview lies.
        if (!preview.isEmpty())
            shape += QRegion(QBitmap::fromImage(picture.copy(preview).createAlphaMask())).translated(preview.topLeft());
    }
    // The result is never empty: with no part to show, a single pixel stands for the shape.
    return shape.isEmpty() ? QRegion(0, 0, 1, 1) : shape;
}

QRect KpCompassesModel::paintedBounds() const {
    QRectF bounds = leftOutline().boundingRect() | rightOutline().boundingRect() | headOutline().boundingRect();
    if (m_down && drawing()) {
        const QPointF c = needleTip();
        bounds |= QRectF(c.x() - m_radius, c.y() - m_radius, 2 * m_radius, 2 * m_radius);
        bounds |= QRectF(c, QSizeF(40, 15));
    }
    return bounds.toAlignedRect().adjusted(-2, -2, 2, 2);
}

// Only the lower grip of the leg that holds the pencil draws. The same grip on the needle leg
// opens the compasses, which is why move() asks this before it looks at the leg modes.
bool KpCompassesModel::drawing() const {
    return (m_mode == kLeftLower && m_leftPencil) || (m_mode == kRightLower && !m_leftPencil);
}

// Multiplying on the right applies t after what each matrix already does. While the pencil swings,
// bothTips is false and the needle tip, the centre of the turn, is left untouched so that rounding
// cannot shift it.
void KpCompassesModel::turnAll(const QTransform& t, bool bothTips) {
    m_left = m_left * t;
    m_right = m_right * t;
    m_head = m_head * t;
    for (QPolygonF& g : m_grips) g = t.map(g);
    m_hinge = t.map(m_hinge);
    if (bothTips || m_leftPencil) m_leftTip = t.map(m_leftTip);
    if (bothTips || !m_leftPencil) m_rightTip = t.map(m_rightTip);
}

// Clockwise degrees widen the opening for the left leg and narrow it for the right one: at 30
// degrees a step of 10 gives 40 or 20. A step that would leave the permitted range is dropped
// whole, not cut to the limit.
void KpCompassesModel::openBy(bool leftLeg, double degrees) {
    measure();
    const double opening = leftLeg ? m_opening + degrees : m_opening - degrees;
    if (opening > kWidest || opening < kNarrowest) return; // the legs stay where they were
    // Turning one leg moves the line midway between the legs by half as much, so the head gets
    // half the step.
    const QTransform leg = turnAbout(m_hinge, degrees), head = turnAbout(m_hinge, degrees / 2);
    if (leftLeg) {
        m_left = m_left * leg;
        m_grips[LeftUpper] = leg.map(m_grips[LeftUpper]);
        m_grips[LeftLower] = leg.map(m_grips[LeftLower]);
        m_leftTip = leg.map(m_leftTip);
    } else {
        m_right = m_right * leg;
        m_grips[RightUpper] = leg.map(m_grips[RightUpper]);
        m_grips[RightLower] = leg.map(m_grips[RightLower]);
        m_rightTip = leg.map(m_rightTip);
    }
    // The head stays in the middle between the legs.
    m_head = m_head * head;
    m_grips[HeadUpper] = head.map(m_grips[HeadUpper]);
    m_grips[HeadLower] = head.map(m_grips[HeadLower]);
    measure();
}

InstrumentAction KpCompassesModel::press(QPoint p) {
    m_travelled = 0;
    m_down = true;
    m_mode = -1;
    m_lastPoint = p;
    m_upGuard = false;
    // The first grip that holds the point wins, so the head goes before the legs where they
    // overlap. Modes are grip numbers plus one: LeftLower is 3 and gives kLeftLower, 4. A press
    // outside all grips keeps mode -1.
    for (int g = HeadLower; g < GripCount; ++g) {
        if (m_grips[g].containsPoint(QPointF(p), Qt::OddEvenFill)) {
            m_mode = g + 1;
            break;
        }
    }
    m_sweep = 0;
    // The arc starts at the pencil tip, not at the pointer, which may have gripped the leg
    // anywhere in its lower quarter.
    m_start = pencilTip();
    return {};
}

InstrumentAction KpCompassesModel::move(QPoint p) {
    const QPointF previous(m_lastPoint);
    // This adds up the path, not the distance from the press, so moving out and back again does
    // not count as a click.
    m_travelled += KpHelperGeometry::Distance(previous, QPointF(p));
    m_lastPoint = p;
    if (!m_down) return {};
    InstrumentAction repaint;
    repaint.kind = InstrumentAction::Repaint;
    const double toDegrees = 180 / kPi;
    if (m_mode == kMoving) {
        QTransform shift;
        shift.translate(p.x() - previous.x(), p.y() - previous.y());
        turnAll(shift, true);
        return repaint;
    }
    if (m_mode == kTurning) {
        // About the right tip, whichever leg holds the needle.
        const QPointF pivot = m_rightTip;
        turnAll(turnAbout(pivot, sweepStep(pivot, previous, QPointF(p)) * toDegrees), true);
        // Mapping the pivot about itself can leave a rounding error; putting the exact point back
        // keeps it from wandering over many moves.
        m_rightTip = pivot;
        return repaint;
    }
    if (drawing()) {
        const QPointF needle = needleTip();
        const double delta = sweepStep(needle, previous, QPointF(p));
        turnAll(turnAbout(needle, delta * toDegrees), false);
        // The sum may pass a full turn in either direction; finishedArc() and the preview need it
        // unreduced to recognise a whole circle.
        m_sweep += delta;
        return repaint;
    }
    const bool left = m_mode == kLeftUpper || m_mode == kLeftLower;
    if (left || m_mode == kRightUpper || m_mode == kRightLower) {
        const float before = m_opening;
        const QPointF tip = left ? m_leftTip : m_rightTip;
        openBy(left, sweepStep(m_hinge, previous, QPointF(p)) * toDegrees);
        // A step that openBy() refused leaves the tip where it was, so there is nothing to
        // repaint.
        if (before == m_opening && tip == (left ? m_leftTip : m_rightTip)) return {};
        return repaint;
    }
    return {};
}

InstrumentArc KpCompassesModel::finishedArc() const {
    InstrumentArc arc;
    const QPointF needle = needleTip();
    const double sweep = m_sweep * 180 / kPi;
    arc.kind = m_kind == 1 ? SHAPE_SECTOR : SHAPE_RADIN;
    arc.centre = QPointF(std::trunc(needle.x()), std::trunc(needle.y()));
    arc.radius = m_radius;
    // upAngle() counts counter-clockwise from the right and the arc counts clockwise, hence the
    // subtraction: a start straight above the needle is 90 there and 270 here.
    arc.begin = float(360 - upAngle(needle, m_start));
    arc.sweep = float(sweep);
    arc.circle = isWholeCircle(sweep);
    // A whole circle in arc mode goes at the end without its centre mark and
    // without the black slide's white property.
    arc.circleIndex = m_kind == 1 ? -1 : -1000;
    arc.circleProperty = m_kind == 1;
    return arc;
}

InstrumentAction KpCompassesModel::release(QPoint p) {
    if (m_upGuard) return {}; // no press on the compasses
    m_upGuard = true;
    m_down = false;
    InstrumentAction action;
    action.kind = InstrumentAction::Repaint;
    // The click test comes first, so a swing of the pencil shorter than this leaves no arc.
    if (m_travelled < kClickDistance) {
        // The left leg's lower quarter opens nothing.
        if (!m_grips[LeftLower].containsPoint(QPointF(p), Qt::OddEvenFill)) {
            action.kind = InstrumentAction::Menu;
            action.at = p;
        }
    } else if (drawing()) {
        action.kind = InstrumentAction::Arc;
        action.arc = finishedArc();
    }
    // Cleared only now, because drawing() above depends on the mode.
    m_mode = -1;
    return action;
}

bool KpCompassesModel::menuChecked(int32_t id) const {
    if (id == ID_INSTRUMENT_ARC) return m_kind == 0;
    if (id == ID_INSTRUMENT_SECTOR) return m_kind == 1;
    for (const InstrumentSize& s : instrumentSizes(InstrumentShape::Compasses))
        if (s.command == id) return s.name == m_legLength;
    return false;
}

KpInstrumentGestures::Effect KpCompassesModel::command(int32_t id) {
    switch (id) {
    case ID_INSTRUMENT_ARC: m_kind = 0; return Effect::None;
    case ID_INSTRUMENT_SECTOR: m_kind = 1; return Effect::None;
    case ID_INSTRUMENT_FLIP:
        // The geometry stays; the other leg draws from now on.
        m_leftPencil = !m_leftPencil;
        loadPictures();
        return Effect::Repaint;
    // The choice between arc and sector is not reset.
    case ID_INSTRUMENT_RESET:
        m_legLength = QStringLiteral("Middle");
        m_leftPencil = true;
        layout();
        return Effect::Place;
    default: break;
    }
    for (const InstrumentSize& s : instrumentSizes(InstrumentShape::Compasses)) {
        if (s.command != id) continue;
        // Also the current length: back to the starting position and opening.
        m_legLength = s.name;
        layout();
        return Effect::Place;
    }
    return Effect::None;
}

} // namespace kp::gizmark
