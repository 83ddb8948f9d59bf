/*
 * Describes a circle by one rim point relative to the item origin, whose distance from the origin
 * is the radius. From it come five region shapes: outline, disc, radius line, tangent and centre
 * dot. Flags decide which of the last four are shown, and drawObject passes them to the regions at
 * paint time and draws the radius label on top. Shapes are rebuilt when IsGeometryChanged reports
 * a change, and the pick slots must be renewed after that. The handle array mirrors the rim point
 * in canvas coordinates and is also what the label measures, so it has to be rewritten after a
 * change of rim point or origin.
 */
#include "plugins/mathematics/plane/KpMath2DCircle.h"

#include "art/Art2D.h"
#include "helpers/KpHelperXml.h"
#include "plugins/mathematics/plane/KpMath2DFigureParts.h"

#include <libart_lgpl/art_rect.h>
#include <libart_lgpl/art_vpath.h>

#include <cmath>
#include <cstdlib>

using kp::plane::TruncClamp;


CKpMath2DCircle::CKpMath2DCircle() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Circle");
    InitArt();
}

CKpMath2DCircle::~CKpMath2DCircle() { releaseObject(); }

const kp::DispatchTable<CKpMath2DCircle>& CKpMath2DCircle::dispatchTable() {
    using T = CKpMath2DCircle;
    // One table serves all circles; it is filled on the first call.
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.property(DispLineWidth, u"linewidth", &T::get_linewidth, &T::put_linewidth)
            .property(DispLineMode, u"linemode", &T::get_linemode, &T::put_linemode)
            .property(DispR, u"r", &T::get_r, &T::put_r)
            .property(DispDisplay, u"display", &T::get_display, &T::put_display)
            .property(DispPrec, u"prec", &T::get_prec, &T::put_prec)
            .property(DispUnit, u"unit", &T::get_unit, &T::put_unit)
            .property(DispColor, u"color", &T::get_color, &T::put_color)
            .property(DispIsFill, u"IsFill", &T::get_IsFill, &T::put_IsFill)
            .property(DispCenterPoint, u"CenterPoint", &T::get_CenterPoint, &T::put_CenterPoint)
            .property(DispLineColor, u"lineColor", &T::get_lineColor, &T::put_lineColor)
            .property(DispIsTang, u"isTang", &T::get_isTang, &T::put_isTang)
            .property(DispCircleCenter, u"circlecenter", &T::get_circlecenter, &T::put_circlecenter);
        return t;
    }();
    return table;
}

// Resets the item to a circle of radius 50 with a black outline, no fill and no label. Existing
// value objects are kept and overwritten.
bool CKpMath2DCircle::initObject() {
    CArtInnerObj::initObject();
    if (!m_fillColor) m_fillColor = CreateColorValue();
    if (!m_lineColor) m_lineColor = CreateColorValue();
    if (!m_r) m_r = CreatePointValue();
    // The centre answer is in item coordinates: bound to nothing, it reads (0, 0).
    if (!m_centreAnswer) m_centreAnswer = static_cast<IPoint*>(ValueManager().CreateValue(nullptr, kp::numerion::kValuePoint));
    // A blue with alpha 0x8F, 143 of 255, so a filled disc lets what lies behind it show through.
    kp::plane::SetArgb(m_fillColor, 0x8F0000FFu);
    kp::plane::SetArgb(m_lineColor, 0xFF000000u);
    // The rim point is an offset from the centre: (50, 0) puts the handle 50 units to its right.
    setRadius(QPoint(50, 0));
    m_lineWidth = 1;
    m_lineMode = 0;
    m_fill = m_display = 0;
    m_prec = 0;
    m_unit = QStringLiteral("cm");
    m_tangent = false;
    m_circleCenter = true;
    m_dotRadius = 2;
    m_rebuild = false;
    // Drops the remembered state, so the next IsGeometryChanged compares with an empty record
    // rather than with the geometry from before the reset.
    m_cache = Built{};
    m_fillRegions.assign(RegionCount, FillRegion{});
    InitFillRegions();
    // Both tables are indexed by region. A region added to the count without an entry here would
    // get a null colour and a pen of 0, as missing initialisers are zeroed.
    IColor* const colours[RegionCount] = {m_lineColor, m_fillColor, m_fillColor, m_lineColor, m_lineColor};
    const int32_t pens[RegionCount] = {m_lineWidth, 0, 1, 1, 0};
    for (size_t i = 0; i < RegionCount; ++i) {
        m_fillRegions[i].m_color = colours[i];
        m_fillRegions[i].m_outlineWidth = pens[i];
        // The first region, the outline, is shown without a condition; the others depend on the
        // m_filled flags that drawObject sets.
        m_fillRegions[i].m_conditional = i > 0;
    }
    rewriteHandles();
    UpdateBoundPoints();
    return true;
}

