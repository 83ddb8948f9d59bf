/*
 * Implements the canvas items for the tetrahedron and the three multi-surface solids, with the
 * property tables and path builders they use. Each item turns its points into polygons, which
 * become the face and edge shapes of its fill records; handles are published separately as offset
 * plus origin. The tetrahedron keeps its corners in point value objects, whereas the multi-surface
 * items keep all geometry in m_solid and use their two point objects only to carry handles to and
 * from XML. Creating runs CreateStart, CreateDrag, CreateEnd, with m_solid.m_rect handed from one
 * to the next.
 */
#include "plugins/mathematics/solids/items/KpMath3DLaterSolids.h"

#include "helpers/KpHelperString.h"
#include "helpers/KpHelperXml.h"
#include "plugins/mathematics/framework/KpMathLog.h"
#include "plugins/mathematics/framework/KpMathRoutines.h"
#include "plugins/mathematics/shell/KpMathElementProxy.h"

#include <cmath>
#include <cstdlib>
#include <limits>


namespace kp::solids {

namespace {

// The side count must stay the last row: LaterSolidPropertyMap leaves it out for solids without
// sides by shortening the span by one.
const LaterSolidMapEntry kMap[] = {
    {u"_cx", DISPID_UNKNOWN},
    {u"_cy", DISPID_UNKNOWN},
    {u"RectLeft", 4000},
    {u"RectTop", 4001},
    {u"RotateAngle", 4002},
    {u"XScale", 4003},
    {u"YScale", 4004},
    {u"Visiable", 6000},
    {u"LockIn", 6001},
    {u"InfiniteClone", 6002},
    {u"画线模式", 5201},
    {u"填充颜色", 5202},
    {u"是否填充", 5203},
    {u"线的颜色", 5204},
    {u"边的数量", 5205},
};

// Both tables are indexed by the line mode, 0 to 3. Another mode needs an entry in each, a wider
// range check in the two functions that read them, and a higher loop limit in
// LaterSolidPredefinedStrings.
const char* const kCaptions[] = {"Solid", "Dash", "Dot", "Dash dot"};
const char* const kStoredTexts[] = {"实心", "长点划", "点", "点划"};

const struct {
    DISPID dispid;
    const char* name;
} kDisplayNames[] = {
    {5201, "Line style"}, {5202, "Fill color"}, {5203, "Filled"}, {5204, "Color"}, {5205, "Base line Quantity"},
};

} // namespace

std::span<const LaterSolidMapEntry> LaterSolidPropertyMap(bool withSides) {
    return std::span<const LaterSolidMapEntry>(kMap, std::size(kMap) - (withSides ? 0 : 1));
}

QString LaterSolidLineModeText(int32_t mode) {
    if (mode < 0 || mode > 3) return {};
    return QString::fromUtf8(kStoredTexts[mode]);
}

// Looks the caption up in the current language on every call, which is why the get_Name methods
// ask again instead of returning the name set at construction.
QString LaterSolidName(int32_t toolId) {
    return kp::numerion::MathCaption(toolId, kp::numerion::MathCaptionLanguage());
}

QString LaterSolidLineModeCaption(int32_t mode) {
    if (mode < 0 || mode > 3) return {};
    return QString::fromLatin1(kCaptions[mode]);
}

// The side count's id fails like an unknown one when the solid has no sides, in step with the
// shortened property map. On failure *name is left as it was.
HRESULT LaterSolidDisplayName(bool withSides, DISPID dispid, QString* name) {
    if (!name) return E_POINTER;
    for (const auto& row : kDisplayNames) {
        if (row.dispid != dispid || (row.dispid == 5205 && !withSides)) continue;
        *name = QString::fromLatin1(row.name);
        return S_OK;
    }
    return E_FAIL;
}

// Each cookie is the mode number itself, so the cookie at a caption's position is the value to
// store for it. The lists are cleared only once the id is accepted; other ids leave them
// untouched.
HRESULT LaterSolidPredefinedStrings(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies) {
    if (!strings || !cookies) return E_POINTER;
    if (dispid != 5201) return E_NOTIMPL;
    strings->elems.clear();
    cookies->elems.clear();
    for (DWORD i = 0; i < 4; ++i) {
        strings->elems << LaterSolidLineModeCaption(int32_t(i));
        cookies->elems << i;
    }
    return S_OK;
}

// Joins the polylines into one malloc'd path that the caller owns. Two segments and a closed
// triangle of four points take 2 + 2 + 4 entries plus the end mark, 9 in all. An empty list gives
// a path holding just the end mark.
ArtVpath* PolylinesPath(const QList<QPolygonF>& lines) {
    qsizetype count = 1;
    for (const QPolygonF& line : lines)
        if (line.size() >= 2) count += line.size();
    auto* path = static_cast<ArtVpath*>(std::malloc(sizeof(ArtVpath) * size_t(count)));
    if (!path) return nullptr;
    qsizetype k = 0;
    for (const QPolygonF& line : lines) {
        // Must skip exactly the lines the counting loop skipped, or the writes would not match the
        // allocated size.
        if (line.size() < 2) continue;
        for (qsizetype i = 0; i < line.size(); ++i)
            path[k++] = ArtVpath{i == 0 ? ART_MOVETO_OPEN : ART_LINETO, line[i].x(), line[i].y()};
    }
    path[k] = ArtVpath{ART_END, 0, 0};
    return path;
}

// Starts with ART_MOVETO, which in libart marks a closed subpath, so the ring is expected to
// repeat its first point at the end, as the rings from TetraFaces do. The block is malloc'd and
// the caller owns it.
ArtVpath* RingsPath(const QPolygonF& ring) {
    auto* path = static_cast<ArtVpath*>(std::malloc(sizeof(ArtVpath) * size_t(ring.size() + 1)));
    if (!path) return nullptr;
    for (qsizetype i = 0; i < ring.size(); ++i)
        path[i] = ArtVpath{i == 0 ? ART_MOVETO : ART_LINETO, ring[i].x(), ring[i].y()};
    path[ring.size()] = ArtVpath{ART_END, 0, 0};
    return path;
}

} // namespace kp::solids

