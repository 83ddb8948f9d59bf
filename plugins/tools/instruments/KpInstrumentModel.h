// What a ruler, set square or protractor is without its window: the skin of
// its size, the window it turns in, its corners (current and unrotated), the
// rotation matrix, the turning handle, the drawing bands along its edges (the
// protractor's along its curved scale) and the gesture rules (turning by the
// handle, moving, drawing along an edge, for the set squares choosing the leg
// from the leg-choice point, for the protractor sweeping round its centre).
// Presses, moves and releases come in window-client pixels and answer what
// the window has to do. KpInstrumentGestures is what the window needs of any
// instrument (the compasses have their own model over it).
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QTransform>

#include <functional>

class QPainter;

namespace kp::gizmark {

enum class InstrumentShape { Ruler, Triangle3060, Triangle4545, Protractor, Compasses };

// One size of an instrument: its name, menu command, skin resource, skin
// size, the handle square's offset from the skin's top-left corner and the
// window side that size turns in (the protractor's window width), and the
// width of the drawing band.
struct InstrumentSize {
    QString name; // "Big", "Middle", "Small"
    int32_t command;
    int resource;
    QSize skin;
    QPoint handle;
    int windowSide;
    int band;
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
inline constexpr int32_t ID_INSTRUMENT_ARC = 40007;
inline constexpr int32_t ID_INSTRUMENT_SECTOR = 40008;
inline constexpr int32_t ID_INSTRUMENT_ANGLE = 40009;
inline constexpr int32_t ID_INSTRUMENT_SHORT = 32780;
inline constexpr int32_t ID_INSTRUMENT_FOOT_MEDIUM = 32781;
inline constexpr int32_t ID_INSTRUMENT_LONG = 32782;
inline constexpr int32_t ID_INSTRUMENT_FLIP = 32808;

// A finished arc, sector, circle or angle (client pixels until the window
// hands it on in screen pixels). Angles in degrees: the begin angle as the
// event record reports it, the sweep clockwise positive on the screen.
struct InstrumentArc {
    int32_t kind = 0;           // SHAPE_RADIN, SHAPE_ANGLE or SHAPE_SECTOR
    QPointF centre;             // whole pixels
    float radius = 0;
    float begin = 0;
    float sweep = 0;
    bool circle = false;        // a whole circle (a sweep of 360 degrees or more)
    int32_t circleIndex = -1;   // where the circle goes (-1000: appended, no centre mark)
    bool circleProperty = true; // whether a circle takes the black slide's white property
    QPointF arm1, arm3;         // an angle's arms' ends
};

// Whether a sweep in degrees makes a whole circle: 360 or more, or within
// 1e-6 of 360.
bool isWholeCircle(double sweepDegrees);
// The label of a sweep: its size in degrees, at most 360, as a whole number
// (rounded or cut), padded with blanks to four characters.
QString sweepLabel(double sweepDegrees, bool rounded);
// The angle from the centre to the point, counter-clockwise with y upwards,
// in degrees from 0 to 360.
double upAngle(QPointF centre, QPointF p);
// The change of the pointer's angle seen from the centre between two
// positions (radians, clockwise on the screen), brought into -pi..pi: a jump
// over pi becomes minus the angle at the centre between the two positions.
double sweepStep(QPointF centre, QPointF from, QPointF to);
// The preview of an arc, sector or angle in the instrument's own picture
// (1 pixel wide in the ink, whole circle past 360 degrees) and its label at
// the centre in "Arial" 10 pt.
void paintSweep(QPainter* painter, QPointF centre, float radius, QPointF start, double sweepDegrees, int kind,
                const QColor& ink, bool roundedLabel);

// Loads a skin as LoadSkin does (0 when missing, a null picture when unreadable).
using InstrumentSkinLoader = std::function<int(int resource, QImage* skin)>;

// What the window does after a press, move or release.
struct InstrumentAction {
    enum Kind { None, Repaint, Move, RubberBand, Line, Menu, Arc };
    Kind kind = None;
    QPoint offset;       // Move: by how much
    QPointF start, end;  // RubberBand, Line (Line: whole pixels), client pixels
    QPoint at;           // Menu: the click point
    InstrumentArc arc;   // Arc
};

// What an instrument's window needs of its model.
class KpInstrumentGestures {
public:
    virtual ~KpInstrumentGestures() = default;
    virtual InstrumentShape shape() const = 0;
    virtual const QString& sizeName() const = 0;
    // The picture of the window.
    virtual QImage render() const = 0;
    // The part of the window that takes input: the picture's opaque pixels.
    virtual QRegion inputShape(const QImage& picture) const;
    // The area a repaint changes (empty: the whole window).
    virtual QRect paintedBounds() const { return {}; }
    // Whether the window covers the reset range (else it is centred).
    virtual bool coversRange() const { return false; }
    // Whether a repaint needs the target slide (its colour gives the ink of
    // the preview; without a slide the window keeps its picture).
    virtual bool paintsWithSlide() const { return false; }
    virtual void setInk(const QColor&) {}
    virtual InstrumentAction press(QPoint p) = 0;
    virtual InstrumentAction move(QPoint p) = 0;
    virtual InstrumentAction release(QPoint p) = 0;
    // Menu 40004 loses the items at these positions, one after the other;
    // the commands whose item is checked.
    virtual QList<int> menuRemovals() const = 0;
    virtual bool menuChecked(int32_t id) const = 0;
    // A command of the menu other than Topmost and Exit: what the window has
    // to do after it (Place: laid out again, placed as at creation).
    enum class Effect { None, Repaint, Place };
    virtual Effect command(int32_t id) = 0;
};

class KpInstrumentModel : public KpInstrumentGestures {
public:
    enum Corner { TopLeft, BottomLeft, TopRight, BottomRight };
    // The skin loader answers like LoadSkin (0 when missing, a null picture
    // when unreadable); the primary screen's size places the leg-choice point.
    using SkinLoader = InstrumentSkinLoader;
    KpInstrumentModel(InstrumentShape shape, QSize primaryScreen, SkinLoader loader = {});

