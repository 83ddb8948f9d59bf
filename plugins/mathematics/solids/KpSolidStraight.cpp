/*
 * Turns a solid's extents, angle and ratio into projected vertices, and from those into face
 * rings, edge outlines, handle positions and pick slots. Vertices is the common source: MinRect,
 * EdgePaths and BuildRegionPaths all start from it, so they agree on vertex numbering. The class
 * keeps the parameters and colour objects, while the region records, handle lists and origin
 * belong to the item and arrive as SolidRecords. A drag goes through SetControl, applyRow and
 * grabbedStep, which share m_grab, then placeHandle stores the moved points. Init must run before
 * drawing and Release before destruction, since the destructor has no records to clear.
 */
#include "plugins/mathematics/solids/KpSolidStraight.h"

#include "plugins/mathematics/framework/KpMathLog.h"

#include <libart_lgpl/art_misc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kp::solids {

using kp::art::truncToInt;

namespace {
void setColor(IColor* c, int r, int g, int b, int a) {
    if (!c) return;
    c->setr(r);
    c->setg(g);
    c->setb(b);
    c->seta(a);
}
} // namespace

KpStraightSolid::KpStraightSolid(StraightKind kind) : m_kind(kind) { resetValues(); }

// Leaves the colour objects, m_box and m_saved alone. Init clears the last two itself and reuses
// colours that already exist.
void KpStraightSolid::resetValues() {
    m_width = 1;
    m_mode = 0;
    m_mw = m_kind == StraightKind::Prism ? 150 : 100;
    m_mh = m_mz = 100;
    m_scale = 0.5;
    std::fill(std::begin(m_fill), std::end(m_fill), 0);
    m_angle = 0;
    m_grab = Grab{};
}

// Gives back no colours: that needs the item's records, so the owner calls Release first, as
// KpStraightSolidArt does in its destructor.
KpStraightSolid::~KpStraightSolid() = default;

// Faces come first, then one record for visible and one for hidden edges: 5 + 2 for the pyramid, 6
// + 2 for the cube and frustum. The prism has two further records, 8 and 9, which Init and
// BuildRegionPaths size or check for but do not fill.
int32_t KpStraightSolid::RecordCount() const {
    switch (m_kind) {
    case StraightKind::Pyramid:
        return 7;
    case StraightKind::Prism:
        return 10;
    default:
        return 8;
    }
}

bool KpStraightSolid::Init(CArtInnerObj* owner, SolidRecords r) {
    resetValues();
    const int32_t colours = m_kind == StraightKind::Pyramid ? 1 : 6;
    for (int32_t i = 0; i < colours; ++i) {
        // Created only when absent, so a second Init resets the existing objects instead of
        // leaking them.
        if (!m_color[i]) m_color[i] = static_cast<IColor*>(ValueManager().CreateValue(owner, kp::numerion::kValueColor));
        setColor(m_color[i], 0, 0, 255, 143);
    }
    if (!m_lineColor) m_lineColor = static_cast<IColor*>(ValueManager().CreateValue(owner, kp::numerion::kValueColor));
    setColor(m_lineColor, 0, 0, 0, 255);
    if (r.regions.size() < size_t(RecordCount())) r.regions.resize(size_t(RecordCount()));
    for (int32_t i = 0; i < FaceCount(); ++i) {
        FillRegion& face = r.regions[size_t(i)];
        face.m_color = m_color[faceColorIndex(i, true)];
        face.m_outlineWidth = 0;
        face.m_conditional = true;
        face.m_filled = false;
    }
    for (int32_t i : {VisibleRecord(), HiddenRecord()}) {
        r.regions[size_t(i)].m_color = m_lineColor;
        r.regions[size_t(i)].m_outlineWidth = m_width;
    }
    m_box = KpArtRect{};
    // The blank snapshot has width -1 while m_width is 1, so the first GeometryChanged after Init
    // reports a change and the shapes get built.
    m_saved = Saved{};
    SetControl(r, CArtInnerObj::HandleRotateCenter, 0, 0);
    return true;
}

// Clears every record and pick slot naming one of this solid's colours before the colours are
// given back; the other order would leave them pointing at released objects. Colours from
// elsewhere stay in their records.
void KpStraightSolid::Release(SolidRecords r) {
    std::vector<IColor*> mine(std::begin(m_color), std::end(m_color));
    mine.push_back(m_lineColor);
    for (FillRegion& region : r.regions)
        if (std::find(mine.begin(), mine.end(), region.m_color) != mine.end()) region.m_color = nullptr;
    for (int32_t i = 0; i < kFillPickSlots; ++i)
        if (std::find(mine.begin(), mine.end(), r.pickSlots[i].m_color) != mine.end()) r.pickSlots[i] = FillPickSlot{};
    for (IColor*& c : m_color) {
        ValueManager().ReleaseValue(c);
        c = nullptr;
    }
    ValueManager().ReleaseValue(m_lineColor);
    m_lineColor = nullptr;
}

