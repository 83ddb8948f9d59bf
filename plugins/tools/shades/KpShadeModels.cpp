/*
 * Keeps the shades as plain state and arithmetic: pointer positions go in, and rectangles, paths
 * and regions come out. In the cover and the spotlight alike, press() records the starting point,
 * move() turns later points into a new rectangle or light and tells whether to redraw, and
 * release() tells a click from a drag by the distance travelled. In both, move() and release() do
 * nothing without a press(). The spotlight's outline is its master shape; the light region is
 * worked out from it again after each accepted change.
 */
#include "plugins/tools/shades/KpShadeModels.h"

#include "helpers/KpHelperGeometry.h"
#include "helpers/KpHelperGraphics.h"
#include "plugins/tools/shell/KpToolRoutines.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace kp::gizmark {

namespace {

float distance(QPoint a, QPoint b) { return std::hypot(float(a.x() - b.x()), float(a.y() - b.y())); }

} // namespace

// The far corner is not counted in the size, so a drag from (30, 40) to (10, 25) gives a rectangle
// at (10, 25) of 20 by 15. A difference of 9 on either axis is refused, 10 is taken.
std::optional<QRect> PickedRectangle(QPoint start, QPoint end) {
    const int left = std::min(start.x(), end.x()), right = std::max(start.x(), end.x());
    const int top = std::min(start.y(), end.y()), bottom = std::max(start.y(), end.y());
    if (right - left <= 9 || bottom - top <= 9) return std::nullopt;
    return QRect(left, top, right - left, bottom - top);
}

void KpRectPickerModel::press(QPoint p) {
    m_start = m_last = p;
    m_tracking = true;
}

std::optional<QRect> KpRectPickerModel::move(QPoint p) {
    if (!m_tracking) return std::nullopt;
    m_last = p;
    // QRect's two-corner form counts both corners in: from (10, 10) to (15, 12) the band is 6 by
    // 3, one more each way than PickedRectangle() counts.
    return QRect(QPoint(std::min(m_start.x(), p.x()), std::min(m_start.y(), p.y())),
                 QPoint(std::max(m_start.x(), p.x()), std::max(m_start.y(), p.y())));
}

void KpRectPickerModel::release(QPoint p) {
    // Kept raw, so it may lie left of or above the start; PickedRectangle() puts the two in order.
    m_end = p;
    m_tracking = false;
}

// The left band is tested first and over its full height, so in a window narrower than two bands a
// point counts as left before right. With 300 by 200 and a band of 20, x up to 20 is left and x
// from 280 is right.
int CurtainZone(QPoint p, QSize size, int b) {
    const int x = p.x(), y = p.y(), w = size.width(), h = size.height();
    if (x <= b && y <= b) return 1;
    if (x <= b && y > b && y < h - b) return 8;
    if (x <= b && y >= h - b) return 7;
    if (x >= w - b && y <= b) return 3;
    if (x >= w - b && y > b && y < h - b) return 4;
    if (x >= w - b && y >= h - b) return 5;
    if (x > b && x < w - b && y <= b) return 2;
    if (x > b && x < w - b && y >= h - b) return 6;
    // The frame has been ruled out by now, so with a band of 20 the close box is the square just
    // inside its upper right corner: in a curtain 300 wide, x 260 to 279 and y 21 to 40.
    if (x >= w - b - 20 && y <= b + 20) return 9;
    return 0;
}

std::optional<Qt::CursorShape> CurtainZoneCursor(int zone) {
    switch (zone) {
    case 1:
    case 5: return Qt::SizeFDiagCursor;
    case 3:
    case 7: return Qt::SizeBDiagCursor;
    case 4:
    case 8: return Qt::SizeHorCursor;
    case 2:
    case 6: return Qt::SizeVerCursor;
    default: return std::nullopt;
    }
}

// ---- the curtain and the wrap screen ----

void KpCoverModel::press(QPoint c) {
    m_travel = 0;
    m_press = c;
    m_pressed = true;
    // move() counts sizes from this rectangle but positions from the current one, so both are
    // needed until the release.
    m_pressRect = m_rect;
    m_pressScreen = m_last = m_previous = c + m_rect.topLeft();
    // The zone is fixed here for the whole drag. The wrap screen has no frame, so a press on it is
    // zone 0.
    m_zone = m_kind == Kind::Curtain ? CurtainZone(c, m_rect.size(), kBand) : 0;
}