using kp::solids::MultiSurfaceKind;

// --- the tetrahedron ------------------------------------------------------------------------------

CKpMath3DTetrahedral::CKpMath3DTetrahedral() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = kp::solids::LaterSolidName(33921);
    InitArt();
}

// In a destructor a virtual call does not reach a more derived class, so this runs the
// releaseObject seen from this class.
CKpMath3DTetrahedral::~CKpMath3DTetrahedral() { releaseObject(); }

bool CKpMath3DTetrahedral::initObject() {
    CArtInnerObj::initObject();
    m_width = 1;
    m_mode = 0;
    m_fill = 0;
    // Width 1 against a copy of -1 makes IsGeometryChanged true until UpdateFillRegions has run
    // once.
    m_widthCopy = -1;
    m_modeCopy = 0;
    m_cornerCopy = {};
    const kp::solids::TetraCorners corners = kp::solids::DefaultTetraCorners();
    for (int32_t i = 0; i < 4; ++i) {
        // Points that exist already are kept and only moved back to the default corners, so
        // running this again creates no second set.
        if (!m_corner[i]) m_corner[i] = CreatePointValue();
        SetCorner(i, corners[size_t(i)]);
    }
    initRegions(RegionCount, Faces);
    // Publishes the four handles, which needs the corners set above. The bounds are brought up to
    // date last.
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return true;
}

// Pointers are nulled as they are given back, so a later call cannot release the same point twice
// and initObject can create new ones.
void CKpMath3DTetrahedral::releaseObject() {
    for (IPoint*& p : m_corner) {
        ValueManager().ReleaseValue(p);
        p = nullptr;
    }
    ReleaseFillData();
    m_fillColor = m_lineColor = nullptr;
}

// Takes a copy of all four corners, so one build works on a fixed set and the same set can be kept
// for comparison in m_cornerCopy.
kp::solids::TetraCorners CKpMath3DTetrahedral::Corners() const {
    kp::solids::TetraCorners c{};
    for (int32_t i = 0; i < 4; ++i)
        c[size_t(i)] = kp::plane::RawPoint(m_corner[i]);
    return c;
}

void CKpMath3DTetrahedral::SetCorner(int32_t n, const QPoint& p) { kp::plane::SetRawPoint(m_corner[n], p); }