// Base corners run round the rectangle, so neighbours in the list share an edge: a = b = 100 gives
// (-50,-50), (50,-50), (50,50), (-50,50) before projection. Top corner 4 + i stands over base
// corner i. With ratio 0.5 the frustum's top corners lie at 25 from the axis; prism and cube use
// ratio 1.
int32_t KpStraightSolid::Vertices(KpArtPoint out[8]) const {
    const double ha = m_mw * 0.5, hb = extentB() * 0.5, h = extentH();
    const double u[4] = {-ha, ha, ha, -ha}, v[4] = {-hb, -hb, hb, hb};
    for (int i = 0; i < 4; ++i)
        out[i] = SolidProject(u[i], v[i], 0, m_angle);
    if (m_kind == StraightKind::Pyramid) {
        out[4] = SolidProject(0, 0, h, m_angle);
        return 5;
    }
    const double s = ratio();
    const double su = s * ha, sv = s * hb;
    const double tu[4] = {-su, su, su, -su}, tv[4] = {-sv, -sv, sv, sv};
    for (int i = 0; i < 4; ++i)
        out[4 + i] = SolidProject(tu[i], tv[i], h, m_angle);
    return 8;
}

// Gives an offset from the creation point, not an absolute position. The cube's handle 1 is its
// rotate handle and sits on a base corner, where the other kinds have handle 3.
bool KpStraightSolid::HandleOffset(int32_t n, KpArtPoint* out) const {
    const double ha = m_mw * 0.5, hb = extentB() * 0.5;
    if (m_kind == StraightKind::Cube) {
        if (n == 0) *out = SolidProject(ha, 0, 0, m_angle);
        else if (n == 1) *out = SolidProject(ha, ha, 0, m_angle);
        else return false;
        return true;
    }
    switch (n) {
    case 0:
        *out = SolidProject(ha, 0, 0, m_angle);
        return true;
    case 1:
        *out = SolidProject(0, hb, 0, m_angle);
        return true;
    case 2:
        *out = SolidProject(0, 0, extentH(), m_angle);
        return true;
    case 3:
        *out = SolidProject(ha, hb, 0, m_angle);
        return true;
    default:
        return false;
    }
}

// Turns the offset into a stored position by adding the origin. An n without a handle returns
// before the lists are indexed, and lists that are too short are grown first.
void KpStraightSolid::placeHandle(SolidRecords r, int32_t n) {
    KpArtPoint p;
    if (!HandleOffset(n, &p)) return;
    if (r.controlX.size() <= n || r.controlY.size() <= n) {
        r.controlX.resize(ControlCount(), 0);
        r.controlY.resize(ControlCount(), 0);
    }
    r.controlX[n] = truncToInt(double(r.originX) + p.x);
    r.controlY[n] = truncToInt(double(r.originY) + p.y);
}

// Ties a handle to the field it drives. The pointer's identity matters: applyRow compares it with
// &m_angle and &m_mz to choose the rule.
int32_t* KpStraightSolid::rowParameter(int32_t n) {
    if (m_kind == StraightKind::Cube) return n == 0 ? &m_mw : n == 1 ? &m_angle : nullptr;
    switch (n) {
    case 0:
        return &m_mw;
    case 1:
        return &m_mh;
    case 2:
        return &m_mz;
    case 3:
        return &m_angle;
    default:
        return nullptr;
    }
}

void KpStraightSolid::grabPoint(SolidRecords r, int32_t n, KpArtPoint* at) const {
    // Where a drag of the stored handle begins: its stored position less the
    // creation point, as the item's adjuster hands it over.
    if (r.controlX.size() > n && r.controlY.size() > n) {
        *at = {ClampedSum(r.controlX[n], 0, truncToInt(r.originX)), ClampedSum(r.controlY[n], 0, truncToInt(r.originY))};
        return;
    }
    // Nothing is stored for this handle yet, so the drag starts from the computed point.
    HandleOffset(n, at);
}

