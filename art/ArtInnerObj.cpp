/*
 * Keeps a figure's placement and maps points with it. Transform rotates and zooms an
 * own-coordinate point, adds the offset and applies the flips last; getMatrix gives the same
 * mapping as six numbers, and AntiTransform and getAntiMatrix lead back. Handle drags end in
 * setControlEvent, and a changed angle goes on to turnOffset, which holds the pivot still. The
 * base class has no shape, so derived figures supply one through virtuals such as getMinRect.
 * Drawing borrows a painter from BeginArtPainter and hands it back to EndArtPainter.
 */
#include "art/ArtInnerObj.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// The circle constant of stored figures; kept as the figures were drawn with it.
constexpr double kPi = 3.14159265358;
constexpr double kTwoPi = 6.28318530716;
// The largest finite double, used in place of one divided by a zero zoom.
constexpr double kHuge = 1.7976931348623157e308;
using kp::art::truncToInt;
} // namespace

CArtInnerObj::CArtInnerObj() = default;

// The in-class defaults are set first, then the assignment does the copying, so the list of copied
// fields exists in one place.
CArtInnerObj::CArtInnerObj(const CArtInnerObj& o) { *this = o; }

// The fields are listed by hand: one added to the class and not here is lost in copies. m_art is
// copied with its raw pointers, so both figures refer to the same bound painter, device and clip.
CArtInnerObj& CArtInnerObj::operator=(const CArtInnerObj& o) {
    if (this == &o) return *this;
    m_art = o.m_art;
    m_window = o.m_window;
    m_ownPainter = nullptr; // a painter handed out belongs to the object that made it
    m_cx = o.m_cx;
    m_cy = o.m_cy;
    m_visible = o.m_visible;
    m_version = o.m_version;
    m_rx = o.m_rx;
    m_ry = o.m_ry;
    m_ox = o.m_ox;
    m_oy = o.m_oy;
    m_angle = o.m_angle;
    m_zx = o.m_zx;
    m_zy = o.m_zy;
    std::copy(o.m_cache, o.m_cache + 6, m_cache);
    m_cacheMark = o.m_cacheMark;
    m_hflip = o.m_hflip;
    m_vflip = o.m_vflip;
    m_extra = o.m_extra;
    return *this;
}

// Destroying a QPainter that is still open ends its painting, so the device it draws on must
// outlive this object.
CArtInnerObj::~CArtInnerObj() { delete m_ownPainter; }

bool CArtInnerObj::initObject() {
    m_cx = m_cy = 0;
    m_visible = true;
    m_version = 1;
    // The call is virtual, so a derived figure's own rectangle decides where the pivot goes. The
    // sums below are made in double because two large int32 sides could overflow.
    const KpArtRect r = getMinRect();
    const int32_t midX = truncToInt((double(std::min(r.left, r.right)) + std::max(r.left, r.right)) / 2);
    const int32_t midY = truncToInt((double(std::min(r.top, r.bottom)) + std::max(r.top, r.bottom)) / 2);
    // A rectangle with its sides at NoExtent has its middle at -99999, which is no real position;
    // the pivot then falls on the centre point.
    if (midX < -99998 || midY <= NoExtent) {
        m_rx = m_ry = 0;
    } else {
        m_rx = midX;
        m_ry = midY;
    }
    m_ox = m_oy = 0;
    m_angle = 0;
    m_zx = m_zy = 1.0;
    // Dropping the mark makes the next isMatrix call report a change, whatever the cache holds.
    m_cacheMark = 0;
    m_hflip = m_vflip = false;
    return true;
}

// The defaults describe a figure without handles that is never hit and handles no input.
// canFlipMatrix answers true, so FilpMatrix works unless a derived figure refuses.
void CArtInnerObj::releaseObject() {}
int32_t CArtInnerObj::getControlCount() { return 0; }
int32_t CArtInnerObj::getControlCursor(int32_t) { return 0; }
void CArtInnerObj::serialize(KpArchive&) {}
bool CArtInnerObj::ptInObject(KpArtPoint) { return false; }
bool CArtInnerObj::drawObject(int32_t, int32_t, KpArtRect*) { return true; }
KpArtRect CArtInnerObj::getMinRect() { return {NoExtent, NoExtent, NoExtent, NoExtent}; }
bool CArtInnerObj::keyDown(uint32_t, uint32_t, uint32_t) { return false; }
bool CArtInnerObj::keyUp(uint32_t, uint32_t, uint32_t) { return false; }
bool CArtInnerObj::keyChar(uint32_t, uint32_t, uint32_t) { return false; }
bool CArtInnerObj::mouseMove(KpArtPoint, uint32_t) { return false; }
bool CArtInnerObj::mouseDown(KpArtPoint, uint32_t) { return false; }
bool CArtInnerObj::mouseUp(KpArtPoint, uint32_t) { return false; }
bool CArtInnerObj::canFlipMatrix() { return true; }
int32_t CArtInnerObj::getVersion() { return m_version; }
void CArtInnerObj::getOffsetXY(int32_t* x, int32_t* y) {
    if (x) *x = 0;
    if (y) *y = 0;
}

