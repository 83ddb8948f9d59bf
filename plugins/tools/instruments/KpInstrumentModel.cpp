#include "plugins/tools/instruments/KpInstrumentModel.h"

#include "helpers/KpHelperGeometry.h"
#include "plugins/tools/shell/KpToolRoutines.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>

namespace kp::gizmark {

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kBandWidth = 40;
constexpr float kClickDistance = 5.0f;
constexpr float kSmallestTurn = 0.2f; // degrees

// The gesture modes.
constexpr int kTurning = 2;
constexpr int kRulerDrawing = 3, kRulerMoving = 4;
constexpr int kTriangleMoving = 3, kVerticalLeg = 4, kHorizontalLeg = 5, kChoosingLeg = 6;

float distance(QPoint a, QPoint b) { return KpHelperGeometry::Distance(QPointF(a), QPointF(b)); }

} // namespace

const QList<InstrumentSize>& instrumentSizes(InstrumentShape shape) {
    static const QList<InstrumentSize> ruler{
        {QStringLiteral("Big"), ID_INSTRUMENT_LARGE, 222, {591, 71}, {141, 37}, 596},
        {QStringLiteral("Middle"), ID_INSTRUMENT_MEDIUM, 220, {457, 65}, {107, 31}, 462},
        {QStringLiteral("Small"), ID_INSTRUMENT_SMALL, 221, {350, 60}, {84, 27}, 356}};
    static const QList<InstrumentSize> triangle3060{
        {QStringLiteral("Big"), ID_INSTRUMENT_LARGE, 223, {633, 345}, {391, 282}, 721},
        {QStringLiteral("Middle"), ID_INSTRUMENT_MEDIUM, 224, {500, 273}, {306, 219}, 570},
        {QStringLiteral("Small"), ID_INSTRUMENT_SMALL, 225, {350, 191}, {215, 151}, 399}};
    static const QList<InstrumentSize> triangle4545{
        {QStringLiteral("Big"), ID_INSTRUMENT_LARGE, 227, {480, 480}, {299, 393}, 679},
        {QStringLiteral("Middle"), ID_INSTRUMENT_MEDIUM, 228, {350, 350}, {219, 285}, 495},
        {QStringLiteral("Small"), ID_INSTRUMENT_SMALL, 229, {250, 250}, {154, 203}, 354}};
    switch (shape) {
    case InstrumentShape::Ruler: return ruler;
    case InstrumentShape::Triangle3060: return triangle3060;
    case InstrumentShape::Triangle4545: return triangle4545;
    }
    return ruler;
}

KpInstrumentModel::KpInstrumentModel(InstrumentShape shape, QSize screen, SkinLoader loader)
    : m_shape(shape), m_loader(loader ? std::move(loader) : SkinLoader(&LoadSkin)) {
    // The leg-choice point stays where the primary screen put it.
    m_legPoint = QPointF(screen.width() / 3, 2 * screen.height() / 3);
    m_legDirection = m_legPoint + QPointF(shape == InstrumentShape::Triangle3060 ? 480 : 400, 0);
    layout();
}

const InstrumentSize* KpInstrumentModel::size() const {
    for (const InstrumentSize& s : instrumentSizes(m_shape))
        if (s.name == m_size) return &s;
    return nullptr;
}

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

void KpInstrumentModel::layout() {
    const InstrumentSize* s = size();
    m_skin = QImage();
    if (!s || m_loader(s->resource, &m_skin) == 0 || m_skin.isNull()) m_skin = QImage(); // no skin: size 0, nothing drawn
    const int w = m_skin.width(), h = m_skin.height();
    m_side = int(std::sqrt(float(w * w + h * h)) + 1);
    const int c = m_side / 2;
    m_centre = QPointF(c, c);
    const int left = c - w / 2, right = c + w / 2, top = c - h / 2, bottom = c + h / 2;
    m_unrotated[TopLeft] = QPointF(left, top);
    m_unrotated[BottomLeft] = QPointF(left, bottom);
    m_unrotated[TopRight] = QPointF(right, top);
    m_unrotated[BottomRight] = QPointF(right, bottom);
    for (int i = 0; i < 4; ++i) m_corners[i] = m_unrotated[i];
    const QPoint offset = s ? s->handle : QPoint();
    m_handle = QPolygonF(QRectF(QPointF(left + offset.x(), top + offset.y()), QSizeF(30, 30)));
    m_rotation = QTransform();
}

bool KpInstrumentModel::opaqueAt(QPointF p) const {
    if (m_skin.isNull()) return false;
    const QPointF q = m_rotation.inverted().map(p) - m_unrotated[TopLeft];
    const QPoint pixel(int(std::floor(q.x())), int(std::floor(q.y())));
    return m_skin.valid(pixel) && qAlpha(m_skin.pixel(pixel)) > 0;
}

QImage KpInstrumentModel::render() const {
    QImage picture(qMax(m_side, 1), qMax(m_side, 1), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    if (m_skin.isNull()) return picture;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(m_rotation);
    painter.drawImage(m_unrotated[TopLeft], m_skin);
    return picture;
}

QPainterPath KpInstrumentModel::band(QPointF a, QPointF b) {
    QPainterPath edge(a);
    edge.lineTo(b);
    QPainterPathStroker stroker;
    stroker.setWidth(kBandWidth);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setCurveThreshold(0.25);
    return stroker.createStroke(edge);
}

bool KpInstrumentModel::drawingMode() const {
    if (m_shape == InstrumentShape::Ruler) return m_mode == kRulerDrawing;
    return m_mode == kVerticalLeg || m_mode == kHorizontalLeg;
}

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
    if (m_handle.containsPoint(p, Qt::OddEvenFill)) {
        m_mode = kTurning;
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
    m_travelled += distance(m_lastPoint, p);
    m_lastPoint = p;
    if (!m_down) return {};
    InstrumentAction action;
    if (m_mode == kTurning) {
        const float x = float(m_centre.x()), y = float(m_centre.y());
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
        m_rotation = m_rotation * turn;
        for (QPointF& c : m_corners) c = turn.map(c);
        m_handle = turn.map(m_handle);
        m_pressPoint = p;
        action.kind = InstrumentAction::Repaint;
    } else if ((m_shape == InstrumentShape::Ruler && m_mode == kRulerMoving) ||
               (m_shape != InstrumentShape::Ruler && m_mode == kTriangleMoving)) {
        action.kind = InstrumentAction::Move;
        action.offset = p - m_pressPoint;
    } else if (m_shape != InstrumentShape::Ruler && m_mode == kChoosingLeg) {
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
    if (m_travelled < kClickDistance) {
        if (!drawingMode()) {
            action.kind = InstrumentAction::Menu;
            action.at = p;
        }
    } else if (drawingMode()) {
        action.kind = InstrumentAction::Line;
        action.start = QPointF(std::trunc(m_start.x()), std::trunc(m_start.y()));
        action.end = QPointF(std::trunc(m_end.x()), std::trunc(m_end.y()));
    }
    m_mode = -1;
    return action;
}

} // namespace kp::gizmark