// Works on y = -h, as a drag does: h = 80 gives y = -80 and m_mz = 80. Zero or negative h leaves
// the height unchanged. The grab is dropped so that a drag under way does not continue from the
// old height.
void KpStraightSolid::PutHeight(SolidRecords r, int32_t h) {
    const int32_t y = ClampedSum(0, 0, h);
    if (m_kind == StraightKind::Cube) return;
    m_grab.handle = -1;
    if (y < 0) m_mz = ClampedSum(0, 0, y);
    placeHandle(r, 2);
    if (m_kind != StraightKind::Pyramid)
        for (int32_t i = 0; i < ControlCount(); ++i)
            placeHandle(r, i);
}

// Adds the change of the rule since the grab to the value at the grab. Stored handles are whole
// numbers, so the rule there may not equal the parameter: with value 100, a rule of 98 at the grab
// and 118 now give 120. Measuring from the grab, not from the previous step, keeps rounding from
// adding up.
int32_t KpStraightSolid::grabbedStep(SolidRecords r, int32_t n, int32_t x, int32_t y, int32_t& param, bool rotate) {
    if (m_grab.handle != n || param != m_grab.lastSet) {
        m_grab.handle = n;
        m_grab.value = param;
        grabPoint(r, n, &m_grab.at);
    }
    // Both calls of RotateRule take the angle at the grab, so their difference depends on the two
    // points only.
    const int32_t now = rotate ? RotateRule(x, y, m_grab.value) : LengthRule(x, y);
    const int32_t then = rotate ? RotateRule(m_grab.at.x, m_grab.at.y, m_grab.value) : LengthRule(m_grab.at.x, m_grab.at.y);
    param = ClampedSum(m_grab.value, now, then);
    m_grab.lastSet = param;
    return param;
}

void KpStraightSolid::BeginHandleDrag(SolidRecords r, int32_t n) {
    int32_t* param = rowParameter(n);
    if (!param) return;
    m_grab.handle = n;
    grabPoint(r, n, &m_grab.at);
    m_grab.value = m_grab.lastSet = *param;
}

bool KpStraightSolid::applyRow(SolidRecords r, int32_t n, int32_t x, int32_t y) {
    int32_t* param = rowParameter(n);
    if (!param) return false;
    const bool rotate = param == &m_angle;
    if (param == &m_mz) {
        // The height follows the drag point itself (h = -y above the base
        // centre), once the handle has left the point where it was grabbed.
        if (m_grab.handle != n || m_mz != m_grab.lastSet) {
            m_grab.handle = n;
            grabPoint(r, n, &m_grab.at);
            m_grab.value = m_grab.lastSet = m_mz;
        }
        // For y = -120 the height becomes 120. On or below the base centre (y >= 0) the last
        // height stays.
        if ((x != m_grab.at.x || y != m_grab.at.y) && y < 0) m_mz = ClampedSum(0, 0, y);
        m_grab.lastSet = m_mz;
        return true;
    }
    grabbedStep(r, n, x, y, *param, rotate);
    return true;
}

void KpStraightSolid::SetControl(SolidRecords r, int32_t n, int32_t x, int32_t y) {
    // Only the origin moves here; stored handles keep their positions until a HandleRotateCenter
    // call places them again.
    if (n == CArtInnerObj::HandleCenter) {
        r.originX = float(x);
        r.originY = float(y);
        m_grab.handle = -1;
        return;
    }
    if (n == CArtInnerObj::HandleRotateCenter) {
        m_grab.handle = -1;
        for (int32_t i = 0; i < ControlCount(); ++i)
            placeHandle(r, i);
        return;
    }
    const bool row = applyRow(r, n, x, y);
    if (m_kind != StraightKind::Pyramid) {
        for (int32_t i = 0; i < ControlCount(); ++i)
            placeHandle(r, i);
        return;
    }
    if (!row) return;
    // Handles whose solid point depends on the dragged parameter. Handle 3 lies at (a/2, b/2), so
    // it follows both 0 and 1; the apex is on the axis, so turning leaves handle 2 in place.
    // Indexing by n is valid because applyRow returned true only for 0 to 3.
    static constexpr int32_t kMoved[4][4] = {{0, 3, -1, -1}, {1, 3, -1, -1}, {2, -1, -1, -1}, {0, 1, 3, -1}};
    for (int32_t i : kMoved[n])
        if (i >= 0) placeHandle(r, i);
}

KpArtRect KpStraightSolid::MinRect() {
    KpArtPoint v[8];
    // v is passed as a pointer, so the order in which the two arguments are evaluated does not
    // matter: Vertices has filled the array before OutlineBox runs.
    m_box = OutlineBox(v, Vertices(v));
    return m_box;
}

