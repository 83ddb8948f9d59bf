/*
 * Turns the few integers of a round solid, or the three points of two intersecting planes, into
 * handles, a bounding box and region paths. Init makes the colour and point values and sizes the
 * records, SetControl applies a drag, GeometryChanged reports a difference once, and
 * BuildRegionPaths replaces the shapes. SetFillRegions has to follow a rebuild, since its pick
 * slots take pointers to those shapes. Init, the path builders, SetFillRegions and RefreshFaces
 * share one record numbering per kind, so a change to it must reach all of them.
 */
#include "plugins/mathematics/solids/KpSolidRound.h"

#include "art/ArtMath.h"
#include "plugins/mathematics/framework/KpMathLog.h"

#include <libart_lgpl/art_misc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace kp::solids {

using kp::art::truncToInt;

namespace {

// Geometry is built from parameters held to this magnitude, so the art
// library's integer ellipse points never overflow and the flattened paths
// stay of a bounded size; the stored fields keep their values.
constexpr int64_t kMostExtent = int64_t(1) << 24;
int32_t held(int64_t v) { return int32_t(std::clamp<int64_t>(v, -kMostExtent, kMostExtent)); }
// The value is widened before the absolute value is taken, so the smallest 32-bit integer gives
// 2^24 instead of overflowing.
int32_t mag(int32_t v) { return held(std::llabs(int64_t(v))); }

void setColor(IColor* c, int r, int g, int b, int a) {
    if (!c) return;
    c->setr(r);
    c->setg(g);
    c->setb(b);
    c->seta(a);
}

// A growing path of entries, handed out malloc'd and ended.
class PathWriter {
public:
    void move(double x, double y) { m_e.push_back({ART_MOVETO, x, y}); }
    void line(double x, double y) { m_e.push_back({ART_LINETO, x, y}); }
    // The block comes from art_alloc and belongs to the caller. An empty writer still yields a
    // path holding just the end, and the writer can be filled again afterwards.
    ArtVpath* take() {
        m_e.push_back({ART_END, 0, 0});
        auto* p = static_cast<ArtVpath*>(art_alloc(sizeof(ArtVpath) * m_e.size()));
        std::copy(m_e.begin(), m_e.end(), p);
        m_e.clear();
        return p;
    }

private:
    std::vector<ArtVpath> m_e;
};

// A copy of the path with every y moved by dy.
ArtVpath* shifted(const ArtVpath* path, double dy) {
    // The count includes the end entry, so the loop below also copies the end, leaving its
    // coordinates unmoved.
    const int32_t n = CountVp(path);
    auto* p = static_cast<ArtVpath*>(art_alloc(sizeof(ArtVpath) * size_t(std::max(n, 1))));
    if (n == 0) {
        p[0] = {ART_END, 0, 0};
        return p;
    }
    for (int32_t i = 0; i < n; ++i) {
        p[i] = path[i];
        if (p[i].code != ART_END) p[i].y += dy;
    }
    return p;
}

// The region owns its shape: the old path is freed here, so the new one must be a separate
// malloc'd block, and a pointer taken from m_shape earlier is dead after this call.
void replace(FillRegion& r, ArtVpath* shape) {
    std::free(r.m_shape);
    r.m_shape = shape;
}

// The colour is held by the value manager and goes back through ReleaseValue in Release, not by
// delete. A null result is passed on, and setColor leaves it alone.
IColor* newColor(CArtInnerObj* owner, int r, int g, int b, int a) {
    auto* c = static_cast<IColor*>(ValueManager().CreateValue(owner, kp::numerion::kValueColor));
    setColor(c, r, g, b, a);
    return c;
}

IPoint* newPoint(int32_t x, int32_t y) {
    // Unbound: the points are the item's own coordinates relative to O.
    auto* p = static_cast<IPoint*>(ValueManager().CreateValue(nullptr, kp::numerion::kValuePoint));
    if (p) {
        p->setx(x);
        p->sety(y);
    }
    return p;
}

// A missing point counts as (0, 0), the item's origin.
KpArtPoint pointOf(const IPoint* p) { return p ? KpArtPoint{p->getx(), p->gety()} : KpArtPoint{}; }

} // namespace

// Copies the points strictly between the ellipse's first point and its first point of largest x:
// the front half without its two ends, which callers add where they need them. This relies on the
// ellipse starting at its leftmost point and running through the front. With the largest x at
// index 8, entries 1 to 7 are copied; at index 0 or 1 the path holds just the end. The caller
// frees the result.
ArtVpath* FrontArc(const ArtVpath* ellipse, int32_t* count) {
    const int32_t n = CountVp(ellipse) - 1; // entries before the end
    int32_t right = 0;
    for (int32_t i = 1; i < n; ++i)
        if (ellipse[i].x > ellipse[right].x) right = i;
    const int32_t points = std::max(0, right - 1);
    auto* p = static_cast<ArtVpath*>(art_alloc(sizeof(ArtVpath) * size_t(points + 1)));
    for (int32_t i = 0; i < points; ++i)
        p[i] = ellipse[i + 1];
    p[points] = {ART_END, 0, 0};
    if (count) *count = points;
    return p;
}