// Can run again after a first release of the width path: the pointer is cleared, and std::free
// accepts null.
void CKpMath2DCircle::releaseObject() {
    std::free(m_widthPath);
    m_widthPath = nullptr;
    ValueManager().ReleaseValue(m_r);
    ValueManager().ReleaseValue(m_centreAnswer);
    m_r = m_centreAnswer = nullptr;
    ReleaseFillData();
    // The regions hold both colours and ReleaseFillData gives them back, so the fields are just
    // cleared; releasing them here too would do it twice.
    m_fillColor = m_lineColor = nullptr;
}

// The single handle is the rim point plus the origin, in canvas coordinates before the item
// matrix. ShownRadius reads it back, so a stale handle would also mean a wrong label.
void CKpMath2DCircle::rewriteHandles() {
    m_controlX.resize(1, 0);
    m_controlY.resize(1, 0);
    const QPoint r = radius();
    m_controlX[0] = TruncClamp(r.x() + double(m_originX));
    m_controlY[0] = TruncClamp(r.y() + double(m_originY));
}

void CKpMath2DCircle::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    // Moves the origin and returns without touching the handle array; put_CenterPoint calls
    // rewriteHandles itself for that reason.
    if (handle == HandleCenter) {
        m_originX = float(x);
        m_originY = float(y);
        return;
    }
    // The position is an offset from the centre and is passed on without a test of distance or
    // direction. Other codes fall through to the refresh below.
    if (handle == 0) setRadius(QPoint(x, y));
    rewriteHandles();
}

// Measures the radius as seen through the item matrix, as the distance between the mapped handle
// and the mapped centre, so a shift in the matrix cancels out. With x scaled by 2, rim point (50,
// 0) shows 100 but (0, 50) still shows 50. Without a handle it falls back to the unscaled length,
// cut to whole units.
double CKpMath2DCircle::ShownRadius() const {
    const QPoint r = radius();
    if (m_controlX.size() == 1 && m_controlY.size() == 1) {
        const QPointF handle = m_matrix.map(QPointF(m_controlX[0], m_controlY[0]));
        const QPointF centre = m_matrix.map(QPointF(m_originX, m_originY));
        return std::hypot(handle.x() - centre.x(), handle.y() - centre.y());
    }
    return std::fabs(std::trunc(std::hypot(double(r.x()), double(r.y()))));
}

// Used by both AddPaintKey and drawObject, so the key describes exactly the text that is painted.
QString CKpMath2DCircle::RadiusLabel() const { return kp::plane::MeasureLabel(ShownRadius(), m_prec, m_unit); }

KpArtRect CKpMath2DCircle::getMinRect() {
    const QPoint r = radius();
    const double R = std::hypot(double(r.x()), double(r.y()));
    // A square around the centre with 5 units to spare: radius 50 gives -55 to 55.
    KpArtRect rect{TruncClamp(-R - 5), TruncClamp(-R - 5), TruncClamp(R + 5), TruncClamp(R + 5)};
    if (m_tangent && m_fillRegions.size() == RegionCount) {
        // The pick slots point at the shapes: they follow a rebuild.
        if (IsGeometryChanged()) {
            // IsGeometryChanged forgets a change once it has reported it, so the rebuild must
            // happen right here; a later caller would get false and keep the old shapes.
            UpdateFillRegions();
            PreparePickRegions();
        }
        const ArtVpath* tangent = m_fillRegions[Tangent].m_shape;
        // A path that begins with its end marker has no points and must not take part in the box.
        if (tangent && tangent->code != ART_END) {
            ArtIRect box{};
            art_vpath_bbox_irect(tangent, &box);
            // The tangent reaches one radius to either side of the rim point. For rim point (50,
            // 0) it runs from y = -50 to 50, so the top moves from -55 to about -70.
            rect.left = std::min(rect.left, box.x0 - 20);
            rect.top = std::min(rect.top, box.y0 - 20);
            rect.right = std::max(rect.right, box.x1 + 20);
            rect.bottom = std::max(rect.bottom, box.y1 + 20);
        }
    }
    return rect;
}