// Stores the handle's position on the canvas: corner (140, 0) with the origin at (300, 200) is
// published as (440, 200). The sum is formed in double and then brought back to an integer. Handle
// lists with fewer than four entries are left alone.
void CKpMath3DTetrahedral::publish(int32_t n) {
    if (n < 0 || n >= 4 || m_controlX.size() < 4 || m_controlY.size() < 4) return;
    const QPoint p = kp::plane::RawPoint(m_corner[n]);
    m_controlX[n] = kp::plane::TruncClamp(p.x() + double(m_originX));
    m_controlY[n] = kp::plane::TruncClamp(p.y() + double(m_originY));
}

// x and y are offsets from the origin, the same form in which the corners are kept; publish adds
// the origin. A corner moves alone, so only its own handle is published again.
void CKpMath3DTetrahedral::setControlEvent(int32_t n, int32_t x, int32_t y) {
    if (n >= 0 && n < 4) {
        SetCorner(n, QPoint(x, y));
        publish(n);
    } else if (n == HandleRotateCenter) {
        for (int32_t i = 0; i < 4; ++i)
            publish(i);
    }
    // The move handle and every other handle change nothing.
}

// Answers with the offset and not the published position, so what is read here can be passed back
// to setControlEvent unchanged.
void CKpMath3DTetrahedral::getControlEvent(int32_t n, int32_t* x, int32_t* y) {
    if (n >= 0 && n < 4) {
        const QPoint p = kp::plane::RawPoint(m_corner[n]);
        if (x) *x = p.x();
        if (y) *y = p.y();
        return;
    }
    Discipline::getControlEvent(n, x, y);
}

// Box of the corners with a margin of 5 on each side: the default corners span 0 to 250 by 0 to
// 240, which gives (-5, -5, 255, 245). The limits are held in 64 bits so that adding the margin
// cannot overflow before the result is clamped.
KpArtRect CKpMath3DTetrahedral::getMinRect() {
    const kp::solids::TetraCorners c = Corners();
    int64_t left = c[0].x(), top = c[0].y(), right = left, bottom = top;
    for (const QPoint& p : c) {
        left = std::min<int64_t>(left, p.x());
        top = std::min<int64_t>(top, p.y());
        right = std::max<int64_t>(right, p.x());
        bottom = std::max<int64_t>(bottom, p.y());
    }
    m_minRect = KpArtRect{kp::solids::ClampedSum(left, -5), kp::solids::ClampedSum(top, -5),
                          kp::solids::ClampedSum(right, 5), kp::solids::ClampedSum(bottom, 5)};
    return m_minRect;
}

// Only compares. The copies are renewed in UpdateFillRegions, so this stays true until the shapes
// have really been rebuilt.
bool CKpMath3DTetrahedral::IsGeometryChanged() {
    return m_width != m_widthCopy || m_mode != m_modeCopy || Corners() != m_cornerCopy;
}

// Clearing comes first because edge shapes are set only when an edge rule applied; otherwise the
// edges of the previous corners would stay beside the new faces.
void CKpMath3DTetrahedral::UpdateFillRegions() {
    ClearFillRegionBuffers();
    const kp::solids::TetraCorners c = Corners();
    setFaceShapes(kp::solids::TetraFaces(c));
    m_edges = kp::solids::BuildTetraEdges(c);
    if (m_edges.found) setEdgeShapes(VisibleEdges, HiddenEdges, m_edges.visible, m_edges.hidden);
    m_widthCopy = m_width;
    m_modeCopy = m_mode;
    m_cornerCopy = c;
}

HRESULT CKpMath3DTetrahedral::get_Name(QString* name) {
    if (!name) return E_POINTER;
    m_name = kp::solids::LaterSolidName(33921);
    *name = m_name;
    return S_OK;
}

// The default passed with each attribute is the one ItemFromXmlElement passes for the same name.
// Change them in pairs, along with the names.
HRESULT CKpMath3DTetrahedral::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                               SaveFileOption o) {
    Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    using namespace KpHelperXml;
    kp::plane::WriteColorChild(d, e, "ArtObj_FillColor", m_fillColor);
    kp::plane::WriteColorChild(d, e, "ArtObj_LineColor", m_lineColor);
    const char* const names[4] = {"ArtObj_Point1", "ArtObj_Point2", "ArtObj_Point3", "ArtObj_Point4"};
    for (int32_t i = 0; i < 4; ++i)
        kp::plane::WritePointChild(d, e, names[i], m_corner[i]);
    SetAttrInt(e, "ArtObj_Width", m_width, -1);
    SetAttrInt(e, "ArtObj_Mode", m_mode, -1);
    SetAttrInt(e, "ArtObj_Fill", m_fill, -1);
    return S_OK;
}