QTransform CArtInnerObj::GetArtXFORM() const {
    const float* m = m_art.worldTransform();
    return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

// Both setters go through the virtual setControlEvent, so a figure that overrides it also sees
// these moves.
void CArtInnerObj::setCenterPointX(int32_t x) { setControlEvent(HandleCenter, x, m_cy); }
void CArtInnerObj::setCenterPointY(int32_t y) { setControlEvent(HandleCenter, m_cx, y); }

int32_t CArtInnerObj::getRotateV() const { return oneFlip() ? -m_angle : m_angle; }

// The stored angle has the opposite sign of the shown one under exactly one flip: setting 30 then
// stores -30, and getRotateV gives 30 back.
void CArtInnerObj::setRotateV(int32_t angle) {
    const int32_t old = m_angle;
    m_angle = oneFlip() ? -angle : angle;
    if (m_angle != old) turnOffset(old, m_angle);
}

// Turns the offset about the pivot, so that the figure rotates around that point and not around
// its own origin. Pivot (10,0), offset (0,0) and a turn from 0 to 90 give offset (10,10);
// Transform then sends (10,0) to (0,-10) plus (10,10), which is (10,0) again.
void CArtInnerObj::turnOffset(int32_t oldAngle, int32_t newAngle) {
    // The offset is added before the flips while the pivot is measured after them, so the pivot
    // changes sign to match.
    const double rx = m_hflip ? -m_rx : m_rx;
    const double ry = m_vflip ? -m_ry : m_ry;
    const double theta = double(oldAngle - newAngle) * kPi / 180.0;
    const double X = m_ox - rx;
    const double Y = m_oy - ry;
    m_ox = X * std::cos(theta) - Y * std::sin(theta) + rx;
    m_oy = X * std::sin(theta) + Y * std::cos(theta) + ry;
}

void CArtInnerObj::setScale(double zoom) {
    // A value out of range is ignored, not clamped: 12 leaves the zooms as they were.
    if (zoom >= 0.1 && zoom <= 10.0) m_zx = m_zy = zoom;
}

// The stored angle is untouched, so one flip turns a shown 30 into -30 and flipping the other axis
// too brings 30 back.
void CArtInnerObj::FilpMatrix(int32_t horizontal) {
    if (!canFlipMatrix()) return;
    if (horizontal) m_hflip = !m_hflip;
    else m_vflip = !m_vflip;
}

void CArtInnerObj::Transform(KpArtPoint* points, int32_t count) const {
    if (!points) return;
    // The angle is negated because y grows downwards: at 90 degrees and zoom 1 the point (10,0)
    // goes to (0,-10), a quarter turn anticlockwise on screen.
    const double a = -double(m_angle) * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    for (int32_t i = 0; i < count; ++i) {
        const double x = points[i].x, y = points[i].y;
        const double X = m_zx * (x * c - y * s) + m_ox;
        const double Y = m_zy * (y * c + x * s) + m_oy;
        points[i].x = truncToInt(m_hflip ? -X : X);
        points[i].y = truncToInt(m_vflip ? -Y : Y);
    }
}

// Solves Transform's equations for the own point: at 90 degrees, zoom 2 and no offset, (0,-20)
// gives (10,0). The flips are applied to the result here, so undoing a flipped Transform takes the
// sign changes that setControlEvent_A makes around this call.
void CArtInnerObj::AntiTransform(KpArtPoint* points, int32_t count) const {
    if (!points) return;
    const double a = -double(m_angle) * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    double cx, cy, sx, sy; // c/zoom x, c/zoom y, s/zoom x, s/zoom y
    if (m_zx == 0.0) {
        cx = cy = c * kHuge;
        sx = sy = s * kHuge;
    } else {
        cx = c / m_zx;
        cy = c / m_zy;
        sx = s / m_zx;
        sy = s / m_zy;
    }
    for (int32_t i = 0; i < count; ++i) {
        const double dx = points[i].x - m_ox, dy = points[i].y - m_oy;
        // A zero difference times an infinite quotient is taken as 0, not NaN.
        auto mul = [](double q, double d) { return d == 0.0 ? 0.0 : q * d; };
        const double X = mul(cx, dx) + mul(sy, dy);
        const double Y = mul(cy, dy) - mul(sx, dx);
        points[i].x = truncToInt(m_hflip ? -X : X);
        points[i].y = truncToInt(m_vflip ? -Y : Y);
    }
}

// The order is that of QTransform: x' = m[0]x + m[2]y + m[4] and y' = m[1]x + m[3]y + m[5]. A
// horizontal flip negates the three x' terms, a vertical flip the three y' terms.
void CArtInnerObj::getMatrix(double m[6]) const {
    const double a = -double(m_angle) * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double zx = m_zx, zy = m_zy, ox = m_ox, oy = m_oy;
    if (!m_hflip && !m_vflip) {
        const double v[6] = {c * zx, s * zy, -s * zx, c * zy, ox, oy};
        std::copy(v, v + 6, m);
    } else if (m_hflip && !m_vflip) {
        const double v[6] = {-c * zx, s * zy, s * zx, c * zy, -ox, oy};
        std::copy(v, v + 6, m);
    } else if (!m_hflip && m_vflip) {
        const double v[6] = {c * zx, -s * zy, -s * zx, -c * zy, ox, -oy};
        std::copy(v, v + 6, m);
    } else {
        const double v[6] = {-c * zx, -s * zy, s * zx, -c * zy, -ox, -oy};
        std::copy(v, v + 6, m);
    }
}

void CArtInnerObj::getAntiMatrix(double m[6]) const {
    const double a = -double(m_angle) * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    double k, b;
    if (m_zx == 0.0) {
        k = b = kHuge;
    } else {
        k = c / m_zx;
        b = s / m_zx;
    }
    // Multiplying out k(x - ox) + b(y - oy) leaves e as its constant part; f is the same for the y
    // row.
    const double e = -k * m_ox - b * m_oy;
    const double f = b * m_ox - k * m_oy;
    if (!m_hflip && !m_vflip) {
        const double v[6] = {k, -b, b, k, e, f};
        std::copy(v, v + 6, m);
    } else if (m_hflip && !m_vflip) {
        const double v[6] = {-k, -b, -b, k, -e, f};
        std::copy(v, v + 6, m);
    } else if (!m_hflip && m_vflip) {
        const double v[6] = {k, b, b, -k, e, -f};
        std::copy(v, v + 6, m);
    } else {
        const double v[6] = {-k, b, -b, -k, -e, -f};
        std::copy(v, v + 6, m);
    }
}

// Answers whether the matrix differs from the one last passed in, and remembers it. The first call
// after initObject gives true, a repeat with equal numbers false.
bool CArtInnerObj::isMatrix(const double m[6]) {
    if (m_cacheMark == CacheValid && std::equal(m, m + 6, m_cache)) return false;
    std::copy(m, m + 6, m_cache);
    m_cacheMark = CacheValid;
    return true;
}

KpArtRect CArtInnerObj::GetObjectRECT() {
    int32_t cx = 0, cy = 0, offX = 0, offY = 0;
    getControlEvent(HandleCenter, &cx, &cy);
    getOffsetXY(&offX, &offY);
    cx -= offX;
    cy -= offY;
    KpArtRect r = getMinRect();
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    // Four corners are needed because a turned rectangle can have its extremes at any of them.
    // With the centre at (100,100), a 10 by 20 rectangle at the origin turned by 90 degrees spans
    // 100 to 120 across and 90 to 100 down.
    KpArtPoint p[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    Transform(p, 4);
    KpArtRect out{p[0].x + cx, p[0].y + cy, p[0].x + cx, p[0].y + cy};
    for (const auto& q : p) {
        out.left = std::min(out.left, q.x + cx);
        out.right = std::max(out.right, q.x + cx);
        out.top = std::min(out.top, q.y + cy);
        out.bottom = std::max(out.bottom, q.y + cy);
    }
    return out;
}

void CArtInnerObj::getControlEvent(int32_t handle, int32_t* x, int32_t* y) {
    if (!x || !y) return;
    switch (handle) {
    case HandleCenter:
        *x = m_cx;
        *y = m_cy;
        break;
    case HandleRotateCenter:
        *x = m_cx + m_rx;
        *y = m_cy + m_ry;
        break;
    // The handle sits 100 units from the pivot in the direction of the shown angle; the sine is
    // subtracted so that 90 degrees points up.
    case HandleRotate: {
        const double u = double(getRotateV()) * kPi / 180.0;
        *x = truncToInt(std::cos(u) * 100.0 + m_rx + m_cx);
        *y = truncToInt(m_ry - std::sin(u) * 100.0 + m_cy);
        break;
    }
    case HandleZoom: {
        const KpArtRect r = getMinRect();
        *x = std::max(r.left, r.right) - 1;
        *y = std::max(r.top, r.bottom) - 1;
        break;
    }
    // The outputs keep the values the caller put in.
    default:
        break; // shape points belong to the derived figures
    }
}

void CArtInnerObj::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    switch (handle) {
    case HandleCenter:
        m_cx = x;
        m_cy = y;
        break;
    case HandleRotateCenter:
        m_rx = x - m_cx;
        m_ry = y - m_cy;
        break;
    case HandleRotate: {
        // Worked in 64 bits so that far-apart coordinates cannot overflow.
        const int64_t px = int64_t(m_cx) + (m_hflip ? -m_rx : m_rx);
        const int64_t py = int64_t(m_cy) + (m_vflip ? -m_ry : m_ry);
        const double dx = double(x - px), dy = double(y - py);
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r == 0.0) return; // a drag onto the pivot gives no direction
        // The arcsine gives 0 to 90 degrees, and the signs of dx and dy pick the quadrant. A
        // pointer 100 left of and 50 above the pivot gives about 26.6, hence 153.4, cut to 153.
        // Right and above needs no correction.
        double h = std::fabs(std::asin(std::clamp(dy / r, -1.0, 1.0)));
        if (dx < 0 && dy < 0) h = kPi - h;
        else if (dx < 0) h = h + kPi;
        else if (dy >= 0) h = kTwoPi - h;
        // Picks the turn nearest the old angle, so a drag past 0 runs on instead of jumping back.
        // Without flips, old 350 and a pointer at 10 differ by 340, so 360 is added and 370 is
        // stored.
        const int32_t old = m_angle;
        int64_t base = int64_t(old / 360) * 360;
        if (old < 0) base -= 360;
        int64_t nw = base + (int64_t(h * 180.0 / kPi) % 360);
        if (std::llabs(nw - old) >= 180) nw += nw >= old ? -360 : 360;
        const int32_t stored = int32_t(oneFlip() ? -nw : nw);
        m_angle = stored;
        if (stored == old) return;
        turnOffset(old, stored);
        break;
    }
    case HandleZoom: {
        const KpArtRect r = getMinRect();
        // The zoom grows by the ratio of two distances from the own origin: with the corner at
        // (30,40), a drag to (60,80) gives 100 / 50 and doubles it. A corner on the origin has no
        // length to divide by.
        const double d = std::sqrt(double(r.right) * r.right + double(r.bottom) * r.bottom);
        if (d == 0.0) return;
        m_zx *= std::sqrt(double(x) * x + double(y) * y) / d;
        break;
    }
    default:
        break;
    }
}