bool CKpMath2DCircle::IsGeometryChanged() {
    const QTransform& m = m_matrix;
    // The matrix is compared without its translation: scaling or turning changes the centre dot's
    // shape, while a mere move does not and so costs no rebuild.
    Built now{m_lineWidth, m_lineMode, radius(), QTransform(m.m11(), m.m12(), m.m21(), m.m22(), 0, 0)};
    // m_rebuild stands for changes that the compared values do not show, such as switching the
    // centre dot on or off. It is cleared below, so one request causes one rebuild.
    const bool changed = m_rebuild || !(now == m_cache);
    m_cache = now;
    m_rebuild = false;
    return changed;
}

void CKpMath2DCircle::UpdateFillRegions() {
    ClearFillRegionBuffers();
    // ClosedOutline fills this buffer beside the region shapes, so it is freed separately.
    // Clearing the pointer keeps the early return below from leaving it dangling.
    std::free(m_widthPath);
    m_widthPath = nullptr;
    if (m_fillRegions.size() < RegionCount) return;
    CArt2D& art = *GetArt();
    // The outline is built with a width of at least 1, also when the stored width is 0 or the -1
    // of a missing attribute.
    const int32_t w1 = std::max(m_lineWidth, 1);
    const QPoint r = radius();
    // The length is cut to whole units first: rim point (35, 35) is 49.497 away and goes in as 49.
    const int32_t R = kp::plane::DrawnRadius(std::trunc(std::hypot(double(r.x()), double(r.y()))));
    ArtVpath* circle = art.Ellipse(0, 0, R, R, 0.01);
    m_fillRegions[Outline].m_shape = kp::plane::ClosedOutline(art, circle, w1, m_lineMode, &m_widthPath);
    // The same path that the outline was made from becomes the disc's shape, so the region takes
    // it over and it must not be freed here.
    m_fillRegions[Disc].m_shape = circle;
    // Radius line and tangent are built even while hidden; drawObject switches them by flag, so
    // showing them needs no new shapes.
    m_fillRegions[Radius].m_shape =
        kp::plane::OutlineOf(art, kp::plane::LinePath(QPointF(0, 0), QPointF(r)), m_lineWidth, m_lineMode);
    // The rim point turned by a quarter, thus at right angles to the radius and equally long. For
    // (30, -40) it is (40, 30), and the tangent runs from (70, -10) to (-10, -70).
    const QPointF across(-r.y(), r.x());
    m_fillRegions[Tangent].m_shape =
        kp::plane::OutlineOf(art, kp::plane::LinePath(QPointF(r) + across, QPointF(r) - across), m_lineWidth, m_lineMode);
    // The dot is the one shape that is left out while hidden, which is why put_circlecenter has to
    // ask for a rebuild.
    if (!m_circleCenter) return;
    // The centre dot keeps its size and shape whatever the item matrix does
    // to the figure: the dot is drawn through the matrix's inverse, so that
    // only the matrix's move remains.
    m_fillRegions[CentreDot].m_shape = kp::plane::RoundDot(art, QPointF(0, 0), m_dotRadius, m_matrix);
}

void CKpMath2DCircle::PreparePickRegions() {
    Discipline::PreparePickRegions();
    if (m_fillRegions.size() < RegionCount) return;
    // Of the five regions, outline and disc are registered here, each with the colour it is drawn
    // in. The shape pointers are valid until the next UpdateFillRegions.
    m_pickSlots[0] = FillPickSlot{m_fillRegions[Outline].m_shape, m_lineColor};
    m_pickSlots[1] = FillPickSlot{m_fillRegions[Disc].m_shape, m_fillColor};
}