std::optional<Qt::CursorShape> KpCoverModel::hoverCursor(QPoint c) const {
    if (m_kind != Kind::Curtain) return std::nullopt;
    return CurtainZoneCursor(CurtainZone(c, m_rect.size(), kBand));
}

// Takes a client point of the current m_rect, not of the rectangle at the press: adding the corner
// back must give the pointer's true screen position. Sizes are the pressed size plus or minus the
// screen distance since the press; positions are the present corner plus how far the pointer has
// slipped from its pressed client point.
bool KpCoverModel::move(QPoint c) {
    if (!m_pressed) return false;
    const QPoint screen = c + m_rect.topLeft();
    const int dx = screen.x() - m_pressScreen.x(), dy = screen.y() - m_pressScreen.y();
    const int w0 = m_pressRect.width(), h0 = m_pressRect.height();
    // 64-bit while adding up: moves of any length stay defined.
    int64_t left = m_rect.left(), top = m_rect.top(), width = w0, height = h0;
    const int mx = c.x() - m_press.x(), my = c.y() - m_press.y();
    switch (m_zone) {
    case 0:
        // The travel and the 5-pixel step are measured on the screen: the
        // window moves under the pointer, so its client points of two moves
        // do not compare (a coarse last step would be lost).
        m_travel += distance(m_previous, screen);
        m_previous = screen;
        // m_last stays put on a short step, so slow movement adds up until the pointer is 5 pixels
        // from the last accepted point. Nothing is lost, as mx and my then hold the whole slip.
        if (screen == m_last || distance(screen, m_last) < 5.0f) return false;
        m_last = screen;
        width = m_rect.width();
        height = m_rect.height();
        if (!m_verticalOnly) left += mx;
        if (!m_horizontalOnly) top += my;
        break;
    // Moving the corner and shrinking by the same amount keeps the opposite corner still.
    // Rectangle (100, 100) of 300 by 200, pressed at client (5, 5), pointer now at screen (125,
    // 115): the result is (120, 110) of 280 by 190, and the lower right stays at (400, 300).
    case 1: left += mx, top += my, width = w0 - dx, height = h0 - dy; break;
    case 2: top += my, height = h0 - dy; break;
    case 3: top += my, width = w0 + dx, height = h0 - dy; break;
    case 4: width = w0 + dx; break;
    case 5: width = w0 + dx, height = h0 + dy; break;
    case 6: height = h0 + dy; break;
    case 7: left += mx, width = w0 - dx, height = h0 + dy; break;
    case 8: left += mx, width = w0 - dx; break;
    default: break; // the close box: nothing moves
    }
    if (m_zone != 0) m_last = screen;
    // Below half the band, 10 pixels, the last good rectangle stays. Sizing goes on once the
    // pointer comes back, because the size is counted from the press and not from the last move.
    if (width < kBand / 2 || height < kBand / 2) return false;
    // Brings the 64-bit sums back into int, within 16777216 either way, which leaves room for
    // later sums of corner and size.
    const auto clamp = [](int64_t v) { return int(std::clamp<int64_t>(v, -(1 << 24), 1 << 24)); };
    const QRect next(clamp(left), clamp(top), clamp(width), clamp(height));
    if (next == m_rect) return false;
    m_rect = next;
    return true;
}

// The zone of the press decides, so a press in the close box closes wherever the pointer is let
// go. The menu needs a press in zone 0 and less than 5 pixels of travel in total: 3 pixels out and
// 3 back make 6, which is a drag although the window never moved.
CoverRelease KpCoverModel::release(QPoint c) {
    if (!m_pressed) return CoverRelease::Nothing;
    m_pressed = false;
    m_last = c + m_rect.topLeft();
    if (m_zone == 9) return CoverRelease::Close;
    if (m_zone == 0 && m_travel < 5.0f) return CoverRelease::Menu;
    return CoverRelease::Nothing;
}

