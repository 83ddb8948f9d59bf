/*
 * Holds the angle and sweep helpers shared with the compasses, the size tables, and the model of
 * the ruler, the set squares and the protractor. layout() builds the unturned corners, the handle
 * and the protractor's scale band from the loaded skin; turning then changes m_rotation and the
 * turned copies together. press() accepts only opaque pixels and chooses a mode, move() reports an
 * offset, a repaint or a rubber band, and release() yields a menu, a line or an arc. Sweeps are
 * summed in radians, clockwise positive, and become degrees when painted or handed on.
 */
#include "plugins/tools/instruments/KpInstrumentModel.h"

#include "helpers/KpHelperGeometry.h"
#include "interfaces/IKpTools.h"
#include "plugins/tools/shell/KpToolRoutines.h"

#include <QBitmap>
#include <QFont>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>

namespace kp::gizmark {

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kBandWidth = 40;
constexpr float kClickDistance = 5.0f;
// Smaller steps of the turning handle are not applied.
constexpr float kSmallestTurn = 0.2f; // degrees

// The gesture modes.
constexpr int kTurning = 2;
// From 3 upwards the same number means different things by shape: 4 moves the ruler, draws along a
// set square's vertical leg and draws the protractor's arc. A mode must therefore be tested
// together with m_shape.
constexpr int kRulerDrawing = 3, kRulerMoving = 4;
constexpr int kTriangleMoving = 3, kVerticalLeg = 4, kHorizontalLeg = 5, kChoosingLeg = 6;
constexpr int kProtractorMoving = 3, kProtractorDrawing = 4;
constexpr double kPiD = 3.141592653589793;

float distance(QPoint a, QPoint b) { return KpHelperGeometry::Distance(QPointF(a), QPointF(b)); }

double pointAngle(QPointF c, QPointF p) {
    // Radians from 0 to 2 pi, clockwise on the screen (y downwards).
    const double a = std::atan2(p.y() - c.y(), p.x() - c.x());
    return a < 0 ? a + 2 * kPiD : a;
}

} // namespace

// The sweep is a sum of many small steps and may end a hair below 360, so 359.9999995 counts as a
// whole circle too. The direction does not matter.
bool isWholeCircle(double sweepDegrees) {
    const double size = std::fabs(sweepDegrees);
    return size >= 360 || std::fabs(size - 360) <= 1e-6;
}

QString sweepLabel(double sweepDegrees, bool rounded) {
    double size = std::fabs(sweepDegrees);
    if (!std::isfinite(size) || size > 360) size = 360;
    const int whole = int(rounded ? size + 0.5 : size);
    return QString::asprintf("%d", qMin(whole, 360)).leftJustified(4, u' ');
}

// Degrees from 0 up to 360, counter-clockwise from the right. The y difference is reversed because
// y runs downwards: a point straight above c gives 90. pointAngle() runs the other way round.
double upAngle(QPointF c, QPointF p) {
    double a = std::atan2(c.y() - p.y(), p.x() - c.x()) * 180 / kPiD;
    if (a < 0) a += 360;
    return a;
}

// The clockwise turn from one pointer position to the next, in radians. The difference jumps where
// the angle wraps at the right: from 350 to 10 degrees it is -340 and is corrected to 20, and from
// 10 to 350 it is 340 and becomes -20. A step of more than half a turn is therefore read as the
// shorter way back.
double sweepStep(QPointF c, QPointF from, QPointF to) {
    double delta = pointAngle(c, to) - pointAngle(c, from);
    if (delta > kPiD) {
        // The unsigned angle at the centre between the two positions.
        const QPointF a = from - c, b = to - c;
        const double cross = a.x() * b.y() - a.y() * b.x(), dot = a.x() * b.x() + a.y() * b.y();
        delta = -std::atan2(std::fabs(cross), dot);
    } else if (delta < -kPiD) {
        delta += 2 * kPiD;
    }
    return delta;
}

