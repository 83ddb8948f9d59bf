// What a ruler or set square is without its window: the skin of its size,
// the square window it turns in, its corners (current and unrotated), the
// rotation matrix, the turning handle, the drawing bands along its edges and
// the gesture rules (turning by the handle, moving, drawing along an edge,
// for the set squares choosing the leg from the leg-choice point). Presses,
// moves and releases come in window-client pixels and answer what the window
// has to do.
#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QSize>
#include <QString>
#include <QTransform>

#include <functional>

namespace kp::gizmark {

enum class InstrumentShape { Ruler, Triangle3060, Triangle4545 };

// One size of an instrument: its name, menu command, skin resource, skin
// size, the handle square's offset from the skin's top-left corner and the
// window side that size turns in.
struct InstrumentSize {
    QString name; // "Big", "Middle", "Small"
    int32_t command;
    int resource;
    QSize skin;
    QPoint handle;
    int windowSide;
};
// Big, Middle, Small.
const QList<InstrumentSize>& instrumentSizes(InstrumentShape shape);

// The menu commands of the instruments.
inline constexpr int32_t ID_INSTRUMENT_TOPMOST = 32778;
inline constexpr int32_t ID_INSTRUMENT_RESET = 40005;
inline constexpr int32_t ID_INSTRUMENT_EXIT = 40006;
inline constexpr int32_t ID_INSTRUMENT_SMALL = 40010;
inline constexpr int32_t ID_INSTRUMENT_MEDIUM = 40011;
inline constexpr int32_t ID_INSTRUMENT_LARGE = 40012;

// What the window does after a press, move or release.
struct InstrumentAction {
    enum Kind { None, Repaint, Move, RubberBand, Line, Menu };
    Kind kind = None;
    QPoint offset;       // Move: by how much
    QPointF start, end;  // RubberBand, Line (Line: whole pixels), client pixels
    QPoint at;           // Menu: the click point
};

class KpInstrumentModel {
public:
    enum Corner { TopLeft, BottomLeft, TopRight, BottomRight };
    // The skin loader answers like LoadSkin (0 when missing, a null picture
    // when unreadable); the primary screen's size places the leg-choice point.
    using SkinLoader = std::function<int(int resource, QImage* skin)>;
    KpInstrumentModel(InstrumentShape shape, QSize primaryScreen, SkinLoader loader = {});

    InstrumentShape shape() const { return m_shape; }
    const QString& sizeName() const { return m_size; }
    const InstrumentSize* size() const;
    // Another size: laid out again (unturned); false for the current size or an unknown name.
    bool setSize(const QString& name);
    // "Middle", unturned.
    void reset();

    const QImage& skin() const { return m_skin; }
    int side() const { return m_side; }
    QPointF centre() const { return m_centre; }
    const QTransform& rotation() const { return m_rotation; }
    QPointF corner(Corner c) const { return m_corners[c]; }
    QPointF unrotatedCorner(Corner c) const { return m_unrotated[c]; }
    const QPolygonF& handle() const { return m_handle; }
    QPointF legChoicePoint() const { return m_legPoint; }
    int mode() const { return m_mode; }
    bool buttonDown() const { return m_down; }
    // Whether the skin shows an opaque pixel at the client point (only those take presses).
    bool opaqueAt(QPointF p) const;
    // The picture of the window: the skin through the rotation matrix on a transparent square.
    QImage render() const;
    // The band 40 pixels wide along the edge from a to b.
    static QPainterPath band(QPointF a, QPointF b);

    InstrumentAction press(QPoint p);
    InstrumentAction move(QPoint p);
    InstrumentAction release(QPoint p);

private:
    void layout();
    bool drawingMode() const;
    // The edge line of a drawing mode.
    void edgeOf(int mode, QPointF* a, QPointF* b) const;
    QPointF footOn(int mode, QPointF p) const;
    void startDrawing(int mode, QPointF p);

    InstrumentShape m_shape;
    SkinLoader m_loader;
    QString m_size = QStringLiteral("Middle");
    QImage m_skin;
    int m_side = 0;
    QPointF m_centre;
    QTransform m_rotation;
    QPointF m_corners[4];
    QPointF m_unrotated[4];
    QPolygonF m_handle;
    QPointF m_legPoint, m_legDirection;
    int m_mode = -1;
    bool m_down = false;
    bool m_upGuard = true;
    QPoint m_pressPoint, m_lastPoint;
    float m_travelled = 0;
    QPointF m_start, m_end;
};

} // namespace kp::gizmark