// Region 1 is the disc, whose fill can be switched; the other regions answer 1.
int32_t CKpMath2DCircle::GetRegionFillState(int32_t region) { return region == 1 ? kp::plane::TakeFillFlag(m_fill) : 1; }

void CKpMath2DCircle::SetRegionFillState(int32_t region, int32_t state) {
    // A request for another region is ignored, since those follow their own properties.
    if (region == 1) m_fill = state;
}

// The label is all the paint step draws itself: its text and place (the
// radius and origin) and whether it is shown.
bool CKpMath2DCircle::AddPaintKey(kp::numerion::PaintKey& key) {
    key.add(m_display);
    if (m_display) {
        key.add(radius());
        // The text already reflects unit, precision and the matrix's scale, so a change in one of
        // these that alters the label alters the key too.
        key.add(RadiusLabel());
    }
    return true;
}

bool CKpMath2DCircle::drawObject(int32_t, int32_t, KpArtRect*) {
    if (m_fillRegions.size() < RegionCount) return false;
    // Region flags and the outline's pen are taken from the fields at each paint, so the setters
    // need not touch the regions.
    m_fillRegions[Outline].m_outlineWidth = kp::plane::OutlinePen(m_lineWidth);
    m_fillRegions[Disc].m_filled = m_fill != 0;
    m_fillRegions[Radius].m_filled = m_display != 0;
    m_fillRegions[Tangent].m_filled = m_tangent;
    m_fillRegions[CentreDot].m_filled = m_circleCenter;
    if (!m_display) return true;
    QPainter* painter = GetArtGraphics();
    // Without a painter just the label is skipped; the region flags above are already set.
    if (!painter) return true;
    // The label turns and scales with the item.
    const QPoint r = radius();
    // Half way along the radius, in the same coordinates as the handle: rim point (50, 0) with
    // origin (200, 100) gives (225, 100).
    const QPointF at(std::floor(r.x() * 0.5 + m_originX), std::floor(r.y() * 0.5 + m_originY));
    painter->save();
    // Qt applies the left factor first, so the label goes through the item matrix and then through
    // the transform the painter already had. The save and restore around it keep this from
    // reaching later drawing.
    painter->setWorldTransform(m_matrix * painter->worldTransform());
    kp::plane::DrawRedLabel(painter, at, RadiusLabel(), 12);
    painter->restore();
    return true;
}

void CKpMath2DCircle::serialize(KpArchive& ar) {
    if (m_fillColor) m_fillColor->serialize(ar);
    if (m_r) m_r->serialize(ar);
    if (ar.IsStoring()) {
        // The reader takes the five integers back by position, so a new one changes the layout for
        // both sides. Line colour, tangent and centre dot are not part of this record; the XML
        // form carries them.
        for (int32_t v : {m_lineWidth, m_lineMode, m_prec, m_fill, m_display})
            ar.writeI32(v);
        ar.writeString(m_unit);
    } else {
        int32_t v[5];
        for (int32_t& x : v)
            x = ar.readI32();
        const QString unit = ar.readString();
        // Fields are assigned after the whole record was read, so a short one leaves width, mode,
        // flags and unit as they were.
        if (!ar.ok()) return;
        m_lineWidth = v[0], m_lineMode = v[1], m_prec = v[2], m_fill = v[3], m_display = v[4];
        m_unit = unit;
    }
}