void CArtInnerObj::getControlEvent_A(int32_t handle, int32_t* x, int32_t* y) {
    if (!x || !y) return;
    getControlEvent(handle, x, y);
    // The zoom handle and the shape points come in own coordinates and still need the mapping; the
    // centre and rotation handles do not.
    if (handle == HandleZoom || handle >= 0) {
        KpArtPoint p{*x, *y};
        Transform(&p, 1);
        *x = p.x;
        *y = p.y;
    }
}

void CArtInnerObj::setControlEvent_A(int32_t handle, int32_t x, int32_t y) {
    // The flips came last in Transform, so they are undone first. AntiTransform negates its result
    // under a flip, and the second sign change below cancels that.
    if (m_hflip) x = -x;
    if (m_vflip) y = -y;
    if (handle == HandleZoom || handle >= 0) {
        KpArtPoint p{x, y};
        AntiTransform(&p, 1);
        x = m_hflip ? -p.x : p.x;
        y = m_vflip ? -p.y : p.y;
    }
    setControlEvent(handle, x, y);
}

bool CArtInnerObj::ptInObject_A(KpArtPoint point) { return ptInObject(point); }

bool CArtInnerObj::ptInCenterPoint(KpArtPoint p, int32_t x, int32_t y) {
    // A half-open 12 by 12 box: for x = 100 it takes 94 to 105. The 64-bit sums cannot overflow at
    // the int32 limits.
    return p.x >= int64_t(x) - 6 && p.x < int64_t(x) + 6 && p.y >= int64_t(y) - 6 && p.y < int64_t(y) + 6;
}