// Stretch and tile read one flag, so exactly one of them is marked. The topmost state is not kept
// in the model; the caller passes it in.
bool KpCoverModel::checked(int32_t id, bool topmost) const {
    switch (id) {
    case ID_COVER_MOVE_HORIZONTAL: return m_horizontalOnly;
    case ID_COVER_MOVE_VERTICAL: return m_verticalOnly;
    case ID_COVER_STRETCH: return m_stretch;
    case ID_COVER_TILE: return !m_stretch;
    case ID_COVER_TOPMOST: return topmost;
    default: return false;
    }
}

// Clearing the other flag keeps the two from being set together, which would stop move() from
// shifting the window at all. Choosing the marked item again frees both directions.
void KpCoverModel::toggleVertical() {
    m_verticalOnly = !m_verticalOnly;
    m_horizontalOnly = false;
}

void KpCoverModel::toggleHorizontal() {
    m_horizontalOnly = !m_horizontalOnly;
    m_verticalOnly = false;
}

// True means that a picture shows and the mode was taken, even if it was the same already. Without
// a shown picture the stored mode is left alone.
bool KpCoverModel::setStretch(bool stretch) {
    if (!m_pictureShown) return false;
    m_stretch = stretch;
    return true;
}

void KpCoverModel::setColour(QColor colour) {
    m_colour = colour;
    m_pictureShown = false;
    if (m_kind == Kind::Curtain) m_picture = QImage();
}

// Decodes into a local image and takes it over only when that worked, so a failure leaves the held
// picture whole. An empty path also returns false.
bool KpCoverModel::setPicture(const QString& path) {
    if (m_kind == Kind::Curtain) m_pictureShown = !m_picture.isNull();
    if (path.isEmpty()) return false;
    QImage picture;
    KpHelperGraphics::BitmapFromFile(path, &picture);
    // A file that does not decode leaves what the cover shows.
    if (picture.isNull()) return false;
    m_picture = picture;
    m_pictureShown = true;
    return true;
}

void KpCoverModel::reset(const QRect& range) {
    // The move flags survive a reset for both kinds.
    m_rect = range;
    if (m_kind != Kind::Curtain) return;
    m_picture = QImage();
    m_pictureShown = false;
    m_colour = QColor::fromRgb(kShadeGrey);
    m_stretch = true;
}

void KpCoverModel::paint(QPainter* painter) const {
    const int w = m_rect.width(), h = m_rect.height();
    const QRect client(0, 0, w, h);
    const bool picture = m_pictureShown && !m_picture.isNull();
    // The wrap screen lays its colour under the picture too, so it shows through transparent
    // pixels.
    if (m_kind == Kind::WrapScreen || !picture) painter->fillRect(client, m_colour);
    if (picture) {
        if (m_stretch) painter->drawImage(client, m_picture, m_picture.rect());
        else painter->fillRect(client, QBrush(m_picture)); // tiles from the client's corner
    }
    if (m_kind != Kind::Curtain) return;
    const int b = kBand;
    painter->setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter->drawLine(0, b, w, b);
    painter->drawLine(b, 0, b, h);
    painter->drawLine(0, h - b, w, h - b);
    painter->drawLine(w - b, 0, w - b, h);
    // The close box: two diagonals, then its left and lower sides. The band lines already form its
    // top and right side. Its place has to match zone 9 of CurtainZone().
    painter->drawLine(w - b - 20, b, w - b, b + 20);
    painter->drawLine(w - b, b, w - b - 20, b + 20);
    painter->drawLine(w - b - 20, b, w - b - 20, b + 20);
    painter->drawLine(w - b - 20, b + 20, w - b, b + 20);
}

// ---- the spotlight ----

QRect SpotlightInitialBounds(int sw, int sh) {
    // For 1920 by 1080: left 640, top 220, right 1280, bottom 860. Integer division can make the
    // sides differ by a pixel (1000 wide gives 333 by 332), and a very wide area gets a negative
    // top: -100 for 3840 by 1080.
    const int left = sw / 3, top = sh / 2 - sw / 6, right = 2 * sw / 3, bottom = sw / 6 + sh / 2;
    return QRect(left, top, right - left, bottom - top);
}