HRESULT CKpMath3DTetrahedral::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                 LoadFileOption o) {
    // When the base class answers S_FALSE or there is no element, the item keeps its present
    // values and S_OK is still returned.
    if (Discipline::ItemFromXmlElement(d, e, o) == S_FALSE || e.isNull()) return S_OK;
    kp::plane::ReadColorChild(d, e, "ArtObj_FillColor", m_fillColor);
    kp::plane::ReadColorChild(d, e, "ArtObj_LineColor", m_lineColor);
    const char* const names[4] = {"ArtObj_Point1", "ArtObj_Point2", "ArtObj_Point3", "ArtObj_Point4"};
    for (int32_t i = 0; i < 4; ++i)
        kp::plane::ReadPointChild(d, e, names[i], m_corner[i]);
    m_width = kp::plane::ReadInt(e, "ArtObj_Width", -1);
    m_mode = kp::plane::ReadInt(e, "ArtObj_Mode", -1);
    m_fill = kp::plane::ReadInt(e, "ArtObj_Fill", -1);
    // The handles and bounds are derived from the corners, so they are refreshed only after all
    // points have been read.
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return S_OK;
}

// --- the multi-surface solids ---------------------------------------------------------------------

#define KP_MULTI_SURFACE_BODY(Class)                                                                                 \
    Class::Class() {                                                                                                 \
        m_typeName = QString::fromUtf16(kTypeName);                                                                  \
        m_name = kp::solids::LaterSolidName(kToolId);                                                                     \
        InitArt();                                                                                                   \
    }                                                                                                                \
    Class::~Class() { releaseObject(); }
// Each use writes a constructor, which sets the names and then calls InitArt, and a destructor
// that calls releaseObject. The type name and tool id come from the class itself, so a class used
// here has to provide kTypeName and kToolId.
KP_MULTI_SURFACE_BODY(CKpMath3DMultiSurfacePyramid)
KP_MULTI_SURFACE_BODY(CKpMath3DMultiSurfacePrism)
KP_MULTI_SURFACE_BODY(CKpMath3DMultiSurfaceFrustumofPrism)
#undef KP_MULTI_SURFACE_BODY

template <class T, class I, MultiSurfaceKind Kind>
bool CKpMath3DMultiSurfaceItem<T, I, Kind>::initObject() {
    CArtInnerObj::initObject();
    // Reset goes before initRegions, which takes its record count from m_solid. Two of the records
    // are for edges, visible and hidden, and the rest are faces, hence the - 2.
    m_solid.Reset();
    for (IPoint*& p : m_point)
        if (!p) p = this->CreatePointValue();
    this->initRegions(m_solid.RecordCount(), m_solid.RecordCount() - 2);
    m_lastUpdateOk = false;
    publish();
    return true;
}

template <class T, class I, MultiSurfaceKind Kind>
void CKpMath3DMultiSurfaceItem<T, I, Kind>::releaseObject() {
    // Nulling each pointer lets initObject, which creates only missing points, make new ones
    // afterwards.
    for (IPoint*& p : m_point) {
        ValueManager().ReleaseValue(p);
        p = nullptr;
    }
    this->ReleaseFillData();
    this->m_fillColor = this->m_lineColor = nullptr;
}

template <class T, class I, MultiSurfaceKind Kind>
HRESULT CKpMath3DMultiSurfaceItem<T, I, Kind>::get_Name(QString* name) {
    if (!name) return E_POINTER;
    this->m_name = kp::solids::LaterSolidName(T::kToolId);
    *name = this->m_name;
    return S_OK;
}

// Copies the solid's two handle points to the item's lists with the origin added. It has to run
// after anything that changes m_p1, m_p2 or the origin; the lists are sized here, so it can be
// called at any time.
template <class T, class I, MultiSurfaceKind Kind>
void CKpMath3DMultiSurfaceItem<T, I, Kind>::publish() {
    this->m_controlX.resize(2, 0);
    this->m_controlY.resize(2, 0);
    const QPoint h[2] = {m_solid.m_p1, m_solid.m_p2};
    for (int32_t i = 0; i < 2; ++i) {
        this->m_controlX[i] = kp::plane::TruncClamp(h[i].x() + double(this->m_originX));
        this->m_controlY[i] = kp::plane::TruncClamp(h[i].y() + double(this->m_originY));
    }
}