QPainter* CArtInnerObj::BeginArtPainter(QPaintDevice* window) {
    m_window = nullptr;
    // An active bound painter wins and the window is then ignored. The save here is matched by the
    // restore in EndArtPainter.
    if (QPainter* g = m_art.graphics(); g && g->isActive()) {
        g->save();
        g->setWorldTransform(GetArtXFORM());
        return g;
    }
    if (!window) return nullptr;
    m_window = window;
    // One own painter exists at a time: a second call destroys the first, and pointers to it
    // become invalid.
    delete m_ownPainter;
    m_ownPainter = new QPainter;
    // QPainter refuses, for instance, a device that another painter is already active on. The
    // caller gets null, which EndArtPainter accepts.
    if (!m_ownPainter->begin(window)) {
        delete m_ownPainter;
        m_ownPainter = nullptr;
        m_window = nullptr;
        return nullptr;
    }
    m_ownPainter->setWorldTransform(GetArtXFORM());
    return m_ownPainter;
}

// The pointer tells how the painter was obtained: an own one is ended and deleted, the bound one
// only restored. The bound graphics must therefore not be exchanged between the two calls.
void CArtInnerObj::EndArtPainter(QPainter* painter) {
    if (!painter) return;
    if (painter == m_ownPainter) {
        m_ownPainter->end();
        delete m_ownPainter;
        m_ownPainter = nullptr;
    } else if (painter == m_art.graphics()) {
        painter->restore();
    }
    m_window = nullptr;
}