// Square and circle take the width for both sides and ignore the bottom. An unknown shape gives an
// empty path, which regionOf() turns into an empty light.
QPainterPath SpotlightOutline(int shape, int left, int top, int right, int bottom) {
    QPainterPath path;
    const int w = right - left;
    const double m = (left + right) / 2;
    switch (shape) {
    case SpotSquare: path.addRect(left, top, w, w); break;
    case SpotCircle: path.addEllipse(left, top, w, w); break;
    case SpotTriangle:
        path.moveTo(m, top);
        path.lineTo(left, bottom);
        path.lineTo(right, bottom);
        path.closeSubpath();
        break;
    case SpotArch: {
        // The arc ends about half the width below the top, while the straight sides start at half
        // the height. The two meet when the box is square, which command() ensures by setting the
        // height to the width.
        const QRectF box(left, top, w, w - 1);
        const double middle = (top + bottom) / 2;
        path.arcMoveTo(box, 0);
        path.arcTo(box, 0, 180); // the upper half, right to left
        path.lineTo(left, middle);
        path.lineTo(left, bottom);
        path.lineTo(right, bottom);
        path.lineTo(right, middle);
        path.closeSubpath();
        break;
    }
    case SpotStar: {
        // The arms sit a third of the way down. In a box of 300 by 300 at (0, 0) the tips are a
        // (150, 0), l (0, 100), c (0, 300), d (300, 300) and r (300, 100).
        const double h = (bottom + 2 * top) / 3;
        const QPointF a(m, top), l(left, h), c(left, bottom), d(right, bottom), r(right, h);
        // The crossing of two chords, truncated toward zero; for a box
        // without width or height the chords are parallel: its centre then.
        const QPointF centre(int((left + right) / 2), int((top + bottom) / 2));
        const bool flat = right == left || bottom == top;
        const auto cross = [&](QPointF x, QPointF y, QPointF u, QPointF v) {
            QPointF out;
            if (flat ||
                !LineIntersection(float(x.x()), float(x.y()), float(y.x()), float(y.y()), float(u.x()), float(u.y()),
                                  float(v.x()), float(v.y()), &out) ||
                !std::isfinite(out.x()) || !std::isfinite(out.y()))
                return centre;
            return QPointF(std::trunc(out.x()), std::trunc(out.y()));
        };
        // Tips and inner corners take turns, going round by the left. In the same box, a-c meets
        // l-r at (100, 100) and l-d at (75, 150).
        const QPointF points[] = {a, cross(a, c, l, r), l, cross(a, c, l, d), c, cross(r, c, l, d),
                                  d, cross(r, c, a, d), r, cross(l, r, a, d)};
        path.moveTo(points[0]);
        for (int i = 1; i < 10; ++i) path.lineTo(points[i]);
        path.closeSubpath();
        break;
    }
    case SpotRectangle: path.addRect(left, top, w, bottom - top); break;
    default: break;
    }
    return path;
}