template <class T, class I, MultiSurfaceKind Kind>
void CKpMath3DMultiSurfaceItem<T, I, Kind>::setControlEvent(int32_t n, int32_t x, int32_t y) {
    // A move changes the origin and returns without publishing, so the stored handles follow at
    // the next publish.
    if (n == CArtInnerObj::HandleCenter) {
        this->m_originX = float(x);
        this->m_originY = float(y);
        return;
    }
    if (n == 0 || n == 1) {
        // The order matters: the handle moves first, the shape is rebuilt from it, and only then
        // is the rectangle taken from the new outline. Taking it earlier would keep the rectangle
        // of the old shape.
        m_solid.MoveHandleTo(n, x, y);
        UpdateFillRegions();
        m_solid.RectFromMinRect();
    }
    publish();
}

template <class T, class I, MultiSurfaceKind Kind>
void CKpMath3DMultiSurfaceItem<T, I, Kind>::getControlEvent(int32_t n, int32_t* x, int32_t* y) {
    if (n == 0 || n == 1) {
        const QPoint p = n == 0 ? m_solid.m_p1 : m_solid.m_p2;
        if (x) *x = p.x();
        if (y) *y = p.y();
        return;
    }
    this->Discipline::getControlEvent(n, x, y);
}

// Rebuilds the solid and copies its polygons into the fill records. The pyramid clears its records
// before the update, so a failed update leaves it without shapes; the other kinds clear only after
// success. Handles are published in either case, since they may have moved even when the shape
// could not be built.
template <class T, class I, MultiSurfaceKind Kind>
void CKpMath3DMultiSurfaceItem<T, I, Kind>::UpdateFillRegions() {
    const bool pyramid = Kind == MultiSurfaceKind::Pyramid;
    if (pyramid) this->ClearFillRegionBuffers();
    m_lastUpdateOk = m_solid.UpdateGeometry();
    publish();
    if (Kind != MultiSurfaceKind::Frustum) this->UpdateBoundPoints();
    // A prism or frustum that cannot be classified keeps painting its last shapes.
    if (!m_lastUpdateOk) return;
    // The frustum clears too: a smaller side count would otherwise leave the
    // faces of the larger one in the records past its own.
    if (!pyramid) this->ClearFillRegionBuffers();
    this->setFaceShapes(m_solid.m_faces);
    this->setEdgeShapes(m_solid.VisibleRecord(), m_solid.HiddenRecord(), m_solid.m_visible, m_solid.m_hidden);
    if (!pyramid) publish();
}

template <class T, class I, MultiSurfaceKind Kind>
void CKpMath3DMultiSurfaceItem<T, I, Kind>::OnSidesPut() {
    // Kind is a template argument, so for the pyramid and the frustum this method does nothing at
    // all.
    if (Kind != MultiSurfaceKind::Prism) return;
    publish();
    this->UpdateBoundPoints();
}

// Asks for a repaint of the item's bounds, widened by 2 on each side. Without a creating painter
// there is nothing to notify.
template <class T, class I, MultiSurfaceKind Kind>
void CKpMath3DMultiSurfaceItem<T, I, Kind>::notifyCanvas() {
    if (auto painter = this->m_defaultCreatingPainter) {
        const QRectF area = this->ItemBounds().adjusted(-2, -2, 2, 2);
        painter->UpdateScreen(this->m_canvasWnd, float(area.x()), float(area.y()), float(area.width()),
                              float(area.height()));
    }
}

// Puts the origin at the press point, cut to whole numbers, so the drag's start is (0, 0) in the
// solid's own coordinates. It then runs CreateDrag with the same point, which gives the solid a
// first rectangle and so a shape before the pointer has moved.
template <class T, class I, MultiSurfaceKind Kind>
HRESULT CKpMath3DMultiSurfaceItem<T, I, Kind>::CreateStart(float x, float y, uint64_t time, float pressure,
                                                          LONG flags) {
    this->Discipline::CreateStart(x, y, time, pressure, flags);
    setControlEvent(CArtInnerObj::HandleCenter, kp::art::truncToInt(x), kp::art::truncToInt(y));
    m_solid.m_start = QPointF(0, 0);
    if (Kind == MultiSurfaceKind::Frustum) m_solid.m_creating = true;
    if (CreateDrag(x, y, time, pressure, flags) == S_OK) UpdateFillRegions();
    return S_OK;
}

