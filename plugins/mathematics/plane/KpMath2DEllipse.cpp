/*
 * Keeps an ellipse as an origin and two semi-axes, m_w and m_h, and derives the handles, the
 * bounds and two fill regions from them: the outline and the disc. IsGeometryChanged notices a new
 * width, line mode or axis, UpdateFillRegions builds the paths, and drawObject passes the pen
 * width and fill flag to the regions. After a change to the origin or an axis, rewriteHandles must
 * run so that the handles match. Loading accepts the item's own element as well as an older canvas
 * ellipse, which is converted to the same fields.
 */
#include "plugins/mathematics/plane/KpMath2DEllipse.h"

#include "art/Art2D.h"
#include "helpers/KpHelperXml.h"
#include "plugins/mathematics/plane/KpMath2DFigureParts.h"

#include <cmath>
#include <cstdlib>

using kp::plane::TruncClamp;


CKpMath2DEllipse::CKpMath2DEllipse() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Ellipse");
    InitArt();
}

CKpMath2DEllipse::~CKpMath2DEllipse() { releaseObject(); }

const kp::DispatchTable<CKpMath2DEllipse>& CKpMath2DEllipse::dispatchTable() {
    using T = CKpMath2DEllipse;
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.property(DispLineWidth, u"linewidth", &T::get_linewidth, &T::put_linewidth)
            .property(DispLineMode, u"linemode", &T::get_linemode, &T::put_linemode)
            .property(DispW, u"w", &T::get_w, &T::put_w)
            .property(DispH, u"h", &T::get_h, &T::put_h)
            .property(DispColor, u"color", &T::get_color, &T::put_color)
            .property(DispIsFill, u"IsFill", &T::get_IsFill, &T::put_IsFill)
            .property(DispP0, u"p0", &T::get_p0, &T::put_p0)
            .property(DispLineColor, u"lineColor", &T::get_lineColor, &T::put_lineColor);
        return t;
    }();
    return table;
}

bool CKpMath2DEllipse::initObject() {
    CArtInnerObj::initObject();
    // Value objects are created only if missing, so calling initObject again resets their contents
    // and does not replace them.
    if (!m_fillColor) m_fillColor = CreateColorValue();
    if (!m_lineColor) m_lineColor = CreateColorValue();
    if (!m_centreAnswer) m_centreAnswer = static_cast<IPoint*>(ValueManager().CreateValue(nullptr, kp::numerion::kValuePoint));
    // The disc starts as blue with alpha 143 of 255, so what lies behind shows through; the line
    // starts as opaque black.
    kp::plane::SetArgb(m_fillColor, 0x8F0000FFu);
    kp::plane::SetArgb(m_lineColor, 0xFF000000u);
    m_lineWidth = 1;
    m_lineMode = 0;
    m_w = m_h = 100;
    m_fill = 0;
    m_cache = Built{};
    m_fillRegions.assign(2, FillRegion{});
    InitFillRegions();
    // Region 0 is the outline and region 1 the disc. The drawing, picking and fill-state methods
    // rely on these positions, and each region shares the colour object of its field.
    m_fillRegions[0].m_color = m_lineColor;
    m_fillRegions[0].m_outlineWidth = m_lineWidth;
    m_fillRegions[1].m_color = m_fillColor;
    m_fillRegions[1].m_outlineWidth = 0;
    m_fillRegions[1].m_conditional = true;
    rewriteHandles();
    UpdateBoundPoints();
    return true;
}

void CKpMath2DEllipse::releaseObject() {
    // The width path is freed separately from the fill data. Clearing each pointer lets the
    // destructor call this again after an earlier release.
    std::free(m_widthPath);
    m_widthPath = nullptr;
    ValueManager().ReleaseValue(m_centreAnswer);
    m_centreAnswer = nullptr;
    ReleaseFillData();
    m_fillColor = m_lineColor = nullptr;
}