QPainter* CArtInnerObj::BeginGraphicsPainter(QPainter* graphics) {
    if (!graphics || !graphics->isActive()) return nullptr;
    const QTransform t = graphics->worldTransform();
    graphics->save();
    graphics->setWorldTransform(t);
    return graphics;
}

void CArtInnerObj::EndGraphicsPainter(QPainter* graphics, QPainter* painter) {
    // BeginGraphicsPainter returns null when it saved nothing, so the comparison keeps save and
    // restore paired.
    if (graphics && painter == graphics) graphics->restore();
}

void CArtInnerObj::serializeClass(KpArchive& ar) {
    if (ar.IsStoring()) {
        m_version = getVersion();
        ar.writeI32(m_visible ? 1 : 0);
        ar.writeI32(m_version);
        ar.writeI32(m_cx);
        ar.writeI32(m_cy);
        ar.writeI32(m_rx);
        ar.writeI32(m_ry);
        ar.writeI32(m_angle);
        ar.writeDouble(m_ox);
        ar.writeDouble(m_oy);
        ar.writeDouble(m_zx);
        ar.writeI32(m_hflip ? 1 : 0);
        ar.writeI32(m_vflip ? 1 : 0);
        return;
    }
    // The values are read in the order they were written, since declarators separated by commas
    // are initialised left to right. They wait in locals until the archive is known to be good, so
    // a short one changes no field.
    const int32_t visible = ar.readI32();
    const int32_t version = ar.readI32();
    const int32_t cx = ar.readI32(), cy = ar.readI32();
    const int32_t rx = ar.readI32(), ry = ar.readI32();
    const int32_t angle = ar.readI32();
    const double ox = ar.readDouble(), oy = ar.readDouble(), zx = ar.readDouble();
    const int32_t hflip = ar.readI32(), vflip = ar.readI32();
    if (!ar.ok()) return;
    m_visible = visible == 1;
    m_version = version;
    m_rx = rx;
    m_ry = ry;
    m_angle = angle;
    m_ox = ox;
    m_oy = oy;
    m_zx = zx;
    m_hflip = hflip == 1;
    m_vflip = vflip == 1;
    // The centre comes last and through the virtual call, so an overriding figure finds the angle,
    // pivot and flips already restored.
    setControlEvent(HandleCenter, cx, cy);
}