KpRoundSolid::KpRoundSolid(RoundKind kind) : m_kind(kind) { resetValues(); }

void KpRoundSolid::resetValues() {
    m_width = 1;
    m_mode = 0;
    m_a = 50, m_b = 25, m_h = 100;
    m_a0 = 60, m_a1 = 20, m_b0 = 90;
    m_r = 50;
    m_isFill = m_isfill1 = m_fill1 = m_fill2 = 0;
    // Here m_b is the half-height of the section ellipse, and 10 lies below the radius of 50 as
    // SetControl demands. An m_h of 0 puts the half sphere's section through the centre.
    if (sphereLike()) {
        m_b = 10;
        m_h = 0;
    }
}

// Other methods address the records by fixed index, so this count must cover the highest index
// used for the kind. The cone's fourth record is its base fill and exists only with m_coneHatch.
int32_t KpRoundSolid::RecordCount() const {
    switch (m_kind) {
    case RoundKind::Cylinder:
    case RoundKind::FrustumOfCone:
        return 5;
    case RoundKind::Cone:
        return m_coneHatch ? 4 : 3;
    case RoundKind::Sphere:
    case RoundKind::HalfSphere:
        return 6;
    case RoundKind::IntersectingPlanes:
        return 4;
    }
    return 0;
}

// Must agree with handlePoint, which answers exactly the handles 0 to count - 1, and it sets the
// smallest size of the control arrays.
int32_t KpRoundSolid::ControlCount() const {
    switch (m_kind) {
    case RoundKind::FrustumOfCone:
        return 4;
    case RoundKind::Sphere:
        return 2;
    default:
        return 3;
    }
}

bool KpRoundSolid::Init(CArtInnerObj* owner, SolidRecords r, bool extendHatch) {
    // A second initialisation starts afresh: the values made before go back.
    if (m_lineColor) Release(r);
    resetValues();
    // Set before RecordCount is asked below, because the cone's number of records depends on it.
    m_coneHatch = m_kind == RoundKind::Cone && extendHatch;
    m_lineColor = newColor(owner, 0, 0, 0, 255);
    switch (m_kind) {
    case RoundKind::Cylinder:
    case RoundKind::FrustumOfCone:
        m_color = newColor(owner, 0, 0, 255, 143);
        m_color1 = newColor(owner, 255, 255, 0, 143);
        break;
    case RoundKind::Cone:
        m_color = newColor(owner, 0, 0, 255, 143);
        m_color1 = newColor(owner, 0, 0, 255, 143);
        break;
    case RoundKind::Sphere:
    case RoundKind::HalfSphere:
        m_c1 = newColor(owner, 0, 0, 255, 143);
        m_c2 = newColor(owner, 0, 0, 255, 143);
        break;
    case RoundKind::IntersectingPlanes:
        m_c1 = newColor(owner, 0, 0, 255, 255);
        m_c2 = newColor(owner, 0, 255, 0, 255);
        m_pa = newPoint(-50, -50);
        m_pb = newPoint(50, -50);
        m_ph = newPoint(0, 80);
        break;
    }
    r.regions.resize(size_t(RecordCount()));
    // An outline width of 0 marks a fill record, which BuildRegionPaths later leaves at 0. A
    // conditional fill starts unfilled and follows its flag through RefreshFaces, while the centre
    // dot, record 5 of the spheres, is filled from the start.
    auto fill = [&](int32_t i, IColor* c, bool conditional) {
        FillRegion& f = r.regions[size_t(i)];
        f.m_color = c;
        f.m_outlineWidth = 0;
        f.m_conditional = conditional;
        f.m_filled = !conditional;
    };
    // Each record starts out as an outline in the line colour; the fill calls below then override
    // the face records, so they have to come second.
    for (FillRegion& f : r.regions) {
        f.m_color = m_lineColor;
        f.m_outlineWidth = OutlineWidth(m_width);
    }
    switch (m_kind) {
    case RoundKind::Cylinder:
    case RoundKind::FrustumOfCone:
        fill(0, m_color, true);
        fill(2, m_color1, true);
        break;
    case RoundKind::Cone:
        fill(0, m_color, true);
        if (m_coneHatch) fill(3, m_color1, true);
        break;
    case RoundKind::Sphere:
    case RoundKind::HalfSphere:
        fill(1, m_c1, true);
        fill(4, m_c2, true);
        fill(5, m_lineColor, false);
        break;
    case RoundKind::IntersectingPlanes:
        fill(0, m_c1, true);
        fill(2, m_c2, true);
        break;
    }
    m_box = KpArtRect{};
    m_saved = Saved{};
    placeHandles(r);
    return true;
}