template <class T, class I, MultiSurfaceKind Kind>
HRESULT CKpMath3DMultiSurfaceItem<T, I, Kind>::CreateDrag(float x, float y, uint64_t time, float pressure,
                                                         LONG flags) {
    if (Kind == MultiSurfaceKind::Prism) this->Discipline::CreateDrag(x, y, time, pressure, flags);
    // Taken before UpdateBoundPoints, so that the area repainted below still covers the place
    // where the solid was last drawn.
    const QRectF before = this->ItemBounds();
    this->UpdateBoundPoints();
    int32_t ox = 0, oy = 0;
    getControlEvent(CArtInnerObj::HandleCenter, &ox, &oy);
    double dx = double(kp::art::truncToInt(x)) - ox, dy = double(kp::art::truncToInt(y)) - oy;
    const QPointF start = m_solid.m_start;
    // A side of at most 1 is replaced by 100, each axis on its own: offsets of 1 and 60 from a
    // start at (0, 0) give a rectangle of 100 by 60. This also keeps a plain press from producing
    // an empty rectangle.
    if (std::fabs(start.x() - dx) <= 1) dx = start.x() + 100;
    if (std::fabs(start.y() - dy) <= 1) dy = start.y() + 100;
    // Dragging left or up gives negative sizes, which normalized() turns round: offsets (-80, 60)
    // become x = -80, y = 0, width 80, height 60. Only the rectangle is set here; the shapes
    // follow at the next UpdateFillRegions.
    m_solid.m_rect = QRectF(start, QPointF(dx, dy)).normalized();
    if (auto painter = this->m_defaultCreatingPainter) {
        // The old shape and the new rectangle (with its outline's margin).
        const QRectF next = this->m_matrix.mapRect(m_solid.m_rect.translated(this->m_originX, this->m_originY))
                                .adjusted(-8, -8, 8, 8);
        const QRectF area = before.united(this->ItemBounds()).united(next);
        painter->UpdateScreen(this->m_canvasWnd, float(area.x()), float(area.y()), float(area.width()),
                              float(area.height()));
    }
    return S_OK;
}

template <class T, class I, MultiSurfaceKind Kind>
HRESULT CKpMath3DMultiSurfaceItem<T, I, Kind>::CreateEnd(float x, float y, uint64_t time, float pressure, LONG flags) {
    // The shape follows the last drag even when no paint came between.
    if (m_solid.m_creating) UpdateFillRegions();
    // The prism leaves the end of creation to the base class, so the minimum size below applies to
    // the pyramid and the frustum only.
    if (Kind == MultiSurfaceKind::Prism) {
        this->Discipline::CreateEnd(x, y, time, pressure, flags);
    } else {
        const KpArtRect r = getMinRect();
        // One short side is enough: an outline 15 wide and 200 high is replaced by a solid built
        // on a 100 by 100 rectangle at the start point. The subtraction is done in 64 bits because
        // the limits are 32-bit values.
        if (int64_t(r.right) - r.left < 20 || int64_t(r.bottom) - r.top < 20) {
            m_solid.m_rect = QRectF(m_solid.m_start.x(), m_solid.m_start.y(), 100, 100);
            m_solid.m_creating = true;
            UpdateFillRegions();
        }
    }
    this->UpdateBoundPoints();
    // Cleared only after the last rebuild, which still has to run in the creating state. The
    // handle copies are then taken from the finished shape.
    m_solid.m_creating = false;
    m_solid.m_p1Copy = m_solid.m_p1;
    m_solid.m_p2Copy = m_solid.m_p2;
    notifyCanvas();
    if (Kind != MultiSurfaceKind::Prism) publish();
    return S_OK;
}