// Each row walks round its face, so consecutive vertices share an edge; another order would give a
// self-crossing ring. A -1 ends the pyramid's triangles, which return 3.
int32_t KpStraightSolid::faceVertices(int32_t face, int32_t out[4]) const {
    static constexpr int32_t kPyramid[5][4] = {{0, 1, 2, 3}, {0, 4, 3, -1}, {0, 4, 1, -1}, {1, 4, 2, -1}, {3, 4, 2, -1}};
    static constexpr int32_t kBox[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 5, 1}, {0, 4, 7, 3}, {1, 5, 6, 2}, {3, 7, 6, 2}};
    const int32_t* row = m_kind == StraightKind::Pyramid ? kPyramid[face] : kBox[face];
    int32_t n = 0;
    for (int32_t i = 0; i < 4 && row[i] >= 0; ++i)
        out[n++] = row[i];
    return n;
}

// With k the back base corner, the three edges meeting there are hidden and k + 2 is the corner
// opposite. Indices wrap modulo 4: k = 3 makes P(k + 2) corner 1. The lists cover every edge once,
// 5 + 3 for the pyramid and 9 + 3 for the others. The caller frees both paths.
void KpStraightSolid::EdgePaths(ArtVpath** visible, ArtVpath** hidden) const {
    KpArtPoint v[8];
    Vertices(v);
    const int32_t k = BackCorner(v);
    auto P = [&](int32_t i) { return v[i % 4]; };
    if (m_kind == StraightKind::Pyramid) {
        const KpArtPoint apex = v[4];
        const Segment shown[5] = {{P(k + 2), P(k + 1)}, {P(k + 2), P(k + 3)}, {P(k + 2), apex}, {P(k + 1), apex}, {P(k + 3), apex}};
        const Segment behind[3] = {{P(k), P(k + 1)}, {P(k), P(k + 3)}, {P(k), apex}};
        *visible = SegmentPath(shown, 5);
        *hidden = SegmentPath(behind, 3);
    } else {
        auto T = [&](int32_t i) { return v[4 + i % 4]; };
        const Segment shown[9] = {{P(k + 2), P(k + 1)}, {P(k + 2), P(k + 3)}, {T(0), T(1)},
                                  {P(k + 2), T(k + 2)}, {P(k + 1), T(k + 1)}, {P(k + 3), T(k + 3)},
                                  {T(3), T(0)},         {T(2), T(3)},         {T(1), T(2)}};
        const Segment behind[3] = {{P(k), P(k + 1)}, {P(k), P(k + 3)}, {P(k), T(k)}};
        *visible = SegmentPath(shown, 9);
        *hidden = SegmentPath(behind, 3);
    }
}

void KpStraightSolid::BuildRegionPaths(SolidRecords r, CArt2D& art) {
    // With too few records nothing is touched, so the old shapes stay.
    if (r.regions.size() < size_t(RecordCount())) return;
    KpArtPoint v[8];
    Vertices(v);
    for (int32_t f = 0; f < FaceCount(); ++f) {
        int32_t idx[4];
        const int32_t n = faceVertices(f, idx);
        KpArtPoint ring[4];
        for (int32_t i = 0; i < n; ++i)
            ring[i] = v[idx[i]];
        FillRegion& face = r.regions[size_t(f)];
        // The record owns its shape, so the old one is freed before the pointer is replaced.
        std::free(face.m_shape);
        face.m_shape = FaceRing(ring, n);
    }
    ArtVpath* visible = nullptr;
    ArtVpath* hidden = nullptr;
    EdgePaths(&visible, &hidden);
    FillRegion& shownRecord = r.regions[size_t(VisibleRecord())];
    FillRegion& hiddenRecord = r.regions[size_t(HiddenRecord())];
    std::free(shownRecord.m_shape);
    std::free(hiddenRecord.m_shape);
    shownRecord.m_shape = VisibleOutline(art, visible, m_width, m_mode);
    hiddenRecord.m_shape = HiddenOutline(art, hidden, m_width);
    shownRecord.m_outlineWidth = hiddenRecord.m_outlineWidth = OutlineWidth(m_width);
    // These paths were only input for the outlines kept in the records.
    art_free(visible);
    art_free(hidden);
}

// Asking consumes the change: the snapshot is updated, so a second call returns false. A caller
// that gets true has to rebuild then. The ratio enters through ratio(), so m_scale counts for the
// frustum only.
bool KpStraightSolid::GeometryChanged() {
    const Saved now{m_width, m_mode, m_mw, m_mh, m_mz, m_angle, ratio()};
    const bool same = now.width == m_saved.width && now.mode == m_saved.mode && now.a == m_saved.a &&
                      now.b == m_saved.b && now.h == m_saved.h && now.angle == m_saved.angle && now.s == m_saved.s;
    if (same) return false;
    m_saved = now;
    return true;
}