// Regions and pick slots drop these colours before the values are released, so neither keeps a
// pointer to a released colour. The region shapes stay in place. Clearing the members at the end
// tells a later Init that there is nothing to give back.
void KpRoundSolid::Release(SolidRecords r) {
    IColor* colors[] = {m_color, m_color1, m_c1, m_c2, m_lineColor};
    for (FillRegion& region : r.regions)
        if (std::find(std::begin(colors), std::end(colors), region.m_color) != std::end(colors)) region.m_color = nullptr;
    for (int32_t i = 0; i < kFillPickSlots; ++i)
        if (std::find(std::begin(colors), std::end(colors), r.pickSlots[i].m_color) != std::end(colors))
            r.pickSlots[i] = FillPickSlot{};
    for (IInnerObject* v : std::initializer_list<IInnerObject*>{m_color, m_color1, m_c1, m_c2, m_lineColor, m_pa, m_pb, m_ph})
        ValueManager().ReleaseValue(v);
    m_color = m_color1 = m_c1 = m_c2 = m_lineColor = nullptr;
    m_pa = m_pb = m_ph = nullptr;
}

// The radius of the circle cut from the sphere at height m_h, by Pythagoras: radius 50 and height
// 30 give 40. A plane that touches or misses the sphere gives 0, which also keeps a negative
// number out of the square root.
double KpRoundSolid::SectionRadius() const {
    const double r = m_r, h = m_h;
    const double q = r * r - h * h;
    return q > 0 ? std::sqrt(q) : 0.0;
}

// Gives the top ellipse the same proportions as the base: 60 * 20 / 90 = 13.3, truncated to 13. A
// zero m_b0 has no proportion to copy and gives 0.
int32_t KpRoundSolid::FrustumTopAxis() const {
    if (m_b0 == 0) return 0;
    return truncToInt(std::fabs(double(m_a0) * double(m_a1) / double(m_b0)));
}

// The offset of handle n from the origin, the counterpart of the rules in SetControl: a handle
// must be placed where dragging it would yield the current value. For the starting frustum the
// handles lie at (60, -100), (90, 0), (0, 20) and (0, -100). Returns false and leaves the output
// alone when the kind has no such handle.
bool KpRoundSolid::handlePoint(int32_t n, KpArtPoint* out) const {
    auto at = [&](int64_t x, int64_t y) { *out = {ClampedSum(x, 0), ClampedSum(y, 0)}; return true; };
    switch (m_kind) {
    case RoundKind::Cylinder:
    case RoundKind::Cone:
        if (n == 0) return at(m_a, 0);
        if (n == 1) return at(0, m_b);
        if (n == 2) return at(0, -int64_t(m_h));
        return false;
    case RoundKind::FrustumOfCone:
        if (n == 0) return at(m_a0, -int64_t(m_h));
        if (n == 1) return at(m_b0, 0);
        if (n == 2) return at(0, m_a1);
        if (n == 3) return at(0, -int64_t(m_h));
        return false;
    case RoundKind::Sphere:
        if (n == 0) return at(m_r, 0);
        if (n == 1) return at(0, m_b);
        return false;
    case RoundKind::HalfSphere:
        if (n == 0) return at(0, -int64_t(m_r));
        if (n == 1) return at(0, -int64_t(m_h) - m_b);
        if (n == 2) return at(m_r / 2, -int64_t(m_h));
        return false;
    case RoundKind::IntersectingPlanes: {
        const IPoint* p = n == 0 ? m_pa : n == 1 ? m_pb : n == 2 ? m_ph : nullptr;
        if (!p) return false;
        *out = pointOf(p);
        return true;
    }
    }
    return false;
}

// Writes origin plus offset into the control arrays, first growing them when they are too short. A
// negative index means all handles; xOnly and yOnly leave the other coordinate as it was.
void KpRoundSolid::placeHandles(SolidRecords r, int32_t only, bool xOnly, bool yOnly) {
    const int32_t count = ControlCount();
    if (r.controlX.size() < count || r.controlY.size() < count) {
        r.controlX.resize(count, 0);
        r.controlY.resize(count, 0);
    }
    for (int32_t i = 0; i < count; ++i) {
        if (only >= 0 && i != only) continue;
        KpArtPoint p;
        if (!handlePoint(i, &p)) continue;
        if (!yOnly) r.controlX[i] = truncToInt(double(r.originX) + p.x);
        if (!xOnly) r.controlY[i] = truncToInt(double(r.originY) + p.y);
    }
}