HRESULT CKpMath2DCircle::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) {
    Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    using namespace KpHelperXml;
    kp::plane::WriteColorChild(d, e, "ArtObj_Color", m_fillColor);
    kp::plane::WritePointChild(d, e, "ArtObj_Point", m_r);
    SetAttrInt(e, "ArtObj_Width", m_lineWidth, -1);
    SetAttrInt(e, "ArtObj_Mode", m_lineMode, -1);
    SetAttrInt(e, "ArtObj_Fill", m_fill, -1);
    // The defaults here and below repeat those of ItemFromXmlElement and are not the values of a
    // new item: display defaults to true here although initObject turns it off.
    SetAttrBoolDefault(e, "ArtObj_Center", m_circleCenter, false);
    SetAttrInt(e, "ArtObj_Prec", m_prec, -1);
    SetAttrBoolDefault(e, "ArtObj_Display", m_display != 0, true);
    SetAttrString(e, "ArtObj_Unit", m_unit, QString());
    SetAttrBoolDefault(e, "ArtObj_DisTang", m_tangent, false);
    SetAttrColor(e, "LineColor", kp::plane::ArgbOf(m_lineColor), 0xFF000000u);
    return S_OK;
}

HRESULT CKpMath2DCircle::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) {
    if (e.isNull()) return Discipline::ItemFromXmlElement(d, e, o);
    using namespace KpHelperXml;
    // An element with this class's own tag is read attribute by attribute; another tag is taken
    // for the older form and converted.
    if (e.tagName() == QString::fromUtf16(kTypeName)) {
        if (Discipline::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
        kp::plane::ReadColorChild(d, e, "ArtObj_Color", m_fillColor);
        kp::plane::ReadPointChild(d, e, "ArtObj_Point", m_r);
        m_lineWidth = kp::plane::ReadInt(e, "ArtObj_Width", -1);
        m_lineMode = kp::plane::ReadChoice(e, "ArtObj_Mode", -1, 0, 3, 0);
        m_fill = kp::plane::ReadInt(e, "ArtObj_Fill", -1);
        GetAttrBoolDefault(e, "ArtObj_Center", m_circleCenter, false);
        // The centre flag was just read and is not among the values IsGeometryChanged compares, so
        // the rebuild is requested explicitly.
        m_rebuild = true;
        m_prec = kp::plane::ReadInt(e, "ArtObj_Prec", -1);
        bool display = true;
        GetAttrBoolDefault(e, "ArtObj_Display", display, true);
        m_display = display ? 1 : 0;
        GetAttrString(e, "ArtObj_Unit", m_unit, QString());
        GetAttrBoolDefault(e, "ArtObj_DisTang", m_tangent, false);
        uint32_t line = 0xFF000000u;
        GetAttrColor(e, "LineColor", line, 0xFF000000u);
        kp::plane::SetArgb(m_lineColor, line);
    } else {
        // The older canvas circle: its box's centre and the middle of its
        // right side, as canvas positions. The item matrix is taken into the
        // figure, so it is not applied a second time.
        LoadItemAttributes(d, e, o);
        if (int32_t(o) & loadBaseInformation) {
            const QRectF box = KpHelperGeometry::BoundingRect(m_boundPoints);
            // Needs four corners and a box with an area; otherwise the size and place the item
            // already has are kept.
            if (m_boundPoints.size() >= 4 && box.width() > 0 && box.height() > 0) {
                const QPointF centre = m_matrix.map(box.center());
                const QPointF rim = m_matrix.map(QPointF(box.right(), box.center().y()));
                // Reset after both positions have been mapped, since they need the stored matrix.
                // A box from (0, 0) to (100, 100) moved by (200, 50) gives centre (250, 100) and
                // rim (300, 100), thus origin (250, 100) and rim point (50, 0).
                m_matrix = QTransform();
                // Rounded: the stored matrix has six decimals.
                m_originX = float(kp::plane::RoundHalfAway(centre.x()));
                m_originY = float(kp::plane::RoundHalfAway(centre.y()));
                // Measured from the rounded origin rather than the exact centre, so that origin
                // plus rim point lands on the rounded rim position.
                setRadius(QPoint(kp::plane::RoundHalfAway(rim.x() - m_originX), kp::plane::RoundHalfAway(rim.y() - m_originY)));
            } else {
                qCWarning(kp::numerion::mathLog) << "older circle without a box; its default size stays";
            }
            bool fill = false, info = false;
            GetAttrBoolDefault(e, "NeedFill", fill, false);
            GetAttrBoolDefault(e, "ShowInformation", info, false);
            m_fill = fill ? 1 : 0;
            m_display = info ? 1 : 0;
            kp::plane::ReadOlderLine(e, this->template facet<IKpRenderProperty>().get(), &m_lineWidth, m_fillColor,
                                         m_lineColor, &m_lineMode);
        }
    }
    m_fillRegions[Outline].m_outlineWidth = kp::plane::OutlinePen(m_lineWidth);
    // Reached by both forms: no branch takes this code, so the call just rewrites the handle. The
    // bounds come after it.
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return S_OK;
}

HRESULT CKpMath2DCircle::MapPropertyToCategory(DISPID dispid, PROPCAT* category) {
    if (!category) return E_POINTER;
    // The tangent switch is listed in a category of its own; other ids go to the base class.
    if (dispid == DispIsTang) {
        *category = kp::plane::ExtendHatchCategory();
        return S_OK;
    }
    return Discipline::MapPropertyToCategory(dispid, category);
}

HRESULT CKpMath2DCircle::put_prec(int32_t v) {
    // A negative or unchanged precision is refused before the shared setter is entered.
    if (v < 0 || v == m_prec) return E_FAIL;
    return PutSharedInt(DispPrec, m_prec, v);
}

// The tangent reaches beyond the circle: the bounds follow it.
HRESULT CKpMath2DCircle::put_isTang(VARIANT_BOOL v) {
    if ((v != 0) == m_tangent) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispIsTang, true, [&] {
        // Set before the bounds are refreshed, because getMinRect adds the tangent's box only
        // while this flag is on.
        m_tangent = v != 0;
        UpdateBoundPoints();
        return S_OK;
    });
}