// Handles are canvas positions: with the origin at (200, 150) and both axes 100, handle 0 is (300,
// 150) and handle 1 is (200, 250). The sums are made in double and clamped, so large axes do not
// overflow.
void CKpMath2DEllipse::rewriteHandles() {
    m_controlX.resize(2, 0);
    m_controlY.resize(2, 0);
    m_controlX[0] = TruncClamp(m_w + double(m_originX));
    m_controlY[0] = TruncClamp(m_originY);
    m_controlX[1] = TruncClamp(m_originX);
    m_controlY[1] = TruncClamp(m_h + double(m_originY));
}

// The centre event carries a canvas position, but handles 0 and 1 carry a distance from the
// centre, of which one coordinate is used. The centre branch returns before the handles are
// rewritten, so a caller that needs them current does that itself, as put_p0 does.
void CKpMath2DEllipse::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    if (handle == HandleCenter) {
        m_originX = float(x);
        m_originY = float(y);
        return;
    }
    if (handle == 0) m_w = x;
    else if (handle == 1) m_h = y;
    rewriteHandles();
}

KpArtRect CKpMath2DEllipse::getMinRect() {
    // Axes may be negative, and -40 gives the same bounds as 40, from -45 to 45. INT32_MIN is
    // handled apart because its absolute value does not fit in an int.
    const int32_t w = m_w == INT32_MIN ? INT32_MAX : std::abs(m_w), h = m_h == INT32_MIN ? INT32_MAX : std::abs(m_h);
    return KpArtRect{TruncClamp(-double(w) - 5), TruncClamp(-double(h) - 5), TruncClamp(double(w) + 5),
                     TruncClamp(double(h) + 5)};
}

bool CKpMath2DEllipse::IsGeometryChanged() {
    // Colours and the fill flag are left out, as they do not alter the paths. The snapshot is
    // stored on each call, so one change is reported once.
    const Built now{m_lineWidth, m_lineMode, m_h, m_w};
    const bool changed = !(now == m_cache);
    m_cache = now;
    return changed;
}

void CKpMath2DEllipse::UpdateFillRegions() {
    ClearFillRegionBuffers();
    std::free(m_widthPath);
    m_widthPath = nullptr;
    if (m_fillRegions.size() < 2) return;
    CArt2D& art = *GetArt();
    // A width of 0 or less is built as 1, so the outline still has an area.
    const int32_t w1 = std::max(m_lineWidth, 1);
    ArtVpath* ellipse = art.Ellipse(0, 0, kp::plane::DrawnRadius(m_w), kp::plane::DrawnRadius(m_h), 0.01);
    // One ellipse path serves both regions: the outline is made from it and the disc uses it
    // directly. The extra path comes back through the last argument and belongs to this object,
    // which frees it before the next build and on release.
    m_fillRegions[0].m_shape = kp::plane::ClosedOutline(art, ellipse, w1, m_lineMode, &m_widthPath);
    m_fillRegions[1].m_shape = ellipse;
}

void CKpMath2DEllipse::PreparePickRegions() {
    Discipline::PreparePickRegions();
    if (m_fillRegions.size() < 2) return;
    // Slot numbers match region numbers. The disc gets its slot whether or not it is filled.
    m_pickSlots[0] = FillPickSlot{m_fillRegions[0].m_shape, m_lineColor};
    m_pickSlots[1] = FillPickSlot{m_fillRegions[1].m_shape, m_fillColor};
}

// Only the disc has a state that can change: the outline answers 1, and SetRegionFillState ignores
// any region but 1.
int32_t CKpMath2DEllipse::GetRegionFillState(int32_t region) { return region == 1 ? kp::plane::TakeFillFlag(m_fill) : 1; }

void CKpMath2DEllipse::SetRegionFillState(int32_t region, int32_t state) {
    if (region == 1) m_fill = state;
}