// For the centre handle x and y are the new origin itself; for the others they are offsets from
// the origin. A drag outside a handle's limits leaves the value unchanged, and the handles are
// then placed again from the values, so a refused drag snaps back.
void KpRoundSolid::SetControl(SolidRecords r, int32_t n, int32_t x, int32_t y) {
    if (n == CArtInnerObj::HandleCenter) {
        r.originX = float(x);
        r.originY = float(y);
        return;
    }
    // Widened so that negating the smallest 32-bit integer cannot overflow.
    const int64_t X = x, Y = y;
    switch (m_kind) {
    case RoundKind::Cylinder:
    case RoundKind::Cone:
        if (n == 0 && X > 0) m_a = x;
        if (n == 1 && Y > 5) m_b = y;
        // Upward is negative y, so a drag to y = -80 makes the height 80.
        if (n == 2 && Y < 0) m_h = ClampedSum(0, -Y);
        break;
    case RoundKind::FrustumOfCone:
        if (n == 0 && X > 0) m_a0 = x;
        if (n == 1 && X > 5) m_b0 = x;
        if (n == 2 && Y > 0) m_a1 = y;
        if (n == 3 && Y < 0) m_h = ClampedSum(0, -Y);
        break;
    case RoundKind::Sphere:
        if (n == 0) {
            // The radius must stay larger than the section's half-height, and the rule for handle
            // 1 keeps the same order from the other side. Just the coordinate that carries the
            // value is written back.
            if (X > 0 && X > m_b) m_r = x;
            placeHandles(r, 0, true, false);
        } else if (n == 1) {
            if (Y > 2 && Y < m_r) m_b = y;
            placeHandles(r, 1, false, true);
        } else if (n == CArtInnerObj::HandleRotateCenter) {
            placeHandles(r);
        }
        return;
    case RoundKind::HalfSphere:
        // The top must stay above the back of the section, m_h + m_b, and farther from the centre
        // than the plane. With m_h = 0 and m_b = 10 a drag to y = -60 makes the radius 60, and one
        // to y = -8 is ignored.
        if (n == 0 && -Y > 0 && -Y > int64_t(m_h) + m_b && std::llabs(Y) > std::llabs(int64_t(m_h)))
            m_r = ClampedSum(0, -Y);
        // This handle sits at the back of the section, so the half-height is its distance above
        // the plane: y = -25 with m_h = 10 gives 15.
        if (n == 1 && -Y < m_r && -Y > m_h) m_b = ClampedSum(-Y, 0, m_h);
        // The plane may go below the centre, which makes m_h negative, but it must still cut the
        // sphere.
        if (n == 2 && std::llabs(Y) < m_r) m_h = ClampedSum(0, -Y);
        break;
    case RoundKind::IntersectingPlanes: {
        IPoint* p = n == 0 ? m_pa : n == 1 ? m_pb : n == 2 ? m_ph : nullptr;
        if (p) {
            p->setx(x);
            p->sety(y);
        }
        break;
    }
    }
    placeHandles(r);
}

KpArtRect KpRoundSolid::MinRect() {
    const int64_t a = std::llabs(int64_t(m_a)), b = std::llabs(int64_t(m_b)), h = std::llabs(int64_t(m_h));
    const int64_t r = std::llabs(int64_t(m_r));
    switch (m_kind) {
    case RoundKind::Cylinder:
    case RoundKind::Cone:
        // The starting cylinder, 50 by 25 and 100 high, gives (-55, -130, 55, 30): the ellipse's
        // half-height counts at both ends, plus a margin of 5.
        m_box = {ClampedSum(-a, -5), ClampedSum(-b - h, -5), ClampedSum(a, 5), ClampedSum(b, 5)};
        break;
    case RoundKind::FrustumOfCone: {
        const int64_t m = std::max(std::llabs(int64_t(m_a0)), std::llabs(int64_t(m_b0)));
        // The untruncated half-height of the top ellipse, which reaches above the top's centre.
        // The starting frustum gives 13.3, so its box begins at -100 - 13.3 - 5, truncated to
        // -118.
        const double lean = m_b0 == 0 ? 0.0 : double(m_a0) / double(m_b0) * double(m_a1);
        m_box = {ClampedSum(-m, -5), truncToInt(-double(m_h) - lean - 5.0), ClampedSum(m, 5),
                 ClampedSum(std::llabs(int64_t(m_a1)), 5)};
        break;
    }
    case RoundKind::Sphere:
        m_box = {ClampedSum(-r, 0), ClampedSum(-r, 0), ClampedSum(r, 0), ClampedSum(r, 0)};
        break;
    case RoundKind::HalfSphere: {
        const double k = std::max(SectionRadius(), double(r));
        // The bottom edge is the front of the section ellipse, m_b below the plane: m_b = 10 and
        // m_h = 30 give -20.
        m_box = {truncToInt(-k), ClampedSum(-r, 0), truncToInt(k), ClampedSum(m_b, 0, m_h)};
        break;
    }
    case RoundKind::IntersectingPlanes: {
        const KpArtPoint A = pointOf(m_pa), B = pointOf(m_pb), H = pointOf(m_ph);
        // The corners of both parallelograms: the origin and H are shared, and each plane adds its
        // own point and that point plus H. The sums are made in 64 bits and clamped afterwards.
        const int64_t xs[6] = {0, A.x, B.x, H.x, int64_t(A.x) + H.x, int64_t(B.x) + H.x};
        const int64_t ys[6] = {0, A.y, B.y, H.y, int64_t(A.y) + H.y, int64_t(B.y) + H.y};
        m_box = {ClampedSum(*std::min_element(xs, xs + 6), 0), ClampedSum(*std::min_element(ys, ys + 6), 0),
                 ClampedSum(*std::max_element(xs, xs + 6), 0), ClampedSum(*std::max_element(ys, ys + 6), 0)};
        break;
    }
    }
    return m_box;
}