HRESULT CKpMath2DCircle::put_circlecenter(VARIANT_BOOL v) {
    if ((v != 0) == m_circleCenter) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispCircleCenter, true, [&] {
        m_circleCenter = v != 0;
        m_rebuild = true;
        return S_OK;
    });
}

HRESULT CKpMath2DCircle::put_r(IKpPoint* v) {
    return kp::numerion::NotifiedPut(*this, DispR, true, [&] {
        float x = 0, y = 0;
        // The point is a canvas position, so the origin is subtracted: (260, 100) with origin
        // (200, 100) gives rim point (60, 0). If no point can be read, the circle stays as it is
        // and the result is still S_OK.
        if (kp::plane::PointOf(v, &x, &y))
            setRadius(QPoint(TruncClamp(double(x) - m_originX), TruncClamp(double(y) - m_originY)));
        rewriteHandles();
        UpdateBoundPoints();
        return S_OK;
    });
}

HRESULT CKpMath2DCircle::put_CenterPoint(IKpPoint* v) {
    return kp::numerion::NotifiedPut(*this, DispCenterPoint, true, [&] {
        float x = 0, y = 0;
        if (kp::plane::PointOf(v, &x, &y)) setControlEvent(HandleCenter, TruncClamp(x), TruncClamp(y));
        // The centre branch of setControlEvent does not do this. Left out, ShownRadius would
        // measure from the old handle to the new origin and the label would change with a mere
        // move.
        rewriteHandles();
        UpdateBoundPoints();
        return S_OK;
    });
}

std::span<const kp::plane::FigureProperty> CKpMath2DCircle::BrowsedProperties() {
    using C = kp::plane::FigureChoices;
    using V = kp::plane::FigureValue;
    // Static because the returned span only points at the table, which has to outlive the call. It
    // lists the same twelve properties as dispatchTable; one added there needs a row here to have
    // its label and kind of value.
    static const kp::plane::FigureProperty table[] = {
        {DispLineWidth, "Width"},
        {DispLineMode, "Line style", C::LineStyles},
        {DispR, "Control point", C::None, V::Point},
        {DispDisplay, "Show radius"},
        {DispPrec, "Accuracy"},
        {DispUnit, "Unit", C::LengthUnits},
        {DispColor, "Fill color", C::None, V::Colour},
        {DispIsFill, "Filled"},
        {DispCenterPoint, "Center point", C::None, V::Point},
        {DispLineColor, "Color", C::None, V::Colour},
        {DispIsTang, "Display the tangent"},
        {DispCircleCenter, "Show Center"},
    };
    return table;
}