int32_t KpStraightSolid::faceColorIndex(int32_t face, bool extendHatch) const {
    if (m_kind == StraightKind::Pyramid || !extendHatch) return 0;
    return face;
}

// Run this after BuildRegionPaths, which replaces the shape pointers; slots filled earlier would
// not name the new shapes. Slots beyond the last face are emptied.
void KpStraightSolid::SetFillRegions(SolidRecords r, bool extendHatch) {
    for (int32_t i = 0; i < kFillPickSlots; ++i) {
        if (i < FaceCount() && size_t(i) < r.regions.size())
            r.pickSlots[i] = FillPickSlot{r.regions[size_t(i)].m_shape, m_color[faceColorIndex(i, extendHatch)]};
        else
            r.pickSlots[i] = FillPickSlot{};
    }
}

// An n outside 0 to 5 reads the first flag, whereas SetRegionFilled ignores such an n while the
// extended hatch is on.
int32_t KpStraightSolid::RegionFillState(int32_t n, bool extendHatch) const {
    if (m_kind != StraightKind::Pyramid && extendHatch && n >= 0 && n < 6) return m_fill[n];
    return m_fill[0];
}

void KpStraightSolid::SetRegionFilled(int32_t n, int32_t value, bool extendHatch) {
    if (m_kind == StraightKind::Pyramid || !extendHatch) {
        m_fill[0] = value;
        return;
    }
    if (n >= 0 && n < 6) m_fill[n] = value;
}

void KpStraightSolid::RefreshFaces(SolidRecords r, bool extendHatch) {
    for (int32_t i = 0; i < FaceCount() && size_t(i) < r.regions.size(); ++i) {
        FillRegion& face = r.regions[size_t(i)];
        const int32_t c = faceColorIndex(i, extendHatch);
        face.m_color = m_color[c];
        // c is either 0 or i, so without the extended hatch all faces share the first flag and
        // colour.
        face.m_filled = (c == 0 ? m_fill[0] : m_fill[i]) != 0;
    }
}

// Reading must mirror the storing order exactly. The frustum writes -1 ahead of its width to
// announce the ratio at the end; without that marker the first number is the width and m_scale
// stays. Only the first face colour and fill flag are archived.
void KpStraightSolid::Serialize(KpArchive& ar) {
    const bool frustum = m_kind == StraightKind::FrustumOfPrism;
    const bool cube = m_kind == StraightKind::Cube;
    if (ar.IsStoring()) {
        IColor face = m_color[0] ? *m_color[0] : IColor();
        face.serialize(ar);
        if (frustum) ar.writeI32(-1);
        ar.writeI32(m_width);
        ar.writeI32(m_mode);
        ar.writeI32(m_mw);
        if (!cube) {
            ar.writeI32(m_mh);
            ar.writeI32(m_mz);
        }
        ar.writeI32(m_fill[0]);
        ar.writeI32(m_angle);
        if (frustum) ar.writeDouble(m_scale);
        return;
    }
    IColor face = m_color[0] ? *m_color[0] : IColor();
    face.serialize(ar);
    int32_t first = ar.readI32();
    const bool withRatio = frustum && first == -1;
    if (withRatio) first = ar.readI32();
    // Declarators are evaluated left to right, so the reads happen in archive order. Everything
    // goes into locals first, and a short archive changes no field.
    const int32_t width = first, mode = ar.readI32(), a = ar.readI32();
    const int32_t b = cube ? m_mh : ar.readI32();
    const int32_t h = cube ? m_mz : ar.readI32();
    const int32_t fill = ar.readI32(), angle = ar.readI32();
    double s = m_scale;
    if (withRatio) s = ar.readDouble();
    if (!ar.ok()) {
        qCWarning(kp::numerion::mathLog) << "solid archive cut short; the solid keeps its values";
        return;
    }
    // A NaN ratio would never equal its snapshot, so GeometryChanged would report a change on
    // every call.
    if (!std::isfinite(s)) {
        qCWarning(kp::numerion::mathLog) << "solid archive with a ratio that is not a number; the ratio stays";
        s = m_scale;
    }
    if (m_color[0]) *m_color[0] = face;
    m_width = width;
    m_mode = mode;
    m_mw = a;
    m_mh = b;
    m_mz = h;
    m_fill[0] = fill;
    m_angle = angle;
    m_scale = s;
    // The parameters were replaced, so the next drag has to grab afresh.
    m_grab.handle = -1;
}

} // namespace kp::solids