// Holds just what shapes the paths. Fill flags and colours are left out, so changing those does
// not count as a geometry change.
KpRoundSolid::Saved KpRoundSolid::current() const {
    Saved s;
    s.width = m_width;
    s.mode = m_mode;
    switch (m_kind) {
    case RoundKind::Cylinder:
    case RoundKind::Cone:
        s.p[0] = m_a, s.p[1] = m_b, s.p[2] = m_h;
        break;
    case RoundKind::FrustumOfCone:
        s.p[0] = m_a0, s.p[1] = m_a1, s.p[2] = m_b0, s.p[3] = m_h;
        break;
    case RoundKind::Sphere:
        s.p[0] = m_r, s.p[1] = m_b;
        break;
    case RoundKind::HalfSphere:
        s.p[0] = m_r, s.p[1] = m_b, s.p[2] = m_h;
        break;
    case RoundKind::IntersectingPlanes: {
        const KpArtPoint A = pointOf(m_pa), B = pointOf(m_pb), H = pointOf(m_ph);
        s.p[0] = A.x, s.p[1] = A.y, s.p[2] = B.x, s.p[3] = B.y, s.p[4] = H.x, s.p[5] = H.y;
        break;
    }
    }
    return s;
}

bool KpRoundSolid::GeometryChanged() {
    const Saved now = current();
    const bool same = now.width == m_saved.width && now.mode == m_saved.mode && std::equal(now.p, now.p + 6, m_saved.p);
    if (same) return false;
    // The new values are remembered at once, so a change is reported a single time and the caller
    // has to rebuild on that answer.
    m_saved = now;
    return true;
}

void KpRoundSolid::ellipseSolidPaths(SolidRecords r, CArt2D& art) {
    // The height keeps its sign while the half-axes are taken as magnitudes, so a negative height
    // puts the top or apex below the base.
    const int32_t h = held(m_h);
    const bool frustum = m_kind == RoundKind::FrustumOfCone;
    // The bottom (or only) base, and the top face's half-axes.
    const int32_t bx = frustum ? mag(m_b0) : mag(m_a), by = frustum ? mag(m_a1) : mag(m_b);
    // A cylinder's top repeats its base, while a frustum's has its own axes; a cone does not use
    // these.
    const int32_t tx = frustum ? mag(m_a0) : bx, ty = frustum ? held(FrustumTopAxis()) : by;
    ArtVpath* bottom = art.Ellipse(0, 0, bx, by, 0.2);
    int32_t n = 0;
    ArtVpath* arc = FrontArc(bottom, &n);
    PathWriter side;
    if (m_kind == RoundKind::Cone) {
        // The cone's side runs from the apex along the front of the base and back to the apex.
        side.move(0, -h);
        for (int32_t i = 0; i < n; ++i)
            side.line(arc[i].x, arc[i].y);
        side.line(0, -h);
    } else {
        ArtVpath* top = art.Ellipse(0, 0, tx, ty, 0.2);
        int32_t m = 0;
        ArtVpath* topArc = FrontArc(top, &m);
        // The side starts at the top's left end, follows the base's front from left to right,
        // rises to the top's right end and returns along the top's front. That last arc is walked
        // backwards because FrontArc runs from left to right; forwards, the outline would cross
        // itself.
        side.move(-tx, -h);
        for (int32_t i = 0; i < n; ++i)
            side.line(arc[i].x, arc[i].y);
        side.line(tx, -h);
        for (int32_t i = m - 1; i >= 0; --i)
            side.line(topArc[i].x, topArc[i].y - h);
        side.line(-tx, -h);
        // Region 2 gets its own raised copy, so the unshifted ellipse can be freed below. Its
        // outline is made from the new shape and must therefore come after it.
        replace(r.regions[2], shifted(top, -h));
        replace(r.regions[3], VisibleOutline(art, r.regions[2].m_shape, m_width, m_mode));
        art.Delete(top);
        art.Delete(topArc);
    }
    replace(r.regions[0], side.take());
    replace(r.regions[1], VisibleOutline(art, r.regions[0].m_shape, m_width, m_mode));
    // Dashes the whole base ellipse, front included, and has to run while the bottom path is still
    // held here.
    ArtVpath* hidden = HiddenOutline(art, bottom, m_width);
    if (m_kind == RoundKind::Cone) {
        replace(r.regions[2], hidden);
        if (m_coneHatch && r.regions.size() >= 4) {
            replace(r.regions[3], bottom);
            // Region 3 has taken over the path itself, so the local pointer is cleared to keep the
            // cleanup below from freeing it.
            bottom = nullptr;
        }
    } else {
        replace(r.regions[4], hidden);
    }
    art.Delete(bottom);
    art.Delete(arc);
}