bool CKpMath2DEllipse::drawObject(int32_t, int32_t, KpArtRect*) {
    if (m_fillRegions.size() < 2) return false;
    // Nothing is painted here. The pen width and fill flag are copied on each draw, which is why
    // switching the fill needs no new paths. False means that the regions are not set up.
    m_fillRegions[0].m_outlineWidth = kp::plane::OutlinePen(m_lineWidth);
    m_fillRegions[1].m_filled = m_fill != 0;
    return true;
}

void CKpMath2DEllipse::serialize(KpArchive& ar) {
    if (m_fillColor) m_fillColor->serialize(ar);
    if (ar.IsStoring()) {
        for (int32_t v : {m_lineWidth, m_lineMode, m_w, m_h, m_fill})
            ar.writeI32(v);
        return;
    }
    // The five numbers come in the order of the writing list, so the two must change together.
    // They reach the fields only after all reads succeed; a short archive leaves the fields as
    // they were.
    int32_t v[5];
    for (int32_t& x : v)
        x = ar.readI32();
    if (!ar.ok()) return;
    m_lineWidth = v[0], m_lineMode = v[1], m_w = v[2], m_h = v[3], m_fill = v[4];
}

HRESULT CKpMath2DEllipse::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) {
    Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    using namespace KpHelperXml;
    kp::plane::WriteColorChild(d, e, "ArtObj_Color", m_fillColor);
    SetAttrInt(e, "ArtObj_Width", m_lineWidth, -1);
    SetAttrInt(e, "ArtObj_Mode", m_lineMode, -1);
    SetAttrInt(e, "ArtObj_Fill", m_fill, -1);
    SetAttrInt(e, "ArtObj_Mw", m_w, -1);
    SetAttrInt(e, "ArtObj_Mh", m_h, -1);
    SetAttrColor(e, "LineColor", kp::plane::ArgbOf(m_lineColor), 0xFF000000u);
    return S_OK;
}