// Centre and start are in window pixels, so the caller's matrix is dropped while this paints and
// restored afterwards. SHAPE_RADIN gets the arc alone, SHAPE_ANGLE the two arms alone, and a
// sector both.
void paintSweep(QPainter* painter, QPointF centre, float radius, QPointF start, double sweepDegrees, int kind,
                const QColor& ink, bool roundedLabel) {
    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(ink, 1));
    painter->setBrush(Qt::NoBrush);
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt counts angles counter-clockwise on the screen, the sweep runs clockwise.
    const double begin = upAngle(centre, start);
    const bool arcs = kind != SHAPE_ANGLE;
    // Beyond a full turn an arc would overlap itself, so the closed ellipse is drawn, and without
    // the two radii.
    if (arcs && std::fabs(sweepDegrees) > 360) {
        painter->drawEllipse(box);
    } else {
        // Qt takes sixteenths of a degree: a quarter turn clockwise from the top is begin 1440 and
        // span -1440.
        if (arcs) painter->drawArc(box, int(std::lround(begin * 16)), int(std::lround(-sweepDegrees * 16)));
        if (kind != SHAPE_RADIN) {
            QTransform turn;
            turn.translate(centre.x(), centre.y()).rotate(sweepDegrees).translate(-centre.x(), -centre.y());
            painter->drawLine(centre, start);
            painter->drawLine(centre, turn.map(start));
        }
    }
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    painter->setFont(font);
    // KpCompassesModel counts on this 40 by 15 box at the centre in inputShape() and
    // paintedBounds(); a larger label has to be enlarged there too.
    painter->drawText(QRectF(centre, QSizeF(40, 15)), Qt::AlignLeft | Qt::AlignTop, sweepLabel(sweepDegrees, roundedLabel));
    painter->restore();
}

// The window takes the pointer where the picture is not transparent. A null mask gives a single
// pixel instead of an empty region.
QRegion KpInstrumentGestures::inputShape(const QImage& picture) const {
    const QBitmap shape = QBitmap::fromImage(picture.createAlphaMask());
    return shape.isNull() ? QRegion(0, 0, 1, 1) : QRegion(shape);
}

// The lists are static and never change, so the pointers that size() returns into them stay valid.
// KpInstrumentModel::layout() takes only the resource, the handle offset and the band width from
// an entry; width and height come from the loaded skin.
const QList<InstrumentSize>& instrumentSizes(InstrumentShape shape) {
    static const QList<InstrumentSize> ruler{
        {QStringLiteral("Big"), ID_INSTRUMENT_LARGE, 222, {591, 71}, {141, 37}, 596, kBandWidth},
        {QStringLiteral("Middle"), ID_INSTRUMENT_MEDIUM, 220, {457, 65}, {107, 31}, 462, kBandWidth},
        {QStringLiteral("Small"), ID_INSTRUMENT_SMALL, 221, {350, 60}, {84, 27}, 356, kBandWidth}};
    static const QList<InstrumentSize> triangle3060{
        {QStringLiteral("Big"), ID_INSTRUMENT_LARGE, 223, {633, 345}, {391, 282}, 721, kBandWidth},
        {QStringLiteral("Middle"), ID_INSTRUMENT_MEDIUM, 224, {500, 273}, {306, 219}, 570, kBandWidth},
        {QStringLiteral("Small"), ID_INSTRUMENT_SMALL, 225, {350, 191}, {215, 151}, 399, kBandWidth}};
    static const QList<InstrumentSize> triangle4545{
        {QStringLiteral("Big"), ID_INSTRUMENT_LARGE, 227, {480, 480}, {299, 393}, 679, kBandWidth},
        {QStringLiteral("Middle"), ID_INSTRUMENT_MEDIUM, 228, {350, 350}, {219, 285}, 495, kBandWidth},
        {QStringLiteral("Small"), ID_INSTRUMENT_SMALL, 229, {250, 250}, {154, 203}, 354, kBandWidth}};
    // The protractor's window is as wide as the skin plus 3 and twice as high plus 6.
    static const QList<InstrumentSize> protractor{
        {QStringLiteral("Big"), ID_INSTRUMENT_LARGE, 230, {573, 289}, {481, 254}, 576, 78},
        {QStringLiteral("Middle"), ID_INSTRUMENT_MEDIUM, 231, {426, 215}, {355, 183}, 429, 62},
        {QStringLiteral("Small"), ID_INSTRUMENT_SMALL, 232, {321, 162}, {270, 131}, 324, 47}};
    // The compasses' leg lengths (their commands are the "Foot length" ones).
    static const QList<InstrumentSize> compasses{
        {QStringLiteral("Big"), ID_INSTRUMENT_LONG, 235, {24, 285}, {}, 0, 0},
        {QStringLiteral("Middle"), ID_INSTRUMENT_FOOT_MEDIUM, 239, {21, 256}, {}, 0, 0},
        {QStringLiteral("Small"), ID_INSTRUMENT_SHORT, 237, {19, 228}, {}, 0, 0}};
    switch (shape) {
    case InstrumentShape::Ruler: return ruler;
    case InstrumentShape::Triangle3060: return triangle3060;
    case InstrumentShape::Triangle4545: return triangle4545;
    case InstrumentShape::Protractor: return protractor;
    case InstrumentShape::Compasses: return compasses;
    }
    return ruler;
}