void KpRoundSolid::spherePaths(SolidRecords r, CArt2D& art) {
    const int32_t R = mag(m_r), b = mag(m_b);
    // The fill shapes of records 1 and 4 come first because the outlines 0 and 3 are made from
    // them further down.
    replace(r.regions[1], art.Ellipse(0, 0, R, R, 0.2));
    replace(r.regions[4], art.Ellipse(0, 0, R, b, 0.2));
    replace(r.regions[5], art.Ellipse(0, 0, 2, 2, 0.2));
    ArtVpath* equator = art.Ellipse(0, 0, R, b, 0.2);
    int32_t n = 0;
    ArtVpath* arc = FrontArc(equator, &n);
    PathWriter front;
    // FrontArc leaves out the leftmost point, so the visible front of the equator begins with it
    // here.
    front.move(-R, 0);
    for (int32_t i = 0; i < n; ++i)
        front.line(arc[i].x, arc[i].y);
    ArtVpath* half = front.take();
    replace(r.regions[2], VisibleOutline(art, half, m_width, m_mode));
    replace(r.regions[0], VisibleOutline(art, r.regions[1].m_shape, m_width, m_mode));
    replace(r.regions[3], HiddenOutline(art, r.regions[4].m_shape, m_width));
    art.Delete(half);
    art.Delete(arc);
    art.Delete(equator);
}

void KpRoundSolid::halfSpherePaths(SolidRecords r, CArt2D& art) {
    const int32_t R = mag(m_r), b = mag(m_b), h = held(m_h);
    // Limited like the other extents, since the section radius is computed from the stored values
    // and not from the held ones.
    const double k = std::min(SectionRadius(), double(kMostExtent));
    const int32_t ki = truncToInt(k);
    replace(r.regions[4], art.Ellipse(0, -h, ki, b, 0.2));
    // The section's front half: its points from the leftmost on, while they
    // lie left of the rightmost; none when the section is below a pixel.
    std::vector<ArtVpath> front;
    // The points are kept in a vector because they serve twice: as the visible front edge and as
    // the lower border of the dome.
    if (k >= 1) {
        ArtVpath* section = art.Ellipse(0, -h, ki, b, 0.2);
        const double widest = CountVpWidth(section);
        for (int32_t i = 0; section[i].code != ART_END && section[i].x < widest; ++i)
            front.push_back(section[i]);
        art.Delete(section);
    }
    PathWriter frontPath;
    for (size_t i = 0; i < front.size(); ++i)
        i == 0 ? frontPath.move(front[i].x, front[i].y) : frontPath.line(front[i].x, front[i].y);
    ArtVpath* half = frontPath.take();
    // The dome: the circle walked from its lowest part through the right
    // side, over the top and down the left side, the points above the plane.
    const float kf = float(k);
    ArtVpath* circle = art.Ellipse(0, 0, R, R, 0.2);
    const int32_t B = CountVp(circle);
    PathWriter dome;
    dome.move(kf, -h);
    // CountVp includes the end entry, which the walk also meets and the test below skips. With B =
    // 41, i runs from 10 to 51 and wraps at 41. Starting a quarter of the way round keeps the
    // points above the plane in one run from right to left; starting at the leftmost point would
    // split that run when the plane lies below the centre.
    for (int64_t i = B / 4; B > 0 && double(i) < 1.25 * B; ++i) {
        const ArtVpath& e = circle[i % B];
        if (e.code != ART_END && e.y < -h) dome.line(e.x, e.y);
    }
    dome.line(-kf, -h);
    // Closes the dome along the front of the section from left to right. Index 0 is skipped
    // because the line to -kf has already reached the leftmost point.
    for (size_t i = 1; i < front.size(); ++i)
        dome.line(front[i].x, front[i].y);
    dome.line(kf, -h);
    art.Delete(circle);
    replace(r.regions[1], dome.take());
    replace(r.regions[5], art.Ellipse(0, 0, 2, 2, 0.2));
    replace(r.regions[2], VisibleOutline(art, half, m_width, m_mode));
    replace(r.regions[0], VisibleOutline(art, r.regions[1].m_shape, m_width, m_mode));
    replace(r.regions[3], HiddenOutline(art, r.regions[4].m_shape, m_width));
    art.Delete(half);
}