template <class T, class I, MultiSurfaceKind Kind>
HRESULT CKpMath3DMultiSurfaceItem<T, I, Kind>::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                               SaveFileOption o) {
    this->Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    using namespace KpHelperXml;
    kp::plane::WriteColorChild(d, e, "ArtObj_FillColor", this->m_fillColor);
    kp::plane::WriteColorChild(d, e, "ArtObj_LineColor", this->m_lineColor);
    // The handles live in m_solid, so the point objects have to be brought up to date before they
    // are written.
    kp::plane::SetRawPoint(m_point[0], m_solid.m_p1);
    kp::plane::SetRawPoint(m_point[1], m_solid.m_p2);
    kp::plane::WritePointChild(d, e, "ArtObj_Point1", m_point[0]);
    kp::plane::WritePointChild(d, e, "ArtObj_Point2", m_point[1]);
    const auto& s = m_solid;
    SetAttrInt(e, "ArtObj_Width", s.m_width, -1);
    SetAttrInt(e, "ArtObj_Mode", s.m_mode, -1);
    SetAttrInt(e, "ArtObj_Fill", s.m_fill, -1);
    SetAttrInt(e, "ArtObj_Side", s.m_sides, -1);
    SetAttrInt(e, "ArtObj_State", s.m_state, 0);
    SetAttrInt(e, "ArtObj_BigPointIndex", s.m_big, 0);
    SetAttrInt(e, "ArtObj_SmallPointIndex", s.m_small, 0);
    // Empty vertex lists are not written at all; on loading, a missing attribute is read as an
    // empty text. The first list belongs to the pyramid alone.
    if (Kind == MultiSurfaceKind::Pyramid && !s.m_drawing.isEmpty())
        SetAttrString(e, "ArtObj_PointF", PointsToString(s.m_drawing), QString());
    if (!s.m_model.isEmpty()) SetAttrString(e, "ArtObj_AdjustHelp", PointsToString(s.m_model), QString());
    SetAttrDouble(e, "ArtObj_PtOriginX", s.m_origin.x(), 0.0);
    SetAttrDouble(e, "ArtObj_PtOriginY", s.m_origin.y(), 0.0);
    if (Kind == MultiSurfaceKind::Frustum) {
        SetAttrDouble(e, "ArtObj_PtOriginBottomX", s.m_bottom.x(), 0.0);
        SetAttrDouble(e, "ArtObj_PtOriginBottomY", s.m_bottom.y(), 0.0);
        SetAttrDouble(e, "ArtObj_PtOriginTopX", s.m_top.x(), 0.0);
        SetAttrDouble(e, "ArtObj_PtOriginTopY", s.m_top.y(), 0.0);
    }
    // The rectangle is held in doubles but stored as floats, unlike the origins above, which keep
    // full precision.
    SetAttrFloat(e, "ArtObj_RectFX", float(s.m_rect.x()), 0.0f);
    SetAttrFloat(e, "ArtObj_RectFY", float(s.m_rect.y()), 0.0f);
    SetAttrFloat(e, "ArtObj_RectFWide", float(s.m_rect.width()), 0.0f);
    SetAttrFloat(e, "ArtObj_RectFHeight", float(s.m_rect.height()), 0.0f);
    return S_OK;
}