namespace {

QRegion regionOf(const QPainterPath& path) {
    if (path.isEmpty()) return {};
    // toPolygon() rounds to whole pixels, so the region only approximates the outline.
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

QRect boxOf(const QRegion& region) { return region.boundingRect(); }

} // namespace

KpSpotlightModel::KpSpotlightModel(QSize area, QSize screen)
    : m_area(area), m_bounds(SpotlightInitialBounds(screen.width(), screen.height())) {
    build(m_shape, m_bounds);
}

// Replaces the light and its pivot. m_bounds keeps the box as given, in screen pixels for a picked
// rectangle, and drags do not update it.
void KpSpotlightModel::build(int shape, QRect box, bool screenBox, QPoint windowPos) {
    m_shape = shape;
    int left = box.x(), top = box.y();
    // Position plus size, because QRect::right() and bottom() give one less.
    const int right = box.x() + box.width(), bottom = box.y() + box.height();
    m_bounds = box;
    if (shape == SpotRectangle && screenBox) {
        left -= windowPos.x();
        top -= windowPos.y();
        // The size carries over unchanged: a box at (500, 400) of 200 by 100 with the window at
        // (100, 50) becomes (400, 350) to (600, 450).
        m_outline = SpotlightOutline(shape, left, top, left + (right - box.x()), top + (bottom - box.y()));
    } else {
        m_outline = SpotlightOutline(shape, left, top, right, bottom);
    }
    m_light = regionOf(m_outline);
    const QRect b = boxOf(m_light);
    // The point that move() turns and scales about. It is taken once per build and then just
    // shifted with the light; taking it from the box after each turn would make it wander, as a
    // turned triangle's box has another centre.
    m_pivot = QPointF(b.x() + b.width() / 2, b.y() + b.height() / 2);
}

void KpSpotlightModel::press(QPoint p) {
    m_travel = 0;
    m_press = m_last = m_previous = p;
    m_pressed = true;
    QPainterPathStroker stroker;
    // Same width as the pen in paint(), so a press up to 10 pixels to either side of the outline
    // grabs the band.
    stroker.setWidth(20);
    stroker.setCurveThreshold(0.25);
    m_band = !m_outline.isEmpty() && stroker.createStroke(m_outline).contains(QPointF(p));
    if (!m_band) {
        m_side = 0;
        return;
    }
    const QRect b = boxOf(m_light);
    const int l = b.x(), t = b.y(), r = b.x() + b.width(), bo = b.y() + b.height();
    // Strips along the light's box: 1 left, 2 top, 3 right, 4 bottom. The first hit wins, so the
    // upper left corner counts as left and the upper right as top.
    const QRect sides[] = {QRect(l - 10, t - 10, 20, bo - t + 20), QRect(l - 10, t - 10, r - l + 20, 20),
                           QRect(r - 10, t - 10, 20, bo - t + 20), QRect(l - 10, bo - 10, r - l + 20, 20)};
    for (int i = 0; i < 4; ++i) {
        if (sides[i].contains(p)) {
            m_side = i + 1;
            break;
        }
    }
}

// Each accepted step is measured from m_last and applied to the outline as it stands, so over a
// drag the factors multiply and the angles add up. A picked rectangle is sized along one axis and
// never turned; the other shapes turn and scale together.
bool KpSpotlightModel::move(QPoint p) {
    if (!m_pressed) return false;
    m_travel += distance(m_previous, p);
    m_previous = p;
    if (p == m_last || distance(p, m_last) < 5.0f) return false;
    QTransform t;
    if (m_band && m_shape == SpotRectangle) {
        const QRect b = boxOf(m_light);
        const int l = b.x(), top = b.y(), r = b.x() + b.width(), bo = b.y() + b.height();
        // One dimension about the opposite side; the factor along that axis.
        const bool horizontal = m_side == 1 || m_side == 3;
        // The side opposite the grabbed one stays fixed. The anchor's other coordinate has no
        // effect, since that axis is scaled by 1.
        const QPointF anchor = m_side == 1   ? QPointF(r, m_press.y())
                               : m_side == 2 ? QPointF(m_press.x(), bo)
                               : m_side == 3 ? QPointF(l, m_press.y())
                                             : QPointF(m_press.x(), top);
        const double now = horizontal ? std::abs(p.x() - anchor.x()) : std::abs(p.y() - anchor.y());
        const double before = horizontal ? std::abs(m_last.x() - anchor.x()) : std::abs(m_last.y() - anchor.y());
        // With the left side at 100, dragging the right one from 300 to 340 gives 240 / 200 = 1.2.
        // Closer than a pixel to the anchor the factor is 1, which avoids a division by zero.
        const double factor = before < 1.0 ? 1.0 : now / before;
        if (m_side != 0) {
            // QTransform applies the last call to the points first: anchor to the origin, scale,
            // then back.
            t.translate(anchor.x(), anchor.y());
            t.scale(horizontal ? factor : 1.0, horizontal ? 1.0 : factor);
            t.translate(-anchor.x(), -anchor.y());
        }
    } else if (m_band) {
        const float px = float(m_pivot.x()), py = float(m_pivot.y());
        const float a1 = KpHelperGeometry::PointAngle(px, py, float(m_last.x()), float(m_last.y()), false);
        const float a2 = KpHelperGeometry::PointAngle(px, py, float(p.x()), float(p.y()), false);
        // rotate() takes degrees. If the two angles differ by an extra full turn, the result is
        // the same.
        const double angle = double(a2 - a1) * 180.0 / M_PI;
        const double before = std::hypot(m_last.x() - m_pivot.x(), m_last.y() - m_pivot.y());
        const double factor = before < 1.0 ? 1.0 : std::hypot(p.x() - m_pivot.x(), p.y() - m_pivot.y()) / before;
        t.translate(px, py);
        t.scale(factor, factor);
        t.rotate(angle);
        t.translate(-px, -py);
    } else {
        const QPoint by = p - m_last;
        t.translate(by.x(), by.y());
        // The pivot has to go along, or the next turn would swing the light about its old place.
        m_pivot += QPointF(by);
    }
    apply(t);
    m_last = p;
    return true;
}

// The mapped outline is checked before it is taken: a width or height that is not finite or is
// over a million is turned down. Making the region afresh from the outline keeps pixel rounding
// from building up during a drag.
void KpSpotlightModel::apply(const QTransform& t) {
    const QPainterPath next = t.map(m_outline);
    // A light scaled to nothing or out of all measure keeps its last shape.
    const QRectF box = next.boundingRect();
    if (!std::isfinite(box.width()) || !std::isfinite(box.height()) || box.width() > 1e6 || box.height() > 1e6) return;
    m_outline = next;
    m_light = regionOf(m_outline);
}

bool KpSpotlightModel::release(QPoint) {
    if (!m_pressed) return false; // a release without a press here is no click
    m_pressed = false;
    return m_travel < 5.0f;
}

// 0 doubles as the sign for "not a transparency item", which command() and checked() rely on, so
// no item may map to 0.
int KpSpotlightModel::alphaOf(int32_t id) {
    switch (id) {
    case 10201: return 255;
    case 10202: return 229;
    case 10203: return 191;
    case 10204: return 127;
    case 10205: return 63;
    case 10206: return 25;
    default: return 0;
    }
}

bool KpSpotlightModel::command(int32_t id) {
    if (const int a = alphaOf(id)) {
        m_alpha = a;
        return true;
    }
    if (id < ID_SPOT_RECTANGLE || id > ID_SPOT_STAR) return false;
    // A new shape fills the box of the present light and stands upright, even if the old one was
    // turned. After a picked rectangle it starts from the initial bounds instead.
    QRect box = m_shape == SpotRectangle ? SpotlightInitialBounds(m_area.width(), m_area.height()) : boxOf(m_light);
    if (id == ID_SPOT_ARCH) box.setHeight(box.width());
    // The shape items and the shapes must stay in the same order: 10210 - 10207 + 1 = 4, the arch.
    // Shape 6, the picked rectangle, comes from specify() and not from here.
    build(id - ID_SPOT_RECTANGLE + 1, box);
    return true;
}

void KpSpotlightModel::reset(QSize area) {
    m_area = area;
    m_alpha = 255;
    m_colour = QColor::fromRgb(kShadeGrey);
    // Ends a drag in progress as well; further moves are ignored until the next press.
    m_pressed = m_band = false;
    m_side = 0;
    m_travel = 0;
    build(SpotCircle, SpotlightInitialBounds(area.width(), area.height()));
}

bool KpSpotlightModel::specify(QPoint start, QPoint end, QPoint windowPos) {
    const std::optional<QRect> r = PickedRectangle(start, end);
    if (!r) return false;
    build(SpotRectangle, *r, true, windowPos);
    return true;
}

bool KpSpotlightModel::checked(int32_t id, bool topmost) const {
    if (const int a = alphaOf(id)) return a == m_alpha;
    // ID_SPOT_RECTANGLE stands for shape 1, the square. A picked rectangle is shape 6, so it marks
    // ID_SPOT_SPECIFIED and none of these.
    if (id >= ID_SPOT_RECTANGLE && id <= ID_SPOT_STAR) return m_shape == id - ID_SPOT_RECTANGLE + 1;
    if (id == ID_SPOT_SPECIFIED) return m_shape == SpotRectangle;
    if (id == ID_SPOT_TOPMOST) return topmost;
    return false;
}

void KpSpotlightModel::paint(QPainter* painter) const {
    // The light is painted over too: the hole comes from the window's mask, which also cuts off
    // the inner half of the band.
    painter->fillRect(QRect(QPoint(0, 0), m_area), m_colour);
    if (m_pressed || m_outline.isEmpty()) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(0xFF, 0, 0), 20));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(m_outline);
}

} // namespace kp::gizmark