void KpRoundSolid::planesPaths(SolidRecords r, CArt2D& art) {
    const KpArtPoint H = pointOf(m_ph);
    auto plane = [&](const KpArtPoint& P) {
        // The sum is made in 64 bits and then passes through float, so beyond 2^24 the corner is
        // rounded to what a float can hold: 16777217 becomes 16777216.
        const KpArtPoint far{truncToInt(double(float(int64_t(P.x) + H.x))), truncToInt(double(float(int64_t(P.y) + H.y)))};
        const KpArtPoint ring[4] = {P, {0, 0}, H, far};
        return FaceRing(ring, 4);
    };
    // The plane of m_pa is record 2 and that of m_pb is record 0; the colours and fill flags
    // follow the same pairing.
    replace(r.regions[2], plane(pointOf(m_pa)));
    replace(r.regions[0], plane(pointOf(m_pb)));
    replace(r.regions[1], VisibleOutline(art, r.regions[0].m_shape, m_width, m_mode));
    replace(r.regions[3], VisibleOutline(art, r.regions[2].m_shape, m_width, m_mode));
}

void KpRoundSolid::BuildRegionPaths(SolidRecords r, CArt2D& art) {
    // The builders index the records without checking, so a list shorter than the layout is left
    // untouched.
    if (r.regions.size() < size_t(RecordCount())) return;
    switch (m_kind) {
    case RoundKind::Cylinder:
    case RoundKind::Cone:
    case RoundKind::FrustumOfCone:
        ellipseSolidPaths(r, art);
        break;
    case RoundKind::Sphere:
        spherePaths(r, art);
        break;
    case RoundKind::HalfSphere:
        halfSpherePaths(r, art);
        break;
    case RoundKind::IntersectingPlanes:
        planesPaths(r, art);
        break;
    }
    // OutlineWidth never returns 0, so outline records stay recognisable and fill records keep
    // their 0.
    for (FillRegion& f : r.regions)
        if (f.m_outlineWidth != 0) f.m_outlineWidth = OutlineWidth(m_width);
}

void KpRoundSolid::SetFillRegions(SolidRecords r, bool) {
    // Slots left from an earlier call would still point at replaced shapes, so the list is emptied
    // before it is filled.
    for (int32_t i = 0; i < kFillPickSlots; ++i)
        r.pickSlots[i] = FillPickSlot{};
    auto slot = [&](int32_t i, size_t record, IColor* c) {
        if (record < r.regions.size()) r.pickSlots[i] = FillPickSlot{r.regions[record].m_shape, c};
    };
    switch (m_kind) {
    case RoundKind::Cylinder:
    case RoundKind::FrustumOfCone:
        slot(0, 0, m_color);
        slot(1, 2, m_color1);
        break;
    case RoundKind::Cone:
        slot(0, 0, m_color);
        if (m_coneHatch) slot(1, 3, m_color1);
        break;
    case RoundKind::Sphere:
    case RoundKind::HalfSphere:
        // Slot numbers differ from record numbers: slot 0 is the section ellipse in record 4, slot
        // 1 the circle or dome in record 1. RegionFillState and SetRegionFilled take the slot
        // number.
        slot(0, 4, m_c2);
        slot(1, 1, m_c1);
        break;
    case RoundKind::IntersectingPlanes:
        slot(0, 0, m_c1);
        slot(1, 2, m_c2);
        break;
    }
}

int32_t KpRoundSolid::RegionFillState(int32_t n, bool) const {
    switch (m_kind) {
    case RoundKind::Cylinder:
    case RoundKind::FrustumOfCone:
        return n == 0 ? m_isFill : n == 1 ? m_isfill1 : 0;
    case RoundKind::Cone:
        // Without the base fill the cone has a single face, so any n answers for the side.
        return m_coneHatch && n == 1 ? m_isfill1 : m_isFill;
    case RoundKind::Sphere:
    case RoundKind::HalfSphere:
        return n == 0 ? m_fill2 : n == 1 ? m_fill1 : 0;
    case RoundKind::IntersectingPlanes:
        return n == 0 ? m_fill1 : n == 1 ? m_fill2 : 0;
    }
    return 0;
}

// The mapping from n to flag has to match RegionFillState, or a face would report a different flag
// from the one just set. It changes the flag alone; RefreshFaces carries it to the records.
void KpRoundSolid::SetRegionFilled(int32_t n, int32_t value, bool) {
    switch (m_kind) {
    case RoundKind::Cylinder:
    case RoundKind::FrustumOfCone:
        if (n == 0) m_isFill = value;
        if (n == 1) m_isfill1 = value;
        break;
    case RoundKind::Cone:
        if (!m_coneHatch || n == 0) m_isFill = value;
        else if (n == 1) m_isfill1 = value;
        break;
    case RoundKind::Sphere:
    case RoundKind::HalfSphere:
        if (n == 0) m_fill2 = value;
        if (n == 1) m_fill1 = value;
        break;
    case RoundKind::IntersectingPlanes:
        if (n == 0) m_fill1 = value;
        if (n == 1) m_fill2 = value;
        break;
    }
}