// On a 1920 by 1080 screen the point is (640, 720). layout() does not touch it, so it keeps its
// place through size changes and resets. m_legDirection lies level to its right and is the
// reference direction for choosing a leg.
KpInstrumentModel::KpInstrumentModel(InstrumentShape shape, QSize screen, SkinLoader loader)
    : m_shape(shape), m_loader(loader ? std::move(loader) : SkinLoader(&LoadSkin)) {
    // The leg-choice point stays where the primary screen put it.
    m_legPoint = QPointF(screen.width() / 3, 2 * screen.height() / 3);
    m_legDirection = m_legPoint + QPointF(shape == InstrumentShape::Triangle3060 ? 480 : 400, 0);
    layout();
}

// Null when m_size names no entry of this shape; layout() and menuChecked() both allow for that.
const InstrumentSize* KpInstrumentModel::size() const {
    for (const InstrumentSize& s : instrumentSizes(m_shape))
        if (s.name == m_size) return &s;
    return nullptr;
}

// False both for the size already set and for an unknown name; in neither case is anything laid
// out again, so a turned instrument stays turned.
bool KpInstrumentModel::setSize(const QString& name) {
    if (name == m_size) return false;
    bool known = false;
    for (const InstrumentSize& s : instrumentSizes(m_shape)) known = known || s.name == name;
    if (!known) return false;
    m_size = name;
    layout();
    return true;
}

void KpInstrumentModel::reset() {
    m_size = QStringLiteral("Middle");
    layout();
}

// Starts from the unturned position: any rotation is lost, and the corners, the handle and the
// band are built anew from the skin's size.
void KpInstrumentModel::layout() {
    const InstrumentSize* s = size();
    m_skin = QImage();
    if (!s || m_loader(s->resource, &m_skin) == 0 || m_skin.isNull()) m_skin = QImage(); // no skin: size 0, nothing drawn
    const int w = m_skin.width(), h = m_skin.height();
    int left = 0, right = 0, top = 0, bottom = 0;
    if (m_shape == InstrumentShape::Protractor) {
        // The centre is the middle of the straight edge and of the window;
        // the half disc stands above it.
        m_window = QSize(w + 3, 2 * h + 6);
        m_centre = QPointF(m_window.width() / 2, m_window.height() / 2);
        left = int(m_centre.x()) - w / 2;
        right = int(m_centre.x()) + w / 2;
        top = int(m_centre.y()) - h;
        bottom = int(m_centre.y());
        m_radius = float(w / 2);
        // The curved edge with a degree to spare at either end.
        QPainterPath arc;
        const QRectF ellipse(0, 0, m_window.width(), m_window.height());
        // Qt counts counter-clockwise, so -179 lies just below the left end, and the -182 degrees
        // run clockwise over the top to just below the right end.
        arc.arcMoveTo(ellipse, -179);
        arc.arcTo(ellipse, -179, -182);
        QPainterPathStroker stroker;
        stroker.setWidth(s ? s->band : kBandWidth);
        stroker.setCapStyle(Qt::FlatCap);
        stroker.setCurveThreshold(0.25);
        m_scaleBand = stroker.createStroke(arc);
        m_sweep = 0;
    } else {
        // The side is the skin's diagonal plus one, cut to a whole number, so the skin fits at
        // every angle: 457 by 65 gives 462.
        const int side = int(std::sqrt(float(w * w + h * h)) + 1);
        m_window = QSize(side, side);
        const int c = side / 2;
        m_centre = QPointF(c, c);
        left = c - w / 2;
        right = c + w / 2;
        top = c - h / 2;
        bottom = c + h / 2;
    }
    m_unrotated[TopLeft] = QPointF(left, top);
    m_unrotated[BottomLeft] = QPointF(left, bottom);
    m_unrotated[TopRight] = QPointF(right, top);
    m_unrotated[BottomRight] = QPointF(right, bottom);
    // press() and edgeOf() use the corners, which turn with the instrument; render() and
    // opaqueAt() need the unturned ones together with m_rotation.
    for (int i = 0; i < 4; ++i) m_corners[i] = m_unrotated[i];
    const QPoint offset = s ? s->handle : QPoint();
    m_handle = QPolygonF(QRectF(QPointF(left + offset.x(), top + offset.y()), QSizeF(30, 30)));
    m_rotation = QTransform();
}