    InstrumentShape shape() const override { return m_shape; }
    const QString& sizeName() const override { return m_size; }
    const InstrumentSize* size() const;
    // Another size: laid out again (unturned); false for the current size or an unknown name.
    bool setSize(const QString& name);
    // "Middle", unturned.
    void reset();

    const QImage& skin() const { return m_skin; }
    int side() const { return m_window.width(); }
    QSize windowSize() const { return m_window; }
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
    // The picture of the window: the skin through the rotation matrix on a
    // transparent window, with the protractor's preview while it draws.
    QImage render() const override;
    // The band 40 pixels wide along the edge from a to b.
    static QPainterPath band(QPointF a, QPointF b);

    InstrumentAction press(QPoint p) override;
    InstrumentAction move(QPoint p) override;
    InstrumentAction release(QPoint p) override;
    QList<int> menuRemovals() const override;
    bool menuChecked(int32_t id) const override;
    Effect command(int32_t id) override;

    // The protractor: its kind (0 arc, 1 sector, 2 angle), radius, curved
    // drawing band (turned with it), drawing start point and sweep (radians).
    bool paintsWithSlide() const override { return m_shape == InstrumentShape::Protractor; }
    void setInk(const QColor& ink) override { m_ink = ink; }
    int kind() const { return m_kind; }
    float radius() const { return m_radius; }
    const QPainterPath& scaleBand() const { return m_scaleBand; }
    QPointF drawingStart() const { return m_start; }
    double sweep() const { return m_sweep; }

private:
    void layout();
    bool drawingMode() const;
    // The edge line of a drawing mode.
    void edgeOf(int mode, QPointF* a, QPointF* b) const;
    QPointF footOn(int mode, QPointF p) const;
    void startDrawing(int mode, QPointF p);
    InstrumentArc protractorArc() const;

    InstrumentShape m_shape;
    SkinLoader m_loader;
    QString m_size = QStringLiteral("Middle");
    QImage m_skin;
    QSize m_window;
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
    int m_kind = 0;
    float m_radius = 0;
    QPainterPath m_scaleBand;
    double m_sweep = 0;
    QColor m_ink = Qt::black;
};

} // namespace kp::gizmark