HRESULT CKpMath2DEllipse::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) {
    if (e.isNull()) return Discipline::ItemFromXmlElement(d, e, o);
    using namespace KpHelperXml;
    // The tag name decides the format: the item's own type name means semi-axes stored as
    // attributes, any other tag is read as the older ellipse.
    if (e.tagName() == QString::fromUtf16(kTypeName)) {
        if (Discipline::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
        kp::plane::ReadColorChild(d, e, "ArtObj_Color", m_fillColor);
        m_lineWidth = kp::plane::ReadInt(e, "ArtObj_Width", -1);
        m_lineMode = kp::plane::ReadChoice(e, "ArtObj_Mode", -1, 0, 3, 0);
        m_fill = kp::plane::ReadInt(e, "ArtObj_Fill", -1);
        m_w = kp::plane::ReadInt(e, "ArtObj_Mw", -1);
        m_h = kp::plane::ReadInt(e, "ArtObj_Mh", -1);
        // The same opaque black is the default in ItemToXmlElement; keep the two equal.
        uint32_t line = 0xFF000000u;
        GetAttrColor(e, "LineColor", line, 0xFF000000u);
        kp::plane::SetArgb(m_lineColor, line);
    } else {
        // The older canvas ellipse: its four bound points (bottom-right,
        // top-right, top-left, bottom-left) on the canvas give the centre
        // and the semi-axes; the stored angle turns it. The rest of the item
        // matrix is taken into the figure, so it is not applied twice.
        LoadItemAttributes(d, e, o);
        if (int32_t(o) & loadBaseInformation) {
            if (m_boundPoints.size() >= 4) {
                QPointF p[4];
                for (int i = 0; i < 4; ++i)
                    p[i] = m_matrix.map(m_boundPoints[i]);
                // The midpoint of one diagonal is the starting value, and it stands if
                // LinesIntersect writes no crossing point.
                QPointF centre((p[0].x() + p[2].x()) / 2, (p[0].y() + p[2].y()) / 2);
                LinesIntersect(p[0], p[2], p[1], p[3], &centre);
                // The angle is saved before the reset below, which clears it together with the
                // matrix.
                const double angle = m_rotateAngle;
                m_matrix = QTransform();
                m_rotateAngle = 0;
                // Rounded: the stored matrix has six decimals.
                m_originX = float(kp::plane::RoundHalfAway(centre.x()));
                m_originY = float(kp::plane::RoundHalfAway(centre.y()));
                // Half the mapped bottom edge, and below it half the right edge. Corners (300,
                // 200), (300, 100), (100, 100), (100, 200) give centre (200, 150), m_w = 100 and
                // m_h = 50. Lengths are taken after mapping, so scaling is included and a turn
                // does not affect them.
                m_w = kp::plane::RoundHalfAway(std::hypot(p[3].x() - p[0].x(), p[3].y() - p[0].y()) / 2);
                m_h = kp::plane::RoundHalfAway(std::hypot(p[1].x() - p[0].x(), p[1].y() - p[0].y()) / 2);
                if (std::isfinite(angle) && angle != 0) {
                    m_rotateAngle = float(angle);
                    // Turns about the centre: move it to zero, rotate, move it back, in that
                    // order. The stored angle is in radians and QTransform::rotate takes degrees,
                    // so 1.5708 becomes about 90.
                    m_matrix = QTransform::fromTranslate(-m_originX, -m_originY) *
                               QTransform().rotate(angle * 180 / 3.141592653589793) *
                               QTransform::fromTranslate(m_originX, m_originY);
                }
            } else {
                qCWarning(kp::numerion::mathLog) << "older ellipse without four bound points; its default size stays";
            }
            bool fill = false;
            GetAttrBoolDefault(e, "NeedFill", fill, false);
            m_fill = fill ? 1 : 0;
            kp::plane::ReadOlderLine(e, this->template facet<IKpRenderProperty>().get(), &m_lineWidth, m_fillColor,
                                         m_lineColor, &m_lineMode);
        }
    }
    m_fillRegions[0].m_outlineWidth = kp::plane::OutlinePen(m_lineWidth);
    // Used for its last step, which recomputes the handles from the loaded origin and axes before
    // the bounds are updated.
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return S_OK;
}

HRESULT CKpMath2DEllipse::get_p0(IKpPoint** v) {
    // The answer is set back to (0, 0) on each call, so it gives the centre in the figure's own
    // coordinates and not the canvas position that put_p0 takes.
    kp::plane::SetRawPoint(m_centreAnswer, 0, 0);
    return kp::plane::GivePoint(m_centreAnswer, v);
}

HRESULT CKpMath2DEllipse::put_p0(IKpPoint* v) {
    return kp::numerion::NotifiedPut(*this, DispP0, true, [&] {
        float x = 0, y = 0;
        // Without a usable point the origin stays, yet the handles and bounds are still refreshed
        // and the call succeeds.
        if (kp::plane::PointOf(v, &x, &y)) setControlEvent(HandleCenter, TruncClamp(x), TruncClamp(y));
        rewriteHandles();
        UpdateBoundPoints();
        return S_OK;
    });
}

std::span<const kp::plane::FigureProperty> CKpMath2DEllipse::BrowsedProperties() {
    using C = kp::plane::FigureChoices;
    using V = kp::plane::FigureValue;
    // The table is static because the returned span only refers to it and must stay valid after
    // the call.
    static const kp::plane::FigureProperty table[] = {
        {DispLineWidth, "Width"},
        {DispLineMode, "Line style", C::LineStyles},
        {DispW, "Horizontal axle"},
        {DispH, "Vertical axle"},
        {DispColor, "Fill color", C::None, V::Colour},
        {DispIsFill, "Filled"},
        {DispP0, "Control point", C::None, V::Point},
        {DispLineColor, "Color", C::None, V::Colour},
    };
    return table;
}