bool KpInstrumentModel::opaqueAt(QPointF p) const {
    if (m_skin.isNull()) return false;
    // The point is turned back into the unturned skin instead of turning the skin, so the test
    // reads the original pixels at any angle.
    const QPointF q = m_rotation.inverted().map(p) - m_unrotated[TopLeft];
    // Rounding down keeps a point just outside the left or top edge outside: -0.5 becomes -1,
    // which is no valid pixel, whereas cutting it off would give 0.
    const QPoint pixel(int(std::floor(q.x())), int(std::floor(q.y())));
    return m_skin.valid(pixel) && qAlpha(m_skin.pixel(pixel)) > 0;
}

QImage KpInstrumentModel::render() const {
    QImage picture(qMax(m_window.width(), 1), qMax(m_window.height(), 1), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    if (m_skin.isNull()) return picture;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(m_rotation);
    painter.drawImage(m_unrotated[TopLeft], m_skin);
    if (m_shape == InstrumentShape::Protractor && m_down && m_mode == kProtractorDrawing) {
        // The order follows m_kind: 0 arc, 1 sector, 2 angle.
        static const int kinds[] = {SHAPE_RADIN, SHAPE_SECTOR, SHAPE_ANGLE};
        paintSweep(&painter, m_centre, m_radius, m_start, m_sweep * 180 / kPiD, kinds[m_kind], m_ink, true);
    }
    return picture;
}

// The strip reaches 20 pixels to either side of the edge and, with its flat ends, not beyond the
// corners.
QPainterPath KpInstrumentModel::band(QPointF a, QPointF b) {
    QPainterPath edge(a);
    edge.lineTo(b);
    QPainterPathStroker stroker;
    stroker.setWidth(kBandWidth);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setCurveThreshold(0.25);
    return stroker.createStroke(edge);
}

// kChoosingLeg does not count as drawing, so a click on the leg-choice point still opens the menu.
bool KpInstrumentModel::drawingMode() const {
    if (m_shape == InstrumentShape::Ruler) return m_mode == kRulerDrawing;
    if (m_shape == InstrumentShape::Protractor) return m_mode == kProtractorDrawing;
    return m_mode == kVerticalLeg || m_mode == kHorizontalLeg;
}

// The ruler has one drawing edge and ignores the mode. For a set square both legs start at the
// corner they share, BottomLeft.
void KpInstrumentModel::edgeOf(int mode, QPointF* a, QPointF* b) const {
    if (m_shape == InstrumentShape::Ruler) {
        *a = m_corners[TopLeft];
        *b = m_corners[TopRight];
    } else if (mode == kVerticalLeg) {
        *a = m_corners[BottomLeft];
        *b = m_corners[TopLeft];
    } else {
        *a = m_corners[BottomLeft];
        *b = m_corners[BottomRight];
    }
}

QPointF KpInstrumentModel::footOn(int mode, QPointF p) const {
    QPointF a, b;
    edgeOf(mode, &a, &b);
    return PerpendicularFoot(float(a.x()), float(a.y()), float(b.x()), float(b.y()), float(p.x()), float(p.y()));
}

// Start and end are set together, so a release before the next move gives a line of no length
// instead of one to the end of an earlier line.
void KpInstrumentModel::startDrawing(int mode, QPointF p) {
    m_mode = mode;
    m_start = m_end = footOn(mode, p);
}

InstrumentAction KpInstrumentModel::press(QPoint p) {
    // Transparent pixels let the press through to the window beneath.
    if (!opaqueAt(p)) return {};
    m_travelled = 0;
    m_down = true;
    m_mode = -1;
    m_pressPoint = m_lastPoint = p;
    m_upGuard = false;
    if (m_shape == InstrumentShape::Protractor) {
        // The arc starts on the circle of radius R in the direction of the press.
        const QPointF d = QPointF(p) - m_centre;
        const double length = std::hypot(d.x(), d.y());
        // With the centre at (214, 218) and a radius of 213, a press at (214, 18) starts the arc
        // at (214, 5). A press exactly on the centre has no direction and takes the one to the
        // right.
        const QPointF on = length > 0 ? m_centre + d * (m_radius / length) : m_centre + QPointF(m_radius, 0);
        m_start = QPointF(std::trunc(on.x()), std::trunc(on.y()));
        m_sweep = 0;
    }
    // The order decides where areas overlap: the handle goes first, then the leg-choice point, and
    // the vertical leg wins over the horizontal one at their common corner.
    if (m_handle.containsPoint(p, Qt::OddEvenFill)) {
        m_mode = kTurning;
    } else if (m_shape == InstrumentShape::Protractor) {
        m_mode = m_scaleBand.contains(QPointF(p)) ? kProtractorDrawing : kProtractorMoving;
    } else if (m_shape == InstrumentShape::Ruler) {
        if (band(m_corners[TopLeft], m_corners[TopRight]).contains(p)) startDrawing(kRulerDrawing, p);
        else m_mode = kRulerMoving;
    } else if (KpHelperGeometry::Distance(QPointF(p), m_legPoint) < 10) {
        m_mode = kChoosingLeg;
    } else if (band(m_corners[BottomLeft], m_corners[TopLeft]).contains(p)) {
        startDrawing(kVerticalLeg, p);
    } else if (band(m_corners[BottomLeft], m_corners[BottomRight]).contains(p)) {
        startDrawing(kHorizontalLeg, p);
    } else {
        m_mode = kTriangleMoving;
    }
    return {};
}

InstrumentAction KpInstrumentModel::move(QPoint p) {
    const QPoint previous = m_lastPoint;
    m_travelled += distance(m_lastPoint, p);
    m_lastPoint = p;
    if (!m_down) return {};
    InstrumentAction action;
    if (m_mode == kTurning) {
        const float x = float(m_centre.x()), y = float(m_centre.y());
        // m_pressPoint is moved along with each turn, so this is the turn since the last move that
        // was handled. A difference that is off by a whole turn does no harm here, as -340 and 20
        // degrees give the same rotation.
        const float before = KpHelperGeometry::PointAngle(x, y, float(m_pressPoint.x()), float(m_pressPoint.y()), false);
        const float now = KpHelperGeometry::PointAngle(x, y, float(p.x()), float(p.y()), false);
        const float degrees = (now - before) * 180 / kPi;
        if (std::fabs(degrees) < kSmallestTurn) {
            m_pressPoint = p; // the dropped move still moves the reference
            return {};
        }
        QTransform turn;
        turn.translate(x, y);
        turn.rotate(degrees);
        turn.translate(-x, -y);
        // The matrix, the corners, the handle and the band must all take the same turn; otherwise
        // presses would be tested against areas that no longer match the picture.
        m_rotation = m_rotation * turn;
        for (QPointF& c : m_corners) c = turn.map(c);
        m_handle = turn.map(m_handle);
        m_scaleBand = turn.map(m_scaleBand);
        m_pressPoint = p;
        action.kind = InstrumentAction::Repaint;
    } else if (m_shape == InstrumentShape::Protractor) {
        if (m_mode == kProtractorMoving) {
            action.kind = InstrumentAction::Move;
            // The press point stays as it was, so the offset is measured from it each time and not
            // from the previous move: pressed at (100, 50) and now at (103, 54) gives (3, 4).
            action.offset = p - m_pressPoint;
        } else if (m_mode == kProtractorDrawing) {
            m_sweep += sweepStep(m_centre, QPointF(previous), QPointF(p));
            action.kind = InstrumentAction::Repaint;
        }
    } else if ((m_shape == InstrumentShape::Ruler && m_mode == kRulerMoving) ||
               (m_shape != InstrumentShape::Ruler && m_mode == kTriangleMoving)) {
        action.kind = InstrumentAction::Move;
        action.offset = p - m_pressPoint;
    } else if (m_shape != InstrumentShape::Ruler && m_mode == kChoosingLeg) {
        // The angle at the leg-choice point between the level direction and the pointer. From
        // (640, 720) to (660, 725) it is about 14 degrees, so the horizontal leg is taken.
        const float angle = VertexAngle(float(m_legPoint.x()), float(m_legPoint.y()), float(m_legDirection.x()),
                                        float(m_legDirection.y()), float(p.x()), float(p.y())) * 180 / kPi;
        startDrawing(angle < 45 ? kHorizontalLeg : kVerticalLeg, p); // no rubber band on this move
    } else if (drawingMode()) {
        m_end = footOn(m_mode, p);
        action.kind = InstrumentAction::RubberBand;
        action.start = m_start;
        action.end = m_end;
    }
    return action;
}

InstrumentAction KpInstrumentModel::release(QPoint p) {
    if (m_upGuard) return {}; // no press on this instrument
    m_upGuard = true;
    m_down = false;
    InstrumentAction action;
    // A short gesture in a drawing mode gives neither a menu nor a line.
    if (m_travelled < kClickDistance) {
        if (!drawingMode()) {
            action.kind = InstrumentAction::Menu;
            action.at = p;
        }
    } else if (m_shape == InstrumentShape::Protractor && drawingMode()) {
        action.kind = InstrumentAction::Arc;
        action.arc = protractorArc();
    } else if (drawingMode()) {
        action.kind = InstrumentAction::Line;
        action.start = QPointF(std::trunc(m_start.x()), std::trunc(m_start.y()));
        action.end = QPointF(std::trunc(m_end.x()), std::trunc(m_end.y()));
    }
    // Cleared only after the drawingMode() tests above, which depend on it.
    m_mode = -1;
    if (m_shape == InstrumentShape::Protractor && action.kind == InstrumentAction::None)
        action.kind = InstrumentAction::Repaint; // the picture without the preview
    return action;
}

InstrumentArc KpInstrumentModel::protractorArc() const {
    InstrumentArc arc;
    const double start = upAngle(m_centre, m_start);
    const double sweep = m_sweep * 180 / kPiD;
    arc.centre = QPointF(std::trunc(m_centre.x()), std::trunc(m_centre.y()));
    arc.radius = m_radius;
    arc.sweep = float(sweep);
    if (m_kind == 2) {
        arc.kind = SHAPE_ANGLE;
        arc.begin = float(start);
        // The arms' ends: (cx + r, cy) turned by -begin and by -(begin - sweep).
        auto turned = [&](double degrees) {
            const QPointF p = arc.centre + QPointF(arc.radius, 0);
            const double theta = degrees * kPiD / 180;
            if (std::fabs(theta) <= 1e-6) return p;
            const double dx = p.x() - arc.centre.x(), dy = p.y() - arc.centre.y();
            return QPointF(arc.centre.x() + std::cos(theta) * dx - std::sin(theta) * dy,
                           arc.centre.y() + std::cos(theta) * dy + std::sin(theta) * dx);
        };
        arc.arm1 = turned(-double(arc.begin));
        arc.arm3 = turned(-(double(arc.begin) - sweep));
    } else {
        arc.kind = m_kind == 1 ? SHAPE_SECTOR : SHAPE_RADIN;
        // Arc and sector count their start clockwise, unlike the angle above: a start straight
        // above the centre is 270 here.
        arc.begin = float(360 - start);
        arc.circle = isWholeCircle(sweep);
        arc.circleIndex = -1;
        arc.circleProperty = true;
    }
    return arc;
}

QList<int> KpInstrumentModel::menuRemovals() const {
    // The protractor offers no "Foot length" and no "Flip"; the ruler and
    // the set squares neither "Angle", "Arc", "Sector", "Foot length" nor "Flip".
    if (m_shape == InstrumentShape::Protractor) return {3, 5};
    return {0, 0, 0, 0, 2};
}

bool KpInstrumentModel::menuChecked(int32_t id) const {
    const InstrumentSize* s = size();
    if (s && s->command == id) return true;
    if (m_shape != InstrumentShape::Protractor) return false;
    return (id == ID_INSTRUMENT_ARC && m_kind == 0) || (id == ID_INSTRUMENT_SECTOR && m_kind == 1) ||
           (id == ID_INSTRUMENT_ANGLE && m_kind == 2);
}

// A new kind needs no repaint, since it shows only in the next arc. A reset keeps the kind.
KpInstrumentGestures::Effect KpInstrumentModel::command(int32_t id) {
    if (m_shape == InstrumentShape::Protractor) {
        if (id == ID_INSTRUMENT_ARC || id == ID_INSTRUMENT_SECTOR || id == ID_INSTRUMENT_ANGLE) {
            m_kind = id == ID_INSTRUMENT_ARC ? 0 : id == ID_INSTRUMENT_SECTOR ? 1 : 2;
            return Effect::None;
        }
    }
    if (id == ID_INSTRUMENT_RESET) {
        reset();
        return Effect::Place;
    }
    for (const InstrumentSize& s : instrumentSizes(m_shape)) {
        if (s.command != id) continue;
        // The size already set: nothing at all.
        return setSize(s.name) ? Effect::Place : Effect::None;
    }
    return Effect::None;
}

} // namespace kp::gizmark