template <class T, class I, MultiSurfaceKind Kind>
HRESULT CKpMath3DMultiSurfaceItem<T, I, Kind>::ItemFromXmlElement(const kp::xml::Document& d,
                                                                 const kp::xml::Element& e, LoadFileOption o) {
    if (this->Discipline::ItemFromXmlElement(d, e, o) == S_FALSE || e.isNull()) return S_OK;
    using namespace KpHelperXml;
    auto& s = m_solid;
    kp::plane::ReadColorChild(d, e, "ArtObj_FillColor", this->m_fillColor);
    kp::plane::ReadColorChild(d, e, "ArtObj_LineColor", this->m_lineColor);
    // The point objects are first given the present handles, so a point that ReadPointChild leaves
    // untouched hands back the solid's own value below.
    kp::plane::SetRawPoint(m_point[0], s.m_p1);
    kp::plane::SetRawPoint(m_point[1], s.m_p2);
    kp::plane::ReadPointChild(d, e, "ArtObj_Point1", m_point[0]);
    kp::plane::ReadPointChild(d, e, "ArtObj_Point2", m_point[1]);
    s.m_p1 = kp::plane::RawPoint(m_point[0]);
    s.m_p2 = kp::plane::RawPoint(m_point[1]);
    s.m_width = kp::plane::ReadInt(e, "ArtObj_Width", -1);
    s.m_mode = kp::plane::ReadInt(e, "ArtObj_Mode", -1);
    s.m_fill = kp::plane::ReadInt(e, "ArtObj_Fill", -1);
    const int32_t sides = kp::plane::ReadInt(e, "ArtObj_Side", -1);
    if (sides < kp::solids::kMinSides || sides > kp::solids::kMaxSides)
        qCWarning(kp::numerion::mathLog) << "solid with" << sides << "sides; taken as the nearest of 3 to 14";
    // A missing count is read as -1 and becomes 3; a stored 20 becomes 14. The limit is applied
    // before CheckStored, which judges the vertices against this count.
    s.m_sides = std::clamp(sides, kp::solids::kMinSides, kp::solids::kMaxSides);
    s.m_state = kp::plane::ReadInt(e, "ArtObj_State", 0);
    s.m_big = kp::plane::ReadInt(e, "ArtObj_BigPointIndex", 0);
    s.m_small = kp::plane::ReadInt(e, "ArtObj_SmallPointIndex", 0);
    QString text;
    // Cleared for every kind, though only the pyramid reads it again, so no vertices remain from
    // before the load.
    s.m_drawing.clear();
    if (Kind == MultiSurfaceKind::Pyramid) {
        GetAttrString(e, "ArtObj_PointF", text, QString());
        KpHelperString::ParsePointList(text, s.m_drawing);
    }
    text.clear();
    GetAttrString(e, "ArtObj_AdjustHelp", text, QString());
    KpHelperString::ParsePointList(text, s.m_model);
    double v[6] = {};
    GetAttrDouble(e, "ArtObj_PtOriginX", v[0], 0.0);
    GetAttrDouble(e, "ArtObj_PtOriginY", v[1], 0.0);
    // Kept as written (doubles), so that a save writes back what it read.
    s.m_origin = QPointF(v[0], v[1]);
    // The two extra centres exist in the element for the frustum only; the other kinds leave
    // m_bottom and m_top as they are.
    if (Kind == MultiSurfaceKind::Frustum) {
        GetAttrDouble(e, "ArtObj_PtOriginBottomX", v[2], 0.0);
        GetAttrDouble(e, "ArtObj_PtOriginBottomY", v[3], 0.0);
        GetAttrDouble(e, "ArtObj_PtOriginTopX", v[4], 0.0);
        GetAttrDouble(e, "ArtObj_PtOriginTopY", v[5], 0.0);
        s.m_bottom = QPointF(v[2], v[3]);
        s.m_top = QPointF(v[4], v[5]);
    }
    float r[4] = {};
    GetAttrFloat(e, "ArtObj_RectFX", r[0], 0.0f);
    GetAttrFloat(e, "ArtObj_RectFY", r[1], 0.0f);
    GetAttrFloat(e, "ArtObj_RectFWide", r[2], 0.0f);
    GetAttrFloat(e, "ArtObj_RectFHeight", r[3], 0.0f);
    s.m_rect = QRectF(r[0], r[1], r[2], r[3]);
    // These lists are not stored, so whatever they held belongs to the solid as it was before
    // loading.
    s.m_marker.clear();
    s.m_handles.clear();
    if (!s.CheckStored())
        qCWarning(kp::numerion::mathLog) << "stored solid whose view or vertices do not fit its" << s.m_sides
                                         << "sides; it is rebuilt from its rectangle";
    // Set after CheckStored and left on, so the next UpdateFillRegions runs in the creating state.
    // The call below reaches only publish: it places the handles without moving the origin or
    // rebuilding.
    s.m_creating = true;
    setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    this->UpdateBoundPoints();
    return S_OK;
}

// The member templates are defined in this source file, so other sources can link only against the
// kinds instantiated here. A further kind needs its own line, and its interface argument has to
// match the one the class derives from.
template class CKpMath3DMultiSurfaceItem<CKpMath3DMultiSurfacePyramid,
                                         kp::numerion::KindInterface<u"KpMath3DMultiSurfacePyramid">, MultiSurfaceKind::Pyramid>;
template class CKpMath3DMultiSurfaceItem<CKpMath3DMultiSurfacePrism,
                                         kp::numerion::KindInterface<u"KpMath3DMultiSurfacePrism">, MultiSurfaceKind::Prism>;
template class CKpMath3DMultiSurfaceItem<CKpMath3DMultiSurfaceFrustumofPrism,
                                         kp::numerion::KindInterface<u"KpMath3DMultiSurfaceFrustumofPrism">, MultiSurfaceKind::Frustum>;