// Copies the fill flags into the face records chosen in Init, addressed by record and not by pick
// slot. The spheres also get their colours assigned again.
void KpRoundSolid::RefreshFaces(SolidRecords r, bool) {
    auto set = [&](size_t record, int32_t flag, IColor* c = nullptr) {
        if (record >= r.regions.size()) return;
        r.regions[record].m_filled = flag != 0;
        if (c) r.regions[record].m_color = c;
    };
    switch (m_kind) {
    case RoundKind::Cylinder:
    case RoundKind::FrustumOfCone:
        set(0, m_isFill);
        set(2, m_isfill1);
        break;
    case RoundKind::Cone:
        set(0, m_isFill);
        if (m_coneHatch) set(3, m_isfill1);
        break;
    case RoundKind::Sphere:
    case RoundKind::HalfSphere:
        set(1, m_fill1, m_c1);
        set(4, m_fill2, m_c2);
        break;
    case RoundKind::IntersectingPlanes:
        set(0, m_fill1);
        set(2, m_fill2);
        break;
    }
}

// The write order is the stored format: colours, points for the planes, integers, then the extras.
// Loading changes just the values; handles and paths are untouched, and GeometryChanged notices a
// new shape afterwards.
void KpRoundSolid::Serialize(KpArchive& ar) {
    // The colours and integers in the order every copy has carried them,
    // then the fields such copies used to drop (the top or base fill flag,
    // the cone's base colour), which an older copy may lack.
    const bool planes = m_kind == RoundKind::IntersectingPlanes;
    IColor* first = sphereLike() || planes ? m_c1 : m_color;
    // The cone has no second colour in the first part; its base colour travels with the extras.
    IColor* second = m_kind == RoundKind::Cone ? nullptr : sphereLike() || planes ? m_c2 : m_color1;
    // One list of addresses drives both writing and reading, which keeps the two orders equal. A
    // cylinder has six entries: width, mode, m_a, m_b, m_h and m_isFill.
    std::vector<int32_t*> ints{&m_width, &m_mode};
    switch (m_kind) {
    case RoundKind::Cylinder:
    case RoundKind::Cone:
        ints.insert(ints.end(), {&m_a, &m_b, &m_h, &m_isFill});
        break;
    case RoundKind::FrustumOfCone:
        ints.insert(ints.end(), {&m_a0, &m_a1, &m_b0, &m_h, &m_isFill});
        break;
    case RoundKind::Sphere:
        ints.insert(ints.end(), {&m_r, &m_b, &m_fill1, &m_fill2});
        break;
    case RoundKind::HalfSphere:
        ints.insert(ints.end(), {&m_r, &m_b, &m_h, &m_fill1, &m_fill2});
        break;
    case RoundKind::IntersectingPlanes:
        ints.insert(ints.end(), {&m_fill1, &m_fill2});
        break;
    }
    const bool extras = m_kind == RoundKind::Cylinder || m_kind == RoundKind::Cone || m_kind == RoundKind::FrustumOfCone;
    IPoint* points[3] = {m_pa, m_pb, m_ph};
    if (ar.IsStoring()) {
        (first ? *first : IColor()).serialize(ar);
        if (second) second->serialize(ar);
        if (planes)
            for (IPoint* p : points)
                (p ? *p : IPoint()).serialize(ar);
        for (int32_t* v : ints)
            ar.writeI32(*v);
        if (extras) {
            if (m_kind == RoundKind::Cone) (m_color1 ? *m_color1 : IColor()).serialize(ar);
            ar.writeI32(m_isfill1);
        }
        return;
    }
    // Reading goes into local copies first, so an archive that ends early leaves the solid
    // unchanged instead of half loaded.
    IColor c1 = first ? *first : IColor(), c2 = second ? *second : IColor();
    c1.serialize(ar);
    if (second) c2.serialize(ar);
    IPoint p[3];
    if (planes)
        for (int i = 0; i < 3; ++i) {
            if (points[i]) p[i] = *points[i];
            p[i].serialize(ar);
        }
    std::vector<int32_t> read;
    for (size_t i = 0; i < ints.size(); ++i)
        read.push_back(ar.readI32());
    if (!ar.ok()) {
        qCWarning(kp::numerion::mathLog) << "solid archive cut short; the solid keeps its values";
        return;
    }
    if (first) *first = c1;
    if (second) *second = c2;
    for (int i = 0; planes && i < 3; ++i)
        if (points[i]) *points[i] = p[i];
    for (size_t i = 0; i < ints.size(); ++i)
        *ints[i] = read[i];
    // An archive that ends exactly here is complete without the extras, so it is accepted without
    // a warning and the present values stay.
    if (!extras || ar.remaining() == 0) return;
    IColor base = m_color1 ? *m_color1 : IColor();
    if (m_kind == RoundKind::Cone) base.serialize(ar);
    const int32_t fill1 = ar.readI32();
    // By now the first part has been applied; a failure here drops the base colour and the flag
    // together.
    if (!ar.ok()) {
        qCWarning(kp::numerion::mathLog) << "solid archive cut short after its first part; the rest keeps its values";
        return;
    }
    if (m_kind == RoundKind::Cone && m_color1) *m_color1 = base;
    m_isfill1 = fill1;
}

} // namespace kp::solids
