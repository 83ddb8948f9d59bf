// The window-free part of the shades: the rectangle picker's rubber band,
// the curtain and the wrap screen (one cover model: zones, drags, colour or
// picture, the move flags and their menu), and the spotlight's light (shapes,
// outline, light region, turning, scaling and moving it, transparency). The
// windows in KpShadeWindows.h only paint these models and pass them the
// pointer in client pixels.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <optional>

namespace kp::gizmark {

// Menu 207 (curtain and wrap screen).
enum CoverCommand : int32_t {
    ID_COVER_MOVE_VERTICAL = 10101,
    ID_COVER_MOVE_HORIZONTAL = 10102,
    ID_COVER_EXIT = 10103,
    ID_COVER_RESET = 10104,
    ID_COVER_COLOUR = 10105,
    ID_COVER_PICTURE = 10106,
    ID_COVER_SPECIFY_RECT = 10107,
    ID_COVER_STRETCH = 10108,
    ID_COVER_TILE = 10109,
    ID_COVER_TOPMOST = 32775,
};

// Menu 208 (spotlight).
enum SpotlightCommand : int32_t {
    ID_SPOT_OPAQUE = 10201, // .. 10206: the six transparencies
    ID_SPOT_RECTANGLE = 10207,
    ID_SPOT_CIRCULAR = 10208,
    ID_SPOT_TRIANGLE = 10209,
    ID_SPOT_ARCH = 10210,
    ID_SPOT_STAR = 10211,
    ID_SPOT_RESET = 10212,
    ID_SPOT_EXIT = 10213,
    ID_SPOT_COLOUR = 10214,
    ID_SPOT_SPECIFIED = 10215,
    ID_SPOT_TOPMOST = 32774,
};

inline constexpr QRgb kShadeGrey = 0xFF7D7D7D;

// The two corners of a picked rectangle, ordered; none when it is 9 pixels
// or less wide or high (the callers' rule).
std::optional<QRect> PickedRectangle(QPoint start, QPoint end);

// The rubber band of the rectangle picker, in overlay client pixels.
class KpRectPickerModel {
public:
    void press(QPoint p);
    // The band to draw now (start to the cursor); none while not tracking.
    std::optional<QRect> move(QPoint p);
    void release(QPoint p);
    QPoint start() const { return m_start; }
    QPoint end() const { return m_end; }
    QPoint last() const { return m_last; }
    bool tracking() const { return m_tracking; }

private:
    QPoint m_start, m_end, m_last;
    bool m_tracking = false;
};

// The zone of a point of a curtain W x H with the frame band b: 1 to 8 the
// corners and edges clockwise from the upper left, 9 the close box, 0 inside.
int CurtainZone(QPoint p, QSize size, int band = 20);
// The cursor of a zone; none for 0 and 9 (the cursor stays as it is).
std::optional<Qt::CursorShape> CurtainZoneCursor(int zone);

// What a release asks of the window.
enum class CoverRelease { Nothing, Menu, Close };

// The curtain (with its frame band and close box) or the wrap screen
// (without): its rectangle in screen pixels, what fills it and the drags.
class KpCoverModel {
public:
    enum class Kind { Curtain, WrapScreen };
    static constexpr int kBand = 20;

    KpCoverModel(Kind kind, QRect rect) : m_kind(kind), m_rect(rect) {}
    Kind kind() const { return m_kind; }
    const QRect& rect() const { return m_rect; }
    void setRect(const QRect& r) { m_rect = r; }

    // The pointer, in client pixels of the window as it stands.
    void press(QPoint client);
    // True when the window's rectangle changed.
    bool move(QPoint client);
    CoverRelease release(QPoint client);
    bool pressed() const { return m_pressed; }
    int pressZone() const { return m_zone; }
    // The cursor for a point while no button is held (curtain only).
    std::optional<Qt::CursorShape> hoverCursor(QPoint client) const;

    // The menu's state and commands that need no dialog.
    bool checked(int32_t id, bool topmost) const;
    void toggleVertical();
    void toggleHorizontal();
    // Only while the picture is shown; true when something changed.
    bool setStretch(bool stretch);
    // A confirmed colour: the curtain lets its picture go, the wrap screen
    // keeps it loaded but shows the colour.
    void setColour(QColor colour);
    // A picture file: false (nothing changed) when it does not decode, for
    // the curtain; the wrap screen takes even an empty picture.
    bool setPicture(const QString& path);
    // "Reset": the curtain to the screen in grey without a picture, the wrap
    // screen to its range with everything else kept.
    void reset(const QRect& range);

    QColor colour() const { return m_colour; }
    const QImage& picture() const { return m_picture; }
    bool pictureShown() const { return m_pictureShown; }
    bool stretch() const { return m_stretch; }
    bool horizontalOnly() const { return m_horizontalOnly; }
    bool verticalOnly() const { return m_verticalOnly; }

    // Paints the client area (W x H at 0, 0).
    void paint(class QPainter* painter) const;

private:
    Kind m_kind;
    QRect m_rect;
    QColor m_colour = QColor::fromRgb(kShadeGrey);
    QImage m_picture;
    bool m_pictureShown = false;
    bool m_stretch = true;
    bool m_horizontalOnly = false;
    bool m_verticalOnly = false;
    bool m_pressed = false;
    int m_zone = 0;
    QPoint m_press, m_pressScreen;
    QPoint m_last, m_previous; // screen pixels
    QRect m_pressRect;
    float m_travel = 0;
};

// Shapes of the light.
enum SpotShape : int32_t { SpotSquare = 1, SpotCircle, SpotTriangle, SpotArch, SpotStar, SpotRectangle };

// The square of side width / 3 in the middle of an area width x height.
QRect SpotlightInitialBounds(int width, int height);
// The outline of a shape in its box (left, top, right, bottom as given).
QPainterPath SpotlightOutline(int shape, int left, int top, int right, int bottom);

// The spotlight: its light in the client pixels of the shade window.
class KpSpotlightModel {
public:
    // The shade covers an area of this size; the light starts as the circle
    // of the initial bounds of the screen's size.
    KpSpotlightModel(QSize area, QSize screen);

    // Builds the light from a box; with screenBox, the box is in screen
    // pixels and windowPos (the shade's screen position) is taken off first.
    void build(int shape, QRect box, bool screenBox = false, QPoint windowPos = {});
    void press(QPoint p);
    // True when the light changed.
    bool move(QPoint p);
    // True when it was a click (the menu opens).
    bool release(QPoint p);

    // Menu commands without a dialog; true when the command is one of them.
    bool command(int32_t id);
    // "Reset" over an area of this size.
    void reset(QSize area);
    // A picked rectangle in screen pixels (ignored when too small).
    bool specify(QPoint start, QPoint end, QPoint windowPos);
    bool checked(int32_t id, bool topmost) const;

    int shape() const { return m_shape; }
    int alpha() const { return m_alpha; }
    QColor colour() const { return m_colour; }
    void setColour(QColor c) { m_colour = c; }
    const QPainterPath& outline() const { return m_outline; }
    const QRegion& light() const { return m_light; }
    QRegion shadeRegion() const { return QRegion(QRect(QPoint(0, 0), m_area)) - m_light; }
    QPointF pivot() const { return m_pivot; }
    QSize area() const { return m_area; }
    bool pressed() const { return m_pressed; }
    bool band() const { return m_band; }
    int pressedSide() const { return m_side; }
    QRect bounds() const { return m_bounds; }

    // The shade colour over the client area, the red band unless pressed.
    void paint(class QPainter* painter) const;

    // The alpha of a transparency item (0 for another number).
    static int alphaOf(int32_t id);

private:
    void apply(const QTransform& t);
    QSize m_area;
    QRect m_bounds;
    int m_shape = SpotCircle;
    int m_alpha = 255;
    QColor m_colour = QColor::fromRgb(kShadeGrey);
    QPainterPath m_outline;
    QRegion m_light;
    QPointF m_pivot;
    bool m_pressed = false, m_band = false;
    int m_side = 0;
    QPoint m_press, m_last, m_previous;
    float m_travel = 0;
};

} // namespace kp::gizmark
